#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) and cppcheck over the sources in src/,
# headers included, each group with its own build's compile commands:
#   native   the core and src/posix_main.cpp, as the native build compiles them
#   dos      src/dos/, with the MS-DOS build's 16-bit freestanding flags
#   windows  src/windows_main.cpp, with the mingw-w64 build's flags and
#            headers (BUILD/windows, made by building the native tree)
#   wasm     src/wasm/, with the WebAssembly build's freestanding flags
#            (BUILD/wasm, written when the native tree is configured)
# A group whose build is missing is named as not analysed. Any finding of
# either tool fails the run.
#   tools/static_analysis.sh [BUILD_DIRECTORY]   (build/release)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset release -B "$build" > /dev/null || exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# analyse GROUP DATABASE PLATFORM LIBRARY [CLANG_TIDY_ARGUMENT...]
analyse() {
  local group=$1 database=$2 platform=$3 library=$4
  shift 4
  if [ ! -f "$database" ]; then
    echo "== $group: not analysed, no $database"
    return
  fi
  cmake -DIN="$database" -DOUT="$work/$group" -DGROUP="$group" \
    -P tools/analysis_group.cmake || { failed=1; return; }
  local sources
  mapfile -t sources < "$work/$group/files.txt"
  if [ ${#sources[@]} -eq 0 ]; then
    echo "== $group: not analysed, no such sources in $database"
    return
  fi
  echo "== $group: ${sources[*]#"$PWD/"}"
  # Without the counts of the warnings in non-user code that it hides.
  clang-tidy -p "$work/$group" --quiet --warnings-as-errors='*' "$@" "${sources[@]}" 2>&1 |
    grep -Ev '^[0-9]+ warnings? generated\.$'
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "FAIL: clang-tidy findings ($group)"; failed=1; }
  cppcheck --project="$work/$group/compile_commands.json" --std=c++20 \
    --platform="$platform" --library="$library" \
    --enable=warning,style,performance,portability --inline-suppr \
    --suppress=missingIncludeSystem --error-exitcode=1 --quiet \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]' ||
    { echo "FAIL: cppcheck findings ($group)"; failed=1; }
}

analyse native "$build/compile_commands.json" native posix
# gcc -m16 code has the i386 type sizes; DOS has no POSIX library.
analyse dos "$build/compile_commands.json" unix32 std
analyse windows "$build/windows/compile_commands.json" win64 windows \
  --extra-arg=--target=x86_64-w64-mingw32
# wasm32 has the sizes of a 32-bit Unix and no C library. For that target
# clang-tidy 14 takes the core's extern declarations of the constant
# tables in module_directory.h for dynamically initialised variables; the
# core itself is analysed in the native group.
analyse wasm "$build/wasm/compile_commands.json" unix32 std \
  --checks=-bugprone-dynamic-static-initializers

[ $failed -eq 0 ] && echo "no findings"
exit $failed
