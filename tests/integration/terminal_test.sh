#!/usr/bin/env bash
# The terminal backend in tmux, typed at with send-keys as a user would:
#  1. at 80x60, from start-up to the main screen, Ctrl+C ignored there, then Esc on its own and the
#     exit question's S: status 0, and the terminal is back out of the alternate screen;
#  2. in an 80x24 terminal the notice asks for 80x43, the logo's screen (and tells of the 80x60
#     needed later), and the program waits; keys typed at the notice are dropped; at 80x43 it goes
#     on through the logo, the title and the questions, then asks for 80x60 for the main screen;
#     SIGTERM then ends it with 4 and the terminal is back as it was;
#  3. a crash signal still gives the terminal back;
#  4. a key typed before the program starts does not cut the logo's pause short: it waits in the
#     queue and answers "Premi un tasto." instead;
#  5. every other signal that would end the process (SIGUSR1, SIGPIPE, SIGIO, the real-time
#     ones, ...) ends it with 4 and the terminal back as it was;
#  6. Ctrl+C at the size notice ends the run with 4 and the terminal back as it was;
#  7. TERM=xterm-256color without COLORTERM: the PC colours come from the 256-colour palette;
#  8. Ctrl+C at a prompt shows "*Break*" and keeps it until a key; then status 1, the terminal back;
#  9. in a 200x70 terminal the logo, a prompt with its cursor and the main screen sit in its middle;
# 10. the first run says what it made on a screen of its own, before the logo, until a key, which
#     the program does not get; standard error says it too.
# Usage: terminal_test.sh TESORIVO
set -euo pipefail
exe=$(realpath "$1")

command -v tmux >/dev/null || { echo "terminal test: tmux is missing (Debian: tmux)" >&2; exit 1; }

tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/terminal.XXXXXX")
# The user's own settings (a currency chosen once) are not the test's.
export XDG_CONFIG_HOME="$work/config"
socket="tesorivo-test-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  if [ -z "${TESORIVO_KEEP_TMP:-}" ]; then rm -rf "$work"; else echo "terminal test: kept $work" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "terminal test: $*" >&2
  if tmux_ has-session -t run 2>/dev/null; then
    echo "--- the pane shows:" >&2
    tmux_ capture-pane -p -t run >&2 || true
  fi
  exit 1
}

screen_text() { tmux_ capture-pane -p -t run; }
shows() { screen_text | grep -qF -- "$1"; }
# Polls the pane for a text for at most the given seconds.
wait_for() {
  local text=$1 tries=$(($2 * 10))
  while ! shows "$text"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "waited in vain for \"$text\""
    sleep 0.1
  done
}
pane() { tmux_ display-message -p -t run "#{$1}"; }
running() { [ ! -s "$work/status" ]; }
# Sets status to how the program ended.
wait_for_end() {
  local tries=$(($1 * 10))
  while running; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the program did not end"
    sleep 0.1
  done
  status=$(cat "$work/status")
  local tries_modes=50
  while [ ! -s "$work/modes-after" ] && [ "$tries_modes" -gt 0 ]; do
    tries_modes=$((tries_modes - 1))
    sleep 0.1
  done
}
# The terminal is back as it was: its modes, the normal screen, a visible cursor.
check_restored() {
  cmp -s "$work/modes-before" "$work/modes-after" ||
    fail "$1: the terminal's modes were not restored: $(diff "$work/modes-before" "$work/modes-after")"
  [ "$(pane alternate_on)" = 0 ] || fail "$1: the terminal was left in the alternate screen"
  [ "$(pane cursor_flag)" = 1 ] || fail "$1: the cursor was left hidden"
}
program_pid() { cat "$work/pid"; }

. "$(dirname "${BASH_SOURCE[0]}")/book.sh"

start() {  # columns rows drive (empty: the default one) [environment...]
  local columns=$1 rows=$2 drive=${3:+"--drive-c='$3'"}
  shift 3
  tmux_ kill-session -t run 2>/dev/null || true
  rm -f "$work/status" "$work/pid" "$work/modes-before" "$work/modes-after"
  # The shell stays after the program ends, so the state the terminal was left in can be read.
  tmux_ new-session -d -s run -x "$columns" -y "$rows" \
    "stty -g >'$work/modes-before'; ${before_start:-} sh -c 'echo \$\$ >\"\$0\"; exec \"\$@\"' '$work/pid' env -u COLORTERM $* '$exe' --display=terminal $drive 2>'$work/stderr'; echo \$? >'$work/status'; stty -g >'$work/modes-after'; exec sleep 600"
}

# --- 1. start-up to the main screen and out through the exit question -------------------------
write_book "$work/one"
cp "$work/one/QUIRVAL/QUIRVAL.NLS" "$work/book-before"
start 80 60 "$work/one"
wait_for "PRESENTANO:" 10
shows "┌──┐" || fail "the title's box drawing is not shown as such"
wait_for "Premi un tasto." 10
tmux_ send-keys -t run x
wait_for "Quante operazioni farai mediamente sul c/c?" 5
# Up sounds the line editor's bell (the terminal's BEL) and changes nothing.
tmux_ send-keys -t run Up
tmux_ send-keys -t run -l 100
tmux_ send-keys -t run Enter
wait_for "Quale sarà la giacenza media probabile?" 5
tmux_ send-keys -t run -l 5000000
tmux_ send-keys -t run Enter
wait_for "Inserisci: VIA" 10
[ "$(screen_text | sed -n 5p)" = "0  2 BANCA DUE    ORO           2.2500 %   10.5000 %  L. 240000 L.  1000 n.  150" ] ||
  fail "row 5 of the main screen is not record 2"
[ "$(screen_text | sed -n 58p)" = "Inserisci: VIA" ] || fail "the command line is not on row 58"
# Ctrl+C reaches the main screen as an ignored key, not as a signal.
tmux_ send-keys -t run C-c
sleep 0.5
running || fail "Ctrl+C ended the program"
shows "Inserisci: VIA" || fail "Ctrl+C changed the main screen"
# Esc on its own: the program must tell it from the start of a key's sequence.
tmux_ send-keys -t run Escape
wait_for "Tesorivo. Vuoi davvero terminare? (S/N)" 5
sleep 0.2
tmux_ send-keys -t run S
wait_for_end 10
[ "$status" = 0 ] || fail "S ended the run with status $status: $(cat "$work/stderr")"
check_restored "after the exit question"
cmp -s "$work/one/QUIRVAL/QUIRVAL.NLS" "$work/book-before" || fail "the account file changed"

# --- 2. too small a terminal, in an Italian locale; then SIGTERM -------------------------------
write_book "$work/two"
start 80 24 "$work/two" COLORTERM=truecolor LANGUAGE=it LC_ALL=it_IT.UTF-8
wait_for "Ingrandisci la finestra: il programma attende." 10
# The logo's screen is the 80x43 one: that is what the notice asks for first.
shows "Servono 80 x 43 caratteri, ora sono 80 x 24." || fail "the notice does not give the logo's size"
shows "Le schermate di lavoro ne chiederanno 80 x 60." || fail "the notice does not tell the size needed later"
# Esc and a letter typed at the notice: neither may reach the program later.
tmux_ send-keys -t run Escape
tmux_ send-keys -t run x
sleep 4  # longer than the logo's pause: the program must still be waiting
running || fail "the program did not wait in the small terminal"
tmux_ resize-window -t run -x 80 -y 43
wait_for "www.tesorivo-lab.example" 10
shows "Ingrandisci" && fail "the notice stayed after the terminal was enlarged to 80x43"
# The title's 25 rows fit too, so "Premi un tasto." follows the logo's pause.
wait_for "Premi un tasto." 10
sleep 1
shows "Premi un tasto." || fail "a key typed at the notice answered \"Premi un tasto.\""
tmux_ send-keys -t run x
wait_for "Quante operazioni farai mediamente sul c/c?" 5
tmux_ send-keys -t run -l 100
tmux_ send-keys -t run Enter
wait_for "Quale sarà la giacenza media probabile?" 5
tmux_ send-keys -t run -l 5000000
tmux_ send-keys -t run Enter
# The main screen is an 80x60 one: the notice again, with that size alone.
wait_for "Servono 80 x 60 caratteri, ora sono 80 x 43." 10
shows "ne chiederanno" && fail "the notice for the working screens still speaks of a larger size later"
tmux_ resize-window -t run -x 80 -y 60
wait_for "Inserisci: VIA" 10
kill -TERM "$(program_pid)"
wait_for_end 10
[ "$status" = 4 ] || fail "SIGTERM ended the run with status $status, not 4"
check_restored "after SIGTERM"

# --- 3. a crash --------------------------------------------------------------------------------
write_book "$work/three"
start 80 60 "$work/three"
wait_for "PRESENTANO:" 10
kill -SEGV "$(program_pid)"
wait_for_end 10
[ "$status" = 139 ] || fail "a SIGSEGV ended the run with status $status, not by the signal"
check_restored "after a crash"

# --- 4. a key typed before start-up -----------------------------------------------------------
write_book "$work/four"
before_start="sleep 1;" start 80 60 "$work/four"
tmux_ send-keys -t run x
wait_for "www.tesorivo-lab.example" 10
sleep 1
shows "www.tesorivo-lab.example" || fail "a key typed before start-up cut the logo short"
shows "PRESENTANO:" && fail "a key typed before start-up cut the logo short"
wait_for "Quante operazioni farai mediamente sul c/c?" 10
kill -TERM "$(program_pid)"
wait_for_end 10

# --- 5. signals nobody expects ---------------------------------------------------------------
for signal in USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF IO PWR STKFLT RTMIN RTMAX; do
  write_book "$work/five"
  start 80 60 "$work/five"
  wait_for "PRESENTANO:" 10
  kill -"$signal" "$(program_pid)"
  wait_for_end 10
  [ "$status" = 4 ] || fail "SIG$signal ended the run with status $status, not 4"
  check_restored "after SIG$signal"
done

# --- 6. Ctrl+C at the notice --------------------------------------------------------------------
write_book "$work/six"
start 80 24 "$work/six" LANGUAGE= LC_ALL=C.UTF-8  # the English notice
wait_for "Make the window larger: the program waits." 10
tmux_ send-keys -t run C-c
wait_for_end 10
[ "$status" = 4 ] || fail "Ctrl+C at the notice ended the run with status $status, not 4"
check_restored "after Ctrl+C at the notice"

# --- 7. the 256-colour palette ------------------------------------------------------------------
write_book "$work/seven"
start 80 60 "$work/seven" TERM=xterm-256color
wait_for "Premi un tasto." 10
# The title's colours as SGR sequences: palette entries, none of the 16 theme colours.
colours=$(tmux_ capture-pane -p -e -t run | grep -o $'\e\\[[0-9;]*m' | LC_ALL=C sort -u)
grep -q '38;5;' <<<"$colours" || fail "TERM=xterm-256color got no 256-colour entries: $colours"
sed -E 's/[34]8;5;[0-9]+//g' <<<"$colours" | grep -qE '[[;](3[0-7]|4[0-7]|9[0-7]|10[0-7])[;m]' &&
  fail "TERM=xterm-256color still got theme colours: $colours"
kill -TERM "$(program_pid)"
wait_for_end 10

# --- 8. *Break* stays until a key -------------------------------------------------------------
write_book "$work/eight"
start 80 60 "$work/eight"
wait_for "Premi un tasto." 10
tmux_ send-keys -t run x
wait_for "Quante operazioni farai mediamente sul c/c?" 5
tmux_ send-keys -t run -l 12
tmux_ send-keys -t run C-c
wait_for "*Break*" 5
sleep 1
running || fail "the program ended before the user could see *Break*"
tmux_ send-keys -t run q
wait_for_end 10
[ "$status" = 1 ] || fail "*Break* ended the run with status $status, not 1"
check_restored "after *Break*"

# --- 9. a larger terminal shows the screen in its middle --------------------------------------
write_book "$work/nine"
start 200 70 "$work/nine"
wait_for "www.tesorivo-lab.example" 10
# The logo's last line is row 25, column 27 of the 43-row screen; the terminal has 27 rows and 120
# columns to spare, half of them above and to the left.
[ "$(screen_text | sed -n 38p)" = "$(printf '%86s%s' '' www.tesorivo-lab.example)" ] ||
  fail "the logo is not in the middle of a 200x70 terminal"
wait_for "Premi un tasto." 10
tmux_ send-keys -t run x
wait_for "Quante operazioni farai mediamente sul c/c?" 5
tmux_ send-keys -t run -l 100
wait_for "Quante operazioni farai mediamente sul c/c? 100" 5
# The prompt's cursor moves with the screen: just after what was typed.
row=$(screen_text | grep -n "Quante operazioni" | cut -d: -f1)
typed=$(screen_text | sed -n "${row}p")
[ "$(pane cursor_flag) $(pane cursor_y),$(pane cursor_x)" = "1 $((row - 1)),${#typed}" ] ||
  fail "the cursor is not after the 100 typed: $(pane cursor_flag) $(pane cursor_y),$(pane cursor_x)"
tmux_ send-keys -t run Enter
wait_for "Quale sarà la giacenza media probabile?" 5
tmux_ send-keys -t run -l 5000000
tmux_ send-keys -t run Enter
wait_for "Inserisci: VIA" 10
# The main screen's 60 rows: 5 rows above, and the command line of row 58 on row 63.
[ "$(screen_text | sed -n 63p)" = "$(printf '%60s%s' '' 'Inserisci: VIA')" ] ||
  fail "the main screen is not in the middle of a 200x70 terminal"
kill -TERM "$(program_pid)"
wait_for_end 10

# --- 10. the first run's note, on a screen of its own until a key ---------------------------
start 80 60 "" XDG_DATA_HOME="$work/ten"
wait_for "Press a key to start." 10
# The note's lines, joined again where they were broken at spaces.
screen_text | sed 's/^  //' | tr '\n' ' ' |
  grep -qF "First run: made the drive C: folder $work/ten/tesorivo/C with the sample book C:\QUIRVAL\QUIRVAL.NLS" ||
  fail "the first run's note does not say what it made"
sleep 4  # longer than the logo's pause: the program must not have started
shows "Press a key to start." || fail "the first run's note went before a key was pressed"
shows "www.tesorivo-lab.example" && fail "the logo came before a key answered the first run's note"
tmux_ send-keys -t run x
wait_for "www.tesorivo-lab.example" 10
wait_for "Premi un tasto." 10
sleep 1
shows "Premi un tasto." || fail "the key that ended the first run's note answered \"Premi un tasto.\" too"
tmux_ send-keys -t run x
wait_for "Quante operazioni farai mediamente sul c/c?" 5
kill -TERM "$(program_pid)"
wait_for_end 10
[ "$status" = 4 ] || fail "SIGTERM after the first run's note ended the run with status $status, not 4"
check_restored "after the first run's note"
# Standard error says it too, and the terminal shows that once the program has ended.
grep -qF "tesorivo: first run: made the drive C: folder $work/ten/tesorivo/C" "$work/stderr" ||
  fail "standard error does not have the first run's note: $(cat "$work/stderr")"
[ -f "$work/ten/tesorivo/C/QUIRVAL/QUIRVAL.NLS" ] || fail "the first run made no book"

echo "terminal test: passed"
