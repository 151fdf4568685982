#!/usr/bin/env bash
# Each amplifier head, pedal and the cabinet beside the LV2 simulator packaged
# in Debian that comes nearest to it (guitarix-lv2), on one core, 48 kHz,
# 256-frame blocks, knobs at their defaults, processor time per block. The
# peers run in a small lilv host of ours (tools/lv2-peer-bench, built here
# against liblilv-dev); ours in the committed benchmarks (AmpHeadsBench,
# MetalTrebleBench, AmpDoubleBench, ConvolutionBench).
# Both sides play the same signal, one table per input:
#   "DI strum":  the plug-in's own DI (its render with the amplifier stage and
#                the effects rack off, mixed to mono) of the strummed part of
#                tools/bench-peer-common.sh (6-note chords, 4 a second, 60 s);
#   "DI chord":  the same of one E major chord held for 10 s;
#   "noise":     uniform noise peaking at -12 dBFS, the worst case of some
#                peers, kept as an extra table.
# Prints each pair's microseconds and the ratio peer / ours (> 1: ours is
# lighter), per channel where a side is stereo and the other mono. The peer
# host plays its one signal on every input. Ours: the Mesa Double's stereo line
# takes two different signals (the input and the same 7919 samples later), so
# its "same" line (one signal on both channels, which its channels 2 and 3 run
# through one core) is the like-for-like one.
#   tools/bench-peer-units.sh [build dir]
# Needs guitarix-lv2, liblilv-dev, fluid-soundfont-gm, libfluidsynth-dev and a
# release build with benchmarks; the databases as tools/bench-peer.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
seconds="${PEER_SECONDS:-5}"
. tools/bench-peer-common.sh
lv2host="$build/lv2-peer-bench"
c++ -O2 -std=c++17 tools/lv2-peer-bench/Main.cpp -o "$lv2host" $(pkg-config --cflags --libs lilv-0)
gx=http://guitarix.sourceforge.net/plugins
di_render "$root/strum.mid" "$root/strum-di.raw"
di_render "$root/chord.mid" "$root/chord-di.raw"

# $input: the file both sides play, or "noise".
peer_us() { taskset -c "$core" "$lv2host" "$1" 256 "$seconds" $([ "$input" = noise ] || echo "$input") 2> /dev/null |
            awk -v u="$1" '$1 == u {print $2}'; }
ours_us() { ORVO_BENCH_INPUT="$input" taskset -c "$core" "$build/tests/$1" --benchmark_filter="$2" --benchmark_min_time=1 --benchmark_format=json 2> /dev/null |
            python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(b[0]["cpu_time"]/1000.0 if b[0]["time_unit"]=="ns" else b[0]["cpu_time"])'; }
pair() { # label, our bench, our filter, our channels, peer URI, peer channels
    local o p
    o=$(ours_us "$2" "$3"); p=$(peer_us "$5")
    python3 -c "o=$o/$4; p=$p/$6; print('%-28s %-34s %10.2f %10.2f %8.2f' % ('$1', '${5#$gx/}', o, p, p/o))"
}
for named in "DI strum:$root/strum-di.raw" "DI chord:$root/chord-di.raw" "noise, -12 dBFS:noise"; do
    input="${named#*:}"
    echo "== input: ${named%%:*}, both sides; load: $(uptime | sed 's/.*load average: //')"
    printf '%-28s %-34s %10s %10s %8s\n' "ours" "peer" "ours us" "peer us" "ratio"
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
done
echo "load: $(uptime | sed 's/.*load average: //')"
