#!/usr/bin/env bash
# Rendering a song to a WAV file: tonewerk-play --render against FluidSynth's own command line
# (the same soundfont, the same rate), in turns, RUNS times each (default 3), on every song of
# ../shared/midi larger than 50 KB. Prints each song's median wall-clock times, their ratio, and
# both programs' largest resident memory. With TONEWERK_RENDER_REFERENCE=DIR each song's WAV file
# is also compared (bench/wav_compare) with DIR/SONG.wav, which a first run stores there, and, only
# as a note, with FluidSynth's own.
#   bench/render_speed.sh    (needs the fluidsynth program: scripts/install-deps.sh --bench;
#                             TONEWERK_BENCH_BUILD picks the build, TONEWERK_MIDI_DIR the songs)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TONEWERK_BENCH_BUILD:-$(dirname "$repo")/build-bench}
corpus=${TONEWERK_MIDI_DIR:-$(dirname "$repo")/shared/midi}
runs=${RUNS:-3}
reference=${TONEWERK_RENDER_REFERENCE:-}
soundfont=/usr/share/sounds/sf2/default-GM.sf2
command -v fluidsynth >/dev/null || { echo "no fluidsynth program: scripts/install-deps.sh --bench" >&2; exit 1; }
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTONEWERK_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target tonewerk-play wav_compare >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Wall seconds and peak kilobytes of one run, on one line.
timed() { /usr/bin/time -f "%e %M" -o "$scratch/time" "$@" >/dev/null 2>&1 || true; cat "$scratch/time"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-32s %10s %10s %7s %9s %9s\n' song tonewerk fluidsynth ratio "tw MB" "fs MB"
find "$corpus" -name '*.mid' -size +50k | sort | while read -r song; do
  : >"$scratch/ours"
  : >"$scratch/theirs"
  for _ in $(seq "$runs"); do
    timed "$build/tools/tonewerk-play" --render "$scratch/ours.wav" "$song" >>"$scratch/ours"
    timed fluidsynth -ni -q -F "$scratch/theirs.wav" -r 44100 "$soundfont" "$song" >>"$scratch/theirs"
  done
  ours=$(cut -d' ' -f1 "$scratch/ours" | median)
  theirs=$(cut -d' ' -f1 "$scratch/theirs" | median)
  ourMb=$(cut -d' ' -f2 "$scratch/ours" | sort -n | tail -1)
  theirMb=$(cut -d' ' -f2 "$scratch/theirs" | sort -n | tail -1)
  awk -v s="$(basename "$song")" -v a="$ours" -v b="$theirs" -v m="$ourMb" -v n="$theirMb" \
    'BEGIN { printf "%-32s %9.2fs %9.2fs %6.2fx %9.1f %9.1f\n", s, a, b, (b > 0 ? a / b : 0), m / 1024, n / 1024 }'
  if [ -n "$reference" ]; then
    stored="$reference/$(basename "$song" .mid).wav"
    if [ -f "$stored" ]; then
      echo "  against the reference: $("$build/bench/wav_compare" "$stored" "$scratch/ours.wav" || true)"
    else
      mkdir -p "$reference" && cp "$scratch/ours.wav" "$stored" && echo "  stored as the reference"
    fi
    if [ -s "$scratch/theirs.wav" ]; then
      echo "  against FluidSynth (a note): $("$build/bench/wav_compare" "$scratch/theirs.wav" "$scratch/ours.wav" || true)"
    fi
  fi
done
