#!/usr/bin/env bash
# The plug-in against what a Linux guitarist would use instead, on one core,
# offline at 48 kHz in 256-frame blocks, processor time as the operating system
# accounts it. Four parts (all by default):
#   tools/bench-peer.sh [build dir] [sampler] [voices] [chain] [start]
#
# sampler: voice throughput against Debian's fluidsynth, both rendering
# tests/bench/data/peer-128-voices.mid (about 128 notes sounding at once on three
# channels, 20 s, 120 BPM) played PEER_REPEAT times in a row (default 6: two
# minutes):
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
#
# voices: 6, 16 and 32 notes sounding all the time for 60 s (each key struck
# again every 2 s, the keys in turn), the same two sides as sampler. Each side's
# CPU seconds per second of audio with start-up left out: ours the blocks alone
# as above; the peer's whole process less that of a half-second file without
# notes (its start-up, soundfont load and stop), so that both keep their cost
# of rendering silence.
#
# chain: the plug-in at its defaults (amplifier stage and effects rack as a new
# instance has them; keyboard play mode) against the peer chain: fluidsynth as
# in voices, then the LV2 amplifier and cabinet simulators packaged in Debian
# (guitarix-lv2: the "chump" preamplifier, nearest to the default head, and the
# cabinet) in our small lilv host tools/lv2-peer-bench, fed fluidsynth's own
# render mixed to mono. Two files: a strummed part (6-note chords, 4 strums a
# second, the strings 10 ms apart, 60 s) and the 128-voice file above (two
# passes). The peer's cost is fluidsynth's (as in voices) plus the chain's
# process CPU over the same length of audio; ours the render's blocks.
#
# start: launch to samples ready, warm: orvo-host from its start until it says
# its loads are done, against fluidsynth's whole render of one 1-second note
# (both after one warm-up run, one process each), and each process's peak
# resident memory.
#
# Every part prints the load average before and after it.
# The databases come from $ORVO_BENCH_DB, else from the system's temporary
# folder ("orvo-bench-db", written by the engine benchmarks or orvo-dbgen).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(sampler voices chain start)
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
for part in "${parts[@]}"; do
    case "$part" in sampler|voices|chain|start) ;; *) echo "unknown part $part" >&2; exit 2 ;; esac
done
if [ ! -f "$db/ORVOBg_DBConfig.cf" ]; then
    mkdir -p "$db"
    "$build/tools/orvo-dbgen" --out "$db"
fi

root="$(mktemp -d /tmp/bench-peer.XXXXXX)"
trap '[ -n "${PEER_KEEP:-}" ] || rm -rf "$root"' EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export NORVIK_APPS_DIR="$root/apps" NORVIK_UPDATE_SERVERS="http://127.0.0.1:9"
# No display: a render needs none, and JUCE would otherwise connect to :0.0, whose end (a test's
# virtual display going away) makes Xlib end the process in the middle of a render.
export DISPLAY=:none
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

# Row 308 (play mode) at 1 of 0..2 is keyboard mode; rows 205 (amplifier stage) and 60 (the
# effects rack's switch, on while above 0.5 despite its name "FX-Bypassed") off.
host=(taskset -c "$core" "$build/tools/orvo-host" render --bundle "$bundle" --out "$root/ours.wav"
      --rate 48000 --block 256 --wait 120 --param 308=0.5)
ours=("${host[@]}" --param 205=0 --param 60=0 --midi)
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


# The 128-voice file played $1 times in a row ($2), the same without its notes ($3); its
# note-seconds, notes and seconds ($4).
repeat_midi() {
python3 - "$midi" "$@" <<'PY'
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
}

sampler_part() {
repeat_midi "$repeat" "$root/full.mid" "$root/empty.mid" "$root/noteseconds"
read -r noteSeconds notes fileSeconds < "$root/noteseconds"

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
}

# The files of the voices, chain and start parts, at 120 BPM (480 ticks a beat: a tick is
# 1/960 s), each opening with the clean electric guitar for fluidsynth:
#   voices-N.mid: N keys from E2 up, each struck every 2 s and held until just before its next
#                 stroke, the strokes spread evenly over the 2 s, 60 s;
#   strum.mid:    6-note chords (four chord shapes in turn) 4 times a second, down and up
#                 strokes in turn, the strings 10 ms apart, each note held until just before the
#                 next strum, 60 s;
#   note.mid:     one note, 1 s;
#   silence.mid:  no note, 0.5 s (a side's cost to start, load and stop).
python3 - "$root" <<'PY'
import struct, sys
root = sys.argv[1]
def vlq(d):
    out = [d & 0x7f]; d >>= 7
    while d: out.append(0x80 | (d & 0x7f)); d >>= 7
    return bytes(reversed(out))
def write(name, notes, end):
    """notes: (tick on, tick off, key, velocity); end: the tick of the end of the track."""
    events = [(0, 0, b'\xff\x51\x03\x07\xa1\x20'), (0, 0, b'\xc0\x1b')]
    for on, off, key, vel in notes:
        events += [(on, 2, bytes([0x90, key, vel])), (off, 1, bytes([0x80, key, 0]))]
    events.sort(key=lambda e: (e[0], e[1]))
    track, last = bytearray(), 0
    for tick, _, msg in events:
        track += vlq(tick - last) + msg; last = tick
    track += vlq(end - last) + b'\xff\x2f\x00'
    open('%s/%s' % (root, name), 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480)
                                              + b'MTrk' + struct.pack('>I', len(track)) + track)
second = 960
for n in (6, 16, 32):
    period, notes = 2 * second, []
    for k in range(n):
        t = k * period // n
        while t < 60 * second:
            notes.append((t, min(t + period - 5, 60 * second), 40 + k, 96)); t += period
    write('voices-%d.mid' % n, notes, 60 * second)
shapes = [(40, 47, 52, 56, 59, 64), (45, 52, 57, 61, 64, 69), (50, 57, 62, 66, 69, 74), (43, 47, 50, 55, 59, 67)]
notes, step = [], second // 4
for s in range(60 * 4):
    keys = shapes[(s // 4) % len(shapes)]
    order = keys if s % 2 == 0 else tuple(reversed(keys))
    for i, key in enumerate(order):
        notes.append((s * step + i * 10, (s + 1) * step - 5, key, 100 if s % 2 == 0 else 80))
write('strum.mid', notes, 60 * second)
write('note.mid', [(0, second, 52, 100)], second)
write('silence.mid', [], second // 2)
PY

peerRaw=(taskset -c "$core" fluidsynth -n -i -q -R 0 -C 0 -r 48000 -z 256 -o synth.polyphony=1024
         -o synth.cpu-cores=1 -T raw -O float -F "$root/peer.raw" "$sf2")
lv2host="$build/lv2-peer-bench"
gx=http://guitarix.sourceforge.net/plugins
chain="$gx/gx_redeye#chump+$gx/gx_cabinet#CABINET"
# Seconds of a standard MIDI file of ours, from its end of track (120 BPM, 480 ticks a beat).
midi_seconds() {
    python3 - "$1" <<'PY'
import sys
data, pos, t = open(sys.argv[1], 'rb').read(), 22, 0
while pos < len(data):
    d = 0
    while True:
        b = data[pos]; pos += 1; d = (d << 7) | (b & 0x7f)
        if b < 0x80: break
    t += d
    if data[pos] == 0xFF:
        pos += 3 + data[pos + 2]
    else:
        pos += 2 if data[pos] & 0xF0 in (0xC0, 0xD0) else 3
print('%.3f' % (t / 960))
PY
}
# fluidsynth's render of $1 mixed to mono, 32-bit float, into $2: the peer chain's input.
peer_mono() {
    measure "${peerRaw[@]}" "$1" > /dev/null
    python3 - "$root/peer.raw" "$2" <<'PY'
import array, sys
a = array.array('f'); a.frombytes(open(sys.argv[1], 'rb').read())
open(sys.argv[2], 'wb').write(array.array('f', ((a[i] + a[i + 1]) * 0.5 for i in range(0, len(a) - 1, 2))).tobytes())
PY
}
# Prints "median (lowest .. highest)" of each column of $1 (rows of numbers) named in $2..,
# then the last column over the first, row by row: peer over ours (above 1: ours is lighter).
summary() {
    python3 - "$@" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
names = sys.argv[2:]
for i, name in enumerate(names):
    xs = [r[i] for r in rows]
    print('  %-34s %.4f (%.4f .. %.4f)' % (name, statistics.median(xs), min(xs), max(xs)))
ratio = [r[-1] / r[0] for r in rows]
print('  %-34s %.2f (%.2f .. %.2f), pair by pair' % ('peer / ours', statistics.median(ratio), min(ratio), max(ratio)))
PY
}

voices_part() {
    measure "${peer[@]}" "$root/silence.mid" > /dev/null
    local n i oursCpu peerCpu startCpu seconds
    for n in 6 16 32; do
        seconds="$(midi_seconds "$root/voices-$n.mid")"
        measure "${ours[@]}" "$root/voices-$n.mid" > /dev/null
        : > "$root/voices"
        for i in $(seq 1 "$runs"); do
            measure "${ours[@]}" "$root/voices-$n.mid" > /dev/null
            oursCpu="$(render_cpu)"
            peerCpu="$(measure "${peer[@]}" "$root/voices-$n.mid")"
            startCpu="$(measure "${peer[@]}" "$root/silence.mid")"
            python3 -c "print($oursCpu / ($seconds + 1), ($peerCpu - $startCpu) / $seconds)" >> "$root/voices"
        done
        echo "$n voices sounding, $seconds s, CPU-s per second of audio (medians of $runs):"
        summary "$root/voices" "ours" "peer (fluidsynth, start-up less)"
    done
}

chain_part() {
    c++ -O2 -std=c++17 tools/lv2-peer-bench/Main.cpp -o "$lv2host" $(pkg-config --cflags --libs lilv-0)
    repeat_midi 2 "$root/held.mid" "$root/held-empty.mid" "$root/held-noteseconds"
    measure "${peer[@]}" "$root/silence.mid" > /dev/null
    local name i oursCpu peerCpu startCpu chainUs seconds
    for name in strum held; do
        seconds="$(midi_seconds "$root/$name.mid")"
        peer_mono "$root/$name.mid" "$root/$name.raw"
        measure "${host[@]}" --midi "$root/$name.mid" > /dev/null
        : > "$root/chain"
        for i in $(seq 1 "$runs"); do
            measure "${host[@]}" --midi "$root/$name.mid" > /dev/null
            oursCpu="$(render_cpu)"
            peerCpu="$(measure "${peer[@]}" "$root/$name.mid")"
            startCpu="$(measure "${peer[@]}" "$root/silence.mid")"
            chainUs="$(taskset -c "$core" "$lv2host" "$chain" 256 "$seconds" "$root/$name.raw" 2> /dev/null | awk -v c="$chain" '$1 == c { print $3 }')"
            python3 -c "f = ($peerCpu - $startCpu) / $seconds; c = $chainUs * 1e-6 * 48000 / 256
print($oursCpu / ($seconds + 1), f, c, f + c)" >> "$root/chain"
        done
        echo "whole default chain, $name ($seconds s), CPU-s per second of audio (medians of $runs):"
        summary "$root/chain" "ours (defaults)" "peer: fluidsynth, start-up less" "peer: LV2 amplifier + cabinet" "peer: whole chain"
    done
}

start_part() {
    # Launch to the line that says the loads are done (standard output line-buffered), and the
    # peak resident memory, of a process; "<seconds> <MiB>".
    launch() {
        python3 - "$root/run.log" "$@" <<'PY'
import resource, subprocess, sys, time
with open(sys.argv[1], 'ab') as log:
    start = time.monotonic()
    proc = subprocess.Popen(['stdbuf', '-oL'] + sys.argv[2:], stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL)
    ready = None
    for line in proc.stdout:
        if ready is None and line.startswith(b'loaded after'):
            ready = time.monotonic() - start
        log.write(line)
    end = time.monotonic() - start
    if proc.wait() != 0:
        sys.exit('failed: %s' % ' '.join(sys.argv[2:]))
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
print('%.4f %.1f' % (ready if ready is not None else end, peak))
PY
    }
    launch "${host[@]}" --midi "$root/note.mid" > /dev/null
    launch "${peer[@]}" "$root/note.mid" > /dev/null
    : > "$root/start"
    local i oursStart peerStart
    for i in $(seq 1 "$runs"); do
        oursStart="$(launch "${host[@]}" --midi "$root/note.mid")"
        peerStart="$(launch "${peer[@]}" "$root/note.mid")"
        echo "$oursStart $peerStart" | awk '{ print $1, $2, $4, $3 }' >> "$root/start"
    done
    echo "start, warm (medians of $runs):"
    summary "$root/start" "ours: launch to samples ready, s" "ours: peak resident MiB" \
        "peer: peak resident MiB" "peer: whole one-note render, s"
}

for part in "${parts[@]}"; do
    echo "== $part; load: $(uptime | sed 's/.*load average: //')"
    "${part}_part"
done
echo "load: $(uptime | sed 's/.*load average: //')"
