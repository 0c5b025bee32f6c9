#!/usr/bin/env bash
# The uninstall target removes what cmake --install put down, and the
# directories that install created, and nothing else:
#   uninstall_test.sh CMAKE BUILD_DIRECTORY SOURCE_DIRECTORY
# The build tree's own record of the last install is put back afterwards.
set -uo pipefail
cmake=${1:?usage: uninstall_test.sh CMAKE BUILD_DIRECTORY SOURCE_DIRECTORY}
build=${2:?usage: uninstall_test.sh CMAKE BUILD_DIRECTORY SOURCE_DIRECTORY}
src=${3:?usage: uninstall_test.sh CMAKE BUILD_DIRECTORY SOURCE_DIRECTORY}
work=$(mktemp -d)
records=(install_manifest.txt install_directories.txt)
# The records start empty, so that no directory an earlier install noted
# outside this test is looked at.
for record in "${records[@]}"; do
  [ -e "$build/$record" ] && mv "$build/$record" "$work/$record.kept"
done
restore() {
  for record in "${records[@]}"; do
    if [ -e "$work/$record.kept" ]; then
      mv "$work/$record.kept" "$build/$record"
    else
      rm -f "$build/$record"
    fi
  done
  rm -rf "$work"
}
trap restore EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# install_and_remove WHAT [VARIABLE=VALUE...] -- INSTALL_ARGUMENT...
install_and_remove() {
  local what=$1 environment=()
  shift
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  env "${environment[@]}" "$cmake" --install "$build" "$@" > "$work/install.log" 2>&1 ||
    { fail "$what: the install failed: $(cat "$work/install.log")"; return; }
  env "${environment[@]}" "$cmake" -DBUILD="$build" -P "$src/cmake/uninstall.cmake" \
    > "$work/uninstall.log" 2>&1 ||
    fail "$what: the uninstall failed: $(cat "$work/uninstall.log")"
}

# A prefix that did not exist: nothing of it stays.
mkdir "$work/root"
install_and_remove "a new prefix" -- --prefix "$work/root/new/prefix"
[ -e "$work/root/new" ] && fail "a new prefix: left $(cd "$work/root" && find new | tr '\n' ' ')"
[ -d "$work/root" ] || fail "a new prefix: removed the directory it was made in"

# A prefix with directories of its own: they stay, empty or not.
mkdir -p "$work/own/share/man" "$work/own/bin"
touch "$work/own/bin/other"
install_and_remove "a prefix in use" -- --prefix "$work/own"
left=$(cd "$work/own" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./bin ./bin/other ./share ./share/man " ] ||
  fail "a prefix in use: left '$left', not its own directories alone"

# DESTDIR, as for the install.
install_and_remove "DESTDIR" "DESTDIR=$work/stage" -- --prefix /usr/local
[ -e "$work/stage" ] && fail "DESTDIR: left $(cd "$work" && find stage | tr '\n' ' ')"

[ $failed -eq 0 ] && echo "the uninstall removes what the install put down, and only that"
exit $failed
