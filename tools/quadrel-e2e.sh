#!/usr/bin/env bash
# Drives the real Quadrel as a user would, under Xvfb with xdotool: rests
# the pointer on the tile of a broken bundle (its tooltip says why), picks
# a sample rate from the settings page's drop-down list, double-clicks a tile (editor, info row, framed tile), drags another tile
# onto the page, drags the tempo, records, plays keys A then K from the
# computer keyboard, stops, types a path in a folder that cannot be written
# into the save dialog, closes the message, types a path without an
# extension into the dialog that comes back and quits with Ctrl+Q, which must
# end the program with status 0. Then checks the WAV
# (16-bit stereo at the device rate, about 130.81 Hz then 261.63 Hz) and that
# the instrument saw the tempo.
#   tools/quadrel-e2e.sh <build dir>      (default: build)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
if [ -z "${QUADREL_E2E_INNER:-}" ]; then
    export QUADREL_E2E_INNER=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi

quadrel="$build/host/Quadrel"
tone="$(find "$build/host/QuadrelTestTone_artefacts" -name '*.so' | head -1)"
root="$(mktemp -d /tmp/quadrel-e2e.XXXXXX)"
trap 'rm -rf "$root"' EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share" \
       XDG_CACHE_HOME="$root/home/.cache" NORVIK_APPS_DIR="$root/apps"
export NORVIK_UPDATE_SERVERS="http://127.0.0.1:9" QUADREL_TONE_REPORT="$root/tone-report.txt"
mkdir -p "$HOME"

# The fixture folder, named in the product settings as the plug-ins folder.
plugins="$root/plugins"
bundle() {
    local b="$plugins/$1.vst"
    mkdir -p "$b/Contents/x86_64-linux"
    cp "$tone" "$b/Contents/x86_64-linux/$1.so"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.norvik.%s</string><key>CFBundleName</key><string>%s</string><key>CFBundleVersion</key><string>1.0.0</string></dict></plist>\n' "$1" "$2" > "$b/Contents/Info.plist"
}
bundle AZC "Norvik Cedar"
bundle AZS "Norvik Spruce"
bundle EZA "Norvik Amberline"
# Two broken bundles of the maker's: a damaged property list, no binary.
bundle EZH "Norvik Hollow"
printf '<?xml version="1.0"?><plist version="1.0"><dict><key>CFBundleName</key><str' > "$plugins/EZH.vst/Contents/Info.plist"
bundle MTD "Norvik Drop"
rm "$plugins/MTD.vst/Contents/x86_64-linux/MTD.so"
info="$XDG_DATA_HOME/Norvik/Quadrel/Configs/com.norvik.Quadrel.info.plist"
[ -n "${NORVIK_APPS_DIR:-}" ] && info="$NORVIK_APPS_DIR/Norvik/Quadrel/Configs/com.norvik.Quadrel.info.plist"
mkdir -p "$(dirname "$info")"
printf '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>PluginsPath</key><string>%s</string></dict></plist>' "$plugins" > "$info"

shots="${QUADREL_E2E_SHOTS:-}"
shot() { [ -n "$shots" ] && mkdir -p "$shots" && xwd -root -silent | convert xwd:- "png:$shots/$1.png" || true; }
# On failure the log stays beside the build (the temporary folder goes).
fail() {
    shot failure; echo "FAILED: $*" >&2; tail -40 "$root/quadrel.log" >&2
    cp "$root/quadrel.log" "$build/quadrel-e2e-failure.log" 2> /dev/null || true
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
# The first visible window whose name matches $1, once it can be read. A
# search walks every window on the display: one that goes away meanwhile (a
# menu, a plug-in's window, a dialog's helper) ends that search with an X
# error, so a failed search is repeated, not taken as an answer.
window() {
    local found
    found=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1) || true
    [ -n "$found" ] && xdotool getwindowgeometry "$found" > /dev/null 2>&1 && echo "$found"
}
find_window() {
    local wanted="$1" found=""
    within 60 eval 'found=$(window "$wanted")' || fail "no window named $wanted"
    echo "$found"
}
geometry() {
    local shell=""
    within 30 eval 'shell=$(xdotool getwindowgeometry --shell "$win" 2> /dev/null)' || fail "cannot read the main window"
    eval "$shell"; cx=$X; cy=$((Y + 24))
}
loaded() { grep -q "Creating VST instance: $1" "$root/quadrel.log"; }
# At least $1 plug-in editors opened so far (a load is done when its editor is).
opened() { [ "$(grep -c "Opening VST UI" "$root/quadrel.log")" -ge "$1" ]; }

"$quadrel" > "$root/quadrel.log" 2>&1 &
pid=$!
win=$(find_window '^Quadrel$')
sleep 1.5
geometry

# The broken bundles sit below the installed ones under their own caption;
# the pointer resting on one (Hollow) shows why it cannot be used.
xdotool windowfocus --sync "$win" 2> /dev/null || true
xdotool mousemove $((cx + 4 + 4 + 9 + 64)) $((cy + 38 + 40 + 390 + 22 + 64))
sleep 0.2
xdotool mousemove_relative -- 2 2
within 10 eval '[ -n "$(window "^tooltip$")" ]' || fail "no tooltip on the unusable tile"
shot unusable-tooltip
xdotool mousemove $((cx + 600)) $((cy + 250))
sleep 0.3

# Settings page: a rate chosen from its drop-down list; the list closes and
# what it covered is drawn again (the gap between the rate and the buffer
# box shows the page's plain well).
xdotool mousemove $((cx + WIDTH - 317 + 16)) $((cy + 19)) click 1
sleep 1
rate_x=$((cx + 303 + 807)); rate_y=$((cy + 38 + 250))
xdotool mousemove $((rate_x + 150)) $((rate_y + 25)) click 1
sleep 1
xdotool mousemove_relative -- 0 60
sleep 0.3
# The list may not take a click that comes too soon after it opened (it
# then stays open): the item is clicked again until the rate changes.
chosen() { grep -q "audio output now" "$root/quadrel.log"; }
for attempt in 1 2 3; do
    xdotool mousedown 1; sleep 0.05; xdotool mouseup 1
    within 5 chosen && break
done
chosen || fail "no rate was chosen from the list"
gap_colours() { xwd -root -silent | convert xwd:- -crop 296x22+$((rate_x + 4))+$((rate_y + 54)) +repage -format %k info:; }
within 5 eval '[ "$(gap_colours)" = 1 ]' || fail "the closed list stays painted over the settings page"
shot settings-rate
xdotool mousemove $((cx + WIDTH - 350 + 16)) $((cy + 19)) click 1
sleep 0.5

# Double-click the first tile (Cedar): its editor comes up and the window follows it.
# A double click that the window took for two single clicks (the machine
# was busy between them) starts no load: the user double-clicks again.
started() { grep -q "Attempting to load VST: .*AZC" "$root/quadrel.log"; }
for attempt in 1 2 3; do
    xdotool mousemove $((cx + 4 + 4 + 9 + 64)) $((cy + 38 + 40 + 6 + 22 + 64)) click --repeat 2 --delay 60 1
    within 5 started && break
done
within 30 loaded AZC || fail "Cedar was not loaded"
within 30 opened 1 || fail "Cedar's editor did not open"
within 30 eval 'geometry; [ "$WIDTH" = 1217 ]' || fail "window width after the load is $WIDTH, not 1217"
sleep 0.5

# Drag the second tile (Spruce) onto the plug-in page.
xdotool mousemove $((cx + 4 + 4 + 9 + 135 + 64)) $((cy + 38 + 40 + 6 + 22 + 64)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove_relative -- 40 10; sleep 0.05; done
xdotool mousemove $((cx + 600)) $((cy + 250)); sleep 0.2; xdotool mouseup 1
within 30 loaded AZS || fail "the dropped tile was not loaded"
# The page closes Cedar's editor and opens Spruce's: the window changes size
# meanwhile, and the positions below count from its right edge.
within 30 opened 2 || fail "the dropped tile's editor did not open"
within 30 eval 'geometry; [ "$WIDTH" = 1217 ]' || fail "window width after the drop is $WIDTH, not 1217"
sleep 0.5

# Drag the tempo up by 20 pixels (999 pixels cover the range): 60 becomes 80.
tx=$((cx + WIDTH - 36 - 33 - 33 - 65 - 91 + 30)); ty=$((cy + 19))
xdotool mousemove $tx $ty mousedown 1
for step in 1 2 3 4; do xdotool mousemove_relative -- 0 -5; sleep 0.05; done
xdotool mouseup 1
sleep 0.3

# Record, switch keyboard input on, play A then K, stop.
xdotool mousemove $((cx + WIDTH - 36 - 33 - 33 + 16)) $ty click 1
sleep 0.3
height=$((HEIGHT - 24))
xdotool mousemove $((cx + WIDTH - 4 - 613 + 3 + 16)) $((cy + height - 91 + 87 - 40 + 16)) click 1
sleep 0.3
xdotool keydown a; sleep 0.8; xdotool keyup a; sleep 0.3
xdotool keydown k; sleep 0.8; xdotool keyup k; sleep 0.3
xdotool mousemove $((cx + WIDTH - 36 - 33 - 33 + 16)) $ty click 1

# The save dialog: a full path typed into its name box, then one Return.
save_as() {
    local dialog
    dialog=$(find_window 'Save recording')
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 63)) click 1
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
}
# First into a folder nobody may write in (root included): the message names
# that file, and once it is closed the dialog asks again for the same take.
save_as /proc/take
shot dialog
message=$(find_window "Couldn't save recording")
sleep 0.3
shot save-failed
xdotool windowfocus --sync "$message" 2> /dev/null || true
xdotool key Return
# A name without an extension is saved with ".wav" added.
save_as "$root/take"
wav="$root/take.wav"
within 30 test -f "$wav" || fail "no recording at $wav after one Return"
[ ! -e "$root/take" ] || fail "the recording was saved without its extension"

# Quit with Ctrl+Q (keyboard input is on: the shortcut must still pass).
geometry
xdotool mousemove $((cx + 300)) $((cy + 18)) click 1
sleep 0.3
xdotool windowfocus --sync "$win" 2> /dev/null || true
shot quit
xdotool key ctrl+q
if within 30 eval '! kill -0 $pid 2> /dev/null'; then :; else kill $pid; fail "Ctrl+Q did not quit"; fi
status=0
wait $pid || status=$?
[ $status -eq 0 ] || fail "Quadrel quit with status $status"

python3 - "$wav" "$root/tone-report.txt" "$XDG_CONFIG_HOME/Norvik/Quadrel.xml" <<'PY'
import sys, wave, struct, re
wav, report, settings = sys.argv[1:4]
w = wave.open(wav)
assert w.getsampwidth() == 2, "not 16-bit"
assert w.getnchannels() == 2, "not stereo"
rate = w.getframerate()
frames = w.readframes(w.getnframes())
left = struct.unpack("<%dh" % (len(frames) // 2), frames)[0::2]
# Sounding stretches: runs of blocks above a threshold.
block = rate // 100
loud = [max(abs(s) for s in left[i:i + block]) > 1000 for i in range(0, len(left) - block, block)]
runs, start = [], None
for i, on in enumerate(loud + [False]):
    if on and start is None: start = i
    if not on and start is not None:
        if i - start > 20: runs.append((start * block, i * block))
        start = None
def frequency(seg):
    ups = [i + seg[i] / (seg[i] - seg[i + 1]) for i in range(len(seg) - 1) if seg[i] < 0 <= seg[i + 1]]
    return (len(ups) - 1) * rate / (ups[-1] - ups[0]) if len(ups) > 2 else 0.0
# The pitch of each 50 ms window of the sounding stretches; a note is a run of
# at least four windows of one pitch (a window across a note's start, its end
# or the change from one note to the next has a pitch of its own, and so does
# a note held over the next one on a busy machine: the notes need no silence
# between them).
step = rate // 20
notes = []
for a, b in runs:
    previous = None
    for s in range(a, b - step + 1, step):
        f = frequency(left[s:s + step])
        if previous is not None and abs(f - previous[-1]) < 1.0:
            previous.append(f)
        else:
            previous = [f]
            notes.append(previous)
print("stretches", [(round(a / rate, 2), round(b / rate, 2)) for a, b in runs],
      "pitches", [("%.1f" % sorted(n)[len(n) // 2], len(n)) for n in notes])
notes = [sorted(n)[len(n) // 2] for n in notes if len(n) >= 4]
freqs = [f for i, f in enumerate(notes) if i == 0 or abs(f - notes[i - 1]) >= 1.0]
print("rate", rate, "notes", ["%.2f" % f for f in freqs])
assert len(freqs) == 2, "expected two notes"
assert abs(freqs[0] - 130.81) < 1 and abs(freqs[1] - 261.63) < 1, "wrong pitches"
bpm = float(re.search(r"bpm=([\d.]+)", open(report).read()).group(1))
saved = float(re.search(r'name="BPM" val="([\d.]+)"', open(settings).read()).group(1))
print("instrument tempo", bpm, "saved tempo", saved)
assert abs(bpm - saved) < 1e-6 and bpm != 60, "the instrument did not get the dragged tempo"
PY
echo "quadrel end-to-end: passed"
