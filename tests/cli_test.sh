#!/usr/bin/env bash
# Behaviour of the native program as a Unix filter: ignored arguments,
# byte-at-a-time pipes, streaming, write and read failures, closed pipes.
#   cli_test.sh PROGRAM CASE_DIRECTORY
set -uo pipefail
prog=${1:?usage: cli_test.sh PROGRAM CASE_DIRECTORY}
cases=${2:?usage: cli_test.sh PROGRAM CASE_DIRECTORY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
source "$(dirname "$0")/check_streaming.sh"

# Arguments are ignored.
"$prog" --help -x file < "$cases/line_rule.in" > "$work/args.out" 2>&1
cmp -s "$work/args.out" "$cases/line_rule.out" || fail "arguments changed the output"

# One byte per write into the pipe gives the same output.
for name in line_rule lone_cr nul_bytes crlf; do
  dd if="$cases/$name.in" ibs=1 obs=1 status=none | "$prog" > "$work/bytes.out"
  cmp -s "$work/bytes.out" "$cases/$name.out" || fail "$name fed a byte at a time differs"
done

# Streaming: a line is answered while standard input stays open.
check_streaming "$prog"

# A full device: the failure is reported and the status is 1.
if [ -w /dev/full ]; then
  "$prog" < "$cases/line_rule.in" > /dev/full 2> "$work/full.err"
  status=$?
  [ $status -eq 1 ] || fail "write to /dev/full gave status $status"
  grep -qx 'ordnames: write error: No space left on device' "$work/full.err" ||
    fail "write to /dev/full said: $(cat "$work/full.err")"
fi

# Standard input that cannot be read.
"$prog" < / > "$work/dir.out" 2> "$work/dir.err"
status=$?
[ $status -eq 1 ] || fail "reading a directory gave status $status"
grep -qx 'ordnames: read error: Is a directory' "$work/dir.err" ||
  fail "reading a directory said: $(cat "$work/dir.err")"
[ -s "$work/dir.out" ] && fail "reading a directory wrote output"

# A reader that goes away ends the run quietly, whether SIGPIPE is left as
# it is or ignored.
for mode in default ignore; do
  if [ $mode = ignore ]; then trap '' PIPE; fi
  { yes 'call far ptr imp GDI.1' | head -c 50000000; } 2>/dev/null | "$prog" 2> "$work/pipe.err" | head -n 1 > "$work/pipe.out"
  status=("${PIPESTATUS[@]}")
  trap - PIPE
  [ "$(cat "$work/pipe.out")" = $'call far ptr imp GDI.1 (SETBKCOLOR)\r' ] || fail "closed pipe ($mode): wrong first line"
  [ -s "$work/pipe.err" ] && fail "closed pipe ($mode) wrote: $(cat "$work/pipe.err")"
  case ${status[2]} in 0|141) ;; *) fail "closed pipe ($mode) gave status ${status[2]}" ;; esac
done

[ $failed -eq 0 ] && echo "all behaviours hold"
exit $failed
