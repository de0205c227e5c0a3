#!/usr/bin/env bash
# A render stopped half-way leaves nothing behind: stopped by SIGINT, SIGTERM (as `timeout`
# stops it) or SIGHUP it removes what it began; killed outright, what it left is gone after the
# next render into the same folder.
#   render_stopped.sh PATH/TO/tonewerk-play
set -euo pipefail
play=$1
scratch=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  ls -la "$scratch" >&2
  exit 1
}

# Division 96 at 120 beats per minute: middle C held for 115,200 ticks, ten minutes of sound,
# much longer than it takes to stop it.
printf 'MThd\0\0\0\6\0\1\0\1\0\140MTrk\0\0\0\16\0\220\74\100\207\204\0\200\74\100\0\377\57\0' >"$scratch/long.mid"
printf 'MThd\0\0\0\6\0\1\0\1\0\140MTrk\0\0\0\14\0\220\74\100\140\200\74\100\0\377\57\0' >"$scratch/short.mid"
if ! "$play" --render "$scratch/probe.wav" "$scratch/short.mid" >/dev/null 2>"$scratch/probe.err"; then
  echo "no built-in synthesizer here: $(cat "$scratch/probe.err")"
  exit 77
fi
rm -f "$scratch/probe.wav" "$scratch/probe.err"

# Starts the long render and waits until its WAV file has begun, beside the target.
start_render() {
  "$play" --render "$scratch/out.wav" "$scratch/long.mid" >"$scratch/said" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    compgen -G "$scratch/.out.wav.tonewerk-*" >/dev/null && return
    kill -0 "$pid" 2>/dev/null || fail "the render ended before it began writing: $(cat "$scratch/said")"
    sleep 0.1
  done
  fail "the render never began writing"
}

entries() { ls -A "$scratch" | grep -v '^said$' | tr '\n' ' '; }

for signal in INT TERM HUP; do
  start_render
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  pid=
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "SIG$signal: exit status $status, not $expected"
  grep -q "interrupted; nothing written" "$scratch/said" || fail "SIG$signal: said $(cat "$scratch/said")"
  [ "$(entries)" = "long.mid short.mid " ] || fail "SIG$signal left $(entries)"
done

start_render
kill -KILL "$pid"
wait "$pid" || true
pid=
[ "$(entries)" != "long.mid short.mid " ] || fail "a killed render left nothing: the test proves nothing"
"$play" --render "$scratch/short.wav" "$scratch/short.mid" >/dev/null
[ "$(entries)" = "long.mid short.mid short.wav " ] || fail "the next render left $(entries)"
echo "render stopped by SIGINT, SIGTERM, SIGHUP and SIGKILL: nothing left behind"
