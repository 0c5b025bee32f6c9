#!/usr/bin/env bash
# The release zips: what they hold, and the programs from them at work.
#   package_zip_test.sh win64|win32 ZIP SOURCE_DIRECTORY VERSION ORDNAMES.EXE
#   package_zip_test.sh dos ZIP SOURCE_DIRECTORY VERSION ORDNAMES.COM
#   package_zip_test.sh wine ZIP SOURCE_DIRECTORY WINE PREFIX
#   package_zip_test.sh dosbox ZIP SOURCE_DIRECTORY SCRDUMP.COM RTTEST.COM
# win64, win32, dos: the exact list of files (in one folder named after
# the Windows zips; the FreeDOS package's layout, with upper-case 8.3
# names, in the DOS zip), the program the same bytes as the build's, with
# its version resource in the Windows zips, the text files DOS text, the
# read-me or the LSM record and the manual.
# wine, dosbox: the program from the zip on examples/sample.lst, by the
# case runners of tests/windows/ and tests/dos/ (which skip where Wine or
# DOSBox is missing), under WINE: wine64, or the 32-bit loader for the
# win32 zip.
set -uo pipefail
usage="usage: package_zip_test.sh win64|win32|dos|wine|dosbox ZIP SOURCE ARGUMENT..."
mode=${1:?$usage}
zip=${2:?$usage}
src=${3:?$usage}
shift 3
[ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
command -v unzip >/dev/null 2>&1 || { echo "skipped: unzip is not installed"; exit 77; }
[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

unzip -q "$zip" -d "$work/x" || { fail "unzip failed on $zip"; exit 1; }
unzip -Z1 "$zip" > "$work/entries" || { fail "unzip -Z1 failed on $zip"; exit 1; }
grep -v '/$' "$work/entries" | sort > "$work/names"

# expect_files NAME...: the zip holds these files and no others.
expect_files() {
  printf '%s\n' "$@" | sort > "$work/expected"
  cmp -s "$work/expected" "$work/names" ||
    fail "the zip holds other files than expected:$(diff "$work/expected" "$work/names" | grep '^[<>]' | tr '\n' ' ')"
}

# dos_text NAME: the file is there and every line of it ends in CR LF,
# with no other CR.
dos_text() {
  local file=$work/x/$1
  if [ ! -s "$file" ]; then
    fail "$1 is missing or empty"
  elif ! tr -d '\r' < "$file" | sed 's/$/\r/' | cmp -s - "$file" ||
      [ -n "$(tail -c 1 "$file" | tr -d '\n')" ]; then
    fail "$1 is not DOS text (CR LF after every line and no other CR)"
  fi
}

# same_bytes NAME FILE: the zip's NAME is FILE.
same_bytes() {
  cmp -s "$work/x/$1" "$2" || fail "$1 is not the same as $2"
}

# licence NAME: the file is LICENSE as DOS text.
licence() {
  dos_text "$1"
  sed 's/$/\r/' "$src/LICENSE" | cmp -s - "$work/x/$1" || fail "$1 is not LICENSE"
}

# version_resource NAME VERSION: the program's VERSIONINFO resource, as
# the file's Properties show it: the fixed part (signature 0xFEEF04BD,
# structure version 1.0) with file and product version VERSION.0, and the
# strings FileVersion, ProductVersion and ProductName, which the resource
# holds as UTF-16LE, each name followed by its value.
version_resource() {
  local file=$work/x/$1 version=$2 offsets major minor patch
  offsets=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$file" | cut -d: -f1)
  if [ -z "$offsets" ]; then
    fail "$1 has no version resource (no VS_FIXEDFILEINFO signature)"
    return
  fi
  [ "$(wc -l <<< "$offsets")" -eq 1 ] || fail "$1 holds more than one version resource"
  IFS=. read -r major minor patch <<< "$version"
  # The signature, the structure version, then the file and the product
  # version, each as two 32-bit words of two 16-bit halves, high half
  # last: minor, major, build, patch.
  local fixed expected
  fixed=$(od -An -v -tu2 -j "$((${offsets%%$'\n'*} + 4))" -N 20 "$file" | xargs)
  expected="0 1 $minor $major 0 $patch $minor $major 0 $patch"
  [ "$fixed" = "$expected" ] ||
    fail "$1: the version resource's fixed part gives ($fixed), not version $version.0 ($expected)"
  # utf16 TEXT: a pattern for TEXT as UTF-16LE with its terminating NUL.
  utf16() { sed 's/./&\\x00/g; s/$/\\x00\\x00/' <<< "$1"; }
  local key value
  for key in FileVersion ProductVersion ProductName; do
    value=$version
    [ $key = ProductName ] && value=ordnames
    # The value starts at the next 32-bit boundary after the name.
    LC_ALL=C grep -qaP "$(utf16 "$key")(\\x00\\x00)?$(utf16 "$value")" "$file" ||
      fail "$1: the version resource has no $key \"$value\""
  done
}

# run RUNNER ARGUMENT...: the runner with a case table of the example.
run() {
  mkdir "$work/case"
  cp "$src/examples/sample.lst" "$work/case/sample.in"
  cp "$src/examples/sample.annotated.lst" "$work/case/sample.out"
  bash "$@" "$work/case"
}

# top: the one folder of the Windows zips, named after the zip.
top=$(basename "$zip" .zip)

case $mode in
win64 | win32)
  version=$1
  [ "$top" = "ordnames-$version-$mode" ] || fail "$zip is not named ordnames-$version-$mode.zip"
  expect_files "$top/ordnames.exe" "$top/README.TXT" "$top/LICENSE.TXT"
  grep -v "^$top/" "$work/entries" | grep -q . &&
    fail "the zip holds entries outside $top/: $(grep -v "^$top/" "$work/entries" | tr '\n' ' ')"
  same_bytes "$top/ordnames.exe" "$2"
  version_resource "$top/ordnames.exe" "$version"
  licence "$top/LICENSE.TXT"
  dos_text "$top/README.TXT"
  readme=$work/x/$top/README.TXT
  bits=64
  [ "$mode" = win32 ] && bits=32
  head -1 "$readme" | grep -q "^ordnames $version for $bits-bit Windows" ||
    fail "README.TXT does not start with ordnames $version for $bits-bit Windows"
  grep -q '^ *ordnames < in\.lst > out\.lst' "$readme" || fail "README.TXT does not show the use from cmd.exe"
  # The PowerShell note, as README.md has it.
  note='cmd /c "ordnames < in.lst > out.lst"'
  grep -qF "$note" "$src/README.md" || fail "README.md lacks the PowerShell note's $note"
  grep -q PowerShell "$readme" && grep -qF "$note" "$readme" ||
    fail "README.TXT lacks the PowerShell note with $note"
  ;;
dos)
  version=$1
  expect_files APPINFO/ORDNAMES.LSM BIN/ORDNAMES.COM DOC/ORDNAMES/ORDNAMES.TXT DOC/ORDNAMES/LICENSE.TXT
  while read -r entry; do
    IFS=/ read -ra parts <<< "${entry%/}"
    for part in "${parts[@]}"; do
      [[ $part =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]] || fail "not an upper-case 8.3 name: $entry"
    done
  done < "$work/entries"
  same_bytes BIN/ORDNAMES.COM "$2"
  licence DOC/ORDNAMES/LICENSE.TXT

  lsm=APPINFO/ORDNAMES.LSM
  dos_text "$lsm"
  tr -d '\r' < "$work/x/$lsm" > "$work/lsm"
  [ "$(head -1 "$work/lsm")" = Begin3 ] || fail "$lsm does not start with Begin3"
  [ "$(tail -1 "$work/lsm")" = End ] || fail "$lsm does not end with End"
  # field NAME: the record's value of NAME.
  field() { sed -n "s/^$1: *//p" "$work/lsm"; }
  for name in Title Description Keywords Author Maintained-by; do
    [ "$(field "$name" | wc -l)" -eq 1 ] && [ -n "$(field "$name")" ] ||
      fail "$lsm has no single $name field with a value"
  done
  [ "$(field Version)" = "$version" ] || fail "$lsm: Version is '$(field Version)', not $version"
  [[ $(field Entered-date) =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "$lsm: Entered-date is '$(field Entered-date)', not a YYYY-MM-DD date"
  [ "$(field Platforms)" = DOS ] || fail "$lsm: Platforms is '$(field Platforms)', not DOS"
  [ "$(field Copying-policy)" = MIT ] || fail "$lsm: Copying-policy is '$(field Copying-policy)', not MIT"

  manual=DOC/ORDNAMES/ORDNAMES.TXT
  dos_text "$manual"
  tr -d '\r' < "$work/x/$manual" > "$work/manual"
  LC_ALL=C grep -q '[^ -~]' "$work/manual" &&
    fail "$manual holds other bytes than printable ASCII (overstrikes, escapes)"
  awk 'length > 80 { print "FAIL: wider than 80 columns: " $0; bad = 1 } END { exit bad }' \
    "$work/manual" || failed=1
  grep -q '^SYNOPSIS$' "$work/manual" || fail "$manual has no SYNOPSIS"
  grep -q "^ordnames $version " "$work/manual" || fail "$manual does not name version $version"
  ;;
wine)
  run "$here/windows/wine_cases.sh" "$1" "$2" "$work/x/$top/ordnames.exe"
  exit $?
  ;;
dosbox)
  run "$here/dos/run_cases_dosbox.sh" "$work/x/BIN/ORDNAMES.COM" "$1" "$2"
  exit $?
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac

[ $failed -eq 0 ] && echo "the $mode zip holds what it should"
exit $failed
