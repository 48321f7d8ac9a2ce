#!/usr/bin/env bash
# scripts/check against a copy of src/ with includes its table refuses: each is named with its file,
# its include and its rule; the copy as it is passes.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TESORIVO_TEST_TMP:-/tmp}/check-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$repo/src" "$work/src"
failures=0
expect() {  # expect WHAT PATTERN OUTPUT
  if ! grep -qF -- "$2" <<<"$3"; then
    echo "FAIL: $1: no line with: $2" >&2
    echo "$3" >&2
    failures=$((failures + 1))
  fi
}

out=$("$repo/scripts/check" "$work" 2>&1) || { echo "FAIL: the tree itself is refused" >&2; echo "$out" >&2; exit 1; }

# A model that reaches for the host's files, a stream, the program object; a new file in a model
# folder falls under its folder's row; the machine looks up at the program.
echo '#include <unistd.h>' >>"$work/src/book/account_book.hpp"
echo '#include <sys/mman.h>' >>"$work/src/analysis/yield_model.hpp"
echo '#include <fstream>' >>"$work/src/charts/chart_text.cpp"
printf '#include "screens/program.hpp"\n#include <thread>\n' >"$work/src/charts/new_room.cpp"
echo '#include "book/account_book.hpp"' >>"$work/src/machine/screen_memory.hpp"
mkdir -p "$work/src/attic" && echo '' >"$work/src/attic/stray.cpp"
# A device that reaches up to an app, one that reaches into another device, and the core that
# reaches for a host.
echo '#include "apps/program/first_run.hpp"' >>"$work/src/hosts/window/window_size.hpp"
echo '#include "hosts/window/window.hpp"' >>"$work/src/hosts/terminal/terminal_grid.cpp"
echo '#include "hosts/common/texts.hpp"' >>"$work/src/report/report_format.cpp"

if out=$("$repo/scripts/check" "$work" 2>&1); then
  echo "FAIL: refused includes passed" >&2
  exit 1
fi
expect "an OS header in a model" "src/book/account_book.hpp includes <unistd.h>: src/book may include no system header" "$out"
expect "sys/ in a model" "src/analysis/yield_model.hpp includes <sys/mman.h>" "$out"
expect "a stream in a model" "src/charts/chart_text.cpp includes <fstream>" "$out"
expect "a new model file reaching up" "src/charts/new_room.cpp includes \"screens/program.hpp\": src/charts may include only [machine text book analysis charts]" "$out"
expect "a new model file's thread" "src/charts/new_room.cpp includes <thread>" "$out"
expect "the machine reaching up" "src/machine/screen_memory.hpp includes \"book/account_book.hpp\": src/machine may include only [machine]" "$out"
expect "a folder without a row" "src/attic/stray.cpp: the folder src/attic has no row" "$out"
expect "a device reaching up to an app" "src/hosts/window/window_size.hpp includes \"apps/program/first_run.hpp\": a device never includes an app" "$out"
expect "a device reaching into another" "src/hosts/terminal/terminal_grid.cpp includes \"hosts/window/window.hpp\": src/hosts/terminal may include only" "$out"
expect "the core reaching for a host" "src/report/report_format.cpp includes \"hosts/common/texts.hpp\": src/report may include only" "$out"
[ "$failures" = 0 ] && echo "check test: ok"
exit "$failures"
