#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run repeatedly: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # applies our patches of JUCE (its VST3 wrapper, timers and Linux repaints)
  # to copies in the build folder
  patch
  libgtest-dev libgmock-dev libbenchmark-dev
  # JUCE 7.0.5 (modules, CMake config, juceaide) for the plug-in and sv1host
  juce-modules-source juce-tools
  # headers JUCE's graphics and windowing code compiles against; the X
  # libraries themselves are loaded at run time
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxrandr-dev libxinerama-dev libxcursor-dev libgl-dev
  # the artwork generator writes its filmstrips' PNG data with zlib
  zlib1g-dev
  # a virtual X server for the window tests, and XTest, through which the
  # hosted-editor test sends its clicks and keys
  xvfb xauth libxtst6
  # a window manager on it, for the editor's openings in a managed window
  openbox
  # sanitizer run-times for scripts/sanitize.sh (ASan, LSan, UBSan, TSan)
  libasan8 liblsan0 libubsan1 libtsan2
  # clang-format 14 for scripts/format.sh
  clang-format
)

# The fuzz build (scripts/fuzz.sh) alone needs clang and its libFuzzer.
if [ "${SV1_FUZZ:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
