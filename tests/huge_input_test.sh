#!/usr/bin/env bash
# An input far larger than anything the program could hold, and past 4 GiB
# so that no 32-bit count survives it: the example listing over and over,
# streamed from a generator. The output is counted, not stored: it must be
# the annotated example the same number of times, and end in it.
#   huge_input_test.sh PROGRAM EXAMPLES_DIRECTORY [MIB]   (MIB: 4608)
set -uo pipefail
usage="usage: huge_input_test.sh PROGRAM EXAMPLES_DIRECTORY [MIB]"
prog=${1:?$usage}
examples=${2:?$usage}
mib=${3:-4608}
listing="$examples/sample.lst"
annotated="$examples/sample.annotated.lst"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# `yes` repeats the listing exactly, as it ends in a line feed and has no
# NUL in it.
block=$(wc -c < "$listing")
copies=$(((mib * 1024 * 1024 + block - 1) / block))
generate() { yes "$(cat "$listing")" | head -c $((copies * block)); }
cmp -s <(generate | head -c "$block") "$listing" ||
  { echo "FAIL: the generator does not repeat $listing"; exit 1; }

# The output's end is kept by a job of this shell, through a FIFO, so that
# it can be waited for: a process substitution inside the pipeline would
# be a child of tee's subshell, still writing when the pipeline is done.
mkfifo "$work/copy"
tail -c "$(wc -c < "$annotated")" < "$work/copy" > "$work/tail" &
tail_pid=$!
generate | "$prog" 2> "$work/err" | tee "$work/copy" | wc -l -c > "$work/counts"
status=("${PIPESTATUS[@]}")
wait "$tail_pid"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "${status[1]}" -eq 0 ] || fail "exit status ${status[1]}"
[ -s "$work/err" ] && fail "wrote to stderr: $(head -c 200 "$work/err")"
read -r lines bytes < "$work/counts"
expected_lines=$((copies * $(wc -l < "$annotated")))
expected_bytes=$((copies * $(wc -c < "$annotated")))
[ "$lines" -eq "$expected_lines" ] || fail "$lines lines out, expected $expected_lines"
[ "$bytes" -eq "$expected_bytes" ] || fail "$bytes bytes out, expected $expected_bytes"
cmp -s "$work/tail" "$annotated" || fail "the output does not end in the annotated example"
[ $failed -eq 0 ] && echo "$copies copies of the example ($((copies * block)) bytes) came out whole"
exit $failed
