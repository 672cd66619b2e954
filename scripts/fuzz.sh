#!/usr/bin/env bash
# Fuzzes the state reader: builds the libFuzzer target with clang (coverage
# and AddressSanitizer) in ./build-fuzz, seeds a corpus with a full saved
# state and runs for FUZZ_SECONDS (default 60). Extra arguments go to the
# fuzzer. Crashing inputs are written to build-fuzz/fuzz/ as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
SV1_FUZZ=1 ./scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSV1_BUILD_FUZZ=ON -DSV1_BUILD_TESTS=OFF -DSV1_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target sv1_state_fuzz

fuzzer="$BUILD_DIR/fuzz/sv1_state_fuzz"
corpus="$BUILD_DIR/fuzz/corpus"
mkdir -p "$corpus"
# The framework's singletons live until exit: no leak report.
export ASAN_OPTIONS=detect_leaks=0
SV1_FUZZ_WRITE_SEED="$corpus/full.state" "$fuzzer" -runs=0 >/dev/null 2>&1
cd "$BUILD_DIR/fuzz"
exec ./sv1_state_fuzz corpus -max_total_time="${FUZZ_SECONDS:-60}" -max_len=262144 "$@"
