#!/usr/bin/env bash
# What an install or the Debian package puts down, and that it works there.
#   package_test.sh install BUILD_DIRECTORY SOURCE_DIRECTORY VERSION [ORDNAMES.COM]
#   package_test.sh deb|lintian PACKAGE.deb SOURCE_DIRECTORY VERSION [ORDNAMES.COM]
# install: cmake --install into a temporary prefix.
# deb:     the package's fields, file modes and stripped program with its
#          package note, then its tree unpacked with dpkg-deb -x.
# lintian: lintian --pedantic --display-info on the package reports
#          nothing at all.
# With ORDNAMES.COM given, the MS-DOS build must be installed as that file;
# without it, it must not be there.
set -uo pipefail
usage="usage: package_test.sh install|deb|lintian BUILD|PACKAGE.deb SOURCE VERSION [ORDNAMES.COM]"
mode=${1:?$usage}
target=${2:?$usage}
src=${3:?$usage}
version=${4:?$usage}
com=${5:-}
have() { command -v "$1" >/dev/null 2>&1; }
tool=
case $mode in
deb) tool=dpkg-deb ;;
lintian) tool=lintian ;;
esac
if [ -n "$tool" ] && ! have "$tool"; then
  echo "skipped: $tool not found"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Checks an installed tree under PREFIX: the exact file list, the program
# on the example listing, the man page and the MS-DOS build.
check_tree() {
  local prefix=$1 what=$2
  local doc=share/doc/ordnames
  local expected=(bin/ordnames share/man/man1/ordnames.1.gz "$doc/copyright" "$doc/changelog.gz")
  [ -n "$com" ] && expected+=(share/ordnames/ORDNAMES.COM)
  # Lintian's notes belong to the Debian package alone.
  [ "$what" = "the package" ] && expected+=(share/lintian/overrides/ordnames)
  (cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) > "$work/files"
  printf '%s\n' "${expected[@]}" | sort > "$work/expected"
  cmp -s "$work/files" "$work/expected" ||
    fail "$what holds other files than expected:$(diff "$work/expected" "$work/files" | grep '^[<>]' | tr '\n' ' ')"

  local prog="$prefix/bin/ordnames"
  if [ -x "$prog" ]; then
    "$prog" < "$src/examples/sample.lst" > "$work/sample.out" 2> "$work/sample.err"
    local status=$?
    [ $status -eq 0 ] || fail "$what: ordnames exited with status $status"
    [ -s "$work/sample.err" ] && fail "$what: ordnames wrote to stderr: $(head -c 200 "$work/sample.err")"
    cmp -s "$work/sample.out" "$src/examples/sample.annotated.lst" ||
      fail "$what: ordnames on examples/sample.lst differs from examples/sample.annotated.lst"
  else
    fail "$what: no executable bin/ordnames"
  fi

  local page="$prefix/share/man/man1/ordnames.1.gz"
  if [ -f "$page" ]; then
    if gzip -dc "$page" > "$work/page" 2>/dev/null; then
      grep -q "^\.TH ORDNAMES 1 .*\"ordnames $version\"" "$work/page" ||
        fail "$what: the man page does not name version $version"
      if have groff; then
        groff -ww -z -man "$work/page" 2> "$work/groff.err" || fail "$what: groff failed on the man page"
        [ -s "$work/groff.err" ] && fail "$what: groff warns: $(cat "$work/groff.err")"
      fi
      if have man; then
        MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^SYNOPSIS' ||
          fail "$what: man -l does not render the man page"
      fi
    else
      fail "$what: the man page is not gzip data"
    fi
  fi

  # The copyright file: machine-readable, with LICENSE's text as the
  # licence paragraph.
  local copyright="$prefix/$doc/copyright"
  if [ -f "$copyright" ]; then
    head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "$what: $doc/copyright does not start with the DEP-5 Format line"
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$src/LICENSE")" "$copyright" ||
      fail "$what: $doc/copyright lacks LICENSE's copyright line"
    sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' > "$work/licence"
    sed -n '/^Permission/,$p' "$src/LICENSE" | cmp -s - "$work/licence" ||
      fail "$what: the License: Expat paragraph of $doc/copyright is not LICENSE's text"
  fi

  local changelog="$prefix/$doc/changelog.gz"
  if [ -f "$changelog" ]; then
    gzip -dc "$changelog" 2>/dev/null | head -1 | grep -q "^ordnames ($version) " ||
      fail "$what: the top entry of $doc/changelog.gz is not version $version"
  fi

  if [ -n "$com" ]; then
    cmp -s "$prefix/share/ordnames/ORDNAMES.COM" "$com" ||
      fail "$what: share/ordnames/ORDNAMES.COM is not the build's $com"
  fi
}

case $mode in
install)
  cmake --install "$target" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; exit 1; }
  check_tree "$work/prefix" "the install"
  ;;
deb)
  deb=$target
  [ -f "$deb" ] || { fail "no package $deb"; exit 1; }

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = ordnames ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
  if have dpkg; then
    arch=$(dpkg --print-architecture)
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
  fi
  for name in Maintainer Section Description; do
    [ -n "$(field $name)" ] || fail "the package has no $name"
  done
  dpkg-deb -I "$deb" > "$work/info" || fail "dpkg-deb -I failed"

  dpkg-deb -c "$deb" > "$work/contents" || fail "dpkg-deb -c failed"
  awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 }
    { mode = $6 ~ /^\.\/usr\/bin\/./ || $1 ~ /^d/ ? "rwxr-xr-x" : "rw-r--r--" }
    substr($1, 2) != mode { print "FAIL: mode not " mode ": " $0; bad = 1 }
    END { exit bad }' "$work/contents" || failed=1

  dpkg-deb -x "$deb" "$work/root" || { fail "dpkg-deb -x failed"; exit 1; }
  check_tree "$work/root/usr" "the package"

  # Stripped as Debian strips, hardened, and free of the paths it was
  # built at.
  prog="$work/root/usr/bin/ordnames"
  if have readelf; then
    # Whole outputs first: grep -q on a pipe would cut readelf short.
    sections=$(readelf -W -S "$prog" 2>/dev/null)
    dynamic=$(readelf -d "$prog" 2>/dev/null)
    segments=$(readelf -l "$prog" 2>/dev/null)
    symbols=$(readelf -W --dyn-syms "$prog" 2>/dev/null)
    grep -qF .symtab <<< "$sections" && fail "the packaged program is not stripped"
    grep -qF .comment <<< "$sections" && fail "the packaged program keeps its .comment section"
    grep -qE 'BIND_NOW|FLAGS.*NOW' <<< "$dynamic" || fail "the packaged program is not linked with -z now"
    grep -qF GNU_RELRO <<< "$segments" || fail "the packaged program has no RELRO segment"
    grep -qF __stack_chk_fail <<< "$symbols" || fail "the packaged program has no stack protector"
    json="{\"type\":\"deb\",\"name\":\"ordnames\",\"version\":\"$version\"}"
    notes=$(readelf -W -n "$prog" 2>/dev/null)
    [ "$(sed -n 's/.*[[:space:]]Packaging Metadata: //p' <<< "$notes")" = "$json" ] ||
      fail "the packaged program has no package note $json"
  fi
  grep -qF "$(realpath "$src")" "$prog" && fail "the packaged program holds the path of the sources"

  # Every library the packaged program needs comes from a package it
  # depends on.
  if [ -x "$prog" ] && have objdump && have ldd && have dpkg; then
    # Package names alone, one a line, from "a (>= 1), b | c".
    depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
    for lib in $(objdump -p "$prog" | awk '$1 == "NEEDED" { print $2 }'); do
      path=$(ldd "$prog" | awk -v lib="$lib" '$1 == lib { print $3 }')
      [ -n "$path" ] || { fail "ldd does not find $lib"; continue; }
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)
      owner=${owner%%:*}
      if [ -z "$owner" ]; then
        echo "note: no package owns $path"
      elif ! grep -qxF "$owner" <<< "$depends"; then
        fail "$lib comes from $owner, which Depends ('$(field Depends)') lacks"
      fi
    done
  fi
  if ! { have objdump && have ldd && have dpkg; }; then
    echo "note: no objdump, ldd or dpkg; the package's Depends is not checked"
  fi
  ;;
lintian)
  [ -f "$target" ] || { fail "no package $target"; exit 1; }
  # Any tag fails, down to info and pedantic ones. Lintian's complaint
  # about running as root is not about the package.
  lintian --display-info --pedantic "$target" > "$work/lintian" 2> "$work/lintian.err"
  status=$?
  cat "$work/lintian"
  grep -v 'running with root privileges' "$work/lintian.err"
  [ $status -le 1 ] || fail "lintian could not check the package (status $status)"
  [ -s "$work/lintian" ] && fail "lintian reports tags"
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac

if [ $failed -eq 0 ]; then
  [ "$mode" = lintian ] && echo "lintian reports nothing" ||
    echo "the $mode holds and runs what it should"
fi
exit $failed
