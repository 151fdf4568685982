#!/usr/bin/env bash
# Voice throughput of the whole plug-in against Debian's fluidsynth, on one
# core, both rendering tests/bench/data/peer-128-voices.mid (about 128 notes
# sounding at once on three channels, 20 s) offline at 48 kHz in 256-frame
# blocks:
#   ours: orvo-host render, keyboard play mode, amplifier stage and effects rack
#         off, the bench databases (common + bridge);
#   peer: fluidsynth -R 0 -C 0 (no reverb, no chorus) with the GM soundfont,
#         clean electric guitar, polyphony far above what the file needs.
# farm-bench runs the two in turn (A B A B ...) and gives CPU seconds; each
# side's start-up (the same command on a file without notes) is subtracted.
# Prints the note-seconds each renders per CPU-second and ours over the peer's.
#   tools/bench-peer.sh [build dir]
# The databases come from $ORVO_BENCH_DB, else from the system's temporary
# folder ("orvo-bench-db", written by the engine benchmarks or orvo-dbgen).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
repo="$(pwd)"
midi="$repo/tests/bench/data/peer-128-voices.mid"
sf2=/usr/share/sounds/sf2/FluidR3_GM.sf2
db="${ORVO_BENCH_DB:-${TMPDIR:-/tmp}/orvo-bench-db}"
runs="${PEER_RUNS:-3}"

bundle="$(find "$build" -maxdepth 4 -name '*.vst3' -type d | head -n 1)"
[ -n "$bundle" ] || { echo "no VST3 bundle under $build" >&2; exit 1; }
command -v fluidsynth > /dev/null && [ -f "$sf2" ] || { echo "needs fluidsynth and fluid-soundfont-gm" >&2; exit 1; }
if [ ! -f "$db/ORVOBg_DBConfig.cf" ]; then
    mkdir -p "$db"
    "$build/tools/orvo-dbgen" --out "$db"
fi

root="$(mktemp -d /tmp/bench-peer.XXXXXX)"
trap '[ -n "${PEER_KEEP:-}" ] || rm -rf "$root"' EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export NORVIK_APPS_DIR="$root/apps" NORVIK_UPDATE_SERVERS="http://127.0.0.1:9"
configs="$NORVIK_APPS_DIR/Norvik/ORVO/Configs"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$configs"
plist() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<plist version="1.0">\r\n  <dict>\r\n'
    while [ $# -gt 1 ]; do
        printf '    <key>%s</key>\r\n    <string>%s</string>\r\n' "$1" "$2"
        shift 2
    done
    printf '  </dict>\r\n</plist>\r\n'
}
plist InstDir "$db" > "$configs/com.norvik.ORVO.inst.plist"
plist HasCmInst 1 BufSize 16384 > "$configs/com.norvik.ORVO.info.plist"

# The same file without its notes: what each side costs to start, load and stop.
python3 - "$midi" "$root/empty.mid" "$root/noteseconds" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'MThd'
tpq = struct.unpack('>H', data[12:14])[0]
pos, events, t = 22, [], 0
end = 22 + struct.unpack('>I', data[18:22])[0]
running = 0
on = {}
seconds = 0.0
while pos < end:
    d = 0
    while True:
        b = data[pos]; pos += 1
        d = (d << 7) | (b & 0x7f)
        if b < 0x80: break
    t += d
    s = data[pos]
    if s == 0xFF:
        length = data[pos + 2]
        events.append((t, data[pos:pos + 3 + length])); pos += 3 + length
        continue
    size = 2 if s & 0xF0 in (0xC0, 0xD0) else 3
    msg = data[pos:pos + size]; pos += size
    kind, key = s & 0xF0, (s & 0x0F, msg[1])
    if kind == 0x90 and msg[2] > 0:
        on[key] = t
        continue
    if kind in (0x80, 0x90) and key in on:
        seconds += (t - on.pop(key)) / tpq * 0.5      # 120 BPM throughout
        continue
    events.append((t, msg))
track, last = bytearray(), 0
for t, msg in events:
    d, out = t - last, []
    out.append(d & 0x7f); d >>= 7
    while d: out.append(0x80 | (d & 0x7f)); d >>= 7
    track += bytes(reversed(out)) + msg; last = t
open(sys.argv[2], 'wb').write(data[:14] + b'MTrk' + struct.pack('>I', len(track)) + track)
open(sys.argv[3], 'w').write('%.3f\n' % seconds)
PY
noteSeconds="$(cat "$root/noteseconds")"

# Row 308 (play mode) at 1 of 0..2 is keyboard mode; rows 205 (amplifier stage) and 60 (the
# effects rack's switch, on while above 0.5 despite its name "FX-Bypassed") off.
ours() {
    echo "sh -c 'exec taskset -c 2 \"$build/tools/orvo-host\" render --bundle \"$bundle\" --midi \"$1\" --out \"$root/ours.wav\" --rate 48000 --block 256 --wait 60 --seconds 21 --param 308=0.5 --param 205=0 --param 60=0 >> \"$root/ours.log\" 2>&1'"
}
peer() {
    echo "sh -c 'exec taskset -c 2 fluidsynth -n -i -q -R 0 -C 0 -r 48000 -z 256 -o synth.polyphony=1024 -o synth.cpu-cores=1 -F \"$root/peer.wav\" \"$sf2\" \"$1\" >> \"$root/peer.log\" 2>&1'"
}
median_cpu() { awk -v who="$1" '$1 == who && $2 == "cpu" && $3 == "s" { print $5 }' "$2"; }

measure() {
    local out="$root/$1.txt"
    eval "farm-bench -n $runs --warmup 1 --timeout 1800 --vs \"$(peer "$2")\" -- $(ours "$2")" > "$out"
    echo "$(median_cpu A "$out") $(median_cpu B "$out")"
}
read -r oursFull peerFull < <(measure full "$midi")
read -r oursIdle peerIdle < <(measure idle "$root/empty.mid")
if grep -qi "did not load\|error" "$root/ours.log"; then
    echo "orvo-host reported:" >&2
    grep -i "did not load\|error" "$root/ours.log" | head -5 >&2
fi

awk -v ns="$noteSeconds" -v of="$oursFull" -v oi="$oursIdle" -v pf="$peerFull" -v pi="$peerIdle" 'BEGIN {
    o = of - oi; p = pf - pi
    printf "note-seconds in the file: %.1f\n", ns
    printf "ours: %.3f s CPU (%.3f s with start-up %.3f s): %.1f note-seconds per CPU-second\n", o, of, oi, ns / o
    printf "peer: %.3f s CPU (%.3f s with start-up %.3f s): %.1f note-seconds per CPU-second\n", p, pf, pi, ns / p
    printf "ours / peer: %.2f\n", p / o
}'
