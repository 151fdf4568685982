#!/usr/bin/env bash
# Builds the release and the sanitizer configurations and runs every test;
# the thread checks (tests labelled "tsan") run under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ORVO_JOBS:-$(nproc)}"

# Each step prints the time since the start and the processor time its
# children have used so far (user + system), so a CI log shows where the time
# goes, and what a step would take on fewer cores.
started=$SECONDS
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
step() {
    # `times` must run in this shell (not in a pipe or a command substitution)
    # to see its children; its second line is their user and system time,
    # e.g. "12m3.450s 1m2.300s".
    times > "$times_file"
    local cpu
    cpu=$(tail -n 1 "$times_file" | awk '{ s = 0; for (i = 1; i <= 2; ++i) { split ($i, p, "m"); s += p[1] * 60 + p[2] }; printf "%d", s }')
    echo "== $1 ($(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s in, $(nproc) cores, $cpu processor-seconds used)"
}

step "release build"
# The benchmark programs are a seventh of the release build and no test runs
# them: tools/bench.sh builds and runs them; tools/setup.sh builds the set-up.
ORVO_BENCHMARKS=OFF ORVO_TOOLS=OFF bash tools/build.sh release
# What the other configurations take from it is current from here on.
export ORVO_RELEASE_BUILT=1

# The tests leave a share of the processors idle (waiting on each other, on
# rendering threads, on the virtual display): the next configuration builds
# behind them, at the scheduler's idle priority, so it takes only the time
# the tests leave and never competes with them. Its output is printed once it
# is waited for; a build that fails fails the run there.
behind_log=$(mktemp)
trap 'rm -f "$times_file" "$behind_log"' EXIT
behind=""
build_behind() {
    chrt --idle 0 nice -n 19 "$@" > "$behind_log" 2>&1 &
    behind=$!
}
wait_behind() {
    local rc=0
    wait "$behind" || rc=$?
    cat "$behind_log"
    if [ "$rc" -ne 0 ]; then
        echo "== $1 failed" >&2
        exit "$rc"
    fi
}

# GUI code needs a display, and a display is shared state: keyboard focus,
# the pointer, the windows on top and the display's mode. Each test process
# gets one of its own: a virtual display per parallel slot, handed out by
# CTest from a resource file (tests/support/TestDisplay.h reads its grant).
# Without Xvfb the tests share $DISPLAY.
display_pids=()
resource_spec=""
start_displays() {
    command -v Xvfb > /dev/null || return 0
    resource_spec=$(mktemp)
    local ids=() number_file n
    for ((n = 0; n < jobs; ++n)); do
        number_file=$(mktemp)
        # -displayfd: the server takes the first free display number and
        # writes it once it accepts connections.
        Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$number_file" > /dev/null 2>&1 &
        display_pids+=($!)
        local waited=0
        while [ ! -s "$number_file" ] && [ "$waited" -lt 2000 ]; do
            sleep 0.01
            waited=$((waited + 1))
        done
        if [ ! -s "$number_file" ]; then
            echo "Xvfb did not start" >&2
            exit 1
        fi
        ids+=("{ \"id\": \"$(tr -d '[:space:]' < "$number_file")\", \"slots\": 1 }")
        rm -f "$number_file"
    done
    local joined
    joined=$(IFS=,; echo "${ids[*]}")
    echo "{ \"version\": { \"major\": 1, \"minor\": 0 }, \"local\": [ { \"display\": [ $joined ] } ] }" > "$resource_spec"
}
stop_displays() {
    if [ "${#display_pids[@]}" -gt 0 ]; then
        kill "${display_pids[@]}" 2> /dev/null || true
        wait "${display_pids[@]}" 2> /dev/null || true
    fi
    rm -f "$resource_spec"
}
# ctest with the display slots.
ctest_on_displays() {
    if [ -n "$resource_spec" ]; then
        ctest --resource-spec-file "$resource_spec" "$@"
    else
        ctest "$@"
    fi
}

# In the release and address-sanitizer runs a test that fails is run once
# more, and both results are printed: a test that passes only on the second
# run is a flaky test to be found, not a pass to forget (look for "Failed"
# in the log). A thread-sanitizer report is never retried.
retry=(--repeat until-pass:2)

# Test processes allocate tens of megabytes each (sample heads, tables, audio
# buffers); glibc's allocator is asked to back its large blocks with huge
# pages where the system offers them, a fraction of the page faults. (The
# sanitizers bring allocators of their own.)
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1

# Processor time per test suite: each test program appends a line to the
# file ORVO_TEST_CPU_LOG names as it ends (tests/support/ProcessorTime.h): its
# own and its waited-for children's user and system time, and the suites it
# ran.
# suite_table prints the sum per program and suite, and the ten most
# expensive. (The rest of a step's processor time: CTest, the virtual display,
# the build behind.)
cpu_logs=()
new_cpu_log() {
    cpu_log=$(mktemp)
    cpu_logs+=("$cpu_log")
}
trap 'rm -f "$times_file" "$behind_log" "${cpu_logs[@]}"; stop_displays' EXIT
start_displays
suite_table() {
    awk -F '\t' -v title="$1" '
        {
            key = sprintf ("%-18s %s", $1, $3 == "" ? "(none)" : $3)
            cpu[key] += $2; total += $2; ++lines
        }
        END {
            printf "== processor-seconds per test suite, %s: %d lines, %.0f s in all\n", title, lines, total
            for (k in cpu) printf "%8.1f  %s\n", cpu[k], k | "sort -k2"
            close ("sort -k2")
            printf "== the ten most expensive suites, %s\n", title
            for (k in cpu) printf "%8.1f  %s\n", cpu[k], k | "sort -rn | head -n 10"
            close ("sort -rn | head -n 10")
        }' "$cpu_log"
}

status=0
step "release tests, with the sanitizer build behind them"
build_behind bash tools/build.sh asan
new_cpu_log
ORVO_TEST_CPU_LOG=$cpu_log \
    ctest_on_displays --test-dir build --output-on-failure "${retry[@]}" -j "$jobs" || status=1
suite_table "release"
step "sanitizer build (the rest of it)"
wait_behind "sanitizer build"
step "address and undefined-behaviour sanitizer tests with the clock ten days on, with the thread-sanitizer build behind them"
build_behind bash tools/build.sh tsan
# The tests and suites listed in tests/release-only.txt (sound measured and
# gestures driven through the bundle, each with its reason) ran above and are
# not run again here.
release_only=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' -e 's/[.*]/\\&/g' tests/release-only.txt | paste -sd '|')
# A test that decides from the machine's clock passes or fails with the
# machine's uptime. The release tests ran at this machine's uptime; these run
# as on a machine up for ten days: ORVO_TEST_CLOCK_OFFSET_MS moves every clock
# the tests and our own code read (params/QNTimeBase.h,
# tests/support/TestClock.h), the plug-in's in the bundle tests' host too. A
# run of its own would cost a second pass of the unit tests.
new_cpu_log
# The tests that open and close the plug-in window many times while the audio
# thread plays (a cycle costs several times its release cost under a
# sanitizer) run a fifth of their cycles in both sanitizer runs
# (tests/support/CycleCount.h); ORVO_TEST_SAMPLED=0 bash tools/test.sh runs
# them whole.
sampled=${ORVO_TEST_SAMPLED:-1}
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:handle_sigill=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ORVO_TEST_SAMPLED=$sampled ORVO_TEST_CLOCK_OFFSET_MS=864000000 ORVO_TEST_CPU_LOG=$cpu_log \
    ctest_on_displays --test-dir build-asan --output-on-failure "${retry[@]}" -j "$jobs" -E "^(${release_only})\$" || status=1
suite_table "address and undefined-behaviour sanitizer, clock ten days on"
step "thread-sanitizer build (the rest of it)"
wait_behind "thread-sanitizer build"
step "thread-sanitizer tests, with the fuzz build behind them"
build_behind bash tools/fuzz.sh build
new_cpu_log
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ORVO_TEST_SAMPLED=$sampled ORVO_TEST_CPU_LOG=$cpu_log \
    ctest_on_displays --test-dir build-tsan -L tsan --output-on-failure -j "$jobs" || status=1
suite_table "thread sanitizer"
step "fuzz build (the rest of it)"
wait_behind "fuzz build"
step "fuzz targets, 5 seconds each"
bash tools/fuzz.sh 5 || status=1
step "done"
exit $status
