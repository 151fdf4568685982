#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh release
for b in build/tests/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" "$@"
done
