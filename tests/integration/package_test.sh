#!/usr/bin/env bash
# The Debian package is reproducible: every time in it is SOURCE_DATE_EPOCH (the last commit's, as
# scripts/package takes it) — the archive's members, the files in both tarballs and the gzip
# headers — and a second build of the same sources, copied to another folder and built there with
# scripts/package, gives the same bytes. On a difference it says where: the members, the files'
# list, or the files whose contents differ.
# Usage: package_test.sh PACKAGE.deb   (built by scripts/package; the test builds the second one)
set -euo pipefail
deb=$(realpath "$1")
repo=$(cd "$(dirname "$0")/../.." && pwd)
for tool in ar tar gzip git; do
  command -v "$tool" >/dev/null || { echo "package test: $tool is missing" >&2; exit 1; }
done
tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/package.XXXXXX")
# The user's own settings (a currency chosen once) are not the test's.
export XDG_CONFIG_HOME="$work/config"
cleanup() {
  if [ -z "${TESORIVO_KEEP_TMP:-}" ]; then rm -rf "$work"; else echo "package test: kept $work" >&2; fi
}
trap cleanup EXIT
fail() {
  echo "package test: $*" >&2
  exit 1
}

epoch=$(git -C "$repo" log -1 --format=%ct)

# 1. Every time is the commit's.
unpack() {  # deb folder
  mkdir -p "$2"
  (cd "$2" && ar x "$1")
}
unpack "$deb" "$work/one"
[ "$(ar t "$deb" | tr '\n' ' ')" = "debian-binary control.tar.gz data.tar.gz " ] ||
  fail "the members are not debian-binary, control.tar.gz, data.tar.gz in that order: $(ar t "$deb")"
# ar's header: name (16 bytes), then the time in decimal (12 bytes).
offset=8
for member in debian-binary control.tar.gz data.tar.gz; do
  header=$(dd if="$deb" bs=1 skip="$offset" count=60 status=none)
  [ "$(echo "${header:16:12}" | tr -d ' ')" = "$epoch" ] || fail "$member's time in the archive is ${header:16:12}, not $epoch"
  size=$(echo "${header:48:10}" | tr -d ' ')
  offset=$((offset + 60 + size + size % 2))
done
for tarball in control.tar.gz data.tar.gz; do
  # Bytes 4-7 of a gzip header: its time, little-endian; 0 says none.
  [ "$(od -An -tu4 -j4 -N4 "$work/one/$tarball" | tr -d ' ')" = 0 ] || fail "$tarball's gzip header keeps a time"
  others=$(tar --list --verbose --numeric-owner --full-time -zf "$work/one/$tarball" |
    awk -v at="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" '$4 " " $5 != at')
  [ -z "$others" ] || fail "files in $tarball with another time than $epoch: $others"
done

# 2. The same bytes from another build, elsewhere: the files git has (committed or not, not the
# ignored ones) and the fonts the set-up fetched, so that nothing is fetched again.
again="$work/tree"
mkdir -p "$again"
(cd "$repo" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$again")
[ -d "$repo/.deps" ] && cp -r "$repo/.deps" "$again/"
SOURCE_DATE_EPOCH=$epoch "$again/scripts/package" >"$work/again.log" 2>&1 ||
  fail "the second build failed: $(tail -n 30 "$work/again.log")"
second=$(ls "$again"/build/package/tesorivo_*.deb)
[ "$(basename "$second")" = "$(basename "$deb")" ] || fail "the second build made $(basename "$second")"
if ! cmp -s "$deb" "$second"; then
  unpack "$second" "$work/two"
  for tarball in control.tar.gz data.tar.gz; do
    for side in one two; do
      tar --list --verbose --numeric-owner --full-time -zf "$work/$side/$tarball" >"$work/$side/$tarball.list"
      mkdir -p "$work/$side/${tarball%%.*}"
      tar -xzf "$work/$side/$tarball" -C "$work/$side/${tarball%%.*}"
    done
    diff "$work/one/$tarball.list" "$work/two/$tarball.list" >&2 || true
  done
  diff -rq "$work/one/data" "$work/two/data" >&2 || true
  diff -rq "$work/one/control" "$work/two/control" >&2 || true
  fail "a second build of the same sources gives other bytes ($deb, $second)"
fi

echo "package test: passed"
