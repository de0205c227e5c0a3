#!/usr/bin/env bash
# Start-up time of the editor: from starting the process to the first paint of its window (the
# hidden --quit-after-first-paint prints the wall-clock time of that paint, then exits). Runs the
# release build on one virtual X screen of 1920 x 1080, RUNS times (default 20), and prints the
# median and the spread. With a song, the editor opens it at start and the first paint shows it.
# The X server runs with -noreset, as a desktop's does: by default Xvfb resets when its last
# client leaves, and every start would then wait for it to rebuild its keyboard map (30-100 ms
# that belong to the server, not to the program).
#   bench/startup_time.sh [SONG.mid]     (TONEWERK_BUILD picks another build folder)
#   TONEWERK_SCALE=200 bench/startup_time.sh    (the same at a UI scale of 200 %)
#   SCALES="100 200" bench/startup_time.sh      (both scales, start by start in turns)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TONEWERK_BUILD:-$here/build/release}
runs=${RUNS:-20}

if [ "${1:-}" != "--on-screen" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTONEWERK_TESTS=OFF >/dev/null
  cmake --build "$build" -j"${JOBS:-2}" --target tonewerk >/dev/null
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" --on-screen "$@"
fi
song=("${@:2}")

"$build/shell/tonewerk" --quit-after-first-paint "${song[@]}" >/dev/null  # warms the file cache
# Each run starts once at every UI scale of SCALES (by default the one TONEWERK_SCALE or the
# screen gives), in turns, so that a busy moment of the machine falls on all of them alike.
read -r -a scales <<<"${SCALES:-${TONEWERK_SCALE:-}}"
[ ${#scales[@]} -gt 0 ] || scales=("")
times=$(for _ in $(seq "$runs"); do
  for scale in "${scales[@]}"; do
    start=$(date +%s%N)
    painted=$(TONEWERK_SCALE=$scale "$build/shell/tonewerk" --quit-after-first-paint "${song[@]}" |
              awk '/^first paint/ { print $3 }')
    echo "${scale:-screen} $(( (painted - start) / 1000 ))"
  done
done)
for scale in "${scales[@]}"; do
  label=${scale:-screen}
  at=""
  [ -z "$scale" ] || at=" at scale $scale %"
  awk -v s="$label" '$1 == s { print $2 }' <<<"$times" | sort -n | awk -v at="$at" '{ t[NR] = $1 } END {
    printf "start-up to first paint over %d runs%s: median %.1f ms, min %.1f ms, max %.1f ms\n",
           NR, at, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000 }'
done
