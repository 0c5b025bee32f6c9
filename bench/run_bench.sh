#!/usr/bin/env bash
# Benchmark of ordnames, in three modes (see bench/README.md); the first
# two run by default:
#   --times   ordnames against `wc -l`, `cat` and a floor probe (read,
#             classify, copy, write, no annotation) on the same inputs,
#             interleaved in one run, median of several runs each, with the
#             program's peak resident memory, and a summary against the goals;
#   --counts  the program's exact instruction counts under valgrind
#             (cachegrind without its cache simulation) on smaller inputs,
#             per marked line, per line and per byte, and the linear-cost
#             ratio: diagnostics of where the work goes; said and skipped
#             where valgrind is missing;
#   --pairs   ordnames against a reference build (ORDNAMES_BENCH_REFERENCE,
#             say the program of an earlier commit): CPU time (user + sys)
#             of the two run in turn on one pinned processor, the median of
#             the pairs' ratios per input.
#   run_bench.sh [--times|--counts|--pairs] ORDNAMES MAKE_LISTING MAKE_HOSTILE
#                PEAK_MEMORY FLOOR_PROBE [LINEAR_COST_DRIVER]
# From the environment: ORDNAMES_BENCH_RUNS (default 7), the timed runs of
# each command per input; ORDNAMES_BENCH_SIZE_MIB (default 256), the size of
# the timed listings, which the other timed inputs follow (the long line at
# 200/256 of it, the hostile inputs at half); ORDNAMES_BENCH_COUNT_SIZE_MIB
# (default 16), the size of the counted inputs; ORDNAMES_BENCH_REFERENCE,
# ORDNAMES_BENCH_PAIRS (default 21), ORDNAMES_BENCH_PAIR_SIZE_MIB (default
# 128, the listings; the other inputs half of it) and ORDNAMES_BENCH_CPU
# (default the last one this process may use), for the pairs. The inputs
# are written to a temporary directory under $TMPDIR, one at a time, and
# removed as soon as they are measured; the directory goes at the end, also
# on an interrupt. The benchmark is a measurement: it exits with 0
# whenever it could run.
set -euo pipefail
shopt -s inherit_errexit
usage="usage: run_bench.sh [--times|--counts|--pairs] ORDNAMES MAKE_LISTING MAKE_HOSTILE PEAK_MEMORY FLOOR_PROBE [LINEAR_COST_DRIVER]"
times=1
counts=1
pairs=0
case ${1:-} in
  --times) counts=0; shift ;;
  --counts) times=0; shift ;;
  --pairs) times=0; counts=0; pairs=1; shift ;;
esac
prog=${1:?$usage}
make_listing=${2:?$usage}
make_hostile=${3:?$usage}
peak_memory=${4:?$usage}
floor_probe=${5:?$usage}
linear_cost_driver=${6:-}
runs=${ORDNAMES_BENCH_RUNS:-7}
size=${ORDNAMES_BENCH_SIZE_MIB:-256}
count_size=${ORDNAMES_BENCH_COUNT_SIZE_MIB:-16}
reference=${ORDNAMES_BENCH_REFERENCE:-}
pair_count=${ORDNAMES_BENCH_PAIRS:-21}
pair_size=${ORDNAMES_BENCH_PAIR_SIZE_MIB:-128}
for tool in "$prog" "$make_listing" "$make_hostile" "$peak_memory" "$floor_probe" ${linear_cost_driver:+"$linear_cost_driver"}; do
  [ -x "$tool" ] || { echo "run_bench.sh: $tool is not an executable" >&2; exit 2; }
done
for number in "$runs" "$size" "$count_size" "$pair_count" "$pair_size"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] ||
    { echo "run_bench.sh: ORDNAMES_BENCH_RUNS, ORDNAMES_BENCH_SIZE_MIB, ORDNAMES_BENCH_COUNT_SIZE_MIB, ORDNAMES_BENCH_PAIRS and ORDNAMES_BENCH_PAIR_SIZE_MIB are positive whole numbers" >&2; exit 2; }
done
if (( pairs )) && [ ! -x "$reference" ]; then
  echo "run_bench.sh: --pairs needs ORDNAMES_BENCH_REFERENCE, the reference build's ordnames (bench/README.md says how to build one)" >&2
  exit 2
fi
linear_cost_test="$(dirname "${BASH_SOURCE[0]}")/../tests/linear_cost_test.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/ordnames-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The processor the figures are of, from /proc/cpuinfo: vendor, family,
# model and its name, printed beside every figure, since a figure from one
# processor says little of another.
processor() {
  awk -F': *' '
    $1 ~ /^vendor_id/ && !v { v = $2 } $1 ~ /^cpu family/ && !f { f = $2 }
    $1 ~ /^model[ \t]*$/ && !m { m = $2 } $1 ~ /^model name/ && !n { n = $2 }
    END { if (v == "") print "processor unknown"; else printf "%s family %s model %s (%s)\n", v, f, m, n }' /proc/cpuinfo 2> /dev/null ||
    echo "processor unknown"
}
processor_name=$(processor)
# The timed goals are set for the full sizes: a reduced run gives figures
# but no verdict.
reduced=0
if (( size != 256 )); then reduced=1; fi
# verdict CONDITION: "met" or "not met", CONDITION being an awk expression
# over the figures; in a reduced run, "not met" is no verdict.
verdict() {
  local said
  said=$(awk "BEGIN { print ($1) ? \"met\" : \"not met\" }" < /dev/null)
  if (( reduced )) && [ "$said" = "not met" ]; then
    said="not met in this reduced run (no verdict: the goals are for the full sizes)"
  fi
  echo "$said"
}
# goal GOAL FIGURES VERDICT: one line of a summary.
goal() { printf '  %-44s %-64s %s\n' "$1" "$2" "$3"; }

timed_run() {
  long_size=$(( size * 200 / 256 > 0 ? size * 200 / 256 : 1 ))
  hostile_size=$(( size / 2 > 0 ? size / 2 : 1 ))
  # Each run of the one-line input is a fraction of a millisecond, mostly
  # start-up: a timed run there is a loop of this many invocations.
  local one_line_loops=200

  # Ratios and peaks by input, for the summary; for the one-line input
  # also cat's spread (slowest minus fastest run) over its median.
  declare -gA over_wc over_cat floor_over_wc
  cat_spread=0
  peak_max=0

  echo "timed: median of $runs runs each, interleaved; $(nproc) CPUs; $processor_name"
  if (( reduced )); then
    echo "reduced sizes: listings $size MiB, long line $long_size MiB, hostile inputs $hostile_size MiB; the goals are for 256, 200 and 128,"
    echo "  so this run's \"not met\" is no verdict"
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

  echo "timed goals (floor: the floor probe over wc -l in the same runs), on $processor_name:"
  goal "CR LF listing at most 1.5x wc -l" \
    "${over_wc[listing_crlf]} (floor ${floor_over_wc[listing_crlf]})" \
    "$(verdict "${over_wc[listing_crlf]} <= 1.5")"
  goal "LF listing at most 1.7x wc -l" \
    "${over_wc[listing_lf]} (floor ${floor_over_wc[listing_lf]})" \
    "$(verdict "${over_wc[listing_lf]} <= 1.7")"
  goal "one $long_size MiB line at most 1.3x wc -l" \
    "${over_wc[long_line]} (floor ${floor_over_wc[long_line]})" \
    "$(verdict "${over_wc[long_line]} <= 1.3")"
  goal "hostile inputs at most 5x wc -l" \
    "near misses ${over_wc[near_misses]}, one line ${over_wc[near_miss_line]}, zeros ${over_wc[zero_ordinals]}" \
    "$(verdict "${over_wc[near_misses]} <= 5 && ${over_wc[near_miss_line]} <= 5 && ${over_wc[zero_ordinals]} <= 5")"
  goal "peak resident memory under 2 MiB" \
    "highest $peak_max KiB" \
    "$(verdict "$peak_max < 2048")"
  goal "one-line input at most 1.0x cat + its spread" \
    "${over_cat[one_line]} (cat's spread in the run ${cat_spread})" \
    "$(verdict "${over_cat[one_line]} <= 1 + $cat_spread")"
}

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
run_floor() { "$floor_probe" < "$1" > /dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# spread: (slowest - fastest) / median of the times on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", (v[NR] - v[1]) / m }'; }
peak_kib() {
  "$peak_memory" "$work/peak" "$prog" < "$1" > /dev/null
  cat "$work/peak"
}

# report KEY LABEL FILE [LOOPS]: times ordnames, wc -l, cat and the floor
# probe on FILE, each timed run being LOOPS invocations (default 1), and
# prints a line.
report() {
  local key=$1 label=$2 file=$3 loops=${4:-1}
  local bytes t_ord t_wc t_cat t_floor peak out line
  local ord=() wc=() cat=() floor=()
  bytes=$(stat -c %s "$file")
  cat "$file" > /dev/null # into the page cache
  for _ in $(seq "$runs"); do
    ord+=("$(seconds repeat "$loops" run_ordnames "$file")")
    wc+=("$(seconds repeat "$loops" run_wc "$file")")
    cat+=("$(seconds repeat "$loops" run_cat "$file")")
    floor+=("$(seconds repeat "$loops" run_floor "$file")")
  done
  t_ord=$(printf '%s\n' "${ord[@]}" | median)
  t_wc=$(printf '%s\n' "${wc[@]}" | median)
  t_cat=$(printf '%s\n' "${cat[@]}" | median)
  t_floor=$(printf '%s\n' "${floor[@]}" | median)
  if [ "$key" = one_line ]; then
    cat_spread=$(printf '%s\n' "${cat[@]}" | spread)
  fi
  peak=$(peak_kib "$file")
  out=$(awk -v l="$label" -v b="$bytes" -v n="$loops" -v o="$t_ord" -v w="$t_wc" -v c="$t_cat" -v f="$t_floor" -v p="$peak" 'BEGIN {
    o /= n; w /= n; c /= n; f /= n; m = b / 1048576
    printf "%.2f %.2f %.2f\n", o / w, o / c, f / w
    size = m >= 1 ? sprintf("%5d MiB", m) : sprintf("%5d B  ", b)
    rate = m >= 1 ? sprintf("%6.0f MiB/s", m / o) : sprintf("%12s", "")
    printf "%-26s %s  ordnames %8.2f ms %s  wc -l %8.2f ms  cat %8.2f ms  floor %8.2f ms  ordnames/wc %5.2f  ordnames/cat %5.2f  floor/wc %5.2f  peak %5d KiB\n",
      l, size, o * 1000, rate, w * 1000, c * 1000, f * 1000, o / w, o / c, f / w, p }')
  { read -r "over_wc[$key]" "over_cat[$key]" "floor_over_wc[$key]"; IFS= read -r line; } <<< "$out"
  echo "$line"
  if (( peak > peak_max )); then peak_max=$peak; fi
  rm -f "$file"
}

counted_run() {
  echo "instruction counts: valgrind --tool=cachegrind --cache-sim=no, inputs of $count_size MiB; $processor_name"
  if ! command -v valgrind > /dev/null 2>&1; then
    echo "  valgrind is not installed (Debian package valgrind): no instruction counts"
    return 0
  fi
  local bytes=$(( count_size << 20 ))
  local empty marked unmarked_crlf unmarked_lf gdi
  local marked_lines crlf_bytes lf_lines gdi_lines
  local line_ratios="" worst_ratio=""

  # The program's count for an empty input, its start-up, is taken off
  # the counts that are divided by the input's size.
  : > "$work/empty.lst"
  empty=$(instructions "$work/empty.lst")

  "$make_listing" "$count_size" crlf "$work/listing-crlf.lst"
  sed 's/imp/imq/g' "$work/listing-crlf.lst" > "$work/unmarked-crlf.lst"
  marked_lines=$(grep -c imp "$work/listing-crlf.lst")
  crlf_bytes=$(stat -c %s "$work/unmarked-crlf.lst")
  marked=$(instructions "$work/listing-crlf.lst")
  unmarked_crlf=$(instructions "$work/unmarked-crlf.lst")
  rm -f "$work/listing-crlf.lst" "$work/unmarked-crlf.lst"

  "$make_listing" "$count_size" lf "$work/listing-lf.lst"
  sed 's/imp/imq/g' "$work/listing-lf.lst" > "$work/unmarked-lf.lst"
  rm -f "$work/listing-lf.lst"
  lf_lines=$(wc -l < "$work/unmarked-lf.lst")
  unmarked_lf=$(instructions "$work/unmarked-lf.lst")
  rm -f "$work/unmarked-lf.lst"

  gdi_lines=$(( bytes / 11 ))
  { yes $'imp GDI.1\r' || :; } | head -c $(( gdi_lines * 11 )) > "$work/gdi.lst"
  gdi=$(instructions "$work/gdi.lst")
  rm -f "$work/gdi.lst"

  if [ -z "$linear_cost_driver" ]; then
    line_ratios="no linear-cost driver (built with the tests)"
  else
    line_ratios=$({ bash "$linear_cost_test" "$linear_cost_driver" 2>&1 || true; } | awk '$1 == "ratio"')
    if [ -n "$line_ratios" ]; then
      worst_ratio=$(awk '$4 > worst { worst = $4 } END { print worst + 0 }' <<< "$line_ratios")
      line_ratios=$(awk '{ printf "%s%s %s %s", (NR > 1 ? ", " : ""), ($2 == "crlf" ? "CR LF" : "LF"), ($3 >= 1048576 ? "1 MiB" : $3), $4 }' <<< "$line_ratios")
    else
      line_ratios="the linear-cost driver did not run"
    fi
  fi

  local figures
  figures=$(awk -v e="$empty" -v m="$marked" -v u="$unmarked_crlf" -v n="$marked_lines" \
    -v cb="$crlf_bytes" -v ul="$unmarked_lf" -v ll="$lf_lines" -v g="$gdi" -v gl="$gdi_lines" 'BEGIN {
      printf "%.0f %.0f %.3f %.1f\n", (m - u) / n, (g - e) / gl, (u - e) / cb, (ul - e) / ll }')
  local per_marked per_gdi per_byte per_lf_line
  read -r per_marked per_gdi per_byte per_lf_line <<< "$figures"
  printf '  %-44s %s\n' "start-up (empty input)" "$empty instructions"
  printf '  %-44s %s\n' "CR LF listing" "$marked instructions, $marked_lines marked lines"
  printf '  %-44s %s\n' "the same with imp made imq" "$unmarked_crlf instructions, $crlf_bytes bytes"
  printf '  %-44s %s\n' "LF listing with imp made imq" "$unmarked_lf instructions, $lf_lines lines"
  printf '  %-44s %s\n' "imp GDI.1 lines, CR LF" "$gdi instructions, $gdi_lines lines"
  echo "instructions, where the work goes (diagnostics: time is measured by --times and --pairs):"
  printf '  %-44s %s\n' "a marked line (CR LF listing)" "$per_marked"
  printf '  %-44s %s\n' "an imp GDI.1 line" "$per_gdi"
  printf '  %-44s %s\n' "unmarked CR LF text, a byte" "$per_byte"
  printf '  %-44s %s\n' "unmarked LF text, a line" "$per_lf_line"
  if [ -n "$worst_ratio" ]; then
    goal "long lines against short ones, a byte" "$line_ratios" \
      "$(verdict "$worst_ratio <= 1.5") (linear_cost: at most 1.5)"
  else
    goal "long lines against short ones, a byte" "$line_ratios" "not measured"
  fi
}

# cpu_seconds COUNT COMMAND FILE: the CPU time, user + sys, of COUNT runs
# of COMMAND < FILE > /dev/null, over COUNT (bash's time, which counts to
# the millisecond).
cpu_seconds() {
  local TIMEFORMAT='%3U %3S' times
  times=$({ time repeat "$1" "$2" "$3" > /dev/null 2>&1; } 2>&1)
  awk -v n="$1" '{ printf "%.6f\n", ($1 + $2) / n }' <<< "$times"
}
run_reference() { "$reference" < "$1" > /dev/null; }

# pair LABEL FILE: ordnames and the reference run in turn on FILE,
# pair_count times, which goes first alternating, and `wc -l` after each
# pair; each time is of as many runs as take a quarter of a second or more,
# so that the millisecond counts. Prints the median of the ratios
# (ordnames over the reference), their quartiles, each one's median CPU
# time a run, and the median of ordnames over `wc -l` in the same rounds.
pair() {
  local label=$1 file=$2 i a b c loops
  local ratios=() ours=() theirs=() over_wc=()
  cat "$file" > /dev/null # into the page cache
  run_ordnames "$file" # and both programs too
  loops=$(awk -v t="$(cpu_seconds 1 run_reference "$file")" 'BEGIN { n = int(0.25 / (t > 0 ? t : 0.001)) + 1; print n }')
  for (( i = 0; i < pair_count; ++i )); do
    if (( i % 2 )); then
      b=$(cpu_seconds "$loops" run_reference "$file"); a=$(cpu_seconds "$loops" run_ordnames "$file")
    else
      a=$(cpu_seconds "$loops" run_ordnames "$file"); b=$(cpu_seconds "$loops" run_reference "$file")
    fi
    c=$(cpu_seconds "$loops" run_wc "$file")
    ours+=("$a"); theirs+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", (b > 0) ? a / b : 0 }')")
    over_wc+=("$(awk -v a="$a" -v c="$c" 'BEGIN { printf "%.4f\n", (c > 0) ? a / c : 0 }')")
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v l="$label" -v o="$(printf '%s\n' "${ours[@]}" | median)" \
    -v r="$(printf '%s\n' "${theirs[@]}" | median)" -v n="$loops" -v w="$(printf '%s\n' "${over_wc[@]}" | median)" '{ v[NR] = $1 } END {
      printf "  %-30s %.3f  (quartiles %.3f-%.3f)  ordnames %7.2f ms  reference %7.2f ms  ordnames/wc -l %.2f  (%d runs a time)\n",
        l, v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 1) / 4)], o * 1000, r * 1000, w, n }'
  rm -f "$file"
}

paired_run() {
  local half=$(( pair_size / 2 > 0 ? pair_size / 2 : 1 ))
  local cpu=${ORDNAMES_BENCH_CPU:-}
  if command -v taskset > /dev/null 2>&1; then
    if [ -z "$cpu" ]; then
      cpu=$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')
    fi
    taskset -pc "$cpu" $$ > /dev/null
    cpu="processor $cpu"
  else
    cpu="no taskset (Debian package util-linux): not pinned"
  fi
  echo "pairs: CPU time (user + sys), ordnames over the reference $reference,"
  echo "  run in turn, $pair_count pairs on each input, median of the ratios; $cpu;"
  echo "  $processor_name"
  "$make_listing" "$pair_size" crlf "$work/listing-crlf.lst"
  pair "$pair_size MiB listing, CR LF" "$work/listing-crlf.lst"
  "$make_listing" "$pair_size" lf "$work/listing-lf.lst"
  pair "$pair_size MiB listing, LF" "$work/listing-lf.lst"
  { yes $'imp GDI.1\r' || :; } | head -c $(( half << 20 )) > "$work/gdi.lst"
  pair "$half MiB of imp GDI.1 lines" "$work/gdi.lst"
  "$make_hostile" near-misses "$half" "$work/near-misses.lst"
  pair "$half MiB near misses, lines" "$work/near-misses.lst"
  "$make_hostile" near-miss-line "$half" "$work/near-miss-line.lst"
  pair "$half MiB near misses, one line" "$work/near-miss-line.lst"
  "$make_hostile" zero-ordinals "$half" "$work/zero-ordinals.lst"
  pair "$half MiB zero ordinals" "$work/zero-ordinals.lst"
}

# instructions FILE: the program's instruction count with FILE as input.
instructions() {
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
    "$prog" < "$1" > /dev/null 2> "$work/valgrind.log"
  awk '/I +refs:/ { gsub(",", "", $NF); print $NF }' "$work/valgrind.log"
}

if (( times )); then timed_run; fi
if (( counts )); then counted_run; fi
if (( pairs )); then paired_run; fi
