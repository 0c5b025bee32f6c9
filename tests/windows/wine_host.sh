# shellcheck shell=bash
# Wine as a quiet, headless test host for ordnames.exe, for the Windows
# test scripts:
#   source wine_host.sh PREFIX
export WINEPREFIX=${1:?no Wine prefix given}
export WINEDEBUG=-all
# No Mono or Gecko installer, no desktop menus, no display.
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe='
unset DISPLAY WAYLAND_DISPLAY
