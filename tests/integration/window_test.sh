#!/usr/bin/env bash
# The window backend under Xvfb, typed at with xdotool as a user would:
#  1. the 640x480 frame read back from the X server equals the headless PNG of the same keys; F12
#     and PrtSc save that same PNG in the --screenshot-dir folder, name it on standard error, in the
#     title and over the frame for a few seconds, where the note hides none of the screen; closing
#     the window ends the run with 4;
#  2. on an Italian keyboard layout the keys for à and ù land in the account file as 133 and 151;
#  3. SIGTERM ends a windowed run with 4 too; without --screenshot-dir F12 saves in the pictures
#     folder's tesorivo/; a --scale too large for the display is cut, with a note;
#  4. Shift+Insert types the clipboard's first line and the middle button the primary selection's,
#     never Enter;
#  5. after "*Break*" the window stays until a key, and the run ends with 1;
#  6. a display that cannot be opened is named, in one line and nothing else;
#  7. the first run's note shows before the logo and stays until a key, which the program does not get;
#  8. the window's icon (_NET_WM_ICON, as xprop reads it) is the desktop's icon of its size, pixel for
#     pixel.
# Usage: window_test.sh TESORIVO X11_FRAME ICON.png
set -euo pipefail
exe=$(realpath "$1")
frame=$(realpath "$2")
icon=$(realpath "$3")

for tool in Xvfb xdotool setxkbmap xclip cmp xprop python3; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing (Debian: xvfb, xdotool, x11-xkb-utils, xclip, x11-utils, python3)" >&2; exit 1; }
done

tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/window.XXXXXX")
# The user's own settings (a currency chosen once) are not the test's.
export XDG_CONFIG_HOME="$work/config"
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -z "${TESORIVO_KEEP_TMP:-}" ]; then rm -rf "$work"; else echo "window test: kept $work" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "window test: $*" >&2
  exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"

# Whether F12 has saved a picture into the folder.
has_shot() { ls "$1"/tesorivo-*.png >/dev/null 2>&1; }
# Presses F12 until a picture is saved in the folder: the program takes F12 once it has a screen.
save_shot() {  # folder
  local tries=10
  until xdotool key F12 && wait_until 2 has_shot "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
  done
}
# Presses F12 until a picture it saves in the folder equals the PNG: the keys typed before may not
# have reached the screen yet. The pictures of earlier screens are removed; a failure keeps the last.
shot_shows() {  # folder expected.png
  local tries=20 shot
  while [ "$tries" -gt 0 ]; do
    rm -f "$1"/tesorivo-*.png
    save_shot "$1" || return 1
    for shot in "$1"/tesorivo-*.png; do cmp -s "$shot" "$2" && return 0; done
    tries=$((tries - 1))
    sleep 0.5
  done
  return 1
}
# Sets the selection (clipboard or primary) to the text and waits until it reads back: xclip takes
# the selection from the background process it leaves, after it has returned.
selection_is() { [ "$(xclip -o -selection "$1" 2>/dev/null)" = "$2" ]; }
set_selection() {  # selection text
  printf '%s' "$2" | xclip -selection "$1" 2>/dev/null
  wait_until 10 selection_is "$1" "$2" || fail "xclip did not take the $1 selection"
}

. "$(dirname "${BASH_SOURCE[0]}")/book.sh"

start_xvfb "$work"
unset WAYLAND_DISPLAY
# No SDL_AUDIODRIVER: with no sound device here the bell must just stay silent.
export XDG_DATA_HOME="$work/xdg"

window_id=
find_window() {
  window_id=$(xdotool search --onlyvisible --name '^Tesorivo' 2>/dev/null | head -n1)
  [ -n "$window_id" ]
}
start_window() {  # folder drive-c (empty: the default one) [options...]
  local folder=$1 drive=${2:+"--drive-c=$2"}
  shift 2
  (cd "$folder" && exec env ${run_env:+"$run_env"} "$exe" ${drive:+"$drive"} "$@") >"$folder/program.log" 2>&1 &
  program_pid=$!
  wait_until 20 find_window || fail "no window appeared: $(cat "$folder/program.log")"
  xdotool mousemove --window "$window_id" 20 20
  xdotool windowfocus --sync "$window_id"
}
# Sets status to how the program ended.
wait_for_program() {
  status=0
  wait "$program_pid" || status=$?
  program_pid=
}
start_up_keys() {  # any key at "Premi un tasto.", then the usage profile
  xdotool key --delay 30 x
  xdotool type --delay 30 100
  xdotool key Return
  xdotool type --delay 30 5000000
  xdotool key Return
}

# --- 1. the frame of the main screen, PrtSc, closing the window -------------------------------
mkdir -p "$work/headless" "$work/one"
write_book "$work/headless/C"
write_book "$work/one/C"
cp "$work/one/C/QUIRVAL/QUIRVAL.NLS" "$work/book-before"
printf 'x100{ENTER}5000000{ENTER}' >"$work/keys"
status=0
"$exe" --display=headless --drive-c="$work/headless/C" --keys="$work/keys" \
  --screenshot="$work/expected.png" 2>"$work/headless.log" || status=$?
[ "$status" = 3 ] || fail "the headless run ended with $status: $(cat "$work/headless.log")"

start_window "$work/one" "$work/one/C" --display=window --scale=1 --screenshot-dir="$work/shots"
# --- 8. the icon, while the window is there --------------------------------------------------
xprop -id "$window_id" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt" 2>&1 ||
  fail "xprop cannot read the window's properties: $(cat "$work/icon.txt")"
python3 - "$icon" "$work/icon.txt" <<'PY' || fail "the window's icon is not $icon: $(head -c 200 "$work/icon.txt")"
import struct, sys, zlib
# The desktop's icon: an 8-bit RGBA PNG as rsvg-convert writes it, unfiltered row by row.
data = open(sys.argv[1], "rb").read()
at, idat = 8, b""
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour == 6, "not 8-bit RGBA"
    elif kind == b"IDAT":
        idat += body
    at += 12 + length
raw, rows, stride = zlib.decompress(idat), [], width * 4
previous = bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - 4] if x >= 4 else 0
        b = previous[x]
        c = previous[x - 4] if x >= 4 else 0
        if kind == 1: line[x] = (line[x] + a) & 255
        elif kind == 2: line[x] = (line[x] + b) & 255
        elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    previous = line
wanted = [width, height] + [(r[x + 3] << 24) | (r[x] << 16) | (r[x + 1] << 8) | r[x + 2]
                            for r in rows for x in range(0, stride, 4)]
said = open(sys.argv[2]).read().split("=", 1)[1]
got = [int(v) for v in said.replace("\n", " ").split(",")]
sys.exit(0 if got == wanted else 1)
PY
start_up_keys
"$frame" expect "$window_id" "$work/expected.png" 30 "$work/window.png" ||
  fail "the window does not show the headless frame (see $work/window.png)"

shot_count() { ls "$work/shots"/tesorivo-*.png 2>/dev/null | wc -l; }
# A function, so that every try counts again.
shots_are() { [ "$(shot_count)" = "$1" ]; }
xdotool key F12
wait_until 10 shots_are 1 || fail "F12 saved no PNG in --screenshot-dir: $(cat "$work/one/program.log")"
saved=$(ls "$work/shots"/tesorivo-*.png)
cmp -s "$saved" "$work/expected.png" || fail "F12's PNG differs from the headless one"
grep -qxF "tesorivo: saved the screen as $saved" "$work/one/program.log" ||
  fail "standard error does not name $saved: $(cat "$work/one/program.log")"
title_names_it() { xdotool getwindowname "$window_id" | grep -qF "$saved"; }
wait_until 5 title_names_it || fail "the title does not name $saved: $(xdotool getwindowname "$window_id")"
# The path shows over the frame too (in full screen there is no title), where it hides none of the
# main screen (the command line "Inserisci:" is the third row from the foot), then goes.
"$frame" note "$window_id" "$work/expected.png" 4 "$work/noted.png" ||
  fail "after F12 no note shows over the frame, or it hides some of the screen (see $work/noted.png)"
"$frame" expect "$window_id" "$work/expected.png" 10 "$work/window.png" ||
  fail "the frame did not come back after the note (see $work/window.png)"

xdotool key Print
wait_until 10 shots_are 2 || fail "PrtSc saved no PNG"
for png in "$work/shots"/tesorivo-*.png; do
  cmp -s "$png" "$work/expected.png" || fail "$png differs from the headless one"
done

"$frame" close "$window_id"
wait_for_program
[ "$status" = 4 ] || fail "closing the window ended the run with $status, not 4"
cmp -s "$work/one/C/QUIRVAL/QUIRVAL.NLS" "$work/book-before" || fail "closing the window changed the account file"

# --- 2. an Italian keyboard: à and ù into a bank name ----------------------------------------
setxkbmap -layout it || fail "setxkbmap it failed"
mkdir -p "$work/two"
write_book "$work/two/C"
# No --display: on a desktop the program picks the window by itself.
start_window "$work/two" "$work/two/C"
start_up_keys
xdotool type --delay 30 01i
xdotool key Return
# Up sounds the line editor's bell (silent without a sound device) and changes nothing.
xdotool key Up
# "città più" by the keys of an Italian keyboard: keycode 48 is à there, keycode 51 is ù.
xdotool key --delay 30 c i t t 48 space p i 51 Return
xdotool type --delay 30 conto
xdotool key Return
for answer in 1 2 1000 10 50; do
  xdotool type --delay 30 "$answer"
  xdotool key Return
done
book="$work/two/C/QUIRVAL/QUIRVAL.NLS"
saved_name() { grep -qF "$(printf 'CITT\205 PI\227\r')" "$book"; }
wait_until 20 saved_name || fail "the bank name did not reach the file as CITT(133) PI(151): $(od -c "$book" | head -20)"
xdotool key Escape s
wait_for_program
[ "$status" = 0 ] || fail "the exit question's S ended the run with $status: $(cat "$work/two/program.log")"
saved_name || fail "the bank name is gone from the file after the exit"
# The line editor's bell found no sound device here: that is no news for standard error.
[ ! -s "$work/two/program.log" ] || fail "the run wrote to standard error: $(cat "$work/two/program.log")"

# --- 3. SIGTERM; the pictures folder; too large a scale --------------------------------------
mkdir -p "$work/three/bin"
write_book "$work/three/C"
# The pictures folder as the desktop names it.
printf '#!/bin/sh\n[ "$1" = PICTURES ] && echo "%s"\n' "$work/three/Immagini" >"$work/three/bin/xdg-user-dir"
chmod +x "$work/three/bin/xdg-user-dir"
run_env="PATH=$work/three/bin:$PATH" start_window "$work/three" "$work/three/C" --display=window --scale 3
# Xvfb's 1280x1024 holds 2x, not 3x.
grep -qF -- "--scale=3 is larger than the display's usable area (1280x1024): the window opens at 1280x960 (--scale=2)" \
  "$work/three/program.log" || fail "no note on the cut scale: $(cat "$work/three/program.log")"
geometry=$(xdotool getwindowgeometry "$window_id" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 1280x960 ] || fail "the window opened at $geometry, not 1280x960"
save_shot "$work/three/Immagini/tesorivo" || fail "F12 saved nothing in the pictures folder: $(cat "$work/three/program.log")"
kill -TERM "$program_pid"
wait_for_program
[ "$status" = 4 ] || fail "SIGTERM ended the windowed run with $status, not 4"

# --- 4. pasting ------------------------------------------------------------------------------
mkdir -p "$work/four/snaps"
write_book "$work/four/C"
write_book "$work/four/headless"
printf 'x10{SNAP:prompt}0{ENTER}5000000{ENTER}' >"$work/four/keys"
status=0
"$exe" --display=headless --drive-c="$work/four/headless" --keys="$work/four/keys" \
  --snapshot-dir="$work/four/snaps" 2>"$work/four/headless.log" || status=$?
[ "$status" = 3 ] || fail "the headless run for the paste ended with $status: $(cat "$work/four/headless.log")"
start_window "$work/four" "$work/four/C" --display=window --scale=1 --screenshot-dir="$work/four/shots"
xdotool key --delay 30 x
set_selection clipboard $'10\n99'
xdotool key shift+Insert
# The prompt holds 10 and still waits: the paste pressed no Enter.
shot_shows "$work/four/shots" "$work/four/snaps/prompt.png" ||
  fail "after Shift+Insert the prompt is not the headless one of x10"
xdotool type --delay 30 0
xdotool key Return
set_selection primary $'5000000\nxyz'
xdotool mousemove --window "$window_id" 300 200 click 2
xdotool key Return
"$frame" expect "$window_id" "$work/expected.png" 30 "$work/window.png" ||
  fail "after the pastes the main screen is not the headless one (see $work/window.png)"
"$frame" close "$window_id"
wait_for_program

# --- 5. *Break* ---------------------------------------------------------------------------------
mkdir -p "$work/five"
write_book "$work/five/C"
write_book "$work/five/headless"
printf 'x{CTRL+C}' >"$work/five/keys"
status=0
"$exe" --display=headless --drive-c="$work/five/headless" --keys="$work/five/keys" \
  --screenshot="$work/five/break.png" 2>"$work/five/headless.log" || status=$?
[ "$status" = 1 ] || fail "the headless *Break* ended with $status: $(cat "$work/five/headless.log")"
start_window "$work/five" "$work/five/C" --display=window --screenshot-dir="$work/five/shots"
xdotool key --delay 30 x
xdotool key ctrl+c
shot_shows "$work/five/shots" "$work/five/break.png" || fail "the window does not show *Break*"
kill -0 "$program_pid" 2>/dev/null || fail "the window closed at *Break*, or F12 ended the wait after it"
xdotool key space
wait_for_program
[ "$status" = 1 ] || fail "a key after *Break* ended the run with $status, not 1"

# --- 7. the first run's note ---------------------------------------------------------------------
mkdir -p "$work/seven/headless/QUIRVAL" "$work/seven/snaps"
cp "$(dirname "${BASH_SOURCE[0]}")/../../data/QUIRVAL.NLS" "$work/seven/headless/QUIRVAL/"
# The logo, and the main screen of the sample book the first run puts on the drive.
printf '{SNAP:logo}x100{ENTER}5000000{ENTER}' >"$work/seven/keys"
status=0
"$exe" --display=headless --drive-c="$work/seven/headless" --keys="$work/seven/keys" --snapshot-dir="$work/seven/snaps" \
  --screenshot="$work/seven/main.png" 2>"$work/seven/headless.log" || status=$?
[ "$status" = 3 ] || fail "the headless run of the sample book ended with $status: $(cat "$work/seven/headless.log")"
run_env="XDG_DATA_HOME=$work/seven/xdg" start_window "$work/seven" "" --display=window --scale=1 \
  --screenshot-dir="$work/seven/shots"
grep -qF "tesorivo: first run: made the drive C: folder $work/seven/xdg/tesorivo/C" "$work/seven/program.log" ||
  fail "standard error does not have the first run's note: $(cat "$work/seven/program.log")"
save_shot "$work/seven/shots" || fail "F12 saved nothing at the first run's note"
mv "$work/seven/shots"/tesorivo-*.png "$work/seven/note.png"
cmp -s "$work/seven/note.png" "$work/seven/snaps/logo.png" && fail "the first run's note did not show before the logo"
sleep 4  # longer than the logo's pause: still the note, until a key
save_shot "$work/seven/shots" || fail "F12 saved nothing at the first run's note, later"
cmp -s "$work/seven/note.png" "$work/seven/shots"/tesorivo-*.png || fail "the first run's note went before a key was pressed"
# The key that ends the note is not typed into the program: the keys of the start-up follow it.
xdotool key y
start_up_keys
"$frame" expect "$window_id" "$work/seven/main.png" 30 "$work/window.png" ||
  fail "after the first run's note the window does not show the sample book's main screen (see $work/window.png)"
"$frame" close "$window_id"
wait_for_program

# --- 6. a display that is not there ---------------------------------------------------------
number=4000
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
missing=":$number"
status=0
DISPLAY="$missing" "$exe" --display=window --drive-c="$work/five/C" >"$work/missing.out" 2>"$work/missing.err" || status=$?
[ "$status" = 2 ] || fail "a missing display ended with $status, not 2"
[ "$(cat "$work/missing.err")" = "tesorivo: cannot open a window: cannot open the display \"$missing\"" ] ||
  fail "a missing display says: $(cat "$work/missing.err")"
status=0
env -u DISPLAY WAYLAND_DISPLAY=wayland-57 XDG_RUNTIME_DIR= "$exe" --drive-c="$work/five/C" </dev/null \
  >"$work/missing.out" 2>"$work/missing.err" || status=$?
[ "$status" = 2 ] && [ "$(grep -c . "$work/missing.err")" = 1 ] && grep -qF '"wayland-57"' "$work/missing.err" ||
  fail "an unreachable Wayland display says ($status): $(cat "$work/missing.err")"

# --- 7. the displays' module is missing: said, and nothing else runs; headless needs none ----------
mkdir -p "$work/alone"
cp "$exe" "$work/alone/tesorivo"
status=0
"$work/alone/tesorivo" --display=window --drive-c="$work/five/C" >"$work/alone.out" 2>"$work/alone.err" || status=$?
[ "$status" = 2 ] && grep -qF "tesorivo: the displays' module is missing (looked for " "$work/alone.err" ||
  fail "a missing displays' module says ($status): $(cat "$work/alone.err")"
printf '{ESC}' >"$work/alone.keys"
status=0
"$work/alone/tesorivo" --display=headless --keys="$work/alone.keys" --drive-c="$work/five/C" \
  >"$work/alone.out" 2>"$work/alone.err" || status=$?
[ "$status" != 2 ] || fail "a headless run without the displays' module fails: $(cat "$work/alone.err")"

echo "window test: passed"
