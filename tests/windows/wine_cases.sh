#!/usr/bin/env bash
# Runs the end-to-end case table against ordnames.exe under Wine.
#   wine_cases.sh WINE64 PREFIX PROGRAM CASE_DIRECTORY...
set -uo pipefail
[ $# -gt 3 ] || { echo "usage: wine_cases.sh WINE64 PREFIX PROGRAM DIR..." >&2; exit 2; }
here=$(dirname "$0")
wine64=$1 exe=$3
source "$here/wine_host.sh" "$2"
shift 3
bash "$here/../run_cases.sh" "$@" -- "$wine64" "$exe" {wine_lock}>&-
