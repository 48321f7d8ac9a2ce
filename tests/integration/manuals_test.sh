#!/usr/bin/env bash
# The English and the Italian manual pages say the same things:
#  1. both render with man -l without a warning at 80, 100 and 120 columns, and no line of either
#     ends in a hyphen (no word is broken, none is left with a stray one);
#  2. their sections are the same, in the same order (the Italian names below);
#  3. each section names the same options, the same numbers (sizes, exit statuses, limits) and the
#     same upper-case names (variables, signals, files, placeholders as each language writes them);
#  4. each page writes an option's placeholder, {SNAP:NAME}'s and the pictures' folder as the helps of
#     all the commands write them in its language.
# Usage: manuals_test.sh TESORIVO ENGLISH_PAGE ITALIAN_PAGE
set -euo pipefail
exe=$(realpath "$1")
english=$(realpath "$2")
italian=$(realpath "$3")
for tool in man python3; do
  command -v "$tool" >/dev/null || { echo "manuals test: $tool is missing (Debian: man-db, python3)" >&2; exit 1; }
done
tmp_root=${TESORIVO_TEST_TMP:-/tmp}
mkdir -p "$tmp_root"
work=$(mktemp -d "$tmp_root/manuals.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "manuals test: $*" >&2
  exit 1
}

for page in "$english" "$italian"; do
  for width in 80 100 120; do
    out="$work/$(basename "$page").$width"
    LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -E UTF-8 -l "$page" >"$out" 2>"$out.err" ||
      fail "man -l failed on $page: $(cat "$out.err")"
    [ ! -s "$out.err" ] || fail "$page at $width columns has warnings: $(cat "$out.err")"
    if grep -nE -- '(-|‐)$' "$out" >"$out.broken"; then
      fail "$page at $width columns ends lines in a hyphen:
$(cat "$out.broken")"
    fi
  done
done

helps() {  # language
  for command in "" report import export; do
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" "$exe" $command --help
  done
}
helps C.UTF-8 >"$work/help.en"
helps it_IT.UTF-8 >"$work/help.it"
grep -q '^Uso: tesorivo import' "$work/help.it" || fail "LANG=it_IT.UTF-8 gives no Italian help of import"

python3 - "$work/$(basename "$english").100" "$work/$(basename "$italian").100" "$work/help.en" "$work/help.it" <<'PY'
import re, sys

SECTIONS = [("NAME", "NOME"), ("SYNOPSIS", "SINOSSI"), ("DESCRIPTION", "DESCRIZIONE"), ("OPTIONS", "OPZIONI"),
            ("REPORT", "RAPPORTO"), ("IMPORT AND EXPORT", "IMPORTARE ED ESPORTARE"), ("KEYS", "TASTI"),
            ("FILES", "FILE"), ("BACKING UP AND MOVING THE BOOK", "COPIE DI SICUREZZA E TRASLOCHI DEL LIBRO"),
            ("ENVIRONMENT", "AMBIENTE"), ("EXIT STATUS", "STATO D'USCITA"), ("EXAMPLES", "ESEMPI")]
# How the Italian page writes a placeholder.
ITALIAN = {"NAME": "NOME", "WHICH": "QUALI", "OPTION": "OPZIONE", "YYYYMMDD": "AAAAMMGG",
           "REPORT-OPTION": "OPZIONE-DEL-RAPPORTO"}
failures = []

def sections(path):
    text = open(path, encoding="utf-8").read().split("\n")
    found, name = [], None
    for line in text[1:-2]:  # the header and the footer lines name the page, not a section
        if line and not line[0].isspace():
            name = line.strip()
            found.append([name, ""])
        elif name:
            found[-1][1] += line + "\n"
    return found

def facts(text, italian):
    options = set(re.findall(r"--[a-z][a-z0-9-]*", text))
    numbers = set(re.findall(r"(?<![\w.])\d+(?![\w])", text))
    upper = set(re.findall(r"(?<![\w-])[A-Z][A-Z0-9_]{2,}(?:-[A-Z]+)*(?![\w])", text))
    if not italian:
        upper = {ITALIAN.get(word, "-".join(ITALIAN.get(part, part) for part in word.split("-"))) for word in upper}
    return options, numbers, upper

english, italian = sections(sys.argv[1]), sections(sys.argv[2])
names = [(e[0], i[0]) for e, i in zip(english, italian)]
if [e for e, _ in SECTIONS] != [e[0] for e in english] or [i for _, i in SECTIONS] != [i[0] for i in italian]:
    failures.append("the sections: English %r, Italian %r" % ([e[0] for e in english], [i[0] for i in italian]))
else:
    for (name, en), (_, it) in zip(english, italian):
        for what, a, b in zip(("options", "numbers", "upper-case names"), facts(en, False), facts(it, True)):
            if a != b:
                failures.append("%s: %s only in English %s, only in Italian %s" % (name, what, sorted(a - b), sorted(b - a)))

def placeholders(text):
    return (set(re.findall(r"(--[a-z][a-z0-9-]*)=([A-Z]+)\b", text)) | set(re.findall(r"\{SNAP:([A-Z]+)\}", text)),
            set(re.findall(r"~/[A-Z][a-z]+/tesorivo", text)))

for page, help in ((sys.argv[1], sys.argv[3]), (sys.argv[2], sys.argv[4])):
    page_text, help_text = open(page, encoding="utf-8").read(), open(help, encoding="utf-8").read()
    (page_forms, page_folders), (help_forms, help_folders) = placeholders(page_text), placeholders(help_text)
    if not help_forms <= page_forms:
        failures.append("%s lacks the helps' %s" % (page, sorted(help_forms - page_forms)))
    if not help_folders <= page_folders:
        failures.append("%s names the pictures' folder unlike its help: %s" % (page, sorted(help_folders - page_folders)))
if failures:
    sys.stderr.write("manuals test: " + "\n  ".join(failures) + "\n")
    sys.exit(1)
PY
echo "manuals test: ok" >&2
