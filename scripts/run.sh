#!/usr/bin/env bash
# The main job: install what is missing, build, install the VST3 plug-in into
# the user's VST3 folder, load it from there with our own host as a DAW
# would, and play a short phrase with its start-up sound into a WAV file.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
HOST="$BUILD_DIR/tools/sv1host/sv1host"

# Installed where Linux hosts look for VST3 bundles.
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
"$HOST" info "$INSTALLED"

# A phrase of about eight seconds with the start-up sound, played by the
# installed plug-in (scripts/demo-phrase.args holds the render's arguments).
DEMO="${DEMO_WAV:-$PWD/$BUILD_DIR/sorvane1-demo.wav}"
mkdir -p "$(dirname "$DEMO")"
ARGS=()
while read -r line; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  read -ra words <<<"$line"
  ARGS+=("${words[@]}")
done < scripts/demo-phrase.args
echo
echo "== demo phrase =="
"$HOST" render "$INSTALLED" -o "$DEMO" "${ARGS[@]}"
echo "demo written to: $DEMO"
