#!/usr/bin/env bash
# Every way the editor ends cleanly, in a build with a sanitizer (or with TONEWERK_WRAPPER, for
# example "valgrind --error-exitcode=9"): a timed start with a song of many tracks, a screenshot,
# and quitting after a change whose copy was kept, answering No to saving it. Each run ends with
# status 0 and leaves no copy of unsaved work.
#   exit_paths.sh TONEWERK
set -euo pipefail
program=$1
source "$(dirname "$0")/desktop_script_support.sh"
read -r -a wrapper <<<"${TONEWERK_WRAPPER:-}"

no_copies_left() {
  local left
  left=$(ls -A "$XDG_STATE_HOME/tonewerk" 2>/dev/null || true)
  [ -z "$left" ] || fail "$1 left copies: $left"
}

# 1,000 tracks, each an end of track alone: every one a track box entry.
python3 - "$work/tracks.mid" <<'PY'
import struct, sys
track = b"MTrk" + struct.pack(">I", 4) + b"\x00\xff\x2f\x00"
open(sys.argv[1], "wb").write(b"MThd" + struct.pack(">IHHH", 6, 1, 1000, 96) + track * 1000)
PY
printf 'MThd\0\0\0\6\0\1\0\1\0\20MTrk\0\0\0\17\0\300\0\0\220\74\100\20\200\74\0\0\377\57\0' >"$work/song.mid"

"${wrapper[@]}" "$program" --quit-after-first-paint "$work/tracks.mid" >/dev/null || fail "a timed start with 1,000 tracks"
no_copies_left "a timed start"
"${wrapper[@]}" "$program" --screenshot "$work/shot.png" "$work/song.mid" || fail "a screenshot"
[ -s "$work/shot.png" ] || fail "no screenshot written"
no_copies_left "a screenshot"

"${wrapper[@]}" "$program" "$work/song.mid" &
pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name 'song\.mid' | head -n 1)
[ -n "$window" ] || fail "no window shows the song"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
xdotool key --delay 100 ctrl+a Up
for _ in $(seq 300); do
  compgen -G "$XDG_STATE_HOME/tonewerk/unsaved-*.mid" >/dev/null && break
  sleep 0.1
done
compgen -G "$XDG_STATE_HOME/tonewerk/unsaved-*.mid" >/dev/null || fail "no copy of the changed song"
quit_answering_no "quitting a changed song asks nothing"
await_exit 60 "answering No did not quit" "quitting after a change ended with an error"
no_copies_left "quitting without saving"
[ "$(midicsv "$work/song.mid" | awk -F', *' '$3 ~ /Note_o/ { print $5 }' | sort -u)" = "60" ] ||
  fail "answering No saved the song"
echo "exit paths: timed start, screenshot, quit after a change; clean, nothing left"
