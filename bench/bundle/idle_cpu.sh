#!/usr/bin/env bash
# The CPU a loaded, idle instance costs: the built bundle is loaded with its
# edit controller and made ready to process, then left alone (no editor, no
# audio) while `sv1host idle` measures the whole process's CPU time and its
# threads' wake-ups. Prints each run and the median share of one core; the
# goal is under 0.1 %. On a loaded machine every wake-up costs far more CPU
# than on a quiet one: the wake-ups a second are the figure load leaves alone.
#
#   bench/bundle/idle_cpu.sh [build-dir] [runs] [seconds]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
seconds=${3:-10}
bundle="$build/plugin/VST3/Sorvane 1.vst3"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
shares=()
for ((i = 0; i < runs; i++)); do
    line=$(HOME="$home" "$build/tools/sv1host/sv1host" idle "$bundle" --seconds "$seconds")
    echo "$line"
    shares+=("$(sed -n 's/.*second, \([0-9.]*\) % of a core$/\1/p' <<<"$line")")
done
printf '%s\n' "${shares[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "median: %s %% of a core\n", v[int((NR + 1) / 2)] }'
