#!/usr/bin/env bash
# The install tree as `cmake --install` lays it out under DESTDIR:
#  1. exactly the files a desktop program needs, where Debian looks for them;
#  2. the desktop entry passes desktop-file-validate, each PNG icon has the size its folder names;
#     the AppStream file passes appstreamcli validate-tree with the desktop entry and icons beside
#     it, names the version being built as its newest release, in Italian too, and each of its
#     screenshots is one the build made, of the size it says;
#  3. the manual pages (English and Italian), the changelog and the user's guides are compressed
#     without a name or time in the header, the guides tell a user how to use it (books in and out,
#     backing up) and nothing of building it, the pages render with man -l without a warning, and
#     each names every option that --help of every command lists, in English and in Italian, and no
#     other;
#  4. the installed executable finds its displays' module, tells its version and runs headless on the installed sample book;
#  5. its first run in a new home makes the drive folder with the sample book and says so once, a
#     second run changes nothing, and a drive folder that exists is never filled.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")

for tool in desktop-file-validate man od appstreamcli; do
  command -v "$tool" >/dev/null || { echo "install test: $tool is missing (Debian: desktop-file-utils, man-db, appstream)" >&2; exit 1; }
done

tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/install.XXXXXX")
# The user's own settings (a currency chosen once) are not the test's.
export XDG_CONFIG_HOME="$work/config"
cleanup() {
  if [ -z "${TESORIVO_KEEP_TMP:-}" ]; then rm -rf "$work"; else echo "install test: kept $work" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "install test: $*" >&2
  exit 1
}

root="$work/root"
version=$(sed -n 's/^project(tesorivo VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"

# 1. The files.
expected="usr/bin/tesorivo
usr/lib/tesorivo/tesorivo-display.so
usr/share/applications/tesorivo.desktop
usr/share/bash-completion/completions/tesorivo
usr/share/doc/tesorivo/LEGGIMI.md.gz
usr/share/doc/tesorivo/README.md.gz
usr/share/doc/tesorivo/changelog.gz
usr/share/doc/tesorivo/copyright
usr/share/icons/hicolor/128x128/apps/tesorivo.png
usr/share/icons/hicolor/16x16/apps/tesorivo.png
usr/share/icons/hicolor/22x22/apps/tesorivo.png
usr/share/icons/hicolor/24x24/apps/tesorivo.png
usr/share/icons/hicolor/256x256/apps/tesorivo.png
usr/share/icons/hicolor/32x32/apps/tesorivo.png
usr/share/icons/hicolor/48x48/apps/tesorivo.png
usr/share/icons/hicolor/64x64/apps/tesorivo.png
usr/share/icons/hicolor/scalable/apps/tesorivo.svg
usr/share/locale/it/LC_MESSAGES/tesorivo.mo
usr/share/man/it/man1/tesorivo.1.gz
usr/share/man/man1/tesorivo.1.gz
usr/share/metainfo/example.tesorivo.tesorivo.metainfo.xml
usr/share/tesorivo/QUIRVAL.NLS"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "the installed files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
[ -x "$root/usr/bin/tesorivo" ] || fail "the executable is not executable"
# It finds the displays' module where it was installed: the terminal is asked for, and refuses only
# because this is not one.
status=0
"$root/usr/bin/tesorivo" --display=terminal --drive-c="$work" </dev/null >"$work/terminal.out" 2>"$work/terminal.err" ||
  status=$?
[ "$status" = 2 ] && grep -qF "cannot use the terminal: " "$work/terminal.err" ||
  fail "the installed executable's terminal says ($status): $(cat "$work/terminal.err")"

# The width and height of a PNG, from IHDR's two 32-bit big-endian numbers after the signature.
png_size() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "no PNG"; return; }
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))x$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))"
}

# 2. The desktop entry, the icons and the AppStream file.
desktop-file-validate "$root/usr/share/applications/tesorivo.desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Categories=Office;Finance;' "$root/usr/share/applications/tesorivo.desktop" || fail "the desktop entry's categories"
grep -qx 'Terminal=false' "$root/usr/share/applications/tesorivo.desktop" || fail "the desktop entry opens a terminal"
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/tesorivo.png"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$png")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/tesorivo.svg" || fail "the scalable icon is no SVG"
# The screenshots' addresses are the site's, which the test does not reach (--no-net).
appstreamcli validate-tree --no-net "$root" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate-tree rejects the install tree: $(cat "$work/appstream.txt")"
grep -E '^ *[EW]: ' "$work/appstream.txt" && fail "appstreamcli warns: $(cat "$work/appstream.txt")"
metainfo="$root/usr/share/metainfo/example.tesorivo.tesorivo.metainfo.xml"
for tag in name summary p caption; do
  grep -q "<$tag xml:lang=\"it\">" "$metainfo" || fail "the AppStream file has no Italian $tag"
done
# The newest release is the version built, on the day of its changelog entry.
changelog_day=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$(dirname "$0")/../../dist/changelog" | head -n1)" +%F)
newest=$(grep -o '<release [^>]*>' "$metainfo" | head -n1)
[ "$newest" = "<release version=\"$version\" date=\"$changelog_day\"/>" ] ||
  fail "the newest release of the AppStream file is $newest, not $version of $changelog_day"
shots=0
while read -r width height address; do
  shot="$build/dist/screenshots/${address##*/}"
  [ -f "$shot" ] || fail "the build made no $shot for $address"
  [ "$(png_size "$shot")" = "${width}x${height}" ] || fail "$shot is $(png_size "$shot"), not ${width}x${height}"
  shots=$((shots + 1))
done < <(sed -n -E 's|.*<image type="source" width="([0-9]+)" height="([0-9]+)">([^<]+)</image>.*|\1 \2 \3|p' "$metainfo")
[ "$shots" -gt 0 ] || fail "the AppStream file names no screenshot"

# 3. The compressed documents and the manual page.
for gz in usr/share/man/man1/tesorivo.1.gz usr/share/man/it/man1/tesorivo.1.gz usr/share/doc/tesorivo/changelog.gz \
  usr/share/doc/tesorivo/README.md.gz usr/share/doc/tesorivo/LEGGIMI.md.gz; do
  gzip -t "$root/$gz" || fail "$gz is not gzip"
  # Byte 3 holds the flags (8: a file name follows), bytes 4-7 the time.
  [ "$(od -An -tu1 -j3 -N5 "$root/$gz" | tr -s ' ')" = " 0 0 0 0 0" ] || fail "$gz keeps a name or a time"
done
LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/tesorivo.1.gz" \
  >"$work/man.txt" 2>"$work/man.err" || fail "man -l failed: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "the manual page has warnings: $(cat "$work/man.err")"
# The guides are a user's, in each language: how to use the program, not how to build it.
for guide in README LEGGIMI; do
  zcat "$root/usr/share/doc/tesorivo/$guide.md.gz" >"$work/$guide.md"
  grep -qE 'cmake|scripts/|ctest|apt-get' "$work/$guide.md" && fail "the $guide guide speaks of building the program"
  grep -q 'tesorivo import' "$work/$guide.md" && grep -q 'tesorivo export' "$work/$guide.md" ||
    fail "the $guide guide does not tell how to bring the book in and out"
done
grep -q '^## Backing up and moving the book' "$work/README.md" || fail "the guide has no section on backing up"
grep -q '^## Copie di sicurezza' "$work/LEGGIMI.md" || fail "the Italian guide has no section on backing up"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS REPORT "IMPORT AND EXPORT" KEYS FILES "BACKING UP AND MOVING THE BOOK" ENVIRONMENT "EXIT STATUS"; do
  grep -q "^$section" "$work/man.txt" || fail "the manual page has no $section section"
done
for variable in XDG_DATA_HOME XDG_CONFIG_HOME HOME DISPLAY WAYLAND_DISPLAY TERM COLORTERM ESCDELAY; do
  grep -qw "$variable" "$work/man.txt" || fail "the manual page does not mention $variable"
done
LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$root/usr/share/man/it/man1/tesorivo.1.gz" \
  >"$work/man-it.txt" 2>"$work/man-it.err" || fail "man -l failed on the Italian page: $(cat "$work/man-it.err")"
[ ! -s "$work/man-it.err" ] || fail "the Italian manual page has warnings: $(cat "$work/man-it.err")"
for section in NOME SINOSSI DESCRIZIONE OPZIONI RAPPORTO "IMPORTARE ED ESPORTARE" TASTI FILE "COPIE DI SICUREZZA" AMBIENTE "STATO D'USCITA"; do
  grep -q "^$section" "$work/man-it.txt" || fail "the Italian manual page has no $section section"
done
# The installed executable finds its own catalogue: the helps in English and in Italian.
options_of() { grep -o -- '--[a-z][a-z-]*' "$@" | LC_ALL=C sort -u; }
for language in C.UTF-8 it_IT.UTF-8; do
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$language "$root/usr/bin/tesorivo" --help >"$work/help-$language.txt"
  for command in report import export; do
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$language "$root/usr/bin/tesorivo" $command --help >>"$work/help-$language.txt"
  done
done
grep -q '^Uso: tesorivo \[OPZIONE\]' "$work/help-it_IT.UTF-8.txt" || fail "LANG=it_IT.UTF-8 gives no Italian help"
grep -q '^Usage: tesorivo \[OPTION\]' "$work/help-C.UTF-8.txt" || fail "LANG=C.UTF-8 gives no English help"
[ "$(options_of "$work/help-C.UTF-8.txt")" = "$(options_of "$work/help-it_IT.UTF-8.txt")" ] ||
  fail "the English and the Italian helps name other options"
for page in man man-it; do
  [ "$(options_of "$work/$page.txt")" = "$(options_of "$work/help-C.UTF-8.txt")" ] || fail "the options of $page.txt and of --help differ:
$(diff <(options_of "$work/help-C.UTF-8.txt") <(options_of "$work/$page.txt") || true)"
done

# 4. The installed program on the installed sample book.
[ "$("$root/usr/bin/tesorivo" --version)" = "tesorivo $version" ] || fail "--version says $("$root/usr/bin/tesorivo" --version)"
mkdir -p "$work/drive/QUIRVAL" "$work/snaps"
cp "$root/usr/share/tesorivo/QUIRVAL.NLS" "$work/drive/QUIRVAL/"
printf 'x1000{ENTER}5000000{ENTER}{SNAP:main}{ESC}s' >"$work/keys"
status=0
"$root/usr/bin/tesorivo" --display=headless --drive-c="$work/drive" --keys="$work/keys" \
  --snapshot-dir="$work/snaps" 2>"$work/run.err" || status=$?
[ "$status" = 0 ] || fail "the headless run ended with $status: $(cat "$work/run.err")"
grep -q 'B. ROSSINI   CONTO BASE' "$work/snaps/main.txt" || fail "the main screen does not show the sample book"
cmp -s "$root/usr/share/tesorivo/QUIRVAL.NLS" "$work/drive/QUIRVAL/QUIRVAL.NLS" || fail "a run without edits changed the book"

# 5. The first run, with HOME in a fresh folder. The claim file of a running program is no part of
# the drive's content.
drive_state() { (cd "$1" && find . -name .tesorivo-lock -prune -o -print0 | LC_ALL=C sort -z | xargs -0 stat -c '%n %s %Y %a'); }
first_run() {  # home keys stderr-file
  local status=0
  (cd "$work" && env -u XDG_DATA_HOME HOME="$1" "$root/usr/bin/tesorivo" --display=headless --keys="$2" \
    --snapshot-dir="$work/snaps") 2>"$3" || status=$?
  echo "$status"
}
home="$work/home"
mkdir -p "$home"
rm -f "$work/snaps/main.txt"
status=$(first_run "$home" "$work/keys" "$work/first.err")
[ "$status" = 0 ] || fail "the first run ended with $status: $(cat "$work/first.err")"
seeded="$home/.local/share/tesorivo/C"
cmp -s "$root/usr/share/tesorivo/QUIRVAL.NLS" "$seeded/QUIRVAL/QUIRVAL.NLS" || fail "the first run did not copy the sample book"
grep -q 'B. ROSSINI   CONTO BASE' "$work/snaps/main.txt" || fail "the first run does not show the sample book"
[ "$(grep -c . "$work/first.err")" = 1 ] && grep -qF "tesorivo: first run: made the drive C: folder $seeded" "$work/first.err" ||
  fail "the first run's note: $(cat "$work/first.err")"
before=$(drive_state "$seeded")
sleep 1.1  # so that a rewritten file would show in its time
rm -f "$work/snaps/main.txt"
status=$(first_run "$home" "$work/keys" "$work/second.err")
[ "$status" = 0 ] || fail "the second run ended with $status: $(cat "$work/second.err")"
[ ! -s "$work/second.err" ] || fail "the second run says: $(cat "$work/second.err")"
grep -q 'B. ROSSINI   CONTO BASE' "$work/snaps/main.txt" || fail "the second run does not show the book"
[ "$(drive_state "$seeded")" = "$before" ] || fail "the second run changed the drive folder:
$(diff <(echo "$before") <(drive_state "$seeded") || true)"
# A drive folder that exists but holds no book stays empty: the program reports the missing path.
other="$work/other-home"
mkdir -p "$other/.local/share/tesorivo/C"
status=0
(cd "$work" && env -u XDG_DATA_HOME HOME="$other" "$root/usr/bin/tesorivo" --display=headless \
  --text-dump="$work/other.txt") 2>"$work/other.err" || status=$?
grep -q 'first run' "$work/other.err" && fail "an existing drive folder was seeded: $(cat "$work/other.err")"
[ -z "$(ls -A "$other/.local/share/tesorivo/C" | grep -vx .tesorivo-lock)" ] ||
  fail "an existing drive folder was filled: $(ls -A "$other/.local/share/tesorivo/C")"
[ "$status" = 1 ] && grep -q 'Path not found' "$work/other.txt" ||
  fail "an empty drive folder does not end in Path not found (status $status): $(head -30 "$work/other.txt")"

echo "install test: ok" >&2
