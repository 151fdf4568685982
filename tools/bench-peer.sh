#!/usr/bin/env bash
# Voice throughput of the whole plug-in against Debian's fluidsynth, on one
# core, both rendering tests/bench/data/peer-128-voices.mid (about 128 notes
# sounding at once on three channels, 20 s, 120 BPM) played PEER_REPEAT times
# in a row (default 6: two minutes), offline at 48 kHz in 256-frame blocks:
#   ours: orvo-host render, keyboard play mode, amplifier stage and effects rack
#         off, the bench databases (common + bridge);
#   peer: fluidsynth -R 0 -C 0 (no reverb, no chorus) with the GM soundfont,
#         clean electric guitar, polyphony far above what the file needs.
# Each side also renders the same file without its notes (same length): what it
# costs to start, load, render silence and stop. The runs alternate (ours, peer,
# ours without notes, peer without notes, and again) and each is pinned to one
# core. The render cost of a side is its CPU seconds with the notes less those
# without them:
#   ours: the CPU of the blocks alone, which orvo-host reports ("render cost":
#         every thread of the process, the disk thread included), so that the
#         start-up and the database load (seconds, and noisy) stay out;
#   peer: the CPU of the whole process (user + system), which is all fluidsynth
#         tells; the file is long enough that loading the soundfont is a small
#         part of it, and the run without notes takes that part away.
# Prints the note-seconds of the file (note-on to note-off, counted from the
# file), each side's note-seconds per CPU-second and ours over the peer's, as
# medians over PEER_RUNS pairs (default 5) with the lowest and highest.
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
runs="${PEER_RUNS:-5}"
repeat="${PEER_REPEAT:-6}"
core="${PEER_CORE:-2}"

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

# The file played `repeat` times in a row, and the same without its notes; the note-seconds.
python3 - "$midi" "$repeat" "$root/full.mid" "$root/empty.mid" "$root/noteseconds" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
repeat = int(sys.argv[2])
assert data[:4] == b'MThd' and struct.unpack('>H', data[8:10])[0] == 0, 'a format 0 file'
tpq = struct.unpack('>H', data[12:14])[0]
assert data[14:18] == b'MTrk'
pos, end = 22, 22 + struct.unpack('>I', data[18:22])[0]
events, t, status = [], 0, 0          # (tick, bytes) with full status bytes
while pos < end:
    d = 0
    while True:
        b = data[pos]; pos += 1
        d = (d << 7) | (b & 0x7f)
        if b < 0x80: break
    t += d
    if data[pos] == 0xFF:
        length = data[pos + 2]
        events.append((t, data[pos:pos + 3 + length])); pos += 3 + length
        continue
    if data[pos] >= 0x80:
        status = data[pos]; pos += 1
    size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2        # running status: the last status byte
    events.append((t, bytes([status]) + data[pos:pos + size])); pos += size
length = t

def tempo_ok(msg):
    # One tempo only, 120 BPM: orvo-host places ticks at its host tempo (120), fluidsynth at the file's.
    return msg[:2] != b'\xff\x51' or msg[3:6] == b'\x07\xa1\x20'
assert all(tempo_ok(m) for _, m in events), 'a tempo other than 120 BPM'

full, empty = [], []
for r in range(repeat):
    for tick, msg in events:
        if msg[0] == 0xFF and msg[1] == 0x2F:                 # end of track: once, at the very end
            continue
        if msg[0] == 0xFF and msg[1] == 0x51 and r > 0:
            continue
        if msg[0] & 0xF0 == 0xC0 and r > 0:
            continue
        full.append((tick + r * length, msg))
        if msg[0] & 0xF0 not in (0x80, 0x90):
            empty.append((tick + r * length, msg))
for lst in (full, empty):
    lst.append((repeat * length, b'\xff\x2f\x00'))

seconds, on, notes = 0.0, {}, 0
for tick, msg in full:
    kind = msg[0] & 0xF0
    key = (msg[0] & 0x0F, msg[1]) if kind in (0x80, 0x90) else None
    if kind == 0x90 and msg[2] > 0:
        assert key not in on, 'a key struck again while it sounds'
        on[key] = tick; notes += 1
    elif key is not None and key in on:
        seconds += (tick - on.pop(key)) / tpq * 0.5           # 120 BPM: half a second per beat
assert not on, 'notes without a note-off'

def write(path, lst):
    track, last = bytearray(), 0
    for tick, msg in lst:
        d, out = tick - last, []
        out.append(d & 0x7f); d >>= 7
        while d: out.append(0x80 | (d & 0x7f)); d >>= 7
        track += bytes(reversed(out)) + msg; last = tick
    open(path, 'wb').write(data[:14] + b'MTrk' + struct.pack('>I', len(track)) + track)
write(sys.argv[3], full)
write(sys.argv[4], empty)
open(sys.argv[5], 'w').write('%.3f %d %.3f\n' % (seconds, notes, repeat * length / tpq * 0.5))
PY
read -r noteSeconds notes fileSeconds < "$root/noteseconds"

# Row 308 (play mode) at 1 of 0..2 is keyboard mode; rows 205 (amplifier stage) and 60 (the
# effects rack's switch, on while above 0.5 despite its name "FX-Bypassed") off.
ours=(taskset -c "$core" "$build/tools/orvo-host" render --bundle "$bundle" --out "$root/ours.wav"
      --rate 48000 --block 256 --wait 120 --param 308=0.5 --param 205=0 --param 60=0 --midi)
peer=(taskset -c "$core" fluidsynth -n -i -q -R 0 -C 0 -r 48000 -z 256 -o synth.polyphony=1024
      -o synth.cpu-cores=1 -F "$root/peer.wav" "$sf2")
# Runs a command (its output to run.log) and prints its CPU seconds, user + system, as the
# operating system accounts the finished child.
measure() {
    python3 - "$root/run.log" "$@" <<'PY'
import resource, subprocess, sys
with open(sys.argv[1], 'ab') as log:
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    code = subprocess.call(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
if code != 0:
    sys.exit('failed (%d): %s' % (code, ' '.join(sys.argv[2:])))
print('%.4f' % (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime))
PY
}
# The CPU of the blocks alone that the last orvo-host run reported.
render_cpu() { grep '^render cost' "$root/run.log" | tail -n 1 | awk '{ print $5 }'; }

echo "note-seconds in the file: $noteSeconds ($notes notes in $fileSeconds s, $repeat passes)"
# One warm-up of each (page cache, soundfont), then the pairs.
measure "${ours[@]}" "$root/empty.mid" > /dev/null
measure "${peer[@]}" "$root/empty.mid" > /dev/null
: > "$root/figures"
for i in $(seq 1 "$runs"); do
    oursFullProcess="$(measure "${ours[@]}" "$root/full.mid")"
    oursFull="$(render_cpu)"
    peerFull="$(measure "${peer[@]}" "$root/full.mid")"
    oursIdleProcess="$(measure "${ours[@]}" "$root/empty.mid")"
    oursIdle="$(render_cpu)"
    peerIdle="$(measure "${peer[@]}" "$root/empty.mid")"
    echo "$oursFull $oursIdle $oursFullProcess $oursIdleProcess $peerFull $peerIdle" >> "$root/figures"
    echo "run $i: ours render $oursFull s (without notes $oursIdle s; whole process $oursFullProcess s, $oursIdleProcess s)," \
         "peer $peerFull s (without notes $peerIdle s)"
done

if grep -qi "did not load\|error" "$root/run.log"; then
    echo "a run reported:" >&2
    grep -i "did not load\|error" "$root/run.log" | head -5 >&2
fi
python3 - "$noteSeconds" "$root/figures" <<'PY'
import statistics, sys
ns = float(sys.argv[1])
rows = [list(map(float, line.split())) for line in open(sys.argv[2]) if line.strip()]
def spread(xs):
    return '%.1f (%.1f .. %.1f)' % (statistics.median(xs), min(xs), max(xs))
ours = [ns / (r[0] - r[1]) for r in rows]
peer = [ns / (r[4] - r[5]) for r in rows]
ratio = [(r[4] - r[5]) / (r[0] - r[1]) for r in rows]
print('ours: %s note-seconds per CPU-second (render %.3f s less %.3f s without notes, medians)'
      % (spread(ours), statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)))
print('peer: %s note-seconds per CPU-second (process %.3f s less %.3f s without notes, medians)'
      % (spread(peer), statistics.median(r[4] for r in rows), statistics.median(r[5] for r in rows)))
print('ours / peer: %.2f (%.2f .. %.2f), pair by pair' % (statistics.median(ratio), min(ratio), max(ratio)))
PY
