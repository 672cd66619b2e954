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

# A phrase of about eight seconds: four broken chords that ring into each
# other, played by the installed plug-in at 44,100 Hz in blocks of 512. The
# velocities keep the overlapping voices below full scale.
DEMO="${DEMO_WAV:-$PWD/$BUILD_DIR/sorvane1-demo.wav}"
mkdir -p "$(dirname "$DEMO")"
NOTES=(
  48:72:0.00:1.60 55:64:0.35:1.60 64:68:0.70:1.60
  53:72:1.80:3.40 60:64:1.80:3.40 69:68:2.20:3.40
  55:72:3.60:5.00 62:64:3.60:5.00 71:68:4.00:5.00
  48:72:5.20:7.00 55:64:5.20:7.00 64:68:5.60:7.00 72:64:6.00:7.00
)
ARGS=()
for n in "${NOTES[@]}"; do ARGS+=(--note "$n"); done
echo
echo "== demo phrase =="
"$HOST" render "$INSTALLED" -o "$DEMO" --rate 44100 --block 512 "${ARGS[@]}"
echo "demo written to: $DEMO"
