#!/usr/bin/env bash
# Behaviour of ordnames.exe under Wine as a filter between pipes and files:
# ignored arguments, byte-at-a-time pipes, streaming, write and read
# failures, a reader that goes away, and Windows pipes on both sides (made
# by PIPE_RELAY, tests/windows/pipe_relay.cpp).
#   wine_cli_test.sh WINE64 PREFIX PROGRAM CASE_DIRECTORY PIPE_RELAY
set -uo pipefail
[ $# -eq 5 ] || { echo "usage: wine_cli_test.sh WINE64 PREFIX PROGRAM CASE_DIRECTORY PIPE_RELAY" >&2; exit 2; }
wine64=$1 exe=$3 cases=$4 relay=$5
source "$(dirname "$0")/wine_host.sh" "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
prog() { "$wine64" "$exe" "$@" {wine_lock}>&-; }
source "$(dirname "$0")/../check_streaming.sh"

# A failure message: one line, in DOS text, naming what failed and why.
check_report() {
  local what=$1 file=$2
  if [ "$(wc -l < "$file")" -ne 1 ] || ! grep -qx "ordnames: $what: .*[^ ]"$'\r' "$file"; then
    fail "$what report was: $(od -c "$file" | head -5)"
  fi
}

# Arguments are ignored.
prog /? --help -x file < "$cases/line_rule.in" > "$work/args.out" 2>&1
cmp -s "$work/args.out" "$cases/line_rule.out" || fail "arguments changed the output"

# Input from a pipe, one byte per write, ends where the pipe does.
for name in line_rule lone_cr nul_bytes crlf ctrl_z; do
  dd if="$cases/$name.in" ibs=1 obs=1 status=none 2>/dev/null | prog > "$work/bytes.out" 2> "$work/bytes.err"
  cmp -s "$work/bytes.out" "$cases/$name.out" || fail "$name fed a byte at a time differs"
  [ -s "$work/bytes.err" ] && fail "$name fed a byte at a time wrote: $(cat "$work/bytes.err")"
done

# Streaming: a line is answered while standard input stays open.
check_streaming prog

# A full device: the failure is reported and the status is 1.
if [ -w /dev/full ]; then
  prog < "$cases/line_rule.in" > /dev/full 2> "$work/full.err"
  status=$?
  [ "$status" -eq 1 ] || fail "write to /dev/full gave status $status"
  check_report "write error" "$work/full.err"
else
  echo "note: no /dev/full here; the write failure is not tried"
fi

# Standard input that cannot be read.
prog < / > "$work/dir.out" 2> "$work/dir.err"
status=$?
[ "$status" -eq 1 ] || fail "reading a directory gave status $status"
check_report "read error" "$work/dir.err"
[ -s "$work/dir.out" ] && fail "reading a directory wrote output"

# A reader that goes away ends the run quietly. Wine ignores SIGPIPE, so
# this is the program's own handling of the failed write.
{ yes 'call far ptr imp GDI.1' | head -c 50000000; } 2>/dev/null | prog 2> "$work/pipe.err" | head -n 1 > "$work/pipe.out"
status=${PIPESTATUS[1]}
[ "$(cat "$work/pipe.out")" = $'call far ptr imp GDI.1 (SETBKCOLOR)\r' ] || fail "closed pipe: wrong first line"
[ -s "$work/pipe.err" ] && fail "closed pipe wrote: $(cat "$work/pipe.err")"
[ "$status" -eq 0 ] || fail "closed pipe gave status $status"

# Windows pipes, as cmd.exe makes them for a pipeline, on both sides: the
# input ends when its writer closes its end (drive Z: is the Unix root).
program=$(realpath "$exe")
program="Z:${program//\//\\}"
for input in "$cases"/*.in; do
  name=$(basename "$input" .in)
  "$wine64" "$relay" "$program" < "$input" > "$work/relay.out" 2> "$work/relay.err" {wine_lock}>&-
  status=$?
  [ "$status" -eq 0 ] || fail "$name between Windows pipes gave status $status"
  [ -s "$work/relay.err" ] && fail "$name between Windows pipes wrote: $(cat "$work/relay.err")"
  cmp -s "$work/relay.out" "${input%.in}.out" || fail "$name between Windows pipes differs"
done

# A reader on a Windows pipe that goes away after the first line.
line=$'call far ptr imp GDI.1 (SETBKCOLOR)\r'
{ yes 'call far ptr imp GDI.1' | head -c 5000000; } 2>/dev/null |
  "$wine64" "$relay" "$program" "${#line}" > "$work/relay.out" 2> "$work/relay.err" {wine_lock}>&-
status=${PIPESTATUS[1]}
[ "$(head -n 1 "$work/relay.out")" = "$line" ] || fail "closed Windows pipe: wrong first line"
[ -s "$work/relay.err" ] && fail "closed Windows pipe wrote: $(cat "$work/relay.err")"
[ "$status" -eq 0 ] || fail "closed Windows pipe gave status $status"

[ $failed -eq 0 ] && echo "all behaviours hold"
exit $failed
