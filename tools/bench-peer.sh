#!/usr/bin/env bash
# The plug-in against what a Linux guitarist would use instead, on one core,
# offline at 48 kHz in 256-frame blocks, processor time as the operating system
# accounts it. Four parts (all by default):
#   tools/bench-peer.sh [build dir] [sampler] [voices] [chain] [start]
# The set-up, the peer and the files both sides play: tools/bench-peer-common.sh.
#
# Every sampler and chain comparison runs twice, once per voice-limit row:
#   "equal limit":  both sides at 128 voices (ours: "Max Voices" 128, the most it
#                   takes; the peer: synth.polyphony 128), both stealing alike;
#   "peer room":    the peer at 1024, room for every voice it starts; ours at
#                   its most, 128, and the voices it stole said beside it.
# Beside each side's CPU it prints the voices that side actually rendered (the
# mean over the frames and the most at a block's end; ours also the voices it
# stole): the soundfont layers two or three samples a note and keeps release
# tails, so at equal limits the peer steals more, and with room it renders about
# twice as many voices as ours for the same notes.
#
# sampler: voice throughput, both rendering tests/bench/data/peer-128-voices.mid
# (about 128 notes sounding at once on three channels, 20 s, 120 BPM) played
# PEER_REPEAT times in a row (default 6: two minutes):
#   ours: orvo-host render, keyboard play mode, amplifier stage and effects rack
#         off, the bench databases (common + bridge);
#   peer: fluidsynth (tools/fluid-peer-bench) with the GM soundfont, clean
#         electric guitar, no reverb, no chorus.
# Each side also renders the same file without its notes (same length): what it
# costs to start, load, render silence and stop. The runs alternate (ours, peer,
# ours without notes, peer without notes, and again) and each is pinned to one
# core. The render cost of a side is its CPU seconds with the notes less those
# without them:
#   ours: the CPU of the blocks alone, which orvo-host reports ("render cost":
#         every thread of the process, the disk thread included), so that the
#         start-up and the database load (seconds, and noisy) stay out;
#   peer: the CPU of the whole process (user + system); the file is long
#         enough that loading the soundfont is a small part of it, and the run
#         without notes takes that part away.
# Prints the note-seconds of the file (note-on to note-off, counted from the
# file), each side's note-seconds per CPU-second and ours over the peer's, as
# medians over PEER_RUNS pairs (default 5) with the lowest and highest. A
# note-second costs each side what its voices cost: read the ratio beside the
# voices each rendered.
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
# cabinet) in our small lilv host tools/lv2-peer-bench. Both amplifier sections
# play the same guitar: the chain is fed our own DI of the same file (the
# render with stage and rack off, mixed to mono), not fluidsynth's. Two files:
# a strummed part (6-note chords, 4 strums a second, the strings 10 ms apart,
# 60 s) and the 128-voice file above (two passes). The peer's cost is
# fluidsynth's (as in voices) plus the chain's process CPU over the same length
# of audio; ours the render's blocks.
#
# start: launch to samples ready, warm: orvo-host from its start until it says
# its loads are done, against the peer's whole render of one 1-second note (at
# 128 voices; both after one warm-up run, one process each), and each process's
# peak resident memory.
#
# Every part prints the load average before and after it.
# The databases come from $ORVO_BENCH_DB, else from the system's temporary
# folder ("orvo-bench-db", written by the engine benchmarks or orvo-dbgen).
# Needs fluid-soundfont-gm, libfluidsynth-dev, and for chain guitarix-lv2 and
# liblilv-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(sampler voices chain start)
midi="$(pwd)/tests/bench/data/peer-128-voices.mid"
repeat="${PEER_REPEAT:-6}"
for part in "${parts[@]}"; do
    case "$part" in sampler|voices|chain|start) ;; *) echo "unknown part $part" >&2; exit 2 ;; esac
done
. tools/bench-peer-common.sh
# The voice-limit rows: "<peer's limit> <name>" (ours stays at its 128).
limitRows=("128 equal limit, 128 voices each" "1024 peer room: peer 1024 voices, ours 128 (its most)")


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
local row limit name i oursFull oursIdle oursFullProcess oursIdleProcess peerFull peerIdle oursVoices peerVoices
for row in "${limitRows[@]}"; do
    limit="${row%% *}"; name="${row#* }"
    peer_at "$limit"
    # One warm-up of each (page cache, soundfont), then the pairs.
    measure "${ours[@]}" "$root/empty.mid" > /dev/null
    measure "${peer[@]}" "$root/empty.mid" > /dev/null
    : > "$root/figures"
    for i in $(seq 1 "$runs"); do
        oursFullProcess="$(measure "${ours[@]}" "$root/full.mid")"
        oursFull="$(render_cpu)"
        oursVoices="$(ours_voices)"
        peerFull="$(measure "${peer[@]}" "$root/full.mid")"
        peerVoices="$(peer_voices)"
        oursIdleProcess="$(measure "${ours[@]}" "$root/empty.mid")"
        oursIdle="$(render_cpu)"
        peerIdle="$(measure "${peer[@]}" "$root/empty.mid")"
        echo "$oursFull $oursIdle $oursFullProcess $oursIdleProcess $peerFull $peerIdle $oursVoices $peerVoices" >> "$root/figures"
    done
    echo "-- sampler, $name; input: peer-128-voices.mid x $repeat"
    python3 - "$noteSeconds" "$root/figures" <<'PY'
import statistics, sys
ns = float(sys.argv[1])
rows = [line.split() for line in open(sys.argv[2]) if line.strip()]
num = [list(map(float, r[:6])) for r in rows]
def spread(xs):
    return '%.1f (%.1f .. %.1f)' % (statistics.median(xs), min(xs), max(xs))
ours = [ns / (r[0] - r[1]) for r in num]
peer = [ns / (r[4] - r[5]) for r in num]
ratio = [(r[4] - r[5]) / (r[0] - r[1]) for r in num]
last = rows[-1]
print('  ours: %s note-seconds per CPU-second (render %.3f s less %.3f s without notes, medians); voices mean %s, peak %s, stolen %s'
      % (spread(ours), statistics.median(r[0] for r in num), statistics.median(r[1] for r in num), last[6], last[7], last[8]))
print('  peer: %s note-seconds per CPU-second (process %.3f s less %.3f s without notes, medians); voices mean %s, peak %s'
      % (spread(peer), statistics.median(r[4] for r in num), statistics.median(r[5] for r in num), last[9], last[10]))
print('  ours / peer: %.2f (%.2f .. %.2f), pair by pair' % (statistics.median(ratio), min(ratio), max(ratio)))
PY
done
if grep -qi "did not load\|error" "$root/run.log"; then
    echo "a run reported:" >&2
    grep -i "did not load\|error" "$root/run.log" | head -5 >&2
fi
}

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
# Prints "median (lowest .. highest)" of each numeric column of $1 (rows of numbers, then the
# voices of each side: ours' mean, peak and stolen, the peer's mean and peak) named in $2..,
# then the peer's total over ours, row by row (above 1: ours is lighter).
summary() {
    python3 - "$@" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
names = sys.argv[2:]
num = [list(map(float, r[:len(names)])) for r in rows]
for i, name in enumerate(names):
    xs = [r[i] for r in num]
    print('  %-34s %.4f (%.4f .. %.4f)' % (name, statistics.median(xs), min(xs), max(xs)))
v = rows[-1][len(names):]
if v:
    print('  %-34s ours mean %s, peak %s, stolen %s; peer mean %s, peak %s' % ('voices rendered', v[0], v[1], v[2], v[3], v[4]))
ratio = [r[len(names) - 1] / r[0] for r in num]
print('  %-34s %.2f (%.2f .. %.2f), pair by pair' % ('peer / ours', statistics.median(ratio), min(ratio), max(ratio)))
PY
}

voices_part() {
    local n i row limit name oursCpu peerCpu startCpu seconds oursVoices peerVoices
    for row in "${limitRows[@]}"; do
        limit="${row%% *}"; name="${row#* }"
        peer_at "$limit"
        measure "${peer[@]}" "$root/silence.mid" > /dev/null
        for n in 6 16 32; do
            seconds="$(midi_seconds "$root/voices-$n.mid")"
            measure "${ours[@]}" "$root/voices-$n.mid" > /dev/null
            : > "$root/voices"
            for i in $(seq 1 "$runs"); do
                measure "${ours[@]}" "$root/voices-$n.mid" > /dev/null
                oursCpu="$(render_cpu)"
                oursVoices="$(ours_voices)"
                peerCpu="$(measure "${peer[@]}" "$root/voices-$n.mid")"
                peerVoices="$(peer_voices)"
                startCpu="$(measure "${peer[@]}" "$root/silence.mid")"
                echo "$(python3 -c "print($oursCpu / ($seconds + 1), ($peerCpu - $startCpu) / $seconds)") $oursVoices $peerVoices" >> "$root/voices"
            done
            echo "-- $n keys sounding, $name; input: voices-$n.mid, $seconds s; CPU-s per second of audio (medians of $runs):"
            summary "$root/voices" "ours (sampler alone)" "peer (fluidsynth, start-up less)"
        done
    done
}

chain_part() {
    c++ -O2 -std=c++17 tools/lv2-peer-bench/Main.cpp -o "$lv2host" $(pkg-config --cflags --libs lilv-0)
    repeat_midi 2 "$root/held.mid" "$root/held-empty.mid" "$root/held-noteseconds"
    local name i row limit label oursCpu peerCpu startCpu chainUs seconds oursVoices peerVoices
    for name in strum held; do
        # Both amplifier sections play the same guitar: our DI of the file.
        di_render "$root/$name.mid" "$root/$name-di.raw"
    done
    for row in "${limitRows[@]}"; do
        limit="${row%% *}"; label="${row#* }"
        peer_at "$limit"
        measure "${peer[@]}" "$root/silence.mid" > /dev/null
        for name in strum held; do
            seconds="$(midi_seconds "$root/$name.mid")"
            measure "${host[@]}" --midi "$root/$name.mid" > /dev/null
            : > "$root/chain"
            for i in $(seq 1 "$runs"); do
                measure "${host[@]}" --midi "$root/$name.mid" > /dev/null
                oursCpu="$(render_cpu)"
                oursVoices="$(ours_voices)"
                peerCpu="$(measure "${peer[@]}" "$root/$name.mid")"
                peerVoices="$(peer_voices)"
                startCpu="$(measure "${peer[@]}" "$root/silence.mid")"
                chainUs="$(taskset -c "$core" "$lv2host" "$chain" 256 "$seconds" "$root/$name-di.raw" 2> /dev/null | awk -v c="$chain" '$1 == c { print $3 }')"
                echo "$(python3 -c "f = ($peerCpu - $startCpu) / $seconds; c = $chainUs * 1e-6 * 48000 / 256
print($oursCpu / ($seconds + 1), f, c, f + c)") $oursVoices $peerVoices" >> "$root/chain"
            done
            echo "-- whole default chain, $label; input: $name.mid ($seconds s), the peer's amplifier and cabinet fed our DI of it;"
            echo "   CPU-s per second of audio (medians of $runs):"
            summary "$root/chain" "ours (defaults)" "peer: fluidsynth, start-up less" "peer: LV2 amplifier + cabinet" "peer: whole chain"
        done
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
    peer_at 128
    launch "${host[@]}" --midi "$root/note.mid" > /dev/null
    launch "${peer[@]}" "$root/note.mid" > /dev/null
    : > "$root/start"
    local i oursStart peerStart
    for i in $(seq 1 "$runs"); do
        oursStart="$(launch "${host[@]}" --midi "$root/note.mid")"
        peerStart="$(launch "${peer[@]}" "$root/note.mid")"
        echo "$oursStart $peerStart" | awk '{ print $1, $2, $4, $3 }' >> "$root/start"
    done
    echo "-- start, warm; input: note.mid, one note (medians of $runs):"
    summary "$root/start" "ours: launch to samples ready, s" "ours: peak resident MiB" \
        "peer: peak resident MiB" "peer: whole one-note render, s"
}

for part in "${parts[@]}"; do
    echo "== $part; load: $(uptime | sed 's/.*load average: //')"
    "${part}_part"
done
echo "load: $(uptime | sed 's/.*load average: //')"
