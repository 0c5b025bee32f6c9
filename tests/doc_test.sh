#!/usr/bin/env bash
# The man page renders without warnings and fits 80 columns, and the module
# order in it and in README.md is the program's.
#   doc_test.sh MAN_PAGE SOURCE_DIRECTORY [PROGRAM]
# With PROGRAM, the before/after examples in both are checked against it.
set -uo pipefail
page=${1:?usage: doc_test.sh MAN_PAGE SOURCE_DIRECTORY [PROGRAM]}
src=${2:?usage: doc_test.sh MAN_PAGE SOURCE_DIRECTORY [PROGRAM]}
prog=${3:-}
command -v groff >/dev/null 2>&1 || { echo "skipped: groff not found"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

groff -ww -z -man "$page" 2> "$work/warnings" || fail "groff failed on $page"
[ -s "$work/warnings" ] && fail "groff warns: $(cat "$work/warnings")"

groff -man -Tascii -P-cbou -rLL=80n "$page" > "$work/page.txt" 2>/dev/null
awk 'length > 80 { print "FAIL: wider than 80 columns: " $0; bad = 1 } END { exit bad }' \
  "$work/page.txt" || failed=1

if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$page" > "$work/man.txt" 2> "$work/man.err" || fail "man -l failed"
  [ -s "$work/man.err" ] && fail "man -l says: $(cat "$work/man.err")"
  grep -q '^SYNOPSIS' "$work/man.txt" || fail "man -l shows no SYNOPSIS"
else
  echo "note: man not found; the page is not tried with man -l"
fi

# The search order, as the module directory has it.
mapfile -t modules < <(sed -n 's/^ *{tables::[a-z0-9_]*, "\([A-Z0-9]*\)".*/\1/p' \
  "$src/src/tables/modules.h")
[ ${#modules[@]} -gt 0 ] || fail "no modules found in src/tables/modules.h"
numbered=""
listed=""
for i in "${!modules[@]}"; do
  numbered+="$((i + 1)) ${modules[$i]} "
  listed+="${modules[$i]}, "
done
squeeze() { tr -s ' \t\r\n' ' ' < "$1"; }
squeeze "$work/page.txt" | grep -qF " ${numbered% }" ||
  fail "the man page's MODULES list is not the order in src/tables/modules.h"
squeeze "$src/README.md" | grep -qF "${listed%, }." ||
  fail "README.md's module order is not the order in src/tables/modules.h"
squeeze "$src/packaging/dos/ORDNAMES.TXT.in" | grep -qF "${listed%, }." ||
  fail "the DOS manual's module order is not the order in src/tables/modules.h"
squeeze "$src/packaging/dos/ORDNAMES.TXT.in" | grep -qF "names in ${#modules[@]} modules" ||
  fail "the DOS manual does not give the number of modules, ${#modules[@]}"

# Each document shows input lines, then the same lines annotated.
if [ -n "$prog" ]; then
  for doc in "$page" "$src/README.md"; do
    grep -E '^ *[0-9A-F]{4}:[0-9A-F]{4} ' "$doc" | sed 's/^ *//' > "$work/lines"
    total=$(wc -l < "$work/lines")
    half=$((total / 2))
    if [ "$half" -eq 0 ] || [ $((half * 2)) -ne "$total" ]; then
      fail "$doc: no before/after example found"
      continue
    fi
    head -n "$half" "$work/lines" | "$prog" | tr -d '\r' > "$work/got"
    tail -n "$half" "$work/lines" | cmp -s - "$work/got" ||
      fail "$doc: the example's annotated lines are not what ordnames writes"
  done
fi

[ $failed -eq 0 ] && echo "man page and README agree with the program"
exit $failed
