#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) and cppcheck over the sources in src/
# that the native build compiles, headers included, with that build's
# compile commands. Any finding of either fails the run. The MS-DOS layer
# (src/dos/, 16-bit only) and the Windows layer (cross-compiled) are not
# in the native build and so not covered.
#   tools/static_analysis.sh [BUILD_DIRECTORY]   (build/release)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset release -B "$build" > /dev/null || exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -DIN="$build/compile_commands.json" -DOUT="$work" \
  -P tools/native_compile_commands.cmake || exit 1
mapfile -t sources < "$work/files.txt"
[ ${#sources[@]} -gt 0 ] || { echo "FAIL: no sources of src/ in $build/compile_commands.json"; exit 1; }
echo "analysing: ${sources[*]#"$PWD/"}"

failed=0
echo "== clang-tidy"
clang-tidy -p "$work" --quiet --warnings-as-errors='*' "${sources[@]}" ||
  { echo "FAIL: clang-tidy findings"; failed=1; }

echo "== cppcheck"
cppcheck --project="$work/compile_commands.json" --std=c++20 --library=posix \
  --enable=warning,style,performance,portability --inline-suppr \
  --suppress=missingIncludeSystem --error-exitcode=1 --quiet \
  --template='{file}:{line}:{column}: {severity}: {message} [{id}]' ||
  { echo "FAIL: cppcheck findings"; failed=1; }

[ $failed -eq 0 ] && echo "no findings"
exit $failed
