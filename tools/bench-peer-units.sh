#!/usr/bin/env bash
# Each amplifier head, pedal and the cabinet beside the LV2 simulator packaged
# in Debian that comes nearest to it (guitarix-lv2), on one core, 48 kHz,
# 256-frame blocks, -12 dBFS noise in, knobs at their defaults, processor time
# per block. The peers run in a small lilv host of ours
# (tools/lv2-peer-bench, built here against liblilv-dev); ours in the
# committed benchmarks (AmpHeadsBench, MetalTrebleBench, AmpDoubleBench,
# ConvolutionBench).
# Prints each pair's microseconds and the ratio peer / ours (> 1: ours is
# lighter), per channel where a side is stereo and the other mono. The Mesa
# Double's stereo line takes two different signals; its "same" line one signal
# on both channels, which its channels 2 and 3 run through one core.
#   tools/bench-peer-units.sh [build dir]
# Needs guitarix-lv2, liblilv-dev and a release build with benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
core="${PEER_CORE:-2}"
seconds="${PEER_SECONDS:-5}"
host="$build/lv2-peer-bench"
c++ -O2 -std=c++17 tools/lv2-peer-bench/Main.cpp -o "$host" $(pkg-config --cflags --libs lilv-0)
gx=http://guitarix.sourceforge.net/plugins
peer() { taskset -c "$core" "$host" "$1" 256 "$seconds" 2> /dev/null | awk -v u="$1" '$1 == u {print $2}'; }
ours() { taskset -c "$core" "$build/tests/$1" --benchmark_filter="$2" --benchmark_min_time=1 --benchmark_format=json 2> /dev/null |
         python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(b[0]["cpu_time"]/1000.0 if b[0]["time_unit"]=="ns" else b[0]["cpu_time"])'; }
echo "load: $(uptime)"
printf '%-28s %-34s %10s %10s %8s\n' "ours" "peer" "ours us" "peer us" "ratio"
pair() { # label, our bench, our filter, our channels, peer URI, peer channels
    local o p
    o=$(ours "$2" "$3"); p=$(peer "$5")
    python3 -c "o=$o/$4; p=$p/$6; print('%-28s %-34s %10.2f %10.2f %8.2f' % ('$1', '${5#$gx/}', o, p, p/o))"
}
pair "Lead 800 mono"        bench_AmpHeadsBench 'AmpHead/0/0/1$' 1 "$gx/gx_jcm800pre_#_jcm800pre_" 1
pair "Jazz 120 mono"        bench_AmpHeadsBench 'AmpHead/1/0/1$' 1 "$gx/gx_amp#GUITARIX" 1
pair "57 Tweed mono"        bench_AmpHeadsBench 'AmpHead/2/0/1$' 1 "$gx/gx_redeye#chump" 1
pair "65 Twang mono"        bench_AmpHeadsBench 'AmpHead/3/0/1$' 1 "$gx/gx_redeye#vibrochump" 1
pair "Metal Treble ch3 mono"  bench_MetalTrebleBench 'MetalTrebleSubPath/5/1$' 1 "$gx/gxmetal_head#metal_head" 1
pair "Mesa Double ch2, /ch" bench_AmpDoubleBench 'BM_Channel/channel:1/mode:0/tables:1/stereo:2' 2 "$gx/gx_amp_stereo#GUITARIX_ST" 2
pair "Mesa Double ch2 same, /ch" bench_AmpDoubleBench 'BM_Channel/channel:1/mode:0/tables:1/stereo:1' 2 "$gx/gx_amp_stereo#GUITARIX_ST" 2
pair "Mesa Double ch2 mono" bench_AmpDoubleBench 'BM_Channel/channel:1/mode:0/tables:1/stereo:0' 1 "$gx/gx_amp#GUITARIX" 1
pair "TS808 mono"           bench_AmpHeadsBench 'AmpHead/6/0/1$' 1 "$gx/gxts9#ts9sim" 1
pair "Champ mono"           bench_AmpHeadsBench 'AmpHead/5/0/1$' 1 "$gx/gxts9#ts9sim" 1
pair "Deluxe mono"          bench_AmpHeadsBench 'AmpHead/4/0/1$' 1 "$gx/gxts9#ts9sim" 1
pair "HM2 mono"             bench_AmpHeadsBench 'AmpHead/7/0/1$' 1 "$gx/gx_bossds1_#_bossds1_" 1
pair "Cabinet stereo, /ch"  bench_ConvolutionBench 'EngineCabinet/256$' 2 "$gx/gx_cabinet#CABINET" 1
echo "load: $(uptime)"
