/*
 * Renders one track as a MIDI sequence for a sampled guitar, with 480 ticks to the quarter note.
 * One pass over the beats of voice 0 collects notes, articulation and string keys, pedal, pitch
 * wheel and modulation as timed events, partly out of order. Each beat first writes its onsets at
 * the current time, then moves the clock to the next beat and writes its note ends relative to
 * that. Notes that ring on, the last articulation key and the previous beat are remembered across
 * beats. At the end the events are sorted and rounded to whole ticks.
 */
#include "QNTabMidiExport.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int exportOpenNotes[6] = { 40, 45, 50, 55, 59, 64 };

struct ExportEvent
{
    double time;
    int order;
    juce::MidiMessage message;
};

struct ExportRinging
{
    const QNTabNote* note = nullptr;
    int sounding = -1;
    int string = 1;
};

// Gives ln(|x| + 1) with the sign of x, so 0 maps to 0 and has no infinite logarithm; curve
// interpolates between such values and undoes them with exp(...) - 1.
double exportSignedLog (double x)
{
    return x == 0.0 ? 0.0 : (x > 0.0 ? 1.0 : -1.0) * std::log (std::abs (x) + 1.0);
}

// Good for one render: events is filled and never cleared, so a second call would repeat the first
// one's events. It keeps references, so song, track and settings must outlive it.
class ExportRun
{
public:
    ExportRun (const QNTabSong& s, const QNTabTrack& tr, const QNTabMidiExport::Settings& st) : song (s), track (tr), settings (st) {}

    juce::MidiMessageSequence render();

private:
    const QNTabSong& song;
    const QNTabTrack& track;
    const QNTabMidiExport::Settings& settings;
    std::vector<ExportEvent> events;

    uint64_t draw() const { return settings.random ? settings.random() : 0; }
    int offset (int g) const
    {
        if (g <= 0)
        {
            // A range of 0 still takes a draw, so a repeatable random source hands the later
            // offsets the same numbers whether this one is in use or not.
            draw();
            return 0;
        }
        // For g = 3 the remainder of 7 gives 0 to 6, shifted to -3 to 3.
        return (int) (draw() % (uint64_t) (2 * g + 1)) - g;
    }

    void add (double time, const juce::MidiMessage& m) { events.push_back ({ time, (int) events.size(), m }); }
    void key (double time, int note, int velocity, int channel = 1)
    {
        // The floor is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        add (time, juce::MidiMessage::noteOn (channel, note, (juce::uint8) juce::jlimit (1, 127, velocity)));
    }
    void keyOff (double time, int note, int velocity, int channel = 1)
    {
        add (time, juce::MidiMessage::noteOff (channel, note, (juce::uint8) juce::jlimit (0, 127, velocity)));
    }
    void controller (double time, int number, int value) { add (time, juce::MidiMessage::controllerEvent (1, number, juce::jlimit (0, 127, value))); }
    void bend (double time, int b) { add (time, juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, 8192 + b))); }

    int noteChannel (int string) const
    {
        if (! settings.byChannel || string < 1 || string > 6)
            return 1;
        // Settings count channels from 0, juce::MidiMessage from 1.
        return juce::jlimit (0, 15, settings.channels[(size_t) string - 1]) + 1;
    }

    // Replaces six velocities by nearby round ones, scales by a percentage and adds the random
    // offset: 111 becomes 110, and at 90 percent 99. The result can leave the MIDI range, so
    // callers have to clamp it.
    int humanise (int v) const
    {
        switch (v)
        {
            case 31: v = 30; break;
            case 47: v = 50; break;
            case 63: v = 60; break;
            case 79: v = 80; break;
            case 111: v = 110; break;
            case 127: v = 125; break;
            default: break;
        }
        return (int) (v * settings.velocityProportion / 100.0f) + offset ((int) settings.velocityHumanise);
    }

    // The two roles add up to 2, so a pair keeps its total length: two eighths of 240 export ticks
    // become 360 and 120.
    static double feel (const QNTabBeat& b) { return b.tripletFeelRole == 1 ? 1.5 : (b.tripletFeelRole == 2 ? 0.5 : 1.0); }
    static double quarters (const QNTabBeat& b) { return b.getDuration().getTicks() * feel (b) / 960.0; }
    static bool stroke (const QNTabBeat* b) { return b != nullptr && b->effect.strokeDirection != 0; }

    const QNTabBeat* after (size_t m, size_t i) const
    {
        const auto& beats = track.measures[m].beats;
        if (i + 1 < beats.size())
            return &beats[i + 1];
        // Looks no further than the next measure: if that one is empty, the beat counts as having
        // no successor.
        if (m + 1 < track.measures.size() && ! track.measures[m + 1].beats.empty())
            return &track.measures[m + 1].beats.front();
        return nullptr;
    }

    /** The sounding note of a note of beat b, or -1 when it has none. */
    int sounding (const QNTabBeat& b, const QNTabNote& n) const
    {
        if (n.string < 1 || n.string > 6)
            return -1;
        // Harmonics of type 0 are pitched from the fixed open notes, not from the track's tuning
        // and capo. String 1 at fret 5 gives 64 + 24 = 88, less an octave 76.
        if (b.notesHarmonic && b.notesHarmonicType == 0)
        {
            static constexpr int above[10] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };
            const int o = exportOpenNotes[6 - n.string];
            const int h = n.fret >= 3 && n.fret <= 12 ? above[n.fret - 3] : 0;
            return o + h >= 52 && o + h <= 95 ? o + h - 12 : -1;
        }
        if ((size_t) n.string > track.strings.size())
            return -1;
        const int note = n.fret + track.strings[(size_t) n.string - 1].tuning + track.capo;
        return note >= 0 && note <= 127 ? note : -1;
    }

    // Writes pitch wheel events along the points, where position 1200 is the end of span, then
    // centres the wheel there. Halfway from value 0 at position 0 to value 4 at 800, w is 400: the
    // linear way gives 2 and a bend of 4094, the logarithmic one sqrt(5) - 1 = 1.236 and 2530.
    // Points must be in ascending order; if the first lies after 0, nothing is written.
    void curve (const std::vector<QNTabBendPoint>& p, double t, double span, bool logarithmic)
    {
        for (int w = 0; w <= 100000; ++w)
        {
            size_t j = 0;
            // Of two points at the same position the first can never match, so the division below
            // does not meet a zero width.
            for (; j < p.size(); ++j)
                if (p[j].position <= w && (j + 1 == p.size() || w < p[j + 1].position))
                    break;
            if (j == p.size())
                return;
            if (j + 1 == p.size())
            {
                bend (t + span * 480.0, 0);
                return;
            }
            const double f = (double) (w - p[j].position) / (double) (p[j + 1].position - p[j].position);
            double v;
            if (logarithmic)
                v = std::exp (exportSignedLog (p[j].value) + f * (exportSignedLog (p[j + 1].value) - exportSignedLog (p[j].value))) - 1.0;
            else
                v = p[j].value + f * (p[j + 1].value - p[j].value);
            if (w % 8 == 0)
                bend (t + span * w * 480.0 / 1200.0, (int) juce::jlimit (-8192.0, 8191.0, v * 2047.0));
        }
    }

    // Modulation as a triangle of 200 steps, sampled at every eighth: steps = 200 makes one swing
    // per quarter note, 400 makes two. The highest sample is 96, which divisor 100 turns into 121
    // and 136 into 89. The closing 0 stops the effect at the end of span.
    void vibrato (double t, double span, int steps, int divisor)
    {
        const int count = (int) (span * steps);
        for (int k = 0; k < count; k += 8)
        {
            const int r = k % 200;
            const int tri = r <= 100 ? r : 200 - r;
            controller (t + k * 480.0 / steps, 1, tri * 127 / divisor);
        }
        controller (t + span * 480.0, 1, 0);
    }
};

juce::MidiMessageSequence ExportRun::render()
{
    // t is where the beat's notes start and s lies one tick before it, for keys and pedal that
    // must arrive first. grid is the same position without the random offset.
    double t = 1.0, s = 0.0, grid = 1.0;
    bool first = true, strokeSeen = false, keyPending = false;
    int lastKey = -1;
    const QNTabBeat* previous = nullptr;
    std::array<std::vector<ExportRinging>, 6> ringing;

    auto endRinging = [&] (int slot, double time)
    {
        auto& r = ringing[(size_t) slot];
        // The slot is 6 - string, and the release goes out on that string's channel, where the
        // note was started.
        if (! r.empty())
            keyOff (time, r.front().sounding, 80, noteChannel (r.front().string));
        r.clear();
    };

    for (size_t mi = 0; mi < track.measures.size(); ++mi)
    {
        const auto& beats = track.measures[mi].beats;
        for (size_t bi = 0; bi < beats.size(); ++bi)
        {
            const QNTabBeat& b = beats[bi];
            const auto& notes = b.voices[0].notes;
            const double len = quarters (b) * 480.0;
            const auto* next = after (mi, bi);
            // Bends and vibrato run on through the next beat when that beat holds tied notes.
            const double span = quarters (b) + (next != nullptr && next->notesTied != 0 ? quarters (*next) : 0.0);
            const bool isStroke = stroke (&b);

            if (! notes.empty())
            {
                // Sustain pedal.
                if (isStroke)
                {
                    strokeSeen = true;
                    // Within a run of strokes the pedal is pressed once, at the first; later ones
                    // find it down.
                    if (first || ! stroke (previous))
                        controller (s, 64, 127);
                }
                else if (first
                         || (strokeSeen && b.notesTied == 0 && previous != nullptr
                             && (stroke (previous) || previous->notesTied != 0 || previous->voices[0].notes.empty())))
                    controller (s, 64, 1);

                // Dead-note noise.
                if (b.notesDead)
                {
                    int noise = -1;
                    if (b.effect.slapping)
                    {
                        static constexpr int slap[6] = { 102, 101, 103, 89, 92, 90 };
                        const int k = (int) track.strings.size() - notes.front().string;
                        if (k >= 0 && k <= 5)
                            noise = slap[k];
                    }
                    else
                        noise = b.notesGhost ? 91 : 93 + (int) (bi % 4);
                    if (noise >= 0)
                    {
                        key (t, noise, humanise (b.notesDeadVelocity));
                        keyOff (t + len - 2.0, noise, 80);
                    }
                }

                // Articulation key.
                if (b.notesTied == 0)
                {
                    const bool slideIn = b.notesSlide && (b.notesSlideType == 4 || b.notesSlideType == 5);
                    const bool legatoSlide = b.notesSlide && (b.notesSlideType == 0 || b.notesSlideType == 1);
                    int k = 24;
                    if (slideIn) k = 27;
                    else if (b.notesHarmonic && b.notesHarmonicType == 0) k = 25;
                    else if (b.notesPalmMute) k = 26;
                    else if (legatoSlide) k = 28;
                    else if (b.notesHammer) k = 29;

                    const bool legato = k == 28 || k == 29;
                    // A legato key (28 or 29) after another legato key is pressed again at the end
                    // of this beat. After 25, 26 or 27, key 24 goes out one tick ahead of it.
                    if (legato && lastKey != -1 && lastKey != 24)
                    {
                        if (lastKey == 28 || lastKey == 29)
                        {
                            key (s + len, k, 30);
                            keyOff (s + len + 60.0, k, 30);
                        }
                        else
                        {
                            key (s - 1.0, 24, 30);
                            keyOff (s + 59.0, 24, 30);
                        }
                    }
                    if (keyPending || k != lastKey)
                    {
                        keyPending = false;
                        // A change right after a legato beat waits for the following untied beat
                        // with notes. For the keys 24, 29, 24, 24 the second beat sends 29, the
                        // third only sets keyPending, and the fourth sends 24.
                        if (lastKey == 28 || lastKey == 29 || (legato && isStroke))
                            keyPending = true;
                        else
                        {
                            key (s, k, 30);
                            keyOff (s + 60.0, k, 30);
                        }
                    }
                    lastKey = k;
                }

                // Slide out.
                if (b.notesSlide && (b.notesSlideType == 2 || b.notesSlideType == 3))
                {
                    key (t + len / 2.0, 27, 30);
                    keyOff (t + len / 2.0 + 60.0, 27, 30);
                }

                // Beat curves.
                if (b.effect.tremoloBar && ! b.effect.tremoloBarPoints.empty())
                    curve (b.effect.tremoloBarPoints, t, span, false);
                if (b.effect.vibrato)
                    vibrato (t, span, 200, 100);

                // Notes, by string; a down stroke from the lowest string.
                std::vector<const QNTabNote*> sorted;
                for (const auto& n : notes)
                    sorted.push_back (&n);
                // Ascending order starts at string 1; direction 2 turns it round to start at
                // string 6.
                std::stable_sort (sorted.begin(), sorted.end(), [] (auto* a, auto* c) { return a->string < c->string; });
                if (b.effect.strokeDirection == 2)
                    std::reverse (sorted.begin(), sorted.end());

                for (size_t i = 0; i < sorted.size(); ++i)
                {
                    const auto& n = *sorted[i];
                    const int note = sounding (b, n);
                    // A tied note is already sounding and must not be struck again. Notes past
                    // this test have a string from 1 to 6, which the slot index below relies on.
                    if (n.tie || n.effect.deadNote || note < 0)
                        continue;

                    int velocity = humanise (n.velocity);
                    // Ordinary notes stop at 126, which leaves 127 to popped notes and to
                    // harmonics of a type other than 0.
                    velocity = velocity >= 127 ? 126 : std::max (1, velocity);
                    if (n.effect.accentuated || n.effect.heavyAccentuated)
                        velocity = 126;
                    if (b.effect.popping || (n.effect.harmonic && n.effect.harmonicType != 0))
                        velocity = 127;

                    endRinging (6 - n.string, t - 2.0);

                    const int strokeValue = b.effect.strokeValue > 0 ? b.effect.strokeValue : 64;
                    // At tempo 120, six notes with stroke value 64 start 5 ticks apart. The gap in
                    // ticks grows with the tempo, so it stays the same in real time.
                    const double d = isStroke ? song.getPlaybackTempo() * (1920.0 / ((double) notes.size() * strokeValue)) / 120.0 * (double) i : 0.0;
                    double on = t + d;
                    // With all strings on one channel, a key from 31 (string 6) to 36 (string 1)
                    // names the string one tick before its note. Chord notes are spread by 2 ticks
                    // so that each follows its own key.
                    if (! settings.byChannel)
                    {
                        key (s + 2.0 * (double) i + d, 37 - n.string, 30);
                        keyOff (s + 60.0 + d, 37 - n.string, 30);
                        on = t + 2.0 * (double) i + d;
                    }
                    add (on, juce::MidiMessage::noteOn (noteChannel (n.string), note, (juce::uint8) velocity));

                    if (n.effect.vibrato)
                        vibrato (t, span, 400, 136);
                    if (n.effect.bend && ! n.effect.bendPoints.empty())
                        curve (n.effect.bendPoints, t, span, true);
                }
            }
            else
            {
                for (int slot = 0; slot < 6; ++slot)
                    endRinging (slot, t - 2.0);
                if (first || stroke (previous))
                    controller (s, 64, 1);
            }

            // Advance on the grid; each beat's jitter is its own.
            grid += len;
            if (first)
            {
                // Takes back the one tick by which the first beat started late: after a quarter
                // note the second beat falls on 480.
                grid -= 1.0;
                first = false;
            }
            t = grid + offset ((int) settings.swing) * 0.5;

            // Note ends.
            for (const auto& n : notes)
            {
                // A note that is tied onward gets its end from the last note of the tie. From here
                // on t is already the start of the next beat, so the ends are counted back from
                // it.
                if (n.tieOrigin)
                    continue;
                const int note = sounding (b, n);
                // Ringing notes get no end here; the next note struck on their string, a rest or
                // the end of the measure releases them.
                if (n.effect.letRing && n.string >= 1 && n.string <= 6)
                {
                    if (note >= 0)
                        ringing[(size_t) (6 - n.string)].push_back ({ &n, note, n.string });
                }
                else if (note >= 0 && ! n.effect.deadNote)
                {
                    double end = t - 2.0;
                    if (n.effect.staccato)
                        end = t - len + 60.0;
                    else if (n.effect.hammer || (n.effect.slide && (n.effect.slideType == 0 || n.effect.slideType == 1)))
                        end = t + 20.0;
                    keyOff (end, note, 80, noteChannel (n.string));
                }
            }

            s = t - 1.0;

            if (bi + 1 == beats.size())
            {
                for (int slot = 0; slot < 6; ++slot)
                    endRinging (slot, t - 2.0);
                // The pedal lifts 60 ticks before the barline and is pressed again below if a
                // stroke follows. That press is needed between two strokes, since the next beat
                // does not press after a stroke.
                if (isStroke)
                    controller (s - 60.0, 64, 1);
                if (stroke (next))
                    controller (s, 64, 127);
            }
            previous = &b;
        }
    }

    // One stable sort: events at the same time keep the order they were made in.
    std::stable_sort (events.begin(), events.end(), [] (const ExportEvent& a, const ExportEvent& b) { return a.time < b.time; });
    juce::MidiMessageSequence sequence;
    for (auto& e : events)
    {
        // Clamping and rounding come after the sort and cannot swap events, and addEvent places
        // equal times behind one another, so a key stays ahead of its note.
        e.message.setTimeStamp (std::round (std::max (0.0, e.time)));
        sequence.addEvent (e.message);
    }
    return sequence;
}
} // namespace

juce::MidiMessageSequence QNTabMidiExport::render (const QNTabSong& song, int trackIndex, const Settings& settings)
{
    // An index outside the song's tracks gives an empty sequence.
    if (trackIndex < 0 || trackIndex >= (int) song.tracks.size())
        return {};
    return ExportRun (song, song.tracks[(size_t) trackIndex], settings).render();
}
