#!/usr/bin/env bash
# The terminal host in Debian's real xterm, as a VT340 (sixel images), with the 10x20 font, under
# Xvfb, typed at with xdotool as a user would; the window's pictures are compared with the headless
# PNGs of the same screens:
#  1. at 80x24, where xterm would scroll for an image on its last row, the picture takes the 23 rows
#     above it: each screen (the logo, the title, the questions, the main screen) is the headless
#     PNG fitted into 800x460 as the window fits it, smoothly;
#  2. at 80x25 the 640x480 main screen is the headless PNG itself, at whole pixels, in the middle;
#  3. the exit question's S ends the run with 0 and closes xterm.
# A sixel colour is whole percent, so each channel may be a level or two off the PC colour's.
# Usage: xterm_test.sh TESORIVO X11_FRAME FIT_FRAME
set -euo pipefail
exe=$(realpath "$1")
frame=$(realpath "$2")
fit=$(realpath "$3")

for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "xterm test: $tool is missing (Debian: xvfb, xterm, xdotool)" >&2; exit 1; }
done

compgen -G '/usr/share/fonts/X11/misc/10x20*' >/dev/null ||
  { echo "xterm test: the 10x20 font is missing (Debian: xfonts-base)" >&2; exit 1; }

tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/xterm.XXXXXX")
xvfb_pid=
xterm_pid=
cleanup() {
  [ -z "$xterm_pid" ] || kill "$xterm_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  if [ -z "${TESORIVO_KEEP_TMP:-}" ]; then rm -rf "$work"; else echo "xterm test: kept $work" >&2; fi
}
trap cleanup EXIT
fail() {
  echo "xterm test: $*" >&2
  [ ! -s "$work/stderr" ] || { echo "--- the program said:" >&2; cat "$work/stderr" >&2; }
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"

. "$(dirname "${BASH_SOURCE[0]}")/book.sh"
write_book "$work/drive"

# The screens as the headless run shows them.
mkdir "$work/png"
printf '{SNAP:logo}{SNAP:title}x{SNAP:operations}100{ENTER}{SNAP:balance}5000000{ENTER}{SNAP:main}{ESC}{SNAP:exit}s' >"$work/keys"
"$exe" --display=headless --drive-c="$work/drive" --keys="$work/keys" --snapshot-dir="$work/png" ||
  fail "the headless run failed"

start_xvfb "$work"
unset WAYLAND_DISPLAY TMUX STY COLORTERM TERM_PROGRAM VTE_VERSION KITTY_WINDOW_ID

window=
find_window() {
  window=$(xdotool search --onlyvisible --name '^tesorivo-xterm$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}
start_xterm() {  # geometry
  rm -f "$work/status" "$work/stderr"
  xterm -ti vt340 -fa '' -fn 10x20 -geometry "$1" -title tesorivo-xterm -e sh -c \
    '"$0" --display=terminal --drive-c="$1" 2>"$2"; echo $? >"$3"' \
    "$exe" "$work/drive" "$work/stderr" "$work/status" >"$work/xterm.log" 2>&1 &
  xterm_pid=$!
  wait_until 30 find_window || fail "no xterm window appeared: $(cat "$work/xterm.log")"
  xdotool windowfocus --sync "$window"
}
# Waits for the screen's picture at x, y of the window; the picture is NAME.png of the given folder.
shows() {  # png x y what
  "$frame" within "$window" "$1" "$2" "$3" 3 60 "$work/last.png" ||
    fail "xterm does not show $4 (what it showed: $work/last.png, kept with TESORIVO_KEEP_TMP=1)"
}
# The text area starts 2 pixels in, inside xterm's border.
fitted() {  # name width height
  "$fit" "$work/png/$1.png" "$2" "$3" "$work/fit-$1.png" || fail "cannot fit $1.png"
  shows "$work/fit-$1.png" 2 2 "the $1 screen fitted into $2x$3"
}

# --- 1. 80x24: every screen fitted into the 23 rows above the last -----------------------------
start_xterm 80x24
fitted logo 800 460
fitted title 800 460
xdotool key x
fitted operations 800 460
xdotool type --delay 30 100
xdotool key Return
fitted balance 800 460
xdotool type --delay 30 5000000
xdotool key Return
fitted main 800 460
xdotool key Escape
fitted exit 800 460  # a lone Esc: the S after it is not taken for Alt+S
xdotool key s
wait_until 20 test -s "$work/status" || fail "the program did not end"
[ "$(cat "$work/status")" = 0 ] || fail "the exit question's S ended the run with $(cat "$work/status")"
wait_until 20 sh -c "! kill -0 $xterm_pid 2>/dev/null" || fail "xterm stayed after the program ended"
xterm_pid=

# --- 2. 80x25: the 640x480 screen at whole pixels, 80 pixels in from the left ------------------
start_xterm 80x25
fitted title 800 480
xdotool key x
fitted operations 800 480
xdotool type --delay 30 100
xdotool key Return
xdotool type --delay 30 5000000
xdotool key Return
shows "$work/png/main.png" 82 2 "the main screen at whole pixels"
xdotool key Escape
shows "$work/png/exit.png" 82 2 "the exit question at whole pixels"
xdotool key s
wait_until 20 test -s "$work/status" || fail "the program did not end"
[ "$(cat "$work/status")" = 0 ] || fail "the exit question's S ended the run with $(cat "$work/status")"

echo "xterm test: passed"
