#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh release
# Benchmarks that draw need a display: they get the virtual one of tools/test.sh.
run_with_display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
        xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
    else
        "$@"
    fi
}
for b in build/tests/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    run_with_display "$b" "$@"
done
