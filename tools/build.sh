#!/usr/bin/env bash
# Configures and builds one configuration: release (default), asan or tsan.
#   tools/build.sh [release|asan|tsan] [extra cmake --build arguments]
# The asan configuration instruments only our own code and links the release
# build's JUCE library (same flags), so it builds that library first.
# tsan instruments our code and JUCE's threading, messaging, audio and plug-in
# modules, and builds only what the tests labelled "tsan" run:
# the unit tests, the plug-in with the command-line host for the bundle test,
# the user-interface tests of controls against the audio thread and the
# plug-in window's thread test.
# Both sanitizer configurations read the tube tables the release build
# prepares for the tests (solving them with instrumented code takes minutes),
# and link the release build's embedded resources (plain data: sounds, fonts,
# images; cmake/Resources.cmake) instead of generating and compiling them again,
# and play the test databases it generated.
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
jobs="${ORVO_JOBS:-$(nproc)}"
# ORVO_BENCHMARKS=OFF leaves the benchmark programs out of the release build
# (tools/test.sh: no test runs them; tools/bench.sh builds them), ORVO_TOOLS=OFF
# the tools no test runs (set-up, measurement, widget gallery, amplifier states).
release_flags=(-DCMAKE_BUILD_TYPE=Release)
case "$config" in
    release) dir=build;      flags=("${release_flags[@]}" -DORVO_BUILD_BENCHMARKS="${ORVO_BENCHMARKS:-ON}"
                                    -DORVO_BUILD_TOOLS="${ORVO_TOOLS:-ON}") ;;
    asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Release -DORVO_SANITIZE=ON -DORVO_JUCE_LIB_FROM="$PWD/build"
                                    -DORVO_TEST_TABLES_FROM="$PWD/build/test-tables" -DORVO_RESOURCES_FROM="$PWD/build"
                                    -DORVO_TEST_DATABASES_FROM="$PWD/build/test-databases") ;;
    tsan)    dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Release -DORVO_TSAN=ON -DORVO_TEST_TABLES_FROM="$PWD/build/test-tables"
                                    -DORVO_RESOURCES_FROM="$PWD/build" -DORVO_TEST_DATABASES_FROM="$PWD/build/test-databases")
             [ $# -gt 0 ] || set -- --target orvo_unit_tests orvo_host_tests quadrel_tests orvo_ui_tests orvo_editor_tests ;;
    *) echo "unknown configuration $config" >&2; exit 2 ;;
esac
# The resource sets of cmake/Resources.cmake (ORVO_RESOURCE_TARGETS).
resources=(BinaryDataCab BinaryDataReverb BinaryDataAmpStates BinaryDataFont BinaryDataCommon BinaryDataLocal BinaryDataAMP quadrel_resources)
# ORVO_RELEASE_BUILT=1: the release build is complete and current (tools/test.sh
# builds this configuration while the release tests run there).
if [ -n "${ORVO_RELEASE_BUILT:-}" ]; then
    :
elif [ "$config" = asan ]; then
    cmake -S . -B build -G Ninja "${release_flags[@]}" > /dev/null
    cmake --build build -j "$jobs" --target juce_lib orvo_test_tables orvo_test_databases "${resources[@]}"
elif [ "$config" = tsan ]; then
    cmake -S . -B build -G Ninja "${release_flags[@]}" > /dev/null
    cmake --build build -j "$jobs" --target orvo_test_tables orvo_test_databases "${resources[@]}"
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$dir" -j "$jobs" "$@"
