#!/usr/bin/env bash
# Builds the file reader's fuzz target with clang (AddressSanitizer + UBSan) and runs it for
# a bounded time over a seed corpus made from the shared real songs.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$here/build/fuzz"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTONEWERK_FUZZ=ON -DTONEWERK_TESTS=OFF -DTONEWERK_BENCH=OFF \
  -DTONEWERK_SANITIZE="address,undefined" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" --target fuzz_midi_open -j"$(nproc)"

corpus="$build/corpus"
mkdir -p "$corpus"
shared="$here/../shared/midi"
if [ -d "$shared" ]; then
  find "$shared" -type f \( -iname '*.mid' -o -iname '*.kar' -o -iname '*.rmi' \) -exec cp -n {} "$corpus/" \;
else
  echo "fuzz: $shared not found; starting from an empty corpus"
fi
"$build/fuzz/fuzz_midi_open" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=262144 \
  -print_final_stats=1 2>&1 | tail -n 25
