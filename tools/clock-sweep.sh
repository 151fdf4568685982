#!/usr/bin/env bash
# Runs tests of a gtest program many times as if the machine had been up for
# anything from zero to DAYS days: PROCESSES runs, each with its own
# ORVO_TEST_CLOCK_OFFSET_MS spread evenly over that span (plus a random part
# of a minute, so no two sweeps read the same times), each repeating the
# tests REPEAT times. Every test that passes here passes whatever the
# machine's uptime.
#
#   bash tools/clock-sweep.sh PROGRAM FILTER [PROCESSES [REPEAT [DAYS]]]
#   bash tools/clock-sweep.sh build/tests/orvo_unit_tests 'PluginController.DisplayFrames*' 100 10 30
#
# Prints a line per failing run, then the runs, repetitions and failures; the
# exit status is 1 when any run failed. ORVO_JOBS runs at once (default 2).
set -euo pipefail
if [ $# -lt 2 ]; then
    sed -n '2,13p' "$0" >&2
    exit 2
fi
program=$1 filter=$2 processes=${3:-100} repeat=${4:-10} days=${5:-30}
jobs=${ORVO_JOBS:-2}
[ -x "$program" ] || { echo "no program $program" >&2; exit 2; }
[ "$processes" -ge 1 ] || { echo "PROCESSES must be 1 or more" >&2; exit 2; }

span=$(( days * 24 * 3600 * 1000 ))
failures=$(mktemp)
trap 'rm -f "$failures"' EXIT

one() {
    local offset=$1 out
    if ! out=$(ORVO_TEST_CLOCK_OFFSET_MS=$offset "$program" --gtest_filter="$filter" \
                   --gtest_repeat="$repeat" --gtest_brief=1 2>&1); then
        # One write per failing run: runs that end at once do not mix their lines.
        printf 'failed at offset %s ms:\n%s\n' "$offset" \
            "$(grep -E 'Failure|FAILED|uptime|Expected|Which is|actual' <<< "$out" | head -n 20)" >> "$failures"
    fi
}
export -f one
export program filter repeat failures

for (( i = 0; i < processes; ++i )); do
    # Evenly over the span, the first run at zero uptime and the last at its end.
    base=$(( processes > 1 ? span / (processes - 1) * i : 0 ))
    echo $(( base + (i > 0 && i < processes - 1 ? RANDOM % 60000 : 0) ))
done | xargs -P "$jobs" -I{} bash -c 'one {}'

failed=$(grep -c '^failed at' "$failures" || true)
cat "$failures"
echo "$processes runs of $repeat repetitions ($(( processes * repeat )) in all), offsets 0 to $days days: $failed runs failed"
[ "$failed" -eq 0 ]
