# Shared by tools/bench-peer.sh and tools/bench-peer-units.sh (sourced, from the
# repository folder, with $build set): the bundle and the databases, a private
# home for the plug-in, the two renderers, the MIDI files both scripts play and
# the guitar signal the amplifier comparisons feed both sides.
#
# The peer sampler is Debian's fluidsynth library with the GM soundfont (clean
# electric guitar, no reverb, no chorus), driven by tools/fluid-peer-bench (built
# here against libfluidsynth-dev): it renders as fluidsynth's own file renderer
# does and counts the voices sounding at the end of every block; orvo-host says
# the same of our engine ("voices" line). Every sampler comparison names the
# voice limit of each side and prints the voices each actually rendered.
#
# The amplifier, cabinet and pedal comparisons play the plug-in's own DI (its
# render with the amplifier stage and the effects rack off, mixed to mono) to
# both sides, so that both simulators see the same guitar.
repo="$(pwd)"
sf2=/usr/share/sounds/sf2/FluidR3_GM.sf2
db="${ORVO_BENCH_DB:-${TMPDIR:-/tmp}/orvo-bench-db}"
runs="${PEER_RUNS:-5}"
core="${PEER_CORE:-2}"

bundle="$(find "$build" -maxdepth 4 -name '*.vst3' -type d | head -n 1)"
[ -n "$bundle" ] || { echo "no VST3 bundle under $build" >&2; exit 1; }
[ -f "$sf2" ] && pkg-config --exists fluidsynth || { echo "needs fluid-soundfont-gm and libfluidsynth-dev" >&2; exit 1; }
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

# Ours: orvo-host render. Row 308 (play mode) at 1 of 0..2 is keyboard mode; rows 205 (amplifier
# stage) and 60 (the effects rack's switch, on while above 0.5 despite its name "FX-Bypassed")
# off in "ours", the sampler alone. Its voice limit is the "Max Voices" setting, 128 (the most it
# takes) in a new instance.
oursVoiceLimit=128
host=(taskset -c "$core" "$build/tools/orvo-host" render --bundle "$bundle" --out "$root/ours.wav"
      --rate 48000 --block 256 --wait 120 --param 308=0.5)
ours=("${host[@]}" --param 205=0 --param 60=0 --midi)
# The peer at a voice limit ($1), rendering to nothing or to a raw file (peer_raw); the MIDI file
# follows.
fluidhost="$build/fluid-peer-bench"
c++ -O2 -std=c++17 tools/fluid-peer-bench/Main.cpp -o "$fluidhost" $(pkg-config --cflags --libs fluidsynth)
peer_at() { peer=(taskset -c "$core" "$fluidhost" "$sf2" "$1" 256); }
peer_raw_at() { peer=(taskset -c "$core" "$fluidhost" --raw "$root/peer.raw" "$sf2" "$1" 256); }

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
# The voices the last run rendered: "<mean> <peak> <stolen>" (the peer steals without telling:
# "-" for it; its peak at its limit says it stole).
ours_voices() { grep '^voices' "$root/run.log" | tail -n 1 | awk '{ print $3, $5, $7 }'; }
peer_voices() { grep '^voices mean' "$root/run.log" | tail -n 1 | awk '{ print $3, $5, "-" }'; }

# The files both scripts play, at 120 BPM (480 ticks a beat: a tick is 1/960 s), each opening
# with the clean electric guitar for fluidsynth:
#   voices-N.mid: N keys from E2 up, each struck every 2 s and held until just before its next
#                 stroke, the strokes spread evenly over the 2 s, 60 s;
#   strum.mid:    6-note chords (four chord shapes in turn) 4 times a second, down and up
#                 strokes in turn, the strings 10 ms apart, each note held until just before the
#                 next strum, 60 s;
#   chord.mid:    one E major chord (6 strings, 10 ms apart) held for 10 s;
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
write('chord.mid', [(i * 10, 10 * second, key, 100) for i, key in enumerate(shapes[0])], 10 * second)
write('note.mid', [(0, second, 52, 100)], second)
write('silence.mid', [], second // 2)
PY

# Our DI of a MIDI file ($1: sampler alone, amplifier stage and rack off), mixed to mono, 32-bit
# float, into $2: what the amplifier comparisons feed both sides.
di_render() {
    measure "${ours[@]}" "$1" > /dev/null
    python3 - "$root/ours.wav" "$2" <<'PY'
import array, struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'WAVE'
pos, channels, samples = 12, 0, None
while pos + 8 <= len(data):
    kind, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    body = data[pos + 8:pos + 8 + size]
    if kind == b'fmt ':
        fmt, channels = struct.unpack('<HH', body[:4])
        bits = struct.unpack('<H', body[14:16])[0]
        assert (fmt == 3 or (fmt == 0xFFFE and body[24:26] == b'\x03\x00')) and bits == 32, '32-bit float WAV'
    elif kind == b'data':
        samples = array.array('f'); samples.frombytes(body)
    pos += 8 + size + (size & 1)
assert channels > 0 and samples is not None
mono = array.array('f', (sum(samples[i:i + channels]) / channels for i in range(0, len(samples) - channels + 1, channels)))
open(sys.argv[2], 'wb').write(mono.tobytes())
PY
}
