#!/usr/bin/env bash
# The filter's work grows with the input and nothing else: with reads of
# 100 bytes, 4 MiB of 262,000-byte lines (just within the program's 256 KiB
# input buffer) and 4 MiB of 1 MiB lines (far beyond it) may each cost at
# most 1.5 times the instructions, byte for byte, of 4 MiB of 1,000-byte
# lines, with CR LF and with LF line ends. The instructions are counted exactly by valgrind
# (cachegrind without its cache simulation), so the figures do not depend
# on the machine's load; the driver's own count, the same input through the
# same reads without the filter, is taken off each.
#   linear_cost_test.sh LINEAR_COST_DRIVER
# Skipped (exit 77) where valgrind is not installed. The last lines, one
# per long input, are "ratio LINE_END LINE_BYTES R", for the benchmark to
# quote.
set -euo pipefail
driver=${1:?usage: linear_cost_test.sh LINEAR_COST_DRIVER}
longs=(262000 1048576)
short=1000
limit=1.5

if ! command -v valgrind > /dev/null 2>&1; then
  echo "skipped: valgrind not found (Debian package valgrind); the instructions cannot be counted"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions ARGUMENT...: the driver's instruction count with these
# arguments.
instructions() {
  if ! valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
      "$driver" "$@" > "$work/out" 2> "$work/log"; then
    echo "FAIL: linear_cost_driver $* did not run through under valgrind:" >&2
    cat "$work/out" "$work/log" >&2
    exit 1
  fi
  awk '/I +refs:/ { gsub(",", "", $NF); n = $NF } END { if (n == "") exit 1; print n }' "$work/log" ||
    { echo "FAIL: no instruction count in valgrind's report:" >&2; cat "$work/log" >&2; exit 1; }
}
# filter_work LINE_BYTES LINE_END: the filter's instructions on that input.
filter_work() {
  local all driver_alone
  all=$(instructions "$1" "$2")
  driver_alone=$(instructions "$1" "$2" harness)
  echo $((all - driver_alone))
}

# per_byte WORK LINE_BYTES: instructions a byte of the 4 MiB input.
per_byte() { awk -v n="$1" -v b=$(((4 << 20) / $2 * $2)) 'BEGIN { printf "%.6f", n / b }'; }

failed=0
ratios=()
for line_end in crlf lf; do
  short_work=$(filter_work "$short" "$line_end")
  short_cost=$(per_byte "$short_work" "$short")
  printf '%-4s %7d-byte lines: %11d instructions, %6.2f a byte\n' "$line_end" "$short" "$short_work" "$short_cost"
  for long in "${longs[@]}"; do
    long_work=$(filter_work "$long" "$line_end")
    long_cost=$(per_byte "$long_work" "$long")
    ratio=$(awk -v l="$long_cost" -v s="$short_cost" 'BEGIN { printf "%.2f", l / s }')
    printf '%-4s %7d-byte lines: %11d instructions, %6.2f a byte, %s times\n' "$line_end" "$long" "$long_work" \
      "$long_cost" "$ratio"
    if awk -v r="$ratio" -v m="$limit" 'BEGIN { exit !(r > m) }'; then
      echo "FAIL: $line_end: a byte of $long-byte lines costs $ratio times a byte of $short-byte lines (at most $limit)"
      failed=1
    fi
    ratios+=("ratio $line_end $long $ratio")
  done
done
printf '%s\n' "${ratios[@]}"
exit "$failed"
