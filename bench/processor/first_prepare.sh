#!/usr/bin/env bash
# The first preparation of a processor in a process: the process-wide tables
# (the resampler's sinc table among them) are built then. Each run is a fresh
# process of the processor benchmark's construction benchmark; prints every
# run's first prepareToPlay and first construction in milliseconds, then the
# median and the range of the preparations.
#
#   bench/processor/first_prepare.sh [build-dir] [runs]   (default: build 9)
set -euo pipefail
build=${1:-build}
runs=${2:-9}
prepares=()
for ((i = 1; i <= runs; i++)); do
    json=$("$build/bench/sv1_processor_bench" --benchmark_filter='^BM_ProcessorConstructionAndMemory/' \
        --benchmark_format=json 2>/dev/null)
    prepare=$(sed -n 's/.*"first_prepare_ms": *\([0-9.e+-]*\).*/\1/p' <<<"$json")
    instance=$(sed -n 's/.*"first_instance_ms": *\([0-9.e+-]*\).*/\1/p' <<<"$json")
    [ -n "$prepare" ] || { echo "run $i: no first_prepare_ms in the benchmark's output" >&2; exit 1; }
    printf 'run %d: first prepareToPlay %.1f ms, first instance %.1f ms\n' "$i" "$prepare" "$instance"
    prepares+=("$prepare")
done
printf '%s\n' "${prepares[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "first prepareToPlay: median %.1f ms (%.1f-%.1f) over %d processes\n", m, v[1], v[NR], NR }'
