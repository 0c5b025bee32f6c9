#!/usr/bin/env bash
# Runs the end-to-end case table against ORDNAMES.COM in DOSBox, the
# failures DOSBox can bring about (a full disk, a read-only medium, an
# unreadable standard input) and RTTEST.COM, the check of the DOS layer's
# memory routines.
#   run_cases_dosbox.sh ORDNAMES.COM SCRDUMP.COM RTTEST.COM CASE_DIRECTORY...
# One DOSBox run covers everything: a batch file runs each case from its
# own 8.3-named input (C001.IN, ...) into its own output file, and records
# exit statuses in marker files. What went to standard error, which DOS
# cannot redirect, is read off the screen with SCRDUMP.COM. Exits 77
# (skipped) when there is no DOSBox; ORDNAMES_DOSBOX names one not in PATH.
set -uo pipefail
[ $# -gt 3 ] || { echo "usage: run_cases_dosbox.sh ORDNAMES.COM SCRDUMP.COM RTTEST.COM DIR..." >&2; exit 2; }
com=$1 screen_dump=$2 runtime_test=$3
shift 3
dosbox=${ORDNAMES_DOSBOX:-dosbox}
if ! command -v "$dosbox" >/dev/null 2>&1; then
  echo "skipped: $dosbox not found"
  exit 77
fi
dosbox_timeout=${ORDNAMES_DOSBOX_TIMEOUT:-300}

work=$(mktemp -d)
dosbox_pid=
# Whatever ends this script ends DOSBox too.
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
drive=$work/c       # C:, the program, the inputs and the outputs
cdrom=$work/cdrom   # D:, a read-only medium
mkdir "$drive" "$cdrom"
cp "$com" "$drive/ORDNAMES.COM"
cp "$screen_dump" "$drive/SCRDUMP.COM"
cp "$runtime_test" "$drive/RTTEST.COM"

batch() { printf '%s\r\n' "$@" >> "$drive/RUN.BAT"; }
batch '@ECHO OFF' 'CLS'
batch 'RTTEST > RTTEST.OUT' 'IF ERRORLEVEL 1 GOTO SRTTEST' 'GOTO ERTTEST' \
  ':SRTTEST' 'ECHO status > RTTEST.ST' ':ERTTEST'

# The case table. A marker file C001.ST records a non-zero exit status.
names=() expected=()
for dir in "$@"; do
  for input in "$dir"/*.in; do
    [ -e "$input" ] || continue
    names+=("$(basename "$input" .in)")
    expected+=("${input%.in}.out")
    id=$(printf 'C%03d' ${#names[@]})
    cp "$input" "$drive/$id.IN"
    batch "ORDNAMES < $id.IN > $id.OUT" \
      "IF ERRORLEVEL 1 GOTO S$id" "GOTO E$id" ":S$id" "ECHO status > $id.ST" ":E$id"
  done
done
[ ${#names[@]} -gt 0 ] || { echo "no cases found"; exit 1; }
# Anything on the screen now came from standard error.
batch 'SCRDUMP > CASES.SCR'

# A run that must fail: ID, the command's redirections, and a pattern for
# the one line it must leave on the screen. The marker ID.ST says the exit
# status was exactly 1; ID.SCR holds the screen after the run.
failing_ids=() failing_patterns=()
failing_run() {
  local id=$1 redirections=$2
  failing_ids+=("$id")
  failing_patterns+=("$3")
  batch 'CLS' "ORDNAMES $redirections" \
    "IF ERRORLEVEL 2 GOTO E$id" "IF ERRORLEVEL 1 GOTO S$id" "GOTO E$id" \
    ":S$id" "ECHO status 1 > $id.ST" ":E$id" "SCRDUMP > $id.SCR"
}
for i in $(seq 2000); do printf 'call far ptr imp KERNEL.3\r\n'; done > "$drive/MANY.IN"
# DOSBox writes to the host file with stdio, and /dev/full takes nothing
# once a write goes past stdio's buffer: DOS sees a short write.
if [ -w /dev/full ]; then
  ln -s /dev/full "$drive/FULL.OUT"
  failing_run FULL '< MANY.IN > FULL.OUT' 'ordnames: write error: disk full'
else
  echo "note: no /dev/full; the full-disk run is left out"
fi
# A file on a CD-ROM drive opens for reading only, so every write to it
# fails (appending opens the file rather than creating it anew).
: > "$cdrom/RO.OUT"
failing_run RO '< MANY.IN >> D:\RO.OUT' 'ordnames: write error: access denied'
# DOSBox's EMS device refuses every read, with no particular error code.
failing_run UNREAD '< EMMXXXX0 > UNREAD.OUT' 'ordnames: read error: *[^ ]'
batch 'EXIT'

cat > "$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
captures=$work/captures
[cpu]
core=normal
cputype=386
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
ems=true
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
EOF

# No display, no sound, no input; HOME keeps DOSBox's own files in $work.
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout --foreground -k 10 "$dosbox_timeout" "$dosbox" -conf "$work/dosbox.conf" \
  -c "mount c \"$drive\"" -c "mount d \"$cdrom\" -t cdrom" -c "c:" -c "RUN.BAT" \
  -noconsole < /dev/null > "$work/dosbox.log" 2>&1 &
dosbox_pid=$!
wait "$dosbox_pid"
status=$?
dosbox_pid=
if [ $status -ne 0 ]; then
  [ $status -eq 124 ] && echo "FAIL: DOSBox ran over ${dosbox_timeout}s" ||
    echo "FAIL: DOSBox exited with status $status"
  tail -20 "$work/dosbox.log"
  exit 1
fi

failed=0
if [ ! -e "$drive/RTTEST.OUT" ] || [ -e "$drive/RTTEST.ST" ]; then
  echo "FAIL: RTTEST.COM: $(tr -d '\r' < "$drive/RTTEST.OUT" 2>/dev/null)"; failed=1
fi
# The screen text in FILE, without blank lines.
screen_text() { tr -d '\r' < "$1" | grep -v '^$'; }
for i in "${!names[@]}"; do
  id=$(printf 'C%03d' $((i + 1)))
  name=${names[$i]}
  if [ -e "$drive/$id.ST" ]; then
    echo "FAIL $name: exit status not 0"; failed=1
  elif [ ! -e "$drive/$id.OUT" ]; then
    echo "FAIL $name: no output file"; failed=1
  elif ! cmp -s "$drive/$id.OUT" "${expected[$i]}"; then
    echo "FAIL $name: output differs"
    cmp "$drive/$id.OUT" "${expected[$i]}" | head -1
    failed=1
  fi
done
if [ ! -e "$drive/CASES.SCR" ]; then
  echo "FAIL: the batch did not get past the cases"; failed=1
elif [ -n "$(screen_text "$drive/CASES.SCR")" ]; then
  echo "FAIL: the cases wrote to standard error:"; screen_text "$drive/CASES.SCR"; failed=1
fi
for i in "${!failing_ids[@]}"; do
  id=${failing_ids[$i]}
  screen=$(screen_text "$drive/$id.SCR" 2>/dev/null)
  [ -e "$drive/$id.ST" ] || { echo "FAIL $id: exit status not 1"; failed=1; }
  # shellcheck disable=SC2053 # the pattern is a pattern
  if [[ $screen == *$'\n'* || $screen != ${failing_patterns[$i]} ]]; then
    echo "FAIL $id: expected '${failing_patterns[$i]}' on standard error, the screen showed:"
    printf '%s\n' "$screen"
    failed=1
  fi
done
[ -s "$cdrom/RO.OUT" ] && { echo "FAIL RO: a write to the read-only medium went through"; failed=1; }
[ -s "$drive/UNREAD.OUT" ] && { echo "FAIL UNREAD: output without input"; failed=1; }
[ $failed -eq 0 ] && echo "all ${#names[@]} cases, ${#failing_ids[@]} failing runs and the runtime test passed in DOSBox"
exit $failed
