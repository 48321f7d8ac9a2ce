#!/usr/bin/env bash
# What the window costs while the program only waits: the CPU share of the program and of the X
# server over some seconds in each idle state, under Xvfb (no GPU: what SDL draws with OpenGL goes
# through Mesa's software rasteriser), at 1x in a window and in full screen on a 1366x768 display
# (fit mode).
#   bench/idle_cpu.sh [TESORIVO [SECONDS]]     default build/plain/tesorivo, 10 seconds a state
# A measurement, not a test: the figures go to the README by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/plain/tesorivo}")
seconds=${2:-10}

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is missing (Debian: xvfb, xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_until() {
  local tries=$(($1 * 10))
  shift
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
share() {  # ticks-before ticks-after: percent of one core over the measured seconds
  awk -v a="$1" -v b="$2" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) * 100 / (hz * s) }'
}
measure() {  # what
  local p0 x0 p1 x1
  sleep 1  # let the state settle
  p0=$(cpu_ticks "$program_pid")
  x0=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  p1=$(cpu_ticks "$program_pid")
  x1=$(cpu_ticks "$xvfb_pid")
  printf '%-44s program %6s %%   X server %6s %%\n' "$1" "$(share "$p0" "$p1")" "$(share "$x0" "$x1")"
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_until 20 test -s "$work/display" || { echo "idle_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy

. tests/integration/book.sh

window_id=
find_window() {
  window_id=$(xdotool search --onlyvisible --name '^Tesorivo' 2>/dev/null | head -n1)
  [ -n "$window_id" ]
}

run_states() {  # label [options...]
  local label=$1
  shift
  rm -rf "$work/C"
  write_book "$work/C"
  "$exe" --drive-c="$work/C" --display=window "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
  wait_until 20 find_window || { echo "idle_cpu: no window: $(cat "$work/program.log")" >&2; exit 1; }
  xdotool windowfocus --sync "$window_id" 2>/dev/null || true
  if [ "$label" = "full screen" ]; then
    xdotool key alt+Return
    # Without a window manager nothing else makes the window fill the display.
    xdotool windowmove "$window_id" 0 0 windowsize "$window_id" 1366 768
  fi
  sleep 8  # past the logo and the title's pause: "Premi un tasto." blinks
  measure "$label: \"Premi un tasto.\" blinking"
  xdotool key x
  measure "$label: the line editor's cursor"
  xdotool type --delay 30 100
  xdotool key Return
  xdotool type --delay 30 5000000
  xdotool key Return
  measure "$label: the main screen"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

echo "idle CPU over $seconds s a state, $(nproc) cores, $("$exe" --version)"
run_states "window 1x" --scale=1
run_states "full screen"
