#!/usr/bin/env bash
# ordnames.exe reading a Windows pipe whose writer makes zero-length
# writes between short pieces (tests/windows/zero_write_feeder.cpp), each
# of which the program reads as no bytes: a read of no bytes from an open
# pipe is not the end of the input, so every case comes out whole. The
# cases are the small ones of the table.
#   wine_zero_write_test.sh WINE64 PREFIX PROGRAM CASE_DIRECTORY FEEDER
set -uo pipefail
[ $# -eq 5 ] || { echo "usage: wine_zero_write_test.sh WINE64 PREFIX PROGRAM CASE_DIRECTORY FEEDER" >&2; exit 2; }
wine64=$1 exe=$3 cases=$4 feeder=$5
source "$(dirname "$0")/wine_host.sh" "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Drive Z: is the Unix root.
program=$(realpath "$exe")
program="Z:${program//\//\\}"
for input in "$cases"/*.in; do
  name=$(basename "$input" .in)
  "$wine64" "$feeder" "$program" < "$input" > "$work/out" 2> "$work/err" {wine_lock}>&-
  status=$?
  [ "$status" -eq 0 ] || fail "$name with zero-length writes gave status $status"
  [ -s "$work/err" ] && fail "$name with zero-length writes wrote: $(head -c 200 "$work/err")"
  cmp -s "$work/out" "${input%.in}.out" || fail "$name with zero-length writes differs"
done

[ $failed -eq 0 ] && echo "every case came through the zero-length writes whole"
exit $failed
