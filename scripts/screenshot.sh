#!/usr/bin/env bash
# Takes docs/screenshot.png: the release build of the editor on a virtual X screen, showing a
# real song from ../shared/midi/. The editor reads its own window back (fl_read_image) and
# writes the PNG itself.
#   scripts/screenshot.sh [SONG [TRACK]]     (TONEWERK_BUILD picks another build folder)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
song=${1:-$here/../shared/midi/tonejs/bach_846.mid}
track=${2:-1}
build=${TONEWERK_BUILD:-$here/build/release}

if [ ! -f "$song" ]; then
  echo "screenshot: no song at $song" >&2
  exit 1
fi
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTONEWERK_TESTS=OFF \
  -DTONEWERK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tonewerk
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/shell/tonewerk" --screenshot "$here/docs/screenshot.png" --open "$song" --track "$track"
echo "screenshot: wrote $here/docs/screenshot.png"
