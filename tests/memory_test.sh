#!/usr/bin/env bash
# Memory stays constant: a single 200 MiB line, streamed through a pipe,
# comes out whole and annotated with a peak resident set under 4 MiB.
#   memory_test.sh PEAK_MEMORY PROGRAM
# PEAK_MEMORY is the build's tools/peak_memory helper. ORDNAMES_MEMORY_LIMIT_KIB
# replaces the limit for sanitizer builds, whose shadow memory alone exceeds
# it; a line held whole still shows there.
set -euo pipefail
peak_memory=${1:?usage: memory_test.sh PEAK_MEMORY PROGRAM}
prog=${2:?usage: memory_test.sh PEAK_MEMORY PROGRAM}
limit_kib=${ORDNAMES_MEMORY_LIMIT_KIB:-4096}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ head -c 209715200 /dev/zero | tr '\0' x; printf ' imp KERNEL.3'; } |
  "$peak_memory" "$work/peak" "$prog" | tail -c 20 > "$work/tail"
peak=$(cat "$work/peak")
expected=$(printf 'KERNEL.3 (GETVERSION)\r\n' | tail -c 20)
[ "$(cat "$work/tail")" = "$expected" ] || { echo "FAIL: the long line's end came out as '$(cat "$work/tail")'"; exit 1; }
echo "peak resident memory for one 200 MiB line: $peak KiB"
[ "$peak" -lt "$limit_kib" ] || { echo "FAIL: peak $peak KiB is not under $limit_kib KiB"; exit 1; }
