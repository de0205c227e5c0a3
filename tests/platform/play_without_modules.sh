#!/usr/bin/env bash
# tonewerk-play copied alone into a fresh folder finds none of its output modules: listing must
# still work and name what is missing and why, and rendering must fail with that reason.
#   play_without_modules.sh PATH/TO/tonewerk-play
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cp "$1" "$scratch/bin/tonewerk-play"
printf 'MThd\0\0\0\6\0\1\0\0\0\140' >"$scratch/empty.mid"

listed=$("$scratch/bin/tonewerk-play" --list)
for expected in "default output" "unavailable: system MIDI ports: midi-out-rtmidi.so is not installed" \
  "unavailable: built-in synthesizer: midi-out-fluidsynth.so is not installed"; do
  if ! grep -qF "$expected" <<<"$listed"; then
    echo "--list without modules lacks \"$expected\":" >&2
    echo "$listed" >&2
    exit 1
  fi
done

status=0
rendered=$("$scratch/bin/tonewerk-play" --render "$scratch/out.wav" "$scratch/empty.mid" 2>&1) || status=$?
if [ "$status" -ne 1 ] || ! grep -qF "midi-out-fluidsynth.so is not installed" <<<"$rendered" ||
  [ -e "$scratch/out.wav" ]; then
  echo "--render without modules: status $status, said: $rendered" >&2
  exit 1
fi
echo "without modules: lists the rest and says why, and rendering fails with the reason"
