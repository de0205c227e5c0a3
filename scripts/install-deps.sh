#!/usr/bin/env bash
# Installs the Debian packages tonewerk needs to build, test and run.
# Idempotent and non-interactive: packages already present are skipped.
# Pass --bench to add the peer programs the benchmarks compare against.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librtmidi-dev libasound2-dev libfluidsynth-dev timgm6mb-soundfont
  libfltk1.3-dev xvfb xauth
  xdotool desktop-file-utils midicsv
  # The Debian package: made by CPack (dpkg-shlibdeps finds its dependencies), its files checked.
  dpkg-dev file appstream groff-base
  # The session manager's messages (OSC).
  liblo-dev
  # A JACK server for the input tests and benchmarks (its dummy driver needs no sound card). Its
  # library replaces JACK 1's libjack0, so its development files are named too: otherwise apt
  # would satisfy the swap by removing librtmidi-dev and libfluidsynth-dev, which need one of them.
  jackd2 libjack-jackd2-dev
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libsmf-dev fluidsynth)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
