#!/usr/bin/env bash
# Configures and builds one configuration: release (default), asan or tsan.
#   tools/build.sh [release|asan|tsan] [extra cmake --build arguments]
# tsan builds only what the tests labelled "tsan" run: the unit tests, and the
# plug-in with the command-line host for the bundle tests.
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
jobs="${ORVO_JOBS:-$(nproc)}"
case "$config" in
    release) dir=build;      flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Release -DORVO_SANITIZE=ON) ;;
    tsan)    dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Release -DORVO_TSAN=ON)
             [ $# -gt 0 ] || set -- --target orvo_unit_tests orvo_host_tests orvo-dbgen ;;
    *) echo "unknown configuration $config" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$dir" -j "$jobs" "$@"
