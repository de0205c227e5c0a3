#!/usr/bin/env bash
# The editor started with its standard input closed, as a desktop may start it, hears a keyboard
# on its own JACK input port: notes keep arriving for a while, a take records them, and the
# editor quits cleanly. (The window is woken through the toolkit's own channel, never through
# file descriptor 0, which here is whatever the editor opened first.)
#   input_without_stdin.sh TONEWERK
set -euo pipefail
program=$1
source "$(dirname "$0")/desktop_script_support.sh"
command -v jackd >/dev/null && command -v jack_midiseq >/dev/null || { echo "no jackd: skipped"; exit 77; }

export JACK_DEFAULT_SERVER=tonewerk-stdin-$$ JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" -S -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
server=$!
keyboard=
trap '[ -n "$keyboard" ] && kill "$keyboard" 2>/dev/null; kill "$server" 2>/dev/null; cleanup' EXIT
jack_wait --wait --timeout 10 >/dev/null 2>&1 || fail "no JACK server"

printf 'MThd\0\0\0\6\0\1\0\1\0\20MTrk\0\0\0\17\0\300\0\0\220\74\100\20\200\74\0\0\377\57\0' >"$work/song.mid"
mkdir -p "$XDG_CONFIG_HOME/tonewerk"
printf 'tonewerk settings 1\ninput=tonewerk:input (JACK)\n' >"$XDG_CONFIG_HOME/tonewerk/settings.txt"

"$program" "$work/song.mid" <&- &
pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name 'song\.mid' | head -n 1)
[ -n "$window" ] || fail "no window shows the song"
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -qx 'tonewerk:input' && break
  sleep 0.2
done
jack_lsp 2>/dev/null | grep -qx 'tonewerk:input' || fail "the remembered input was not opened"

# Key 60 for a quarter of each tenth of a second.
jack_midiseq keyboard 4800 0 60 1200 >/dev/null 2>&1 &
keyboard=$!
for _ in $(seq 50); do
  jack_connect keyboard:out tonewerk:input 2>/dev/null && break
  sleep 0.2
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the editor died when the notes came"
# Recording counts in one bar (2 s at the song's 120 beats a minute); what is played during it
# is dropped, so the take runs well past it.
xdotool key r
sleep 5
xdotool key r
for _ in $(seq 50); do
  xdotool getwindowname "$window" 2>/dev/null | grep -q 'modified' && break
  sleep 0.2
done
xdotool getwindowname "$window" 2>/dev/null | grep -q 'modified' || fail "the take recorded nothing"
kill "$keyboard"
keyboard=
quit_answering_no "quitting after a take asks nothing"
await_exit 60 "answering No did not quit" "the editor ended with an error"
echo "input without standard input: notes heard, a take recorded, a clean quit"
