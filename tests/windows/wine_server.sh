#!/usr/bin/env bash
# Starts and stops the Wine server that the Windows tests share, so that a
# run of the program takes a fraction of a second rather than several.
#   wine_server.sh start WINE64 WINESERVER PREFIX PROGRAM
#   wine_server.sh stop WINE64 WINESERVER PREFIX
# Starting also makes the prefix ready: the first run of PROGRAM in a new
# prefix creates it, which takes seconds and talks about it on stderr.
# Build trees may share PREFIX and test at the same time (see wine_host.sh).
set -uo pipefail
[ $# -ge 4 ] || { echo "usage: wine_server.sh start|stop WINE64 WINESERVER PREFIX [PROGRAM]" >&2; exit 2; }
action=$1 wine64=$2 wineserver=$3 prefix=$4
source "$(dirname "$0")/wine_host.sh" "$prefix"

case $action in
start)
  # Kept alive for a minute after the last program, which also ends it
  # should the stop never come or leave it to another run. Status 2: a
  # server for the prefix runs already.
  "$wineserver" -p 60 </dev/null >/dev/null 2>&1 {wine_lock}>&-
  status=$?
  [ $status -eq 0 ] || [ $status -eq 2 ] || { echo "cannot start $wineserver"; exit 1; }
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! "$wine64" "${5:?no program given}" </dev/null >/dev/null 2>"$log" {wine_lock}>&-; then
    echo "Wine cannot run $5:"
    cat "$log"
    exit 1
  fi
  ;;
stop)
  # Only when no other run holds the lock: the tests of another build tree
  # may still use the server.
  if flock -n -x "$wine_lock"; then
    "$wineserver" -k </dev/null >/dev/null 2>&1 {wine_lock}>&-
    "$wineserver" -w </dev/null >/dev/null 2>&1 {wine_lock}>&-
  else
    echo "the Wine server is in use by another run and is left to end by itself"
  fi
  exit 0
  ;;
*)
  echo "wine_server.sh: unknown action $action" >&2
  exit 2
  ;;
esac
