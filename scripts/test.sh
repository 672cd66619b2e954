#!/usr/bin/env bash
# The whole test suite on a fresh machine: install what is missing, build,
# run every test. Tests run with HOME pointed at a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export HOME="$(mktemp -d /tmp/sv1-home-XXXXXX)"
trap 'rm -rf "$HOME"' EXIT
cd "$BUILD_DIR"
# A test that fails is run once more before the run counts it failed: the
# editor tests drive a real X server, whose timing a loaded machine can upset.
ctest --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2
