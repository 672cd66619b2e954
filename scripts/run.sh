#!/usr/bin/env bash
# The main job: install what is missing, build, and show what the engine can
# do so far.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
TOOL="$BUILD_DIR/tools/sv1tool"
echo
echo "== engine parameters (first lines of $("$TOOL" engine-params | wc -l)) =="
"$TOOL" engine-params | head -n 12
echo
echo "== value texts =="
for args in "1413 0.8" "616 0.2631579" "0 4" "192 0" "204 120"; do
  printf '%-16s %s\n' "$args" "$("$TOOL" engine-text $args)"
done
