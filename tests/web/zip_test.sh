#!/usr/bin/env bash
# The web zip: one folder named after the zip, holding exactly
# ordnames.html, README.TXT and LICENSE.TXT, in sorted order and all of
# one date; the page the same bytes as the build's; the
# text files DOS text, the licence LICENSE and the read-me for this
# version.
#   zip_test.sh ZIP SOURCE_DIRECTORY VERSION ORDNAMES.HTML
set -uo pipefail
usage="usage: zip_test.sh ZIP SOURCE_DIRECTORY VERSION ORDNAMES.HTML"
zip=${1:?$usage}
src=${2:?$usage}
version=${3:?$usage}
page=${4:?$usage}
command -v unzip >/dev/null 2>&1 || { echo "skipped: unzip is not installed"; exit 77; }
[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

top=ordnames-$version-web
[ "$(basename "$zip")" = "$top.zip" ] || fail "$zip is not named $top.zip"
unzip -q "$zip" -d "$work/zip" || { echo "FAIL: unzip failed on $zip"; exit 1; }
unzip -Z1 "$zip" > "$work/names"
printf '%s\n' "$top/" "$top/LICENSE.TXT" "$top/README.TXT" "$top/ordnames.html" |
  cmp -s - "$work/names" || fail "the zip holds, in this order: $(tr '\n' ' ' < "$work/names")"
ln -s "$work/zip/$top" "$work/x"
[ "$(unzip -Z -T "$zip" | awk '/^-/ { print $7 }' | sort -u | wc -l)" -eq 1 ] ||
  fail "the files in the zip are not all of one date"
cmp -s "$work/x/ordnames.html" "$page" || fail "ordnames.html is not the build's $page"

for text in README.TXT LICENSE.TXT; do
  file=$work/x/$text
  if [ ! -s "$file" ] || ! tr -d '\r' < "$file" | sed 's/$/\r/' | cmp -s - "$file"; then
    fail "$text is not DOS text (CR LF after every line and no other CR)"
  fi
done
sed 's/$/\r/' "$src/LICENSE" | cmp -s - "$work/x/LICENSE.TXT" || fail "LICENSE.TXT is not LICENSE"
head -1 "$work/x/README.TXT" | grep -q "^ordnames $version " ||
  fail "README.TXT does not start with ordnames $version"
grep -q 'ordnames\.html' "$work/x/README.TXT" || fail "README.TXT does not name ordnames.html"

[ $failed -eq 0 ] && echo "the web zip holds the page, its read-me and the licence"
exit $failed
