#!/usr/bin/env bash
# Work that survives a crash: the editor is killed outright (SIGKILL) after an edit; the next
# start offers the copy it kept, restores the edited song under its own path, saves it there and
# quits, and no copy is left. Then the same with a second edit made just before the kill, which
# the copy holds as well. Last, a copy left by an earlier process that had the new editor's own
# process id (another start time) is offered, and is neither taken for the editor's own copy
# nor removed when the editor quits.
#   recovery_after_kill.sh TONEWERK
set -euo pipefail
program=$1
source "$(dirname "$0")/desktop_script_support.sh"
copies=$XDG_STATE_HOME/tonewerk

window_named() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
keys_of() { midicsv "$1" | awk -F', *' '$3 ~ /Note_o/ { print $5 }' | sort -u | paste -sd ' '; }
# The bytes of the editor's copy: its whole song and the record of the steps since.
copy_state() { { cat "$copies"/unsaved-*.mid "$copies"/unsaved-*.steps 2>/dev/null || true; } | md5sum; }
# Waits until the copy differs from state $1 and has stayed as it is for a moment.
await_copy_change() {
  local now
  for _ in $(seq 200); do
    now=$(copy_state)
    if [ "$now" != "$1" ] && ! compgen -G "$copies/.*tonewerk-*" >/dev/null; then
      sleep 0.3
      [ "$(copy_state)" = "$now" ] && return 0
    fi
    sleep 0.1
  done
  fail "$2"
}
focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.5
}

# Two tracks, division 16: a name; program 0, then key 60 for a quarter note.
printf 'MThd\0\0\0\6\0\1\0\2\0\20MTrk\0\0\0\14\0\377\3\4Song\0\377\57\0MTrk\0\0\0\17\0\300\0\0\220\74\100\20\200\74\0\0\377\57\0' \
  >"$work/song.mid"

# Edits the song (select all and one semitone up, in the track with the note, where the song
# opens) $1 times, the last one just before the editor is killed, then restores the song at the
# next start and saves it.
edit_kill_restore() {
  "$program" "$work/song.mid" &
  pid=$!
  local window
  window=$(window_named 'song\.mid')
  [ -n "$window" ] || fail "no window shows the song"
  focus "$window"
  for ((edit = 1; edit <= $1; ++edit)); do
    local before
    before=$(copy_state)
    xdotool key --delay 100 ctrl+a Up
    await_copy_change "$before" "edit $edit was not copied"
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  [ "$(keys_of "$work/song.mid")" = "60" ] || fail "the song's file changed without a save"

  "$program" &
  pid=$!
  local offer
  offer=$(window_named 'Restore Unsaved Song')
  [ -n "$offer" ] || fail "no offer of the copy"
  focus "$offer"
  # The focus starts on Cancel, the last button: back to Yes, and press it.
  xdotool key --delay 100 shift+Tab shift+Tab space
  window=$(window_named 'song\.mid \(modified\)')
  [ -n "$window" ] || fail "the restored song is not shown as the changed song.mid"
  focus "$window"
  xdotool key --delay 100 ctrl+s
  sleep 1
  xdotool key ctrl+q
  await_exit 10 "Ctrl+Q did not quit" "the editor exited with an error"
  local left
  left=$(ls -A "$copies")
  [ -z "$left" ] || fail "copies left after saving and quitting: $left"
}

edit_kill_restore 1
[ "$(keys_of "$work/song.mid")" = "61" ] || fail "the saved notes have keys '$(keys_of "$work/song.mid")', not 61"
echo "recovery: killed after an edit, restored, saved under its own path, nothing left"

printf 'MThd\0\0\0\6\0\1\0\2\0\20MTrk\0\0\0\14\0\377\3\4Song\0\377\57\0MTrk\0\0\0\17\0\300\0\0\220\74\100\20\200\74\0\0\377\57\0' \
  >"$work/song.mid"
edit_kill_restore 2
[ "$(keys_of "$work/song.mid")" = "62" ] || fail "the edit just before the kill was lost: keys '$(keys_of "$work/song.mid")', not 62"
echo "recovery: an edit made just before the kill is restored"

# A copy of key 65 that an earlier process left, whose tag names the id the editor started below
# will have (exec keeps it) with another start time, in this boot.
printf 'MThd\0\0\0\6\0\1\0\1\0\20MTrk\0\0\0\17\0\300\0\0\220\101\100\20\200\101\0\0\377\57\0' >"$work/left.mid"
boot=$(head -c 8 /proc/sys/kernel/random/boot_id)
"$BASH" -c 'mkdir -p "$1" && cp "$2" "$1/unsaved-$$-1-$3.mid" && printf %s "$4" >"$1/unsaved-$$-1-$3.path" &&
            exec "$5" "$4"' planting "$copies" "$work/left.mid" "$((16#$boot))" "$work/song.mid" "$program" &
pid=$!
planted=$copies/unsaved-$pid-1-$((16#$boot))
offer=$(window_named 'Restore Unsaved Song')
[ -n "$offer" ] || fail "the copy of an earlier process with the editor's id is not offered"
[ -f "$planted.mid" ] || fail "the planted copy is not named after the editor's id"
focus "$offer"
# Cancel keeps it for the next start; the song named at start opens.
xdotool key space
window=$(window_named 'song\.mid')
[ -n "$window" ] || fail "no window shows the song"
focus "$window"
before=$(md5sum <"$planted.mid")
xdotool key --delay 100 ctrl+a Up
for _ in $(seq 200); do
  [ "$(ls "$copies"/unsaved-*.mid | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(ls "$copies"/unsaved-*.mid | wc -l)" -ge 2 ] || fail "the editor's own copy is not apart from the planted one"
[ "$(md5sum <"$planted.mid")" = "$before" ] || fail "the editor wrote over the copy of the earlier process"
quit_answering_no "quitting a changed song asks nothing"
await_exit 10 "answering No did not quit" "quitting after a change ended with an error"
[ "$(md5sum <"$planted.mid" 2>/dev/null)" = "$before" ] || fail "quitting removed the copy of the earlier process"
left=$(ls -A "$copies" | paste -sd ' ')
[ "$left" = "$(basename "$planted").mid $(basename "$planted").path" ] || fail "the editor left its own copy: $left"
echo "recovery: a copy of an earlier process with the editor's id is offered, kept and left alone"
