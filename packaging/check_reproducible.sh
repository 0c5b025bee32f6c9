#!/usr/bin/env bash
# Builds the release packages of one commit twice and checks that the two
# builds give the same bytes. Each build is a fresh clone, at a path of its
# own, made with the release command as doc/releasing.md gives it; the
# second starts after the first has finished, in another time zone and
# with another umask.
#   check_reproducible.sh [COMMIT]
# COMMIT defaults to HEAD of the repository this script is in (committed
# work only: a clone has no uncommitted changes). With ORDNAMES_PACKAGES
# set to a number, that many packages must have been made.
set -euo pipefail
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse "${1:-HEAD}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build DIRECTORY: clone, release command, sha256 of each package.
build() {
  local dir=$1
  git clone -q "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  if ! (cd "$dir" &&
      cmake --preset release && cmake --build --preset release -j"$(nproc)" --target packages) \
      > "$dir.log" 2>&1; then
    cat "$dir.log"
    echo "FAIL: the release command failed in $dir"
    exit 1
  fi
  (cd "$dir/build/release/packages" && sha256sum -- *) > "$dir.sha256"
}

build "$work/first"
(umask 002 && TZ=Pacific/Kiritimati build "$work/second/at/another/depth")

echo "packages of $commit:"
cat "$work/first.sha256"
made=$(wc -l < "$work/first.sha256")
if [ -n "${ORDNAMES_PACKAGES:-}" ] && [ "$made" -ne "$ORDNAMES_PACKAGES" ]; then
  echo "FAIL: $made packages made, not $ORDNAMES_PACKAGES:"
  grep 'left out' "$work/first.log" || true
  exit 1
fi
if ! diff "$work/first.sha256" "$work/second/at/another/depth.sha256"; then
  echo "FAIL: the two builds differ (< first, > second)"
  exit 1
fi
echo "the two builds gave the same $made packages"
