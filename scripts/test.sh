#!/usr/bin/env bash
# Installs what tonewerk needs, builds it and runs every test:
#   1. the file reader's fuzz target for a bounded time (clang, AddressSanitizer + UBSan),
#   2. every target of the default configuration (editor, tools, benchmarks, tests) in an
#      AddressSanitizer + UBSan build, and all tests,
#   3. the installed programs, started from another folder, find their data and output modules,
#   4. the platform, engine and player tests again in a ThreadSanitizer build.
# Build folders live under build/ in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$here/scripts/install-deps.sh"

"$here/scripts/fuzz.sh" "${TONEWERK_FUZZ_SECONDS:-60}"

configure() {  # folder, sanitizer
  cmake -S "$here" -B "$here/build/$1" -DCMAKE_BUILD_TYPE=Debug -DTONEWERK_SANITIZE="$2" >/dev/null
}

configure asan "address,undefined"
cmake --build "$here/build/asan" -j"$jobs"
(cd "$here/build/asan" && ctest --output-on-failure)

installed="$here/build/installed"
rm -rf "$installed"
cmake --install "$here/build/asan" --prefix "$installed" >/dev/null
started=$(cd / && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x800x24" \
  "$installed/bin/tonewerk" --quit-after-first-paint)
if ! grep -qx "data folder $installed/share/tonewerk" <<<"$started" ||
   [ ! -f "$installed/share/tonewerk/strings.txt" ]; then
  echo "the installed editor did not start with its data: $started" >&2
  exit 1
fi
echo "installed editor: starts from / with its data in $installed/share/tonewerk"
listed=$(cd / && ASAN_OPTIONS=detect_leaks=0 "$installed/bin/tonewerk-play" --list)
if grep -q "unavailable:" <<<"$listed"; then
  echo "the installed player did not find its output modules: $listed" >&2
  exit 1
fi
echo "installed player: finds its output modules in $installed/lib*/tonewerk"

configure tsan "thread"
cmake --build "$here/build/tsan" -j"$jobs" --target platform_tests engine_tests player_tests
(cd "$here/build/tsan" && ctest --output-on-failure -R '^(platform|engine|player)_tests$')
