#!/usr/bin/env bash
# Fuzzes the readers of outside data: builds their libFuzzer targets with
# clang (coverage and AddressSanitizer) in ./build-fuzz and runs each for
# FUZZ_SECONDS (default 60), all at once under `nice -n 19` (one process
# each), or one after the other with FUZZ_PARALLEL=0.
# Usage: scripts/fuzz.sh [reader]...  (every reader when none is named)
#   state     a stored state or preset          config    an engine configuration file
#   ccmap     a controller-map file             settings  the per-user settings file
#   syx, mid  a .syx or .mid import              midi      MIDI events through the processor
# Each corpus (build-fuzz/fuzz/corpus/<reader>) starts from the committed
# regression inputs (fuzz/regressions/<reader>) and the target's own seed;
# a reader with a dictionary of tokens (fuzz/<reader>.dict) gets it.
# An input that takes longer than FUZZ_TIMEOUT seconds (default 5; for the
# imports FUZZ_IMPORT_TIMEOUT, default 30, as one input holding a whole dump
# writes a bank of 64 presets) counts as a failure like a crash or a
# sanitizer report: its input is kept in
# build-fuzz/fuzz/findings/<reader>/ and the script fails. Each run's log
# is build-fuzz/fuzz/<reader>.log; the last line per reader tells its
# executions. Extra libFuzzer options go in FUZZ_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
SV1_FUZZ=1 ./scripts/setup.sh
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build-fuzz}
READERS=("$@")
[ ${#READERS[@]} -gt 0 ] || READERS=(state ccmap syx mid config settings midi)

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSV1_BUILD_FUZZ=ON -DSV1_BUILD_TESTS=OFF -DSV1_BUILD_BENCH=OFF
targets=()
for r in "${READERS[@]}"; do targets+=("sv1_${r}_fuzz"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

# The framework's singletons live until exit: no leak report, and no second
# run of an input whose allocations and frees do not match (libFuzzer's own
# leak hunt, which doubles the time of an import).
export ASAN_OPTIONS=detect_leaks=0
out="$ROOT/$BUILD_DIR/fuzz"
run() {
  local r=$1 fuzzer="$out/sv1_$1_fuzz"
  local corpus="$out/corpus/$r" findings="$out/findings/$r"
  mkdir -p "$corpus" "$findings"
  cp -n "$ROOT/fuzz/regressions/$r"/* "$corpus"/ 2>/dev/null || true
  (cd "$corpus" && SV1_FUZZ_WRITE_SEED=seed "$fuzzer" -runs=0 >/dev/null 2>&1 || true)
  # -max_len: a full stored state or factory dump fits whole.
  local timeout=${FUZZ_TIMEOUT:-5}
  case "$r" in syx | mid) timeout=${FUZZ_IMPORT_TIMEOUT:-30} ;; esac
  # A reader's tokens (fuzz/<reader>.dict), where it has them.
  local dict=()
  [ -f "$ROOT/fuzz/$r.dict" ] && dict=(-dict="$ROOT/fuzz/$r.dict")
  nice -n 19 "$fuzzer" "$corpus" "${dict[@]}" -max_total_time="${FUZZ_SECONDS:-60}" -timeout="$timeout" \
    -max_len=1048576 -rss_limit_mb=4096 -detect_leaks=0 -artifact_prefix="$findings/" -print_final_stats=1 \
    ${FUZZ_ARGS:-} >"$out/$r.log" 2>&1
}
status=0
if [ "${FUZZ_PARALLEL:-1}" = 1 ]; then
  pids=()
  for r in "${READERS[@]}"; do run "$r" & pids+=($!); done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || { echo "FAILED: ${READERS[$i]}"; status=1; }; done
else
  for r in "${READERS[@]}"; do run "$r" || { echo "FAILED: $r"; status=1; }; done
fi
for r in "${READERS[@]}"; do
  printf '%-9s %s\n' "$r" "$(grep -E 'stat::number_of_executed_units' "$out/$r.log" | tail -1)"
  ls "$out/findings/$r" 2>/dev/null | sed "s|^|  finding: $out/findings/$r/|"
done
exit $status
