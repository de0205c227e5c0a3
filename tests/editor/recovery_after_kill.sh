#!/usr/bin/env bash
# Work that survives a crash: the editor is killed outright (SIGKILL) after an edit; the next
# start offers the copy it kept, restores the edited song under its own path, saves it there and
# quits, and no copy is left.
#   recovery_after_kill.sh TONEWERK
set -euo pipefail
program=$1
source "$(dirname "$0")/desktop_script_support.sh"
copies=$XDG_STATE_HOME/tonewerk

window_named() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }

# One track, division 16: program 0, then key 60 for a quarter note.
printf 'MThd\0\0\0\6\0\1\0\1\0\20MTrk\0\0\0\17\0\300\0\0\220\74\100\20\200\74\0\0\377\57\0' >"$work/song.mid"

"$program" "$work/song.mid" &
pid=$!
window=$(window_named 'song\.mid')
[ -n "$window" ] || fail "no window shows the song"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
# Select all and one semitone up: the first change is copied at once.
xdotool key --delay 100 ctrl+a Up
for _ in $(seq 300); do
  if compgen -G "$copies/unsaved-*.mid" >/dev/null && ! compgen -G "$copies/.*tonewerk-*" >/dev/null; then break; fi
  sleep 0.1
done
compgen -G "$copies/unsaved-*.mid" >/dev/null || fail "no copy of the changed song"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ "$(midicsv "$work/song.mid" | awk -F', *' '$3 ~ /Note_o/ { print $5 }' | sort -u)" = "60" ] ||
  fail "the song's file changed without a save"

"$program" &
pid=$!
offer=$(window_named 'Restore Unsaved Song')
[ -n "$offer" ] || fail "no offer of the copy"
xdotool windowfocus --sync "$offer" 2>/dev/null || true
sleep 0.5
# The focus starts on Cancel, the last button: back to Yes, and press it.
xdotool key --delay 100 shift+Tab shift+Tab space
window=$(window_named 'song\.mid \(modified\)')
[ -n "$window" ] || fail "the restored song is not shown as the changed song.mid"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
xdotool key --delay 100 ctrl+s
sleep 1
xdotool key ctrl+q
await_exit 10 "Ctrl+Q did not quit" "the editor exited with an error"

keys=$(midicsv "$work/song.mid" | awk -F', *' '$3 ~ /Note_o/ { print $5 }' | sort -u)
[ "$keys" = "61" ] || fail "the saved notes have keys '$keys', not 61"
left=$(ls -A "$copies")
[ -z "$left" ] || fail "copies left after saving and quitting: $left"
echo "recovery: killed after an edit, restored, saved under its own path, nothing left"
