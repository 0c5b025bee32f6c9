#!/usr/bin/env bash
# Runs one part of the browser tests of ordnames.html (web_test.mjs) in the
# system's headless Chromium, driven from Node by playwright-core; skipped
# (77), naming what is missing, where Node 18, the Node modules of this
# folder (npm ci) or Chromium are not there.
#   run.sh MODE PAGE CASE_DIRECTORY LONG_CASE_DIRECTORY EXAMPLES [NATIVE_PROGRAM]
# ORDNAMES_CHROMIUM names the browser where it is not chromium on PATH.
set -uo pipefail
here=$(cd "${0%/*}" && pwd)
[ $# -ge 5 ] || { echo "usage: run.sh MODE PAGE CASES LONG_CASES EXAMPLES [NATIVE]" >&2; exit 2; }

command -v node >/dev/null 2>&1 || { echo "skipped: node is not installed (Debian package nodejs)"; exit 77; }
major=$(node -p 'process.versions.node.split(".")[0]')
[ "$major" -ge 18 ] || { echo "skipped: node $(node --version) is older than 18"; exit 77; }
for module in playwright-core axe-core; do
  [ -f "$here/node_modules/$module/package.json" ] ||
    { echo "skipped: no $module in $here/node_modules (run npm ci there)"; exit 77; }
done
browser=${ORDNAMES_CHROMIUM:-}
if [ -n "$browser" ]; then
  [ -x "$browser" ] || { echo "skipped: ORDNAMES_CHROMIUM=$browser is not a program"; exit 77; }
else
  for name in chromium chromium-browser; do
    browser=$(command -v "$name") && break
  done
  [ -n "$browser" ] || { echo "skipped: chromium is not installed (Debian package chromium)"; exit 77; }
fi
[ -f "$2" ] || { echo "FAIL: no page $2"; exit 1; }

export ORDNAMES_CHROMIUM=$browser
exec node "$here/web_test.mjs" "$@"
