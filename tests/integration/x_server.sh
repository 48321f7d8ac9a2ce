# Sourced by the integration tests that need an X server: polling, and Xvfb started on a free display.

# Polls a condition (a command) for at most the given seconds.
wait_until() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Starts a 1280x1024 Xvfb logging into WORK/xvfb.log, sets xvfb_pid and exports DISPLAY; calls fail
# when it does not come up. Xvfb picks a free display itself and tells its number on a file
# descriptor; -noreset, since the server would forget the keyboard layout whenever its last client
# leaves.
start_xvfb() {
  local work=$1
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_until 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
