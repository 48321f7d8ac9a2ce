#!/usr/bin/env bash
# scripts/apt-get while another process holds apt's locks: it waits for the package lists' lock
# (update) and for dpkg's (anything that installs), and gives up with apt-get's own error after
# TESORIVO_APT_WAIT seconds. apt works here in a folder of its own (lists, cache, an empty dpkg
# status, no sources), so the machine's packages are never touched. Needs root, as apt-get does.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "apt wait test: skipped, not root"; exit 77; }
command -v python3 >/dev/null || { echo "apt wait test: python3 is missing" >&2; exit 1; }
work=$(mktemp -d "${TESORIVO_TEST_TMP:-/tmp}/apt-wait-XXXXXX")
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/dpkg"
: >"$work/dpkg/status"
: >"$work/sources.list"
own=(-o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Dir::State::status="$work/dpkg/status"
     -o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts="$work/none")
fail() { echo "apt wait test: $*" >&2; exit 1; }

# Holds a lock file as apt does (a POSIX record lock) for some seconds, in the background.
hold() {  # file seconds
  python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[1] + ".held", "w").close()
time.sleep(float(sys.argv[2]))' "$1" "$2" &
  holder=$!
  local tries=50
  until [ -e "$1.held" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "could not take $1"
    sleep 0.1
  done
}
let_go() { wait "$holder" 2>/dev/null; holder=; rm -f "$1.held"; }

hold "$work/lists/lock" 3
"$repo/scripts/apt-get" "${own[@]}" update >"$work/out" 2>&1 ||
  fail "update gave up while another held the package lists' lock: $(cat "$work/out")"
grep -qF "another package manager holds its lock; waiting for it" "$work/out" || fail "update did not say it waits"
let_go "$work/lists/lock"

hold "$work/dpkg/lock-frontend" 3
"$repo/scripts/apt-get" "${own[@]}" -y autoremove >"$work/out" 2>&1 ||
  fail "a run that takes dpkg's lock gave up while another held it: $(cat "$work/out")"
let_go "$work/dpkg/lock-frontend"

hold "$work/lists/lock" 60
status=0
TESORIVO_APT_WAIT=2 "$repo/scripts/apt-get" "${own[@]}" update >"$work/out" 2>&1 || status=$?
[ "$status" = 100 ] || fail "update held up past TESORIVO_APT_WAIT ended with $status, not apt-get's 100"
grep -q "^E: Could not get lock $work/lists/lock" "$work/out" || fail "no word of the lock: $(cat "$work/out")"
kill "$holder"
let_go "$work/lists/lock"

echo "apt wait test: passed"
