#!/usr/bin/env bash
# Throughput benchmark: ordnames against `wc -l` and `cat` on the same
# inputs, interleaved in one run, median of several runs each, with the
# program's peak resident memory, and a summary against the goals.
#   run_bench.sh ORDNAMES MAKE_LISTING MAKE_HOSTILE PEAK_MEMORY [RUNS] [SIZE_MIB]
# RUNS (default 7, or $ORDNAMES_BENCH_RUNS) is the number of timed runs of
# each command per input; SIZE_MIB (default 256, or $ORDNAMES_BENCH_SIZE_MIB)
# the size of the listings, which the other inputs follow (the long line at
# 200/256 of it, the hostile inputs at half). The inputs are written to a
# temporary directory under $TMPDIR, one at a time, and removed as soon as
# they are measured; the directory goes at the end, also on an interrupt.
set -euo pipefail
shopt -s inherit_errexit
usage="usage: run_bench.sh ORDNAMES MAKE_LISTING MAKE_HOSTILE PEAK_MEMORY [RUNS] [SIZE_MIB]"
prog=${1:?$usage}
make_listing=${2:?$usage}
make_hostile=${3:?$usage}
peak_memory=${4:?$usage}
runs=${5:-${ORDNAMES_BENCH_RUNS:-7}}
size=${6:-${ORDNAMES_BENCH_SIZE_MIB:-256}}
for tool in "$prog" "$make_listing" "$make_hostile" "$peak_memory"; do
  [ -x "$tool" ] || { echo "run_bench.sh: $tool is not an executable" >&2; exit 2; }
done
[[ $runs =~ ^[1-9][0-9]*$ && $size =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
long_size=$(( size * 200 / 256 > 0 ? size * 200 / 256 : 1 ))
hostile_size=$(( size / 2 > 0 ? size / 2 : 1 ))
# Each run of the one-line input is a fraction of a millisecond, mostly
# start-up: a timed run there is a loop of this many invocations.
one_line_loops=200

work=$(mktemp -d "${TMPDIR:-/tmp}/ordnames-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# seconds COMMAND... : wall time of one run.
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}
# repeat COUNT COMMAND FILE: COUNT runs of one of the commands below.
repeat() {
  local i
  for (( i = 0; i < $1; ++i )); do "$2" "$3"; done
}
run_ordnames() { "$prog" < "$1" > /dev/null; }
run_wc() { wc -l < "$1" > /dev/null; }
run_cat() { cat "$1" > /dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak_kib() {
  "$peak_memory" "$work/peak" "$prog" < "$1" > /dev/null
  cat "$work/peak"
}

# Ratios and peaks by input, for the summary.
declare -A over_wc over_cat
peak_max=0

# report KEY LABEL FILE [LOOPS]: times ordnames, wc -l and cat on FILE,
# each timed run being LOOPS invocations (default 1), and prints a line.
report() {
  local key=$1 label=$2 file=$3 loops=${4:-1}
  local bytes t_ord t_wc t_cat peak out line
  local ord=() wc=() cat=()
  bytes=$(stat -c %s "$file")
  cat "$file" > /dev/null # into the page cache
  for _ in $(seq "$runs"); do
    ord+=("$(seconds repeat "$loops" run_ordnames "$file")")
    wc+=("$(seconds repeat "$loops" run_wc "$file")")
    cat+=("$(seconds repeat "$loops" run_cat "$file")")
  done
  t_ord=$(printf '%s\n' "${ord[@]}" | median)
  t_wc=$(printf '%s\n' "${wc[@]}" | median)
  t_cat=$(printf '%s\n' "${cat[@]}" | median)
  peak=$(peak_kib "$file")
  out=$(awk -v l="$label" -v b="$bytes" -v n="$loops" -v o="$t_ord" -v w="$t_wc" -v c="$t_cat" -v p="$peak" 'BEGIN {
    o /= n; w /= n; c /= n; m = b / 1048576
    printf "%.2f %.2f\n", o / w, o / c
    size = m >= 1 ? sprintf("%5d MiB", m) : sprintf("%5d B  ", b)
    rate = m >= 1 ? sprintf("%6.0f MiB/s", m / o) : sprintf("%12s", "")
    printf "%-26s %s  ordnames %8.2f ms %s  wc -l %8.2f ms  cat %8.2f ms  ordnames/wc %5.2f  ordnames/cat %5.2f  peak %5d KiB\n",
      l, size, o * 1000, rate, w * 1000, c * 1000, o / w, o / c, p }')
  { read -r "over_wc[$key]" "over_cat[$key]"; IFS= read -r line; } <<< "$out"
  echo "$line"
  if (( peak > peak_max )); then peak_max=$peak; fi
  rm -f "$file"
}

echo "median of $runs runs each, interleaved; $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
if (( size != 256 )); then
  echo "reduced sizes: listings $size MiB, long line $long_size MiB, hostile inputs $hostile_size MiB; the goals are for 256, 200 and 128"
fi

"$make_listing" "$size" crlf "$work/listing-crlf.lst"
report listing_crlf "listing, CR LF" "$work/listing-crlf.lst"
"$make_listing" "$size" lf "$work/listing-lf.lst"
report listing_lf "listing, LF" "$work/listing-lf.lst"

{ head -c $(( long_size << 20 )) /dev/zero | tr '\0' x; printf ' imp KERNEL.3\r\n'; } > "$work/long-line.lst"
report long_line "one $long_size MiB line" "$work/long-line.lst"

"$make_hostile" near-misses "$hostile_size" "$work/near-misses.lst"
report near_misses "near misses, lines" "$work/near-misses.lst"
"$make_hostile" near-miss-line "$hostile_size" "$work/near-miss-line.lst"
report near_miss_line "near misses, one line" "$work/near-miss-line.lst"
"$make_hostile" zero-ordinals "$hostile_size" "$work/zero-ordinals.lst"
report zero_ordinals "zero ordinals" "$work/zero-ordinals.lst"

printf 'call imp KERNEL.3\r\n' > "$work/one-line.lst"
report one_line "one line ($one_line_loops runs/time)" "$work/one-line.lst" "$one_line_loops"

# verdict CONDITION: "met" or "not met", CONDITION being an awk expression
# over the figures.
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"not met\" }" < /dev/null; }
# goal GOAL FIGURES VERDICT: one line of the summary.
goal() { printf '  %-40s %-58s %s\n' "$1" "$2" "$3"; }

echo "goals:"
goal "listings at most 1.5x wc -l" \
  "CR LF ${over_wc[listing_crlf]}, LF ${over_wc[listing_lf]}" \
  "$(verdict "${over_wc[listing_crlf]} <= 1.5 && ${over_wc[listing_lf]} <= 1.5")"
goal "one $long_size MiB line at most 1.3x wc -l" \
  "${over_wc[long_line]}" \
  "$(verdict "${over_wc[long_line]} <= 1.3")"
goal "hostile inputs at most 5x wc -l" \
  "near misses ${over_wc[near_misses]}, one line ${over_wc[near_miss_line]}, zeros ${over_wc[zero_ordinals]}" \
  "$(verdict "${over_wc[near_misses]} <= 5 && ${over_wc[near_miss_line]} <= 5 && ${over_wc[zero_ordinals]} <= 5")"
goal "peak resident memory under 2 MiB" \
  "highest $peak_max KiB" \
  "$(verdict "$peak_max < 2048")"
goal "one-line input within 1.2x cat" \
  "${over_cat[one_line]}" \
  "$(verdict "${over_cat[one_line]} <= 1.2")"
