# The start every desktop script of the editor shares; sourced with the script's own arguments
# (`program=$1` first). The script runs again on a virtual screen; then it gets a scratch folder
# ($work) with the leak suppressions and state and settings folders of its own, `fail`, and on exit the
# editor it started ($pid) is killed and the folder removed.
if [ "${2:-}" != "--on-screen" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$program" --on-screen
fi
work=$(mktemp -d)
# Fontconfig's caches live as long as the process: the only leaks the checker may overlook.
printf 'leak:libfontconfig.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS=suppressions=$work/leaks.supp
export XDG_STATE_HOME=$work/state
export XDG_CONFIG_HOME=$work/config
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the editor ($pid) to end: fails with $2 if it is still running, with $3
# if it ended with an error.
await_exit() {
  for _ in $(seq $(($1 * 5))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "$2"
  wait "$pid" || fail "$3"
  pid=
}

# Quits the editor with Ctrl+Q and answers No to the question about unsaved changes; fails with
# $1 if no question comes.
quit_answering_no() {
  xdotool key ctrl+q
  local question
  question=$(timeout 60 xdotool search --sync --onlyvisible --name 'Quit tonewerk' | head -n 1)
  [ -n "$question" ] || fail "$1"
  xdotool windowfocus --sync "$question" 2>/dev/null || true
  sleep 0.5
  # The focus starts on Cancel: back to No, and press it.
  xdotool key --delay 100 shift+Tab space
}
