#!/usr/bin/env bash
# Compares a build of the program with a reference build on pseudo-random
# inputs: for each seed from 1 to COUNT the generator writes an input of
# about SIZE_KIB KiB, and COMMAND must give the reference's output byte for
# byte, with exit status 0 and nothing on standard error.
#   random_compare.sh GENERATOR COUNT SIZE_KIB REFERENCE -- COMMAND [ARGUMENT...]
set -uo pipefail
usage="usage: random_compare.sh GENERATOR COUNT SIZE_KIB REFERENCE -- COMMAND..."
[ $# -gt 5 ] && [ "$5" = "--" ] || { echo "$usage" >&2; exit 2; }
generator=$1 count=$2 size=$3 reference=$4
shift 5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL seed $seed: $*"; failures=$((failures + 1)); }

bytes=0
for seed in $(seq 1 "$count"); do
  "$generator" "$seed" "$size" > "$work/in" || { fail "the generator failed"; continue; }
  bytes=$((bytes + $(wc -c < "$work/in")))
  "$reference" < "$work/in" > "$work/expected" 2> "$work/err"
  status=$?
  [ $status -eq 0 ] && [ ! -s "$work/err" ] ||
    { fail "the reference failed (exit status $status)"; continue; }
  "$@" < "$work/in" > "$work/out" 2> "$work/err"
  status=$?
  if [ $status -ne 0 ]; then
    fail "exit status $status"
  elif [ -s "$work/err" ]; then
    fail "wrote to stderr: $(head -c 200 "$work/err")"
  elif ! cmp -s "$work/out" "$work/expected"; then
    fail "output differs from the reference's: $(cmp "$work/out" "$work/expected" 2>&1 | head -1)"
  fi
done
[ $failures -eq 0 ] || { echo "$failures of $count inputs differ (made by: $generator SEED $size)"; exit 1; }
echo "all $count inputs ($bytes bytes) give the reference's output"
