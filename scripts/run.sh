#!/usr/bin/env bash
# The main job: install what is missing, build, show what the engine can do
# so far, and install the VST3 plug-in into the user's VST3 folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
TOOL="$BUILD_DIR/tools/sv1tool"
echo
# Captured first: with pipefail, piping the tool into head fails the whole
# script whenever head closes the pipe before the tool has finished writing.
PARAMS=$("$TOOL" engine-params)
echo "== engine parameters (first lines of $(wc -l <<<"$PARAMS")) =="
head -n 12 <<<"$PARAMS"
echo
echo "== value texts =="
for args in "1413 0.8" "616 0.2631579" "0 4" "192 0" "204 120"; do
  printf '%-16s %s\n' "$args" "$("$TOOL" engine-text $args)"
done

# The plug-in: installed where Linux hosts look for VST3 bundles, then loaded
# from there by our own host as a DAW would.
BUNDLE_NAME="Sorvane 1.vst3"
BUILT_BUNDLE="$BUILD_DIR/plugin/VST3/$BUNDLE_NAME"
VST3_DIR="$HOME/.vst3"
INSTALLED="$VST3_DIR/$BUNDLE_NAME"
mkdir -p "$VST3_DIR"
# Copy beside the old bundle first so a failed copy never leaves a half bundle.
rm -rf "$INSTALLED.new"
cp -R "$BUILT_BUNDLE" "$INSTALLED.new"
rm -rf "$INSTALLED"
mv "$INSTALLED.new" "$INSTALLED"
echo
echo "== VST3 installed: $INSTALLED =="
"$BUILD_DIR/tools/sv1host/sv1host" info "$INSTALLED"
