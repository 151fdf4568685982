#!/usr/bin/env bash
# Builds the release and the sanitizer configurations and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ORVO_JOBS:-$(nproc)}"

bash tools/build.sh release
bash tools/build.sh asan

# GUI code needs a display; tests get a virtual one when none is there.
run_with_display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
        xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
    else
        "$@"
    fi
}

status=0
echo "== release"
run_with_display ctest --test-dir build --output-on-failure -j "$jobs" || status=1
echo "== address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_with_display ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
echo "== fuzz targets, 10 seconds each"
bash tools/fuzz.sh 10 || status=1
exit $status
