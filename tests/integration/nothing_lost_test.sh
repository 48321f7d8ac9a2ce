#!/usr/bin/env bash
# What needs real files, a memory limit, kills and a second process to show that nothing is lost:
#  1. books far larger than any account file (sparse files of 2 and 20 GiB, /proc and devices) are
#     refused with status 1 and a message under a 1 GiB address limit, by the report and the program;
#  2. a displays' module cut short or with its entry zeroed is refused with status 2 and a message,
#     never a crash;
#  3. the claim: a running program's claim file removed, replaced or written lets no second run in,
#     nor one on a second drive folder that holds the book through a hard link; nothing is left of
#     the claim after the run;
#  4. runs killed during the first run's seeding and reports killed while they write leave nothing
#     that outlives the next start or report; the workbook makes nothing in TMPDIR;
#  5. --output=- is standard output (xlsx refused), an output name of 250 bytes is written, a name
#     longer than a cell of the spreadsheet is cut at the limit with a word on standard error, and a
#     workbook the library cannot make is said in the report's words alone.
# Usage: nothing_lost_test.sh TESORIVO
set -euo pipefail
exe=$(realpath "$1")
sample=$(dirname "$0")/../../data/QUIRVAL.NLS

tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/nothing-lost.XXXXXX")
holder=
cleanup() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
  if [ -z "${TESORIVO_KEEP_TMP:-}" ]; then rm -rf "$work"; else echo "nothing lost test: kept $work" >&2; fi
}
trap cleanup EXIT
fail() {
  echo "nothing lost test: $*" >&2
  exit 1
}
export LC_ALL=C.UTF-8
unset LANGUAGE
report=(report --operations=150 --balance=5000000)

# Runs the command, its status in $status, its standard error in $work/err.
run() {
  status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
}

# --- 1. books far larger than any account file -----------------------------------------------------
mkdir -p "$work/big/C/QUIRVAL"
for size in 2G 20G; do
  truncate -s "$size" "$work/big/book.nls"
  status=0
  (ulimit -v 1048576 && exec "$exe" "${report[@]}" --book="$work/big/book.nls") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -qF "tesorivo: Out of memory in $work/big/book.nls" "$work/err" &&
    grep -qF "far more than any account book holds" "$work/err" ||
    fail "a sparse book of $size given with --book ends with $status: $(cat "$work/err")"
  ln -f "$work/big/book.nls" "$work/big/C/QUIRVAL/QUIRVAL.NLS"
  status=0
  (ulimit -v 1048576 && exec "$exe" "${report[@]}" --drive-c="$work/big/C") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -qF "tesorivo: Out of memory in C:\\QUIRVAL\\QUIRVAL.NLS" "$work/err" ||
    fail "a sparse book of $size on the drive ends the report with $status: $(cat "$work/err")"
  printf '{ENTER}' >"$work/big/keys"
  status=0
  (ulimit -v 1048576 && exec "$exe" --display=headless --drive-c="$work/big/C" --keys="$work/big/keys" \
    --text-dump="$work/big/dump") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -qF "Out of memory in C:\\QUIRVAL\\QUIRVAL.NLS" "$work/big/dump" ||
    fail "a sparse book of $size ends the program with $status: $(cat "$work/err") $(cat "$work/big/dump" 2>/dev/null)"
  rm -f "$work/big/book.nls" "$work/big/C/QUIRVAL/QUIRVAL.NLS"
done
for book in /proc/self/maps /proc/kcore /dev/zero /dev/urandom; do
  [ -e "$book" ] || continue
  status=0
  (ulimit -v 1048576 && exec "$exe" "${report[@]}" --book="$book") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -q "^tesorivo: .* in $book" "$work/err" ||
    fail "--book=$book ends with $status: $(cat "$work/err")"
done

# --- 2. a damaged displays' module -----------------------------------------------------------------
module=$(dirname "$exe")/tesorivo-display.so
[ -f "$module" ] || fail "no displays' module beside $exe"
mkdir -p "$work/module"
cp "$exe" "$work/module/tesorivo"
entry=$(python3 - "$module" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
# The file offset of the dynamic symbol tesorivo_display_module (64-bit little-endian ELF).
shoff, = struct.unpack_from("<Q", data, 0x28)
shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
for kind in (11,):  # SHT_DYNSYM
    for s in sections:
        if s[1] != kind:
            continue
        strings = sections[s[6]]
        for at in range(s[4], s[4] + s[5], 24):
            name, info, other, index, value, size = struct.unpack_from("<IBBHQQ", data, at)
            start = strings[4] + name
            if data[start:data.index(b"\0", start)] == b"tesorivo_display_module":
                section = sections[index]
                print(value - section[3] + section[4], size)
                sys.exit(0)
sys.exit(1)
EOF
) || fail "the module's entry cannot be found"
for damage in cut-1000 cut-100000 zeroed-entry; do
  cp "$module" "$work/module/tesorivo-display.so"
  case "$damage" in
    cut-*) truncate -s "${damage#cut-}" "$work/module/tesorivo-display.so" ;;
    zeroed-entry)
      read -r offset size <<<"$entry"
      dd if=/dev/zero of="$work/module/tesorivo-display.so" bs=1 seek="$offset" count="$size" conv=notrunc \
        status=none
      ;;
  esac
  run "$work/module/tesorivo" --display=terminal --drive-c="$work/module/C" </dev/null
  [ "$status" = 2 ] && grep -qF "tesorivo: the displays' module $work/module/tesorivo-display.so is damaged" "$work/err" ||
    fail "a module $damage ends the run with $status: $(cat "$work/err")"
done

# --- 3. the claim ----------------------------------------------------------------------------------
mkdir -p "$work/claim/C/QUIRVAL" "$work/claim/D/QUIRVAL"
cp "$sample" "$work/claim/C/QUIRVAL/QUIRVAL.NLS"
ln "$work/claim/C/QUIRVAL/QUIRVAL.NLS" "$work/claim/D/QUIRVAL/QUIRVAL.NLS"
# The first run waits for its keys on a pipe that stays open, holding its claim meanwhile.
mkfifo "$work/claim/keys"
exec 3<>"$work/claim/keys"
"$exe" --display=headless --drive-c="$work/claim/C" --keys="$work/claim/keys" >"$work/claim/first.out" \
  2>"$work/claim/first.err" 3>&- &
holder=$!
for _ in $(seq 200); do
  grep -q "FLOCK .* $holder " /proc/locks && break
  sleep 0.05
done
second_refused() {
  run "$exe" --display=headless --drive-c="$1" --keys=/dev/null
  [ "$status" = 2 ] && grep -qF "is open in another Tesorivo (process $holder)" "$work/err" ||
    fail "$2: a second run ends with $status: $(cat "$work/err")"
}
second_refused "$work/claim/C" "with the first one running"
second_refused "$work/claim/D" "on a second drive folder that holds the book through a hard link"
[ "$(ls -A "$work/claim/C/QUIRVAL")" = QUIRVAL.NLS ] || fail "the claim left a file: $(ls -A "$work/claim/C/QUIRVAL")"
printf '1\n' >"$work/claim/C/QUIRVAL/.tesorivo-lock"
second_refused "$work/claim/C" "with the old claim file written"
rm "$work/claim/C/QUIRVAL/.tesorivo-lock"
second_refused "$work/claim/C" "with the old claim file removed"
run "$exe" "${report[@]}" --drive-c="$work/claim/C" --output="$work/claim/C/QUIRVAL/.tesorivo-lock"
[ "$status" = 0 ] || fail "a report to the old claim file's name ends with $status: $(cat "$work/err")"
second_refused "$work/claim/C" "with a report written over the old claim file's name"
rm "$work/claim/C/QUIRVAL/.tesorivo-lock"
printf 'x100{ENTER}1000000{ENTER}{ESC}S' >&3
exec 3>&-
status=0
wait "$holder" || status=$?
holder=
[ "$status" = 0 ] || fail "the first run ends with $status: $(cat "$work/claim/first.err")"
[ "$(ls -A "$work/claim/C/QUIRVAL")" = QUIRVAL.NLS ] || fail "a clean exit left: $(ls -A "$work/claim/C/QUIRVAL")"
run "$exe" --display=headless --drive-c="$work/claim/C" --keys=/dev/null
[ "$status" = 3 ] || fail "the claim of a run that ended still blocks ($status): $(cat "$work/err")"

# --- 4. kills leave nothing that outlives the next start or report -------------------------------
mkdir -p "$work/home" "$work/tmp"
printf '{ENTER}' >"$work/keys"
starts=0
for attempt in $(seq 40); do
  rm -rf "$work/home/data"
  mkdir -p "$work/home/data/tesorivo"
  # A first run killed at a moment of its seeding, and a work folder of one long dead.
  mkdir -p "$work/home/data/tesorivo/.C.first-run-99999999-1/QUIRVAL"
  cp "$sample" "$work/home/data/tesorivo/.C.first-run-99999999-1/QUIRVAL/QUIRVAL.NLS"
  HOME="$work/home" XDG_DATA_HOME="$work/home/data" "$exe" --display=headless --keys="$work/keys" \
    >/dev/null 2>&1 &
  pid=$!
  sleep "0.00$((attempt % 10))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  run env HOME="$work/home" XDG_DATA_HOME="$work/home/data" "$exe" --display=headless --keys="$work/keys"
  [ "$status" = 3 ] || fail "the start after a killed first run ends with $status: $(cat "$work/err")"
  [ "$(ls -A "$work/home/data/tesorivo")" = C ] ||
    fail "a killed first run left, after the next start: $(ls -A "$work/home/data/tesorivo")"
  [ "$(ls -A "$work/home/data/tesorivo/C/QUIRVAL")" = QUIRVAL.NLS ] || fail "the drive holds more than the book"
  starts=$((starts + 1))
done
mkdir -p "$work/out-dir"
for attempt in $(seq 40); do
  TMPDIR="$work/tmp" "$exe" "${report[@]}" --book="$sample" --format=xlsx --output="$work/out-dir/report.xlsx" \
    --map="$work/out-dir/map.png" >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((attempt % 10))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
: >"$work/out-dir/report.xlsx.tesorivo-99999999-ABCDEF.tmp"
# The library's work files, as a report killed between making one and removing it leaves them.
mkdir -p "$work/out-dir/report.xlsx.work.tesorivo-99999999-xlsx.tmp"
: >"$work/out-dir/report.xlsx.work.tesorivo-99999999-xlsx.tmp/tmp.AbCdEf1234"
run env TMPDIR="$work/tmp" "$exe" "${report[@]}" --book="$sample" --format=xlsx --output="$work/out-dir/report.xlsx" \
  --map="$work/out-dir/map.png"
[ "$status" = 0 ] || fail "the report after killed ones ends with $status: $(cat "$work/err")"
[ "$(ls -A "$work/out-dir" | tr '\n' ' ')" = "map.png report.xlsx " ] ||
  fail "killed reports left, after the next one: $(ls -A "$work/out-dir")"
[ -z "$(ls -A "$work/tmp")" ] || fail "the workbook left in TMPDIR: $(ls -A "$work/tmp")"

# --- 5. standard output, long names ----------------------------------------------------------------
for format in text csv json; do
  "$exe" "${report[@]}" --book="$sample" --format="$format" >"$work/plain.$format"
  run "$exe" "${report[@]}" --book="$sample" --format="$format" --output=-
  [ "$status" = 0 ] && cmp -s "$work/out" "$work/plain.$format" || fail "--output=- in $format ($status)"
done
[ ! -e ./- ] || fail "--output=- made a file named -"
run "$exe" "${report[@]}" --book="$sample" --format=xlsx --output=-
[ "$status" = 2 ] && grep -qF -- "--format=xlsx writes a file, not standard output" "$work/err" ||
  fail "--format=xlsx --output=- ends with $status: $(cat "$work/err")"
long=$(printf 'n%.0s' $(seq 246)).csv
run "$exe" "${report[@]}" --book="$sample" --format=csv --output="$work/out-dir/$long"
[ "$status" = 0 ] && cmp -s "$work/out-dir/$long" "$work/plain.csv" ||
  fail "an output name of ${#long} bytes ends with $status: $(cat "$work/err")"
name=$(printf 'A%.0s' $(seq 40000))
printf ' 1 \r\n 1 \r\n 0 \r\n\r\n%s\r\n\r\nCONTO\r\n 1 \r\n 1 \r\n 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n' "$name" \
  >"$work/long.nls"
run "$exe" "${report[@]}" --book="$work/long.nls" --format=xlsx --output="$work/long.xlsx"
[ "$status" = 0 ] && grep -qF "a name of record 1 has 40000 characters, more than a cell of the spreadsheet holds: the workbook has its first 32767" "$work/err" ||
  fail "a name of 40,000 characters in the spreadsheet ends with $status: $(cat "$work/err")"
[ "$(grep -c . "$work/err")" = 1 ] || fail "the cut name is said more than once: $(cat "$work/err")"
python3 - "$work/long.xlsx" <<'EOF' || fail "the spreadsheet does not hold the name's first 32,767 characters"
import re, sys, zipfile
strings = zipfile.ZipFile(sys.argv[1]).read("xl/sharedStrings.xml").decode()
sys.exit(0 if re.search(r">A{32767}<", strings) else 1)
EOF

# A workbook the library cannot finish (the file size limit stops its writes): the report's own
# message alone, and nothing left beside the output.
mkdir -p "$work/limited"
status=0
(trap '' XFSZ && ulimit -f 2 && exec "$exe" "${report[@]}" --book="$sample" --format=xlsx \
  --output="$work/limited/report.xlsx") >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] && [ "$(grep -c . "$work/err")" = 1 ] &&
  grep -qF "tesorivo: cannot write the report $work/limited/report.xlsx: the workbook could not be made: " "$work/err" ||
  fail "a workbook that cannot be made ends with $status: $(cat "$work/err")"
[ -z "$(ls -A "$work/limited")" ] || fail "a workbook that cannot be made left: $(ls -A "$work/limited")"

echo "nothing lost test: passed ($starts killed first runs, 40 killed reports)"
