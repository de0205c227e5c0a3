#!/usr/bin/env bash
# Installs what tonewerk needs, builds it and runs every test:
#   1. the file reader's fuzz target for a bounded time (clang, AddressSanitizer + UBSan),
#   2. all tests in an AddressSanitizer + UBSan build,
#   3. the platform, engine and player tests again in a ThreadSanitizer build.
# Build folders live under build/ in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$here/scripts/install-deps.sh"

"$here/scripts/fuzz.sh" "${TONEWERK_FUZZ_SECONDS:-60}"

configure() {  # folder, sanitizer
  cmake -S "$here" -B "$here/build/$1" -DCMAKE_BUILD_TYPE=Debug -DTONEWERK_SANITIZE="$2" \
    -DTONEWERK_BENCH=OFF >/dev/null
}

configure asan "address,undefined"
cmake --build "$here/build/asan" -j"$jobs"
(cd "$here/build/asan" && ctest --output-on-failure)

configure tsan "thread"
cmake --build "$here/build/tsan" -j"$jobs" --target platform_tests engine_tests player_tests
(cd "$here/build/tsan" && ctest --output-on-failure -R '^(platform|engine|player)_tests$')
