#!/usr/bin/env bash
# What process calls of no frames cost the audio thread: the built bundle,
# driven by `sv1host direct-render` as a minimal host does, gets CALLS calls
# of no frames of EVENTS note-ons each (hosts flush events so) before a
# block. The events wait for that block in room reserved for them; what
# finds none is dropped. A call should cost its own events only, however many
# such calls came before it: the median and mean stay the same from 1 call to
# many (times are the calling thread's CPU time; on a busy machine the slowest
# of many calls also holds what the kernel charged it for other work).
#
#   bench/bundle/empty_calls.sh [build-dir] [events] [calls ...]
set -euo pipefail
build=${1:-build}
events=${2:-100}
shift $(($# < 2 ? $# : 2))
counts=("$@")
((${#counts[@]})) || counts=(1 10 200 2000)
bundle="$build/plugin/VST3/Sorvane 1.vst3"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for calls in "${counts[@]}"; do
    line=$(HOME="$home" "$build/tools/sv1host/sv1host" direct-render "$bundle" -o "$home/out.wav" --seconds 0.1 \
        --note 60:100:0:0.05 --events-in-empty-calls flush --filler "${calls}x${events}:on" | grep '^calls of no frames')
    # The note's own call follows the filler calls.
    awk -v calls="$calls" -v events="$events" '{
        gsub(",", ""); median = $7; slowest = $11; total = $16
        printf "%5d calls of %d note-ons: median %s us, the slowest %s us, %.2f us a call on average\n",
               calls, events, median, slowest, total * 1000 / (calls + 1) }' <<<"$line"
done
