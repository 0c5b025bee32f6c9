#!/usr/bin/env bash
# Starts and stops the Wine server that the Windows tests share, so that a
# run of the program takes a fraction of a second rather than several.
#   wine_server.sh start WINE64 WINESERVER PREFIX PROGRAM
#   wine_server.sh stop WINE64 WINESERVER PREFIX
# Starting also makes the prefix ready: the first run of PROGRAM in a new
# prefix creates it, which takes seconds and talks about it on stderr.
set -uo pipefail
[ $# -ge 4 ] || { echo "usage: wine_server.sh start|stop WINE64 WINESERVER PREFIX [PROGRAM]" >&2; exit 2; }
action=$1 wine64=$2 wineserver=$3 prefix=$4
source "$(dirname "$0")/wine_host.sh" "$prefix"

case $action in
start)
  mkdir -p "$prefix" || exit 1
  # Kept alive for a minute after the last program, which also ends it
  # should the stop never come.
  "$wineserver" -p 60 </dev/null >/dev/null 2>&1 || { echo "cannot start $wineserver"; exit 1; }
  if ! "$wine64" "${5:?no program given}" </dev/null >/dev/null 2>"$prefix/setup.log"; then
    echo "Wine cannot run $5:"
    cat "$prefix/setup.log"
    exit 1
  fi
  ;;
stop)
  "$wineserver" -k </dev/null >/dev/null 2>&1
  "$wineserver" -w </dev/null >/dev/null 2>&1
  exit 0
  ;;
*)
  echo "wine_server.sh: unknown action $action" >&2
  exit 2
  ;;
esac
