#!/usr/bin/env bash
# Throughput benchmark: ordnames against `wc -l` and `cat` on the same
# listings, interleaved in one run, median of several runs each.
#   run_bench.sh ORDNAMES MAKE_LISTING DATA_DIRECTORY [SIZE_MIB] [RUNS]
set -euo pipefail
prog=${1:?usage: run_bench.sh ORDNAMES MAKE_LISTING DATA_DIRECTORY [SIZE_MIB] [RUNS]}
make_listing=${2:?}
data=${3:?}
size=${4:-256}
runs=${5:-7}
mkdir -p "$data"

for variant in crlf lf; do
  file="$data/listing-$size-$variant.lst"
  [ -s "$file" ] || "$make_listing" "$size" "$variant" "$file"
done
long="$data/long-line-200.lst"
if [ ! -s "$long" ]; then
  { head -c 209715200 /dev/zero | tr '\0' x; printf ' imp KERNEL.3\r\n'; } > "$long"
fi

# seconds COMMAND... : wall time of one run, input and output redirected
# by the caller's arguments.
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}
run_ordnames() { "$prog" < "$1" > /dev/null; }
run_wc() { wc -l < "$1" > /dev/null; }
run_cat() { cat "$1" > /dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak_kib() { /usr/bin/time -f %M "$prog" < "$1" 2>&1 > /dev/null | tail -n 1; }

report() {
  local label=$1 file=$2
  local mib t_ord t_wc t_cat
  local ord=() wc=() cat=()
  mib=$(( $(stat -c %s "$file") / 1048576 ))
  cat "$file" > /dev/null # into the page cache
  for _ in $(seq "$runs"); do
    ord+=("$(seconds run_ordnames "$file")")
    wc+=("$(seconds run_wc "$file")")
    cat+=("$(seconds run_cat "$file")")
  done
  t_ord=$(printf '%s\n' "${ord[@]}" | median)
  t_wc=$(printf '%s\n' "${wc[@]}" | median)
  t_cat=$(printf '%s\n' "${cat[@]}" | median)
  awk -v l="$label" -v m="$mib" -v o="$t_ord" -v w="$t_wc" -v c="$t_cat" -v p="$(peak_kib "$file")" 'BEGIN {
    printf "%-22s %5d MiB  ordnames %7.1f ms %7.0f MiB/s  wc -l %6.1f ms  cat %6.1f ms  ordnames/wc %5.2f  ordnames/cat %5.2f  peak %5d KiB\n",
      l, m, o * 1000, m / o, w * 1000, c * 1000, o / w, o / c, p }'
}

echo "median of $runs runs each, interleaved; $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
report "listing, CR LF" "$data/listing-$size-crlf.lst"
report "listing, LF" "$data/listing-$size-lf.lst"
report "one 200 MiB line" "$long"
