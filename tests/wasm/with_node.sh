#!/usr/bin/env bash
# Runs a test that needs Node, or says that it is skipped (exit 77) where
# Node is missing.
#   with_node.sh COMMAND [ARGUMENT...]
if ! command -v node > /dev/null; then
  echo "skipped: node not found"
  exit 77
fi
exec "$@"
