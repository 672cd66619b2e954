#!/bin/sh
# Runs an editor test command on its own virtual X server (xvfb-run -a).
# Listing the tests needs no display. Exit 77 (skipped) where xvfb-run is
# not installed.
set -u
for arg in "$@"; do
  case "$arg" in
    --gtest_list_tests) exec "$@" ;;
  esac
done
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipping"
  exit 77
fi
# Parallel test processes look for a free display number at the same time;
# starting each search at a number of its own keeps them from colliding.
start=$((100 + $$ % 800))
exec xvfb-run -a -n "$start" -s "-screen 0 1920x1200x24 -nolisten tcp" "$@"
