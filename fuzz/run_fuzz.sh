#!/usr/bin/env bash
# Builds the fuzz target with the preset `fuzz` and runs it for a bounded
# time, seeded with fuzz/corpus and tests/cases. Any finding fails the run
# and is kept in BUILD/fuzz/findings.
#   fuzz/run_fuzz.sh [SECONDS] [BUILD_DIRECTORY]   (60, build/fuzz)
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
build=${2:-build/fuzz}

cmake --preset fuzz -B "$build" > /dev/null
cmake --build "$build" --target ordnames_fuzz -j"$(nproc)"

findings="$build/fuzz/findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" # new inputs go here, not into the seeds

status=0
"$build/fuzz/ordnames_fuzz" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=16384 -dict=fuzz/ordnames.dict \
  -print_final_stats=1 -artifact_prefix="$findings/" \
  "$work/corpus" fuzz/corpus tests/cases > "$work/log" 2>&1 || status=$?

grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' \
  "$work/log" || true
if [ $status -ne 0 ]; then
  grep -v '^#' "$work/log" | tail -n 60
  echo "FAIL: the fuzzer stopped with status $status; findings:"
  ls -l "$findings"
  exit 1
fi
echo "no findings in $seconds s"
