#!/usr/bin/env bash
# Writes the end-to-end cases whose inputs are too large to keep in the
# repository: lines far longer than any buffer of the program, with the
# expected output built alongside, by construction.
set -euo pipefail
out=${1:?usage: make_long_cases.sh OUTPUT_DIRECTORY}
mkdir -p "$out"

# repeat N TEXT: TEXT repeated to N bytes (TEXT of one byte).
repeat() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# A 1 MiB line with its reference at the very end, then a short line.
{ repeat 1048576 x; printf ' imp KERNEL.3\r\nimp GDI.1\n'; } > "$out/long_ref_at_end.in"
{ repeat 1048576 x; printf ' imp KERNEL.3 (GETVERSION)\r\nimp GDI.1 (SETBKCOLOR)\r\n'; } > "$out/long_ref_at_end.out"

# The marker at the start, the reference 70000 bytes later, CR LF end.
{ printf 'imp '; repeat 70000 .; printf 'USER.520\r\n'; } > "$out/long_marker_first.in"
{ printf 'imp '; repeat 70000 .; printf 'USER.520 (WNETGETERRORTEXT)\r\n'; } > "$out/long_marker_first.out"

# Lines of every length from 1 to 300, each ending in a reference, so that
# line ends and references fall on every offset of small buffers.
: > "$out/lengths.in"
: > "$out/lengths.out"
for n in $(seq 1 300); do
  pad=$(repeat "$n" -)
  printf '%simp GDI.1\r\n' "$pad" >> "$out/lengths.in"
  printf '%simp GDI.1 (SETBKCOLOR)\r\n' "$pad" >> "$out/lengths.out"
done

# A long line of plain text with a lone CR, no marker, and no line end.
{ repeat 100000 a; printf '\r'; repeat 100000 b; } > "$out/long_no_eol.in"
{ repeat 100000 a; printf '\r'; repeat 100000 b; printf '\r\n'; } > "$out/long_no_eol.out"

# Near misses across every buffer boundary: 60 KB of text that begins but
# never completes the marker and the names, where the first GDI is read
# as 0 and the first USER is not followed by a number, then the KERNEL
# reference that decides the line and, last of all, the marker.
near_miss() {
  for _ in $(seq 1500); do printf 'im KERNE GDI.0 i mp KERNEX USER USERS '; done
  printf 'KERNEL.\t+30 imp'
}
{ near_miss; printf '\r\n'; } > "$out/near_misses.in"
{ near_miss; printf ' (WAITEVENT)\r\n'; } > "$out/near_misses.out"
