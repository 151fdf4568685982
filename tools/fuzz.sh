#!/usr/bin/env bash
# Builds the fuzz targets (build-fuzz/, Debian's clang, libFuzzer, ASan + UBSan)
# and runs each for the given number of seconds (default 60) on its seeds and
# corpus, at most ORVO_JOBS targets at a time. Inputs that fail land in
# build-fuzz/findings/<target>/; a failing one belongs in tests/fuzz/regressions/.
# The state-document target links JUCE and the signal chain uninstrumented from
# the release build (build/), whose libraries are built first if need be
# (unless ORVO_RELEASE_BUILT=1 says they are current).
#   tools/fuzz.sh [seconds-per-target]
#   tools/fuzz.sh build     (builds the targets and their seeds, runs nothing)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${ORVO_JOBS:-$(nproc)}"
dir="${ORVO_FUZZ_DIR:-build-fuzz}"

if [ -z "${ORVO_RELEASE_BUILT:-}" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build -j "$jobs" --target juce_lib orvo_dsp BinaryDataCab BinaryDataReverb
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_FUZZ=ON \
    -DORVO_JUCE_LIB_FROM="$PWD/build" > /dev/null
cmake --build "$dir" -j "$jobs" --target orvo_fuzzers

"$dir/tests/fuzz/fuzz-make-seeds" "$dir/seeds"
[ "$seconds" != build ] || exit 0

targets="GP3Reader:gp3 GP4Reader:gp4 GP5Reader:gp5 GPXReader:gpx GPIFScore:gpif TabLoader:loader XmlDocument:xml StateChunk:chunk"
targets="$targets presetRootTag:xml"
targets="$targets databaseConfig:dbconfig packedSample:pack attackOffsets:attack tuningFile:tuning chordBank:chords"
targets="$targets strumPattern:pattern riffDocument:riff midiImport:midi tabFile:loader settingsFile:settings translationFile:translation"
targets="$targets bundleInfo:plist updateReply:reply stateDocument:state"

run_one() {
    local name=${1%%:*} seeds=${1##*:}
    mkdir -p "$dir/corpus/$name" "$dir/findings/$name"
    if "$dir/tests/fuzz/fuzz-$name" "$dir/corpus/$name" "$dir/seeds/$seeds" tests/fuzz/regressions \
        -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 \
        -artifact_prefix="$dir/findings/$name/" -print_final_stats=1 > "$dir/findings/$name.log" 2>&1; then
        echo "$name: $(grep -m1 'stat::number_of_executed_units' "$dir/findings/$name.log" | awk '{print $2}') runs, clean"
    else
        echo "$name: FINDING (see $dir/findings/$name.log)"
        tail -40 "$dir/findings/$name.log"
        return 1
    fi
}

status=0
pids=()
for t in $targets; do
    run_one "$t" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do
    wait "$p" || status=1
done
exit $status
