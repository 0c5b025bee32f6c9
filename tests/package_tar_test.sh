#!/usr/bin/env bash
# The Linux tarballs: what they hold, and the static programs in them at
# work where nothing else is.
#   package_tar_test.sh contents TARBALL SOURCE_DIRECTORY VERSION CPU MAN_PAGE
#   package_tar_test.sh chroot TARBALL SOURCE_DIRECTORY CASE_DIRECTORY...
#   package_tar_test.sh qemu TARBALL SOURCE_DIRECTORY QEMU CASE_DIRECTORY...
#   package_tar_test.sh note PROGRAM VERSION TYPE
# contents: one folder ordnames-VERSION-CPU-linux/ with exactly ordnames,
#   ordnames.1 (the build's MAN_PAGE), README.md and LICENSE, owned by
#   root, all of one time, modes 755 and 644; the program an executable
#   for CPU, statically linked, hardened, stripped, with its package note.
# chroot: the program, alone in an empty root, on examples/sample.lst
#   and the end-to-end case table (needs root).
# qemu: the program under qemu-user, with an empty directory for the
#   libraries of its processor, on examples/sample.lst and the case table.
# note: PROGRAM's package-metadata note, as readelf -n shows it.
set -uo pipefail
usage="usage: package_tar_test.sh contents|chroot|qemu|note ARGUMENT..."
mode=${1:?$usage}
shift
have() { command -v "$1" >/dev/null 2>&1; }
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# check_note PROGRAM VERSION TYPE: the note, owner FDO, with the JSON
# object the package tools read.
check_note() {
  local program=$1 version=$2 type=$3 notes
  notes=$(readelf -W -n "$program" 2>&1)
  local json="{\"type\":\"$type\",\"name\":\"ordnames\",\"version\":\"$version\"}"
  # The section and its one note, of the note type readelf names.
  awk '/^Displaying notes found in: \.note\.package$/ { on = 1; next }
    /^Displaying notes/ { on = 0 } on' <<< "$notes" > "$work/note"
  [ "$(grep -cE '^ +FDO +0x[0-9a-f]+[[:space:]]+FDO_PACKAGING_METADATA' "$work/note")" -eq 1 ] ||
    fail "$program has no FDO packaging-metadata note in .note.package: $(tr '\n' ' ' <<< "$notes")"
  [ "$(sed -n 's/.*[[:space:]]Packaging Metadata: //p' "$work/note")" = "$json" ] ||
    fail "the package note of $program is not $json: $(tr '\n' ' ' < "$work/note")"
}

# run_example WHAT COMMAND...: the command on examples/sample.lst gives
# examples/sample.annotated.lst, status 0 and nothing on stderr.
run_example() {
  local what=$1
  shift
  "$@" < "$src/examples/sample.lst" > "$work/sample.out" 2> "$work/sample.err"
  local status=$?
  [ $status -eq 0 ] || fail "$what: exit status $status: $(head -c 300 "$work/sample.err")"
  [ -s "$work/sample.err" ] && fail "$what: wrote to stderr: $(head -c 300 "$work/sample.err")"
  cmp -s "$work/sample.out" "$src/examples/sample.annotated.lst" ||
    fail "$what: the output on examples/sample.lst differs from examples/sample.annotated.lst"
}

# unpack TARBALL: into $work/x; sets top to the one folder in it.
unpack() {
  [ -f "$1" ] || { echo "FAIL: no $1"; exit 1; }
  mkdir "$work/x"
  tar -xzf "$1" -C "$work/x" || { echo "FAIL: tar cannot unpack $1"; exit 1; }
  top=$(basename "$1" .tar.gz)
  [ -d "$work/x/$top" ] || { echo "FAIL: $1 has no folder $top"; exit 1; }
}

case $mode in
contents)
  [ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
  tarball=$1 src=$2 version=$3 cpu=$4 man_page=$5
  have readelf || { echo "skipped: readelf not found"; exit 77; }
  top=ordnames-$version-$cpu-linux
  [ "$(basename "$tarball")" = "$top.tar.gz" ] || fail "$tarball is not named $top.tar.gz"
  unpack "$tarball"
  gzip -l "$tarball" > /dev/null 2>&1 || fail "$tarball is not gzip data"

  # The entries, in the order tar lists them: the folder first, the rest
  # sorted by name.
  tar -tvzf "$tarball" --numeric-owner > "$work/listing" || fail "tar cannot list $tarball"
  awk '{ print $6 }' "$work/listing" > "$work/names"
  printf '%s\n' "$top/" "$top/LICENSE" "$top/README.md" "$top/ordnames" "$top/ordnames.1" |
    cmp -s - "$work/names" || fail "the tarball holds, in this order: $(tr '\n' ' ' < "$work/names")"
  awk '$2 != "0/0" { print "FAIL: not owned by 0/0: " $0; bad = 1 }
    { mode = $1 ~ /^d/ || $6 ~ /\/ordnames$/ ? "rwxr-xr-x" : "rw-r--r--" }
    substr($1, 2) != mode { print "FAIL: mode not " mode ": " $0; bad = 1 }
    END { exit bad }' "$work/listing" || failed=1
  [ "$(awk '{ print $4, $5 }' "$work/listing" | sort -u | wc -l)" -eq 1 ] ||
    fail "the entries of the tarball are not all of one time"

  dir=$work/x/$top
  cmp -s "$dir/README.md" "$src/README.md" || fail "README.md is not the sources' README.md"
  cmp -s "$dir/LICENSE" "$src/LICENSE" || fail "LICENSE is not the sources' LICENSE"
  cmp -s "$dir/ordnames.1" "$man_page" || fail "ordnames.1 is not the build's $man_page"
  grep -qs "^\.TH ORDNAMES 1 .*\"ordnames $version\"" "$dir/ordnames.1" ||
    fail "ordnames.1 does not name version $version"

  # The program: for CPU, with no interpreter and no libraries to load,
  # stripped, and free of the paths it was built at.
  prog=$dir/ordnames
  case $cpu in
  x86_64) machine='Advanced Micro Devices X86-64' ;;
  aarch64) machine=AArch64 ;;
  *) machine= ;;
  esac
  header=$(readelf -h "$prog" 2>&1)
  segments=$(readelf -W -l "$prog" 2>&1)
  dynamic=$(readelf -d "$prog" 2>&1)
  sections=$(readelf -W -S "$prog" 2>&1)
  grep -q '^ *Class: *ELF64$' <<< "$header" || fail "ordnames is not a 64-bit ELF file"
  [ -z "$machine" ] || grep -q "^ *Machine: *$machine\$" <<< "$header" ||
    fail "ordnames is not a program for $cpu ($machine): $(grep Machine <<< "$header")"
  grep -q INTERP <<< "$segments" && fail "ordnames names a program interpreter: it is not linked statically"
  grep -q NEEDED <<< "$dynamic" && fail "ordnames needs shared libraries: $(grep NEEDED <<< "$dynamic")"
  # Hardened as the Debian package's program: position-independent, with
  # relocations read-only after start-up and a stack that is not
  # executable.
  grep -q '^ *Type: *DYN ' <<< "$header" || fail "ordnames is not position-independent"
  grep -qF GNU_RELRO <<< "$segments" || fail "ordnames has no RELRO segment"
  grep -qE 'BIND_NOW|FLAGS.*NOW' <<< "$dynamic" || fail "ordnames is not linked with -z now"
  grep -qE 'GNU_STACK.* RW  ' <<< "$segments" || fail "ordnames has no stack that is not executable"
  grep -qF .symtab <<< "$sections" && fail "ordnames is not stripped"
  grep -qF .comment <<< "$sections" && fail "ordnames keeps its .comment section"
  grep -qF "$(realpath "$src")" "$prog" && fail "ordnames holds the path of the sources"
  check_note "$prog" "$version" tar
  ;;
chroot)
  [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
  tarball=$1 src=$2
  shift 2
  [ "$(id -u)" -eq 0 ] || { echo "skipped: not run as root, which chroot needs"; exit 77; }
  chroot=$(command -v chroot || echo /usr/sbin/chroot)
  [ -x "$chroot" ] || { echo "skipped: chroot not found"; exit 77; }
  unpack "$tarball"
  # The root holds the program and nothing else: no C library, no loader,
  # no /dev or /proc.
  mkdir "$work/root"
  cp "$work/x/$top/ordnames" "$work/root/ordnames"
  run_example "ordnames in an empty root" "$chroot" "$work/root" /ordnames
  bash "$here/run_cases.sh" "$@" -- "$chroot" "$work/root" /ordnames || failed=1
  [ "$(cd "$work/root" && find . | sort | tr '\n' ' ')" = ". ./ordnames " ] ||
    fail "the root holds more than the program"
  ;;
qemu)
  [ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
  tarball=$1 src=$2 qemu=$3
  shift 3
  have "$qemu" || { echo "skipped: $qemu not found"; exit 77; }
  unpack "$tarball"
  # -L: where qemu would find the processor's loader and libraries; an
  # empty directory, so that a program that needs them cannot start.
  mkdir "$work/no-sysroot"
  run=(env -u QEMU_LD_PREFIX "$qemu" -L "$work/no-sysroot" "$work/x/$top/ordnames")
  run_example "ordnames under $qemu" "${run[@]}"
  bash "$here/run_cases.sh" "$@" -- "${run[@]}" || failed=1
  ;;
note)
  [ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
  have readelf || { echo "skipped: readelf not found"; exit 77; }
  [ -f "$1" ] || { echo "FAIL: no $1"; exit 1; }
  check_note "$1" "$2" "$3"
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac

if [ $failed -eq 0 ]; then
  case $mode in
  contents) echo "the tarball holds what it should" ;;
  note) echo "the program carries its package note" ;;
  *) echo "the program from the tarball gives the example's output and passes the case table" ;;
  esac
fi
exit $failed
