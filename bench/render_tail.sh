#!/usr/bin/env bash
# How tonewerk-play --render ends a song: renders a generated note with a release of some seconds
# (program 101, released half a second in, the song's last message) and the C major scale of
# ../shared/midi, and reports with wav_tail how each file ends. The renders use --gain 1, so the
# levels are the synthesizer's own.
#   bench/render_tail.sh     (TONEWERK_PLAY picks another tonewerk-play, TONEWERK_BENCH_BUILD the
#                             build; RENDER_GAIN="" leaves --gain out, for a tonewerk-play without it)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TONEWERK_BENCH_BUILD:-$(dirname "$repo")/build-bench}
corpus=${TONEWERK_MIDI_DIR:-$(dirname "$repo")/shared/midi}
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTONEWERK_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target tonewerk-play wav_tail >/dev/null
play=${TONEWERK_PLAY:-$build/tools/tonewerk-play}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Format 1, one track, division 96: program 101, middle C on, off 96 ticks (0.5 s) later, end.
printf 'MThd\0\0\0\6\0\1\0\1\0\140MTrk\0\0\0\17\0\300\145\0\220\74\144\140\200\74\100\0\377\57\0' \
  >"$scratch/long-release.mid"
songs=("$scratch/long-release.mid")
[ -f "$corpus/jazzsoft/test-c-major-scale.mid" ] && songs+=("$corpus/jazzsoft/test-c-major-scale.mid")
for song in "${songs[@]}"; do
  wav=$scratch/$(basename "$song" .mid).wav
  gain=${RENDER_GAIN-1}
  "$play" --render "$wav" ${gain:+--gain "$gain"} "$song" >/dev/null
  "$build/bench/wav_tail" "$wav" | sed "s|^$scratch/||"
done
echo "the last message of long-release.mid is at 0.50 s, of test-c-major-scale.mid at 4.00 s"
