#!/usr/bin/env bash
# The host's messages and their translations:
#  1. po/tesorivo.pot holds exactly the messages that xgettext finds in src/hosts and src/apps (one added to the
#     code but not to the template fails here: run the tesorivo_update_po target);
#  2. every translation holds every message, translated and not fuzzy, and msgfmt --check takes it;
#  3. each translation keeps the placeholders {1}, {2}... of its message.
# Usage: translations_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
for tool in xgettext msgcmp msgfmt msgattrib python3; do
  command -v "$tool" >/dev/null || { echo "translations test: $tool is missing (Debian: gettext)" >&2; exit 1; }
done
tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/translations.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "translations test: $*" >&2
  exit 1
}

sh "$source/po/make-template" xgettext "$source" "$work/now.pot" 2>/dev/null
msgcmp --use-untranslated "$source/po/tesorivo.pot" "$work/now.pot" 2>"$work/missing" ||
  fail "po/tesorivo.pot lacks messages of src/hosts or src/apps (build the target tesorivo_update_po): $(cat "$work/missing")"
msgcmp --use-untranslated "$work/now.pot" "$source/po/tesorivo.pot" 2>"$work/stale" ||
  fail "po/tesorivo.pot holds messages that src/hosts and src/apps no longer have: $(cat "$work/stale")"

for po in "$source"/po/*.po; do
  msgfmt --check --output-file=/dev/null "$po" || fail "msgfmt refuses $po"
  msgcmp "$po" "$work/now.pot" 2>"$work/untranslated" || fail "$po lacks translations: $(cat "$work/untranslated")"
  [ -z "$(msgattrib --only-fuzzy --no-obsolete "$po")" ] || fail "$po has fuzzy entries"
  python3 - "$po" <<'PY' || fail "$po changes placeholders"
import re, sys
entries, current, key = [], {}, None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    match = re.match(r'^(msgid_plural|msgid|msgstr(?:\[\d\])?) "(.*)"$', line)
    if match:
        if match.group(1) == "msgid" and current:
            entries.append(current)
            current = {}
        key = match.group(1)
        current[key] = match.group(2)
    elif line.startswith('"') and key:
        current[key] += line[1:-1]
    elif not line:
        key = None
entries.append(current)
bad = []
for entry in entries:
    wanted = sorted(re.findall(r"\{\d\}", entry.get("msgid", "")))
    for field, text in entry.items():
        if field.startswith("msgstr") and entry.get("msgid") and sorted(re.findall(r"\{\d\}", text)) != wanted:
            bad.append(entry["msgid"])
if bad:
    sys.stderr.write("placeholders differ in: %s\n" % bad)
    sys.exit(1)
PY
done
echo "translations test: ok" >&2
