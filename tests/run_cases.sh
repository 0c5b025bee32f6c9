#!/usr/bin/env bash
# Runs the end-to-end case table against one build of the program.
#   run_cases.sh CASE_DIRECTORY... -- COMMAND [ARGUMENT...]
# Every NAME.in in the directories is fed to COMMAND on standard input; the
# output must equal NAME.out byte for byte, with exit status 0 and nothing
# on standard error.
set -uo pipefail

dirs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do dirs+=("$1"); shift; done
[ $# -gt 1 ] || { echo "usage: run_cases.sh DIR... -- COMMAND..." >&2; exit 2; }
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
count=0
for dir in "${dirs[@]}"; do
  for input in "$dir"/*.in; do
    name=$(basename "$input" .in)
    count=$((count + 1))
    "$@" < "$input" > "$work/out" 2> "$work/err"
    status=$?
    if [ $status -ne 0 ]; then
      echo "FAIL $name: exit status $status"; failed=1
    elif [ -s "$work/err" ]; then
      echo "FAIL $name: wrote to stderr: $(head -c 200 "$work/err")"; failed=1
    elif ! cmp -s "$work/out" "${input%.in}.out"; then
      echo "FAIL $name: output differs"
      cmp "$work/out" "${input%.in}.out" | head -1
      failed=1
    fi
  done
done
[ $count -gt 0 ] || { echo "no cases found"; exit 1; }
[ $failed -eq 0 ] && echo "all $count cases passed"
exit $failed
