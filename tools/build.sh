#!/usr/bin/env bash
# Configures and builds one configuration: release (default) or asan.
#   tools/build.sh [release|asan] [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
jobs="${ORVO_JOBS:-$(nproc)}"
case "$config" in
    release) dir=build;      flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Release -DORVO_SANITIZE=ON) ;;
    *) echo "unknown configuration $config" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$dir" -j "$jobs" "$@"
