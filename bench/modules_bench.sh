#!/usr/bin/env bash
# What two modules more cost: the program with the shipped 13 modules
# against one built with SHELL and COMMDLG appended (the build's
# tests/ordnames_modules_added), CPU time (user + sys) of the two run in
# turn on one pinned processor, the median of the pairs' ratios, on a CR LF
# listing and on marked lines full of words that begin with S (x86
# mnemonics and pieces of SYSTEM and SHELL), which the pair filter of 15
# names takes for places more often than that of 13.
#   modules_bench.sh ORDNAMES ORDNAMES_MODULES_ADDED MAKE_LISTING
# From the environment: ORDNAMES_BENCH_PAIRS (default 21), the pairs;
# ORDNAMES_BENCH_PAIR_SIZE_MIB (default 128), the listing's size, the
# S-words half of it; ORDNAMES_BENCH_CPU (default the last one this process
# may use). Goals: at most 1.03 on the listing, 1.10 on the S-words.
set -euo pipefail
usage="usage: modules_bench.sh ORDNAMES ORDNAMES_MODULES_ADDED MAKE_LISTING"
shipped=${1:?$usage}
added=${2:?$usage}
make_listing=${3:?$usage}
pair_count=${ORDNAMES_BENCH_PAIRS:-21}
size=${ORDNAMES_BENCH_PAIR_SIZE_MIB:-128}
for tool in "$shipped" "$added" "$make_listing"; do
  [ -x "$tool" ] || { echo "modules_bench.sh: $tool is not an executable" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/ordnames-modules.XXXXXX")
trap 'rm -rf "$work"' EXIT

cpu=${ORDNAMES_BENCH_CPU:-}
if command -v taskset > /dev/null 2>&1; then
  [ -n "$cpu" ] || cpu=$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')
  taskset -pc "$cpu" $$ > /dev/null
  where="processor $cpu"
else
  where="no taskset (Debian package util-linux): not pinned"
fi

repeat() { local n=$1 i; shift; for (( i = 0; i < n; ++i )); do "$@"; done; }
# cpu_seconds N PROGRAM FILE: CPU time a run of PROGRAM on FILE, over N runs.
cpu_seconds() {
  local TIMEFORMAT='%3U %3S' times
  times=$({ time repeat "$1" run "$2" "$3"; } 2>&1)
  awk -v n="$1" '{ printf "%.6f\n", ($1 + $2) / n }' <<< "$times"
}
run() { "$1" < "$2" > /dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# pair LABEL FILE: the two in turn, which goes first alternating, each time
# of as many runs as take a quarter of a second or more.
pair() {
  local label=$1 file=$2 i a b loops ratios=() ours=() theirs=()
  cmp -s <("$shipped" < "$file") <("$added" < "$file") ||
    echo "  ($label: the outputs differ, as the input names the added modules)"
  loops=$(awk -v t="$(cpu_seconds 1 "$shipped" "$file")" 'BEGIN { print int(0.25 / (t > 0 ? t : 0.001)) + 1 }')
  for (( i = 0; i < pair_count; ++i )); do
    if (( i % 2 )); then
      b=$(cpu_seconds "$loops" "$shipped" "$file"); a=$(cpu_seconds "$loops" "$added" "$file")
    else
      a=$(cpu_seconds "$loops" "$added" "$file"); b=$(cpu_seconds "$loops" "$shipped" "$file")
    fi
    ours+=("$a"); theirs+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", (b > 0) ? a / b : 0 }')")
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v l="$label" -v o="$(printf '%s\n' "${ours[@]}" | median)" \
    -v r="$(printf '%s\n' "${theirs[@]}" | median)" -v n="$loops" '{ v[NR] = $1 } END {
      printf "  %-30s %.3f  (quartiles %.3f-%.3f)  15 modules %7.2f ms  13 modules %7.2f ms  (%d runs a time)\n",
        l, v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 1) / 4)], o * 1000, r * 1000, n }'
}

# Marked lines of about 200 bytes, CR LF, of words that begin with S, none
# of them a module name.
s_words() {
  awk -v bytes=$(( $1 << 20 )) 'BEGIN {
    srand(20270103)
    n = split("SHL SHR SAR SAL SUB SBB STOSB STOSW SCASB SETNZ SHLD SHRD SS: SP SI SYS SYST SYSTE SH SHE SHEL SY", w, " ")
    for (written = 0; written < bytes; written += length(line) + 2) {
      line = "imp"
      while (length(line) < 200)
        line = line " " w[int(rand() * n) + 1]
      printf "%s\r\n", line
    }
  }'
}

processor=$(awk -F': ' '/^vendor_id/ { v = $2 } /^cpu family/ { f = $2 } /^model\t/ { m = $2 } /^model name/ { n = $2; exit } END { printf "%s family %s model %s (%s)", v, f, m, n }' /proc/cpuinfo)
echo "modules: CPU time (user + sys), 15 modules over 13, run in turn,"
echo "  $pair_count pairs on each input, median of the ratios; $where; $processor"
"$make_listing" "$size" crlf "$work/listing.lst"
pair "$size MiB listing, CR LF" "$work/listing.lst"
rm -f "$work/listing.lst"
s_words $(( size / 2 > 0 ? size / 2 : 1 )) > "$work/s-words.lst"
pair "$(( size / 2 > 0 ? size / 2 : 1 )) MiB marked S-words" "$work/s-words.lst"
