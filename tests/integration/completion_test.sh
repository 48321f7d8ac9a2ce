#!/usr/bin/env bash
# The bash completion, sourced and called as bash calls it (COMP_WORDS split at '=' as bash splits
# them, and unsplit): the first word offers report; "-" offers every option of that command's --help
# and nothing else; a value of a|b|c offers those choices (--format: text, csv, json at least;
# --display: the three displays; --terminal-pixels: its five ways), a folder option folders, a PNG option PNG files and folders.
# Usage: completion_test.sh TESORIVO COMPLETION_FILE
set -uo pipefail
exe=$(realpath "$1")
# shellcheck source=/dev/null
. "$2" || { echo "completion test: cannot source $2" >&2; exit 1; }

tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "completion test: $*" >&2
  failures=$((failures + 1))
}

[ "$(complete -p tesorivo 2>/dev/null)" = "complete -F _tesorivo tesorivo" ] || fail "tesorivo has no completion: $(complete -p tesorivo 2>&1)"

# The replies, sorted, one a line, for the words given (the last is the one being completed).
replies() {
  COMP_WORDS=("$exe" "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _tesorivo "$exe" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
expect() {  # what expected-lines words...
  local what=$1 expected=$2 got
  shift 2
  got=$(replies "$@")
  [ "$got" = "$expected" ] || fail "$what: expected [${expected//$'\n'/ }], got [${got//$'\n'/ }]"
}
lines() { printf '%s\n' "$@"; }

expect "the first word" "$(lines export import report)" ""
expect "the first word begun" report rep
expect "the first word begun" "$(lines export)" ex

# The options as --help lists them, each at the start of its line (a value-taking one with its '=').
help_options() {
  LC_ALL=C "$exe" "$@" --help | grep -oE '^  (-[A-Za-z], )?--[a-z][a-z0-9-]*=?' | sed -E 's/^  (-[A-Za-z], )?//' |
    LC_ALL=C sort -u
}
host=$(help_options)
report=$(help_options report)
import=$(help_options import)
export=$(help_options export)
for option in --display= --drive-c= --keys= --valuta= --help --version; do
  grep -qxF -- "$option" <<<"$host" || fail "the host's --help has no $option (the test's reading of it)"
done
for option in --operations= --balance= --compare= --format= --map= --drive-c= --book= --valuta= --help; do
  grep -qxF -- "$option" <<<"$report" || fail "the report's --help has no $option (the test's reading of it)"
done
for option in --drive-c= --help; do
  grep -qxF -- "$option" <<<"$import" || fail "the import's --help has no $option (the test's reading of it)"
  grep -qxF -- "$option" <<<"$export" || fail "the export's --help has no $option (the test's reading of it)"
done
grep -qxF -- --utf8 <<<"$export" || fail "the export's --help has no --utf8 (the test's reading of it)"
expect "the host's options" "$host" --
expect "the report's options" "$report" report --
expect "the import's options" "$import" import --
expect "the export's options" "$export" export --
expect "the report's options begun" --format= report --fo

formats=$(replies report --format =)
for format in text csv json; do grep -qx "$format" <<<"$formats" || fail "--format= does not offer $format: $formats"; done
# The choices are those --help gives, and only those.
choices=$(LC_ALL=C "$exe" report --help | sed -n -E 's/^  --format=([^ ]*).*/\1/p' | tr '|' '\n' | LC_ALL=C sort)
[ "$formats" = "$choices" ] || fail "--format= offers [$formats], --help [$choices]"
expect "a format begun" csv report --format = c
expect "a format as the next word" "$choices" report --format ""
expect "a format in a word of its own" --format=json report --format=j
expect "the displays" "$(lines headless terminal window)" --display =
expect "the terminal's ways of drawing" "$(lines auto iterm kitty sixel symbols)" --terminal-pixels =
expect "the currencies" "$(lines euro lire)" --valuta =
expect "the report's currencies" "$(lines --valuta=euro --valuta=lire)" report --valuta=
expect "no report option for the host" "" --format =

mkdir -p "$work/dir/sub" && touch "$work/dir/book.nls" "$work/dir/map.png"
expect "a folder" "$work/dir/sub" --drive-c = "$work/dir/s"
expect "a file" "$(lines "$work/dir/book.nls" "$work/dir/map.png" "$work/dir/sub")" report --book = "$work/dir/"
expect "a PNG file" "$(lines "$work/dir/map.png" "$work/dir/sub")" report --map = "$work/dir/"
expect "an option that takes no value" "" report --help ""
expect "the book to import" "$(lines "$work/dir/book.nls" "$work/dir/map.png" "$work/dir/sub")" import "$work/dir/"
expect "the file to export to" "$work/dir/book.nls" export --utf8 "$work/dir/b"
expect "import's drive folder" "$work/dir/sub" import book.nls --drive-c = "$work/dir/s"

if [ "$failures" = 0 ]; then echo "completion test: passed"; else exit 1; fi
