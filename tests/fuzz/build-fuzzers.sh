#!/bin/sh
# Builds the tab reader fuzz targets with Debian's clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a bounded
# time on seeds written by MakeSeeds.
#
#   tests/fuzz/build-fuzzers.sh [build-folder] [seconds-per-target]
#
# JUCE's core module is compiled with the same sanitizers (the tab layer only
# needs juce_core), so the whole read path is instrumented.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$src/build-fuzz}
seconds=${2:-60}
mkdir -p "$out/obj" "$out/seeds" "$out/corpus"

CXX=${CXX:-clang++}
defs="-DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_MODULE_AVAILABLE_juce_core=1 -DJUCE_USE_CURL=0 -DJUCE_STANDALONE_APPLICATION=0 -DNDEBUG=1 -D_NDEBUG=1 -DLINUX=1"
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
incs="-I$src -I$src/tab -isystem /usr/share/juce/modules"

[ -f "$out/obj/juce_core.o" ] || $CXX $flags -w $defs $incs -c /usr/share/juce/modules/juce_core/juce_core.cpp -o "$out/obj/juce_core.o"

objs="$out/obj/juce_core.o"
for f in "$src"/tab/*.cpp; do
    o="$out/obj/$(basename "$f" .cpp).o"
    $CXX $flags -fsanitize=fuzzer-no-link $defs $incs -c "$f" -o "$o"
    objs="$objs $o"
done

$CXX $flags $defs $incs "$src/tests/fuzz/MakeSeeds.cpp" "$out/obj/juce_core.o" -lz -lpthread -ldl -lrt -o "$out/make-seeds"
"$out/make-seeds" "$out/seeds"

failed=""
for target in GP3Reader:gp3 GP4Reader:gp4 GP5Reader:gp5 GPXReader:gpx GPIFScore:gpif TabLoader:loader; do
    name=${target%%:*}
    seeds=${target##*:}
    $CXX $flags -fsanitize=fuzzer $defs $incs "$src/tests/fuzz/Fuzz$name.cpp" $objs -lz -lpthread -ldl -lrt -o "$out/fuzz-$name"
    mkdir -p "$out/corpus/$name"
    (cd "$out" && "$out/fuzz-$name" "$out/corpus/$name" "$out/seeds/$seeds" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 -print_final_stats=1) || failed="$failed $name"
done

if [ -n "$failed" ]; then
    echo "fuzz targets with findings:$failed (crash inputs in $out)"
    exit 1
fi
echo "no findings"
