#!/usr/bin/env bash
# Installs what tonewerk needs, builds the release version and starts the editor.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DTONEWERK_TESTS=OFF \
  -DTONEWERK_BENCH=OFF >/dev/null
cmake --build "$here/build/release" -j"$(nproc)" --target tonewerk
exec "$here/build/release/shell/tonewerk"
