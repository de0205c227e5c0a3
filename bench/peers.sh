#!/usr/bin/env bash
# Reads and writes the same MIDI files with the engine (engine_io) and with two Debian peers,
# midicsv (file -> CSV on /dev/null) and libsmf (smf_load, smf_save), and prints the figures side
# by side with the engine's ratios against its goals: reading at least 5x faster than the fastest
# peer, writing (MB/s) at least as fast as reading, peak memory of a read within 2x of the
# song's own event arrays.
#
# Two sets of files: a generated dense song (about 20 MB, 6.4 million events; made once into
# $TONEWERK_BENCH_DATA) and the real files of ../shared/midi when that folder exists.
#
# Then whole processes, as a user meets them (process_read_times): a program that starts, loads
# libtonewerk-engine.so, reads one song and exits, against `midicsv FILE /dev/null`, taking turns:
# at least 5x faster on generated songs of 1, 3, 5 and 20 MB, at least 2x on every real song over
# 50 KB; and the engine in-process on the 1 MB song: at least 150 MB/s, memory within 2x.
#
# Usage: bench/peers.sh            (on a new machine run scripts/install-deps.sh --bench first)
# Environment:
#   RUNS                  timings are the best of this many runs (default 5)
#   JOBS                  parallel build jobs (default 2)
#   TONEWERK_BENCH_BUILD  build folder (default: build-bench beside the repository)
#   TONEWERK_BENCH_DATA   where the dense song is generated (default: $TMPDIR/tonewerk-bench)
#   TONEWERK_MIDI_DIR     the real files (default: ../shared/midi beside the repository)
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TONEWERK_BENCH_BUILD:-$(dirname "$repo")/build-bench}
data=${TONEWERK_BENCH_DATA:-${TMPDIR:-/tmp}/tonewerk-bench}
corpus=${TONEWERK_MIDI_DIR:-$(dirname "$repo")/shared/midi}
runs=${RUNS:-5}
jobs=${JOBS:-2}

fail() {
  echo "peers.sh: $*" >&2
  exit 1
}

[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a whole number above 0"
for tool in cmake pkg-config midicsv /usr/bin/time; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh --bench"
done
pkg-config --exists smf || fail "libsmf is missing; run scripts/install-deps.sh --bench"
[ -n "${EPOCHREALTIME:-}" ] || fail "needs bash 5 or later (EPOCHREALTIME)"

mkdir -p "$build"
log="$build/peers-build.log"
echo "building in $build (log: $log)"
if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTONEWERK_TESTS=OFF &&
  cmake --build "$build" -j"$jobs" --target make_dense_song engine_io peer_libsmf process_read_times; } \
  >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  fail "build failed"
fi
engine_io=$build/bench/engine_io
peer_libsmf=$build/bench/peer_libsmf

mkdir -p "$data"
dense=$data/dense.mid
if [ ! -s "$dense" ]; then
  echo "generating $dense"
  "$build/bench/make_dense_song" "$dense"
fi
# Smaller songs of the same kind, about 1, 3 and 5 MB, for whole-process reads.
smaller=()
for events_mb in 20000:1 60000:3 100000:5; do
  song=$data/dense-${events_mb#*:}mb.mid
  if [ ! -s "$song" ]; then
    echo "generating $song"
    "$build/bench/make_dense_song" "$song" "${events_mb%:*}" >/dev/null
  fi
  smaller+=("$song")
done

# Written files go to tmpfs when there is one, so no disk is timed.
scratch_base=/tmp
[ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/tonewerk-peers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

value() { # KEY < key=value lines
  awk -F= -v k="$1" '$1 == k { print substr($0, length(k) + 2); exit }'
}

# Each libsmf run is one process per file: Debian's libsmf aborts on some damaged files (and on
# one of them only now and then), and an abort must cost only that file. Times are taken inside
# the process, so process start-up is not counted. Files that abort in any run are left out of
# the set for every program, so that all of them read the same files.
# run_libsmf SAVE_FLAG: keeps in `files` those libsmf survives; sets smf_read, smf_write, smf_out.
run_libsmf() {
  local flag=$1 run i out
  : >"$scratch/libsmf.txt"
  for ((run = 1; run <= runs; run++)); do
    for i in "${!files[@]}"; do
      if out=$("$peer_libsmf" ${flag:+"$flag"} "$scratch" "${files[$i]}" 2>/dev/null); then
        echo "$run $i $(value read_s <<<"$out") $(value write_s <<<"$out")" \
          "$(value out_bytes <<<"$out") 1" >>"$scratch/libsmf.txt"
      else
        echo "$run $i 0 0 0 0" >>"$scratch/libsmf.txt"
      fi
    done
  done 2>/dev/null
  mapfile -t aborted < <(awk '$6 == 0 { print $2 }' "$scratch/libsmf.txt" | sort -un)
  local kept=()
  for i in "${!files[@]}"; do
    if [[ " ${aborted[*]} " != *" $i "* ]]; then kept+=("${files[$i]}"); fi
  done
  aborted_names=()
  for i in "${aborted[@]}"; do aborted_names+=("$(basename "${files[$i]}")"); done
  # Best run of the sums over the kept files: read seconds, write seconds, bytes written.
  read -r smf_read smf_write smf_out < <(awk -v bad=" ${aborted[*]} " '
    index(bad, " " $2 " ") == 0 { r[$1] += $3; w[$1] += $4; o[$1] += $5 }
    END {
      for (run in r) {
        if (best == "" || r[run] < best) best = r[run]
        if (bestw == "" || w[run] < bestw) bestw = w[run]
        out = o[run]
      }
      printf "%.6f %.6f %d\n", best, bestw, out
    }' "$scratch/libsmf.txt")
  files=("${kept[@]}")
}

peak_kb() { # COMMAND...: prints the command's maximum resident set size in kB
  /usr/bin/time -f %M -o "$scratch/rss" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$scratch/rss"
}

# midicsv runs once per file; its times include process start-up (about a millisecond each).
run_midicsv() {
  local run f t0 t1 total best=-1 kb
  for ((run = 1; run <= runs; run++)); do
    total=0
    for f in "${files[@]}"; do
      t0=${EPOCHREALTIME/./}
      midicsv "$f" /dev/null 2>/dev/null || true
      t1=${EPOCHREALTIME/./}
      total=$((total + t1 - t0))
    done
    if ((best < 0 || total < best)); then best=$total; fi
  done
  csv_read=$(awk -v us="$best" 'BEGIN { printf "%.6f", us / 1e6 }')
  csv_peak=0
  for f in "${files[@]}"; do
    kb=$(peak_kb midicsv "$f" /dev/null)
    if ((kb > csv_peak)); then csv_peak=$kb; fi
  done
}

measure() { # LABEL SAVE_FLAG FILE...
  local label=$1 flag=$2
  shift 2
  files=("$@")
  local total=${#files[@]}

  run_libsmf "$flag"
  if [ ${#files[@]} -eq 0 ]; then
    printf '\n== %s: skipped, libsmf aborts on every file\n' "$label"
    return 1
  fi
  smf_peak=0
  local f kb
  for f in "${files[@]}"; do
    kb=$(peak_kb "$peer_libsmf" --no-save "$scratch" "$f")
    if ((kb > smf_peak)); then smf_peak=$kb; fi
  done

  run_midicsv

  local kv
  kv=$("$engine_io" --kv --runs "$runs" --label "$label" "${files[@]}") ||
    echo "peers.sh: engine_io reported a failure for $label" >&2
  local in_bytes events read_s write_s read_mbps write_mbps peak array process_kb loaded identical
  in_bytes=$(value in_bytes <<<"$kv")
  events=$(value events <<<"$kv")
  loaded=$(value loaded <<<"$kv")
  read_s=$(value read_s <<<"$kv")
  write_s=$(value write_s <<<"$kv")
  read_mbps=$(value read_mbps <<<"$kv")
  write_mbps=$(value write_mbps <<<"$kv")
  peak=$(value peak_bytes <<<"$kv")
  array=$(value array_bytes <<<"$kv")
  process_kb=$(value process_peak_kb <<<"$kv")
  identical=$(value identical <<<"$kv")

  echo
  printf '== %s: %d of %d files, %.2f MB, %s events in the %s songs the engine loaded\n' \
    "$label" ${#files[@]} "$total" "$(awk -v b="$in_bytes" 'BEGIN { print b / 1e6 }')" \
    "$events" "$loaded"
  if [ ${#aborted_names[@]} -gt 0 ]; then
    echo "   left out for every program because libsmf aborts on them: ${aborted_names[*]}"
  fi
  awk -v in_bytes="$in_bytes" -v csv_read="$csv_read" -v csv_peak="$csv_peak" \
    -v smf_read="$smf_read" -v smf_write="$smf_write" -v smf_out="$smf_out" \
    -v smf_peak="$smf_peak" -v smf_saved="$([ -z "$flag" ] && echo 1 || echo 0)" \
    -v read_s="$read_s" -v write_s="$write_s" -v read_mbps="$read_mbps" \
    -v write_mbps="$write_mbps" -v peak="$peak" -v array="$array" -v process_kb="$process_kb" '
    function mb(kb) { return kb * 1024 / 1e6 }
    BEGIN {
      fmt = "   %-17s %9s %10s %9s %10s %14s\n"
      printf fmt, "program", "read ms", "read MB/s", "write ms", "write MB/s", "peak memory MB"
      printf fmt, "midicsv", sprintf("%.1f", csv_read * 1e3),
        sprintf("%.1f", in_bytes / 1e6 / csv_read),
        "-", "-", sprintf("%.1f", mb(csv_peak))
      if (smf_saved) {
        w = sprintf("%.1f", smf_write * 1e3); wm = sprintf("%.1f", smf_out / 1e6 / smf_write)
      } else {
        w = "n/a"; wm = "n/a"
      }
      printf fmt, "libsmf", sprintf("%.1f", smf_read * 1e3),
        sprintf("%.1f", in_bytes / 1e6 / smf_read),
        w, wm, sprintf("%.1f", mb(smf_peak))
      printf fmt, "tonewerk engine", sprintf("%.1f", read_s * 1e3), sprintf("%.1f", read_mbps),
        sprintf("%.1f", write_s * 1e3), sprintf("%.1f", write_mbps), sprintf("%.1f", mb(process_kb))
      fastest = csv_read < smf_read ? csv_read : smf_read
      name = csv_read < smf_read ? "midicsv" : "libsmf"
      speed = fastest / read_s
      balance = write_mbps / read_mbps
      memory = peak / array
      printf "   fastest peer read time / our read time = %6.2f  (%s; goal >= 5: %s)\n",
        speed, name, (speed >= 5 ? "met" : "NOT met")
      printf "   our write MB/s / our read MB/s         = %6.2f  (goal >= 1: %s)\n",
        balance, (balance >= 1 ? "met" : "NOT met")
      printf "   peak memory / event arrays             = %6.2f  (%.1f MB / %.1f MB;" \
        " goal <= 2: %s)\n",
        memory, peak / 1e6, array / 1e6, (memory <= 2 ? "met" : "NOT met")
    }'
  echo "   engine round trip: $identical of $loaded written files are byte for byte the file read"
}

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
# Other work on the machine slows every program alike but not evenly; the load says how much.
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "tonewerk read/write benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'); ${cpu:-unknown cpu}," \
  "$(nproc) cores, load average $load"
echo "best of $runs runs; MB = 10^6 bytes; peak memory is the whole process's maximum resident set"

if measure "$(basename "$dense")" --no-save "$dense"; then
  echo "   libsmf write n/a: Debian's smf_save re-reads its output and deletes that copy one event"
  echo "   at a time, quadratic in the track length; its read figure is smf_load alone."
fi

if [ -d "$corpus" ]; then
  mapfile -t corpus_files < <(find -L "$corpus" -type f \( -iname '*.mid' -o -iname '*.midi' \
    -o -iname '*.rmi' -o -iname '*.kar' -o -iname '*.smf' \) | sort)
  if measure "$(basename "$corpus") (all files summed)" "" "${corpus_files[@]}"; then
    echo "   midicsv runs once per file, so its time includes ${#files[@]} process start-ups;"
    echo "   libsmf and the engine are timed inside their processes. Peers' memory is the largest"
    echo "   single file's process; the engine's is one process holding every song at once."
  fi
else
  echo
  echo "no real files at $corpus (set TONEWERK_MIDI_DIR); measured the dense song only"
fi

echo
echo "== whole processes: open_close (start, load libtonewerk-engine.so, MidiOpen, MidiClose, exit)"
echo "   against midicsv FILE /dev/null, medians of ${PROCESS_RUNS:-21} runs each, taking turns"
echo "   generated songs (goal: ours at least 5x faster):"
"$build/bench/process_read_times" --runs "${PROCESS_RUNS:-21}" --goal 5 "${smaller[@]}" "$dense"
if [ -d "$corpus" ]; then
  mapfile -t large_files < <(find -L "$corpus" -type f -size +50k \( -iname '*.mid' -o -iname '*.midi' \
    -o -iname '*.rmi' -o -iname '*.kar' -o -iname '*.smf' \) | sort)
  echo "   real songs over 50 KB (goal: at least 2x faster; midicsv refuses RIFF files and some damaged ones):"
  "$build/bench/process_read_times" --runs "${PROCESS_RUNS:-21}" --goal 2 "${large_files[@]}"
fi
kv=$("$engine_io" --kv --runs "$runs" "${smaller[0]}")
awk -v mbps="$(value read_mbps <<<"$kv")" -v memory="$(value memory_ratio <<<"$kv")" 'BEGIN {
  printf "   in-process read of %s: %.1f MB/s (goal >= 150: %s), peak memory / event arrays %.2f" \
    " (goal <= 2: %s)\n", "the 1 MB song", mbps, (mbps >= 150 ? "met" : "NOT met"), memory,
    (memory <= 2 ? "met" : "NOT met") }'
