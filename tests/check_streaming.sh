# shellcheck shell=bash
# The streaming check of the behaviour scripts, for `source`:
#   check_streaming COMMAND [ARGUMENT...]
# COMMAND (a program or a shell function) must answer each line while its
# standard input stays open, write nothing to standard error, and exit with
# status 0 once the input ends. Failures go to the caller's `fail`; the
# files are made in the caller's $work.
#
# The command runs as a background job between two FIFOs rather than as a
# coprocess: bash unsets a coprocess's variables as soon as it has exited,
# so its process id may be gone by the time it is waited for. $! stays.
check_streaming() {
  local in=${work:?}/stream.in out=$work/stream.out err=$work/stream.err
  local lines=('call imp KERNEL.3' 'imp GDI.1')
  local answers=($'call imp KERNEL.3 (GETVERSION)\r' $'imp GDI.1 (SETBKCOLOR)\r')
  local pid to from i answer status
  rm -f "$in" "$out"
  mkfifo "$in" "$out" || { fail "streaming: cannot make FIFOs in $work"; return; }
  "$@" < "$in" > "$out" 2> "$err" &
  pid=$!
  # The job opens its input, then its output, and this end opens them in
  # the same order, so the two cannot wait for each other.
  exec {to}> "$in" {from}< "$out"
  # A command that is gone makes a write fail rather than end this script.
  trap '' PIPE
  for i in "${!lines[@]}"; do
    printf '%s\n' "${lines[$i]}" >&"$to"
    # The limit only catches a program that never answers; on a loaded
    # machine an answer may take seconds.
    if ! IFS= read -r -t 120 answer <&"$from"; then
      fail "streaming: no answer to '${lines[$i]}' while input stayed open"
      break
    fi
    [ "$answer" = "${answers[$i]}" ] ||
      fail "streaming: '${lines[$i]}' was answered with '$answer'"
  done
  exec {to}>&-
  trap - PIPE
  wait "$pid"
  status=$?
  exec {from}<&-
  [ "$status" -eq 0 ] || fail "streaming: the run exited with status $status"
  [ -s "$err" ] && fail "streaming: the run wrote: $(head -c 200 "$err")"
}
