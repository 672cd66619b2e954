#!/usr/bin/env bash
# Counts the instructions of one second of the processor's audio callback
# (48 kHz, block 512, the start-up sound, after half a second of warm-up)
# under callgrind, for each scenario named: idle one_voice eight_voices
# eight_instruments idle_after_note (default: the first three). Counts are
# repeatable where times drift with the machine's load.
#
#   bench/processor/count_instructions.sh [build-dir] [scenario ...]
set -euo pipefail
build=${1:-build}
shift || true
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(idle one_voice eight_voices)
names=(idle one_voice eight_voices eight_instruments idle_after_note)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for s in "${scenarios[@]}"; do
    arg=-1
    for i in "${!names[@]}"; do [ "${names[$i]}" = "$s" ] && arg=$i; done
    [ "$arg" -ge 0 ] || { echo "unknown scenario: $s" >&2; exit 2; }
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*countedSecond*' \
        --callgrind-out-file="$out/$s" \
        "$build/bench/sv1_processor_bench" --benchmark_filter="BM_CountedSecond/$arg/" >"$out/$s.log" 2>&1 ||
        { cat "$out/$s.log" >&2; exit 1; }
    total=$(sed -n 's/^totals: *//p' "$out/$s")
    [ "${total:-0}" != 0 ] || { cat "$out/$s.log" >&2; echo "nothing counted for $s" >&2; exit 1; }
    printf '%-18s %s\n' "$s" "$total"
done
