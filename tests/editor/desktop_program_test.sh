#!/usr/bin/env bash
# The editor as a user starts it: its arguments without a display, its desktop entry, and a
# song given at start, edited with keys typed into the window, saved and quit with shortcuts;
# the file on disk is then read back by a second reader (midicsv).
#   desktop_program_test.sh TONEWERK DESKTOP_ENTRY
set -euo pipefail
program=$1
desktop=$2
# The address sanitizer's leak report would count the font library's caches.
export ASAN_OPTIONS=detect_leaks=0

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if [ "${3:-}" != "--on-screen" ]; then
  env -u DISPLAY "$program" --help | grep -q '^Usage: tonewerk' || fail "--help"
  env -u DISPLAY "$program" --version | grep -qx 'tonewerk [0-9][0-9.]*' || fail "--version"
  status=0
  env -u DISPLAY "$program" --colour >/dev/null 2>"${TMPDIR:-/tmp}/tonewerk-usage.$$" || status=$?
  grep -q '^Usage: tonewerk' "${TMPDIR:-/tmp}/tonewerk-usage.$$" || fail "usage on stderr"
  rm -f "${TMPDIR:-/tmp}/tonewerk-usage.$$"
  [ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"
  desktop-file-validate "$desktop" || fail "desktop entry"
  grep -q '^Exec=tonewerk %f$' "$desktop" || fail "desktop entry passes no file"
  grep -q '^MimeType=audio/midi;audio/x-midi;$' "$desktop" || fail "desktop entry names no MIDI types"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$program" "$desktop" --on-screen
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One track, division 16 (finer ones bring a note to confirm first): program 0, then key 60
# for a quarter note.
printf 'MThd\0\0\0\6\0\1\0\1\0\20MTrk\0\0\0\17\0\300\0\0\220\74\100\20\200\74\0\0\377\57\0' >"$work/song.mid"

"$program" "$work/song.mid" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name 'song\.mid' | head -n 1)
[ -n "$window" ] || fail "no window shows the song"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
# Select all, one semitone up, save; then quit.
xdotool key --delay 100 ctrl+a Up ctrl+s
sleep 1
xdotool key ctrl+q
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then fail "Ctrl+Q did not quit"; fi
wait "$pid" || fail "the editor exited with an error"
pid=

keys=$(midicsv "$work/song.mid" | awk -F', *' '$3 ~ /Note_o/ { print $5 }' | sort -u)
[ "$keys" = "61" ] || fail "the saved notes have keys '$keys', not 61"
echo "desktop program: arguments, desktop entry, keys, save and quit"
