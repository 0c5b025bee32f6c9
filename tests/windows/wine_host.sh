# shellcheck shell=bash
# Wine as a quiet, headless test host for ordnames.exe, for the Windows
# test scripts:
#   source wine_host.sh PREFIX
# Build trees share PREFIX. Each script that runs Wine in it holds a
# shared lock on PREFIX/.ordnames-lock (file descriptor $wine_lock) until
# it exits, so that wine_server.sh stop can tell whether another run still
# uses the Wine server. The programs a script starts must not inherit the
# descriptor ({wine_lock}>&-): Wine's service processes outlive them and
# would keep the lock for as long as the server runs.
export WINEPREFIX=${1:?no Wine prefix given}
export WINEDEBUG=-all
# No Mono or Gecko installer, no desktop menus, no display.
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe='
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX" || exit 1
exec {wine_lock}>> "$WINEPREFIX/.ordnames-lock" || exit 1
# Waits while another run stops the server.
flock -s -w 300 "$wine_lock" || { echo "cannot lock $WINEPREFIX/.ordnames-lock"; exit 1; }
