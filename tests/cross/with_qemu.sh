#!/usr/bin/env bash
# Runs a test command whose programs run under qemu-user, with the target's
# shared libraries from SYSROOT; skipped (77) when QEMU or SYSROOT is
# missing.
#   with_qemu.sh QEMU SYSROOT COMMAND [ARGUMENT...]
set -uo pipefail
[ $# -gt 2 ] || { echo "usage: with_qemu.sh QEMU SYSROOT COMMAND..." >&2; exit 2; }
qemu=$1 sysroot=$2
shift 2
[ -x "$qemu" ] || { echo "skipped: $qemu not found"; exit 77; }
[ -d "$sysroot" ] || { echo "skipped: no target libraries in $sysroot"; exit 77; }
export QEMU_LD_PREFIX=$sysroot
exec "$@"
