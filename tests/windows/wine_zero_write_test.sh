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
# Under load, Wine now and then fails to start a process at all ("failed
# to map the shared user data", hidden by WINEDEBUG=-all): status 1, no
# output and nothing on stderr, which ordnames itself never gives, as it
# names every failure. Such a run is made again, twice at most.
run() {
  local try
  for try in 1 2 3; do
    "$wine64" "$feeder" "$program" < "$1" > "$work/out" 2> "$work/err" {wine_lock}>&-
    status=$?
    [ "$status" -ne 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ] || return 0
    echo "note: $(basename "$1") gave status $status with no output; run again"
  done
}

for input in "$cases"/*.in; do
  name=$(basename "$input" .in)
  run "$input"
  [ "$status" -eq 0 ] || fail "$name with zero-length writes gave status $status"
  [ -s "$work/err" ] && fail "$name with zero-length writes wrote: $(head -c 200 "$work/err")"
  cmp -s "$work/out" "${input%.in}.out" || fail "$name with zero-length writes differs"
done

[ $failed -eq 0 ] && echo "every case came through the zero-length writes whole"
exit $failed
