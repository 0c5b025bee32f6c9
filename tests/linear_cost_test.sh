#!/usr/bin/env bash
# The filter's work grows with the input and nothing else: with reads of
# 100 bytes, 4 MiB of 262,000-byte lines may cost at most 1.5 times the
# instructions, byte for byte, of 4 MiB of 1,000-byte lines, with CR LF
# and with LF line ends. The instructions are counted exactly by valgrind
# (cachegrind without its cache simulation), so the figures do not depend
# on the machine's load; the driver's own count, the same input through the
# same reads without the filter, is taken off each.
#   linear_cost_test.sh LINEAR_COST_DRIVER
# Skipped (exit 77) where valgrind is not installed. The last lines, one
# per line end, are "LINE_END ratio R", for the benchmark to quote.
set -euo pipefail
driver=${1:?usage: linear_cost_test.sh LINEAR_COST_DRIVER}
long=262000
short=1000
limit=1.5

if ! command -v valgrind > /dev/null 2>&1; then
  echo "SKIP: valgrind is not installed (Debian package valgrind); the instructions cannot be counted"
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

failed=0
ratios=()
for line_end in crlf lf; do
  long_work=$(filter_work "$long" "$line_end")
  short_work=$(filter_work "$short" "$line_end")
  long_bytes=$(((4 << 20) / long * long))
  short_bytes=$(((4 << 20) / short * short))
  ratio=$(awk -v l="$long_work" -v lb="$long_bytes" -v s="$short_work" -v sb="$short_bytes" \
    'BEGIN { printf "%.2f", (l / lb) / (s / sb) }')
  printf '%-4s %7d-byte lines: %11d instructions, %6.2f a byte\n' "$line_end" "$long" "$long_work" \
    "$(awk -v n="$long_work" -v b="$long_bytes" 'BEGIN { print n / b }')"
  printf '%-4s %7d-byte lines: %11d instructions, %6.2f a byte\n' "$line_end" "$short" "$short_work" \
    "$(awk -v n="$short_work" -v b="$short_bytes" 'BEGIN { print n / b }')"
  if awk -v r="$ratio" -v m="$limit" 'BEGIN { exit !(r > m) }'; then
    echo "FAIL: $line_end: a byte of $long-byte lines costs $ratio times a byte of $short-byte lines (at most $limit)"
    failed=1
  fi
  ratios+=("$line_end ratio $ratio")
done
printf '%s\n' "${ratios[@]}"
exit "$failed"
