#!/bin/sh
# Runs a command with HOME pointed at a fresh temporary folder, removed
# afterwards. With --x11 the command runs under xvfb-run -a, and the test is
# skipped (exit 77) where xvfb-run is not installed.
set -u
x11=0
if [ "${1:-}" = "--x11" ]; then
  x11=1
  shift
fi
if [ "$x11" = 1 ] && ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipping"
  exit 77
fi
HOME=$(mktemp -d "${TMPDIR:-/tmp}/sv1-host-home-XXXXXX") || exit 1
export HOME
if [ "$x11" = 1 ]; then
  xvfb-run -a "$@"
else
  "$@"
fi
rc=$?
rm -rf "$HOME"
exit $rc
