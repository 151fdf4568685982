/*
 * Plays short MIDI passages through a plug-in bundle with a host program and prints what it
 * measures in the audio: levels, pitch steps, partials, repeated takes and note ends. run picks
 * the groups by name; each group builds its events, has figuresRender turn them into samples, and
 * measures those with the helpers here or with ORVOSoundFigures and LegatoLevels. figuresHost has
 * to be set before the first render, because the default guitar set is generated through it too.
 * Most results are just printed; failures go through figuresFail, whose count decides the exit
 * code.
 */
#include "BundleFigures.h"

#include "AmpModelStates.h"
#include "HostOutput.h"
#include "HostParamArg.h"
#include "LegatoLevels.h"
#include "LegatoMove.h"
#include "ORVOSoundFigures.h"
#include "RootInstall.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{
// figuresEnvelope, figuresHighShare, figuresPitch and figuresSlot take this rate for granted.
// Audio rendered at another rate, as for the amplifier models, has to be wrapped with its own.
constexpr int figuresRate = 48000;

/** Renders that failed and checks that did not hold. */
int figuresFailures = 0;

/** The host and bundle the figures render through (BundleFigures::run sets it). */
const HostProgram* figuresHost = nullptr;

/** Counts a failure and says what failed. */
void figuresFail (const juce::String& what)
{
    // Counting instead of stopping lets the later figures still print; run turns a count above
    // zero into exit code 1.
    ++figuresFailures;
    std::printf ("FAILED: %s\n", what.toRawUTF8());
}

/** The default set (or the one ORVO_FIGURES_DB names). */
juce::File figuresGuitar()
{
    // The lambda runs on the first call alone, so the costly generation happens once and later
    // renders share the folder.
    static const juce::File folder = []
    {
        // The given folder counts only when it holds the configuration file; otherwise a set is
        // generated as if the variable were unset.
        const auto given = juce::SystemStats::getEnvironmentVariable ("ORVO_FIGURES_DB", {});
        if (given.isNotEmpty() && juce::File (given).getChildFile ("ORVOBg_DBConfig.cf").existsAsFile())
            return juce::File (given);
        auto f = TempRoot::get().getChildFile ("figures-guitar");
        f.createDirectory();
        RootInstall::generate (figuresHost->dbgen(), f, { "--threads", "2" });
        return f;
    }();
    return folder;
}

std::vector<float> figuresRender (const juce::File& midi, double seconds, const juce::StringArray& extra = {},
                                  const juce::File& folder = figuresGuitar(), int rate = figuresRate)
{
    // Done before every render because the folder can change from one to the next:
    // legatoAtEverySpacing passes its own set.
    installSampleSettings (folder, true, 16384);
    auto out = TempRoot::get().getChildFile ("figures.wav");
    // All renders share this file name. Without the deletion, a failed render could hand back the
    // audio of the one before.
    out.deleteFile();
    // The tempo is fixed at 120, which at 960 ticks per beat makes 1920 ticks one second. Every
    // tick number in the passages below relies on that.
    juce::StringArray args { "render", "--bundle", figuresHost->bundle().getFullPathName(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", juce::String (rate), "--block", "512", "--tempo",
                             "120", "--seconds", juce::String (seconds), "--wait", "90" };
    args.addArray (extra);
    auto r = figuresHost->run (args, 600000);
    // A failed render is counted and the run goes on, so callers have to expect an empty or short
    // result.
    if (r.exitCode != 0)
        figuresFail ("render (exit " + juce::String (r.exitCode) + "):\n" + r.output);
    return HostOutput::leftChannel (out);
}

/** 50 ms RMS levels in dB. */
std::vector<double> figuresEnvelope (const std::vector<float>& x)
{
    // One value per 0.05 s, so index 20 is 1 s and index 80 is 4 s; the callers index by that.
    return ORVOSoundFigures::levels ({ x, (double) figuresRate }, 0.0, 0.05);
}

double figuresPeak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    // Covers [from, to), with the end cut to the render's length. Silence or an empty range gives
    // -600 dB from the tiny offset, not minus infinity.
    double p = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return 20.0 * std::log10 (p + 1.0e-30);
}

/** Share in dB of the energy above 2 kHz over [from, from + 8192) (DFT on a coarse grid of bins). */
double figuresHighShare (const std::vector<float>& x, size_t from)
{
    const size_t n = 8192;
    double hi = 0.0, all = 0.0;
    // Bins lie 5.86 Hz apart and every third is computed. The Hann window spreads a steady tone
    // over about four bins, so a partial between two computed bins still shows up. Bin 341 (1998
    // Hz) counts as low and the next one computed, 344 (2016 Hz), as high.
    for (size_t k = 2; k < n / 2; k += 3)
    {
        double re = 0.0, im = 0.0;
        const double w = 2.0 * juce::MathConstants<double>::pi * (double) k / (double) n;
        for (size_t i = 0; i < n && from + i < x.size(); i += 1)
        {
            // The window fades both ends of the block, so that strong low partials leak little
            // into the bins above 2 kHz.
            const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n);
            re += hann * x[from + i] * std::cos (w * (double) i);
            im += hann * x[from + i] * std::sin (w * (double) i);
        }
        const double e = re * re + im * im;
        all += e;
        if ((double) k * figuresRate / (double) n > 2000.0)
            hi += e;
    }
    return 10.0 * std::log10 (hi / all);
}
} // namespace

static void heldNotesChordVelocityPalmMutesAndNoises()
{
    // A key held 8 s: the largest drop between 50 ms windows until it lies 60 dB under its peak.
    for (int key : { 40, 64, 76 })
    {
        // Tick 15360 is 8 s; the render runs half a second longer to take in the release.
        const auto midi = RootInstall::midiFile ("figures-held.mid", { { 0, 0x90, key, 100 }, { 15360, 0x80, key, 0 } });
        const auto env = figuresEnvelope (figuresRender (midi, 8.5));
        // Leaves the whole function, so the chord, velocity, start-time and noise figures are
        // skipped as well.
        if (env.empty())
            return figuresFail ("held key " + juce::String (key) + ": no audio");
        const double top = *std::max_element (env.begin(), env.end());
        // -200 stands for a render too short to have a window at 4 s.
        double worst = 0.0, at4 = env.size() > 80 ? env[80] - top : -200.0, endsAt = 0.0;
        // The previous window decides whether to go on, so the step that crosses -60 dB is still
        // measured. Rises give negative differences and leave worst alone. If the level never gets
        // that low, endsAt is the time of the last window.
        for (size_t i = 1; i < env.size() && env[i - 1] > top - 60.0; ++i)
            worst = std::max (worst, env[i - 1] - env[i]), endsAt = (double) i * 0.05;
        std::printf ("held key %d: largest 50 ms drop %.1f dB until -60 dB (reached at %.2f s), at 4 s %.1f dB\n", key,
                     worst, endsAt, at4);
    }

    // A held C major chord: the level over time.
    const auto chord = RootInstall::midiFile ("figures-chord.mid", { { 0, 0x90, 48, 100 }, { 0, 0x90, 52, 100 },
                                                                     { 0, 0x90, 55, 100 }, { 0, 0x90, 60, 100 },
                                                                     { 0, 0x90, 64, 100 }, { 15360, 0x80, 48, 0 },
                                                                     { 15360, 0x80, 52, 0 }, { 15360, 0x80, 55, 0 },
                                                                     { 15360, 0x80, 60, 0 }, { 15360, 0x80, 64, 0 } });
    const auto env = figuresEnvelope (figuresRender (chord, 8.5));
    std::printf ("held chord:");
    for (double t : { 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 })
        if ((size_t) (t * 20) < env.size())
            std::printf (" %.0fs %.1f dB", t, env[(size_t) (t * 20)]);
    std::printf ("\n");

    // Velocity 20 .. 115 on key 52: peak and the share above 2 kHz.
    double lastPeak = 0.0;
    // Each peak is compared with the one 5 steps softer; the first velocity has no predecessor and
    // prints a step of 0.
    for (int v = 20; v <= 115; v += 5)
    {
        const auto midi = RootInstall::midiFile ("figures-vel.mid", { { 0, 0x90, 52, v }, { 960, 0x80, 52, 0 } });
        const auto x = figuresRender (midi, 0.6);
        const double peak = figuresPeak (x);
        std::printf ("velocity %3d: peak %.1f dB (step %+.1f), above 2 kHz %.1f dB\n", v, peak, v > 20 ? peak - lastPeak : 0.0,
                     figuresHighShare (x, (size_t) (0.02 * figuresRate)));
        lastPeak = peak;
    }

    // Start time 0 against the default, for every family that the start time skips into. The
    // note comes 0.5 s in, after the chain has settled (and once at the very start); a latch key
    // (palm mute 26, harmonics 25) goes just before it.
    struct StartCase
    {
        const char* what;
        // A latch of -1 means no latch key. The default tick 960 puts the note at 0.5 s, and a
        // case with tick 0 starts with the render.
        int latch, key, velocity, tick = 960;
        juce::StringArray extra = {};
    };
    const StartCase starts[] = { { "sustain at 0", -1, 45, 100, 0 },
                                 { "sustain at 0, amplifier off", -1, 45, 100, 0, { "--param", paramArg (QNGRow::ampEnabled, 0.0f) } },
                                 { "sustain", -1, 45, 100 }, { "palm mute", 26, 45, 100 }, { "accent", -1, 45, 127 },
                                 { "harmonic", 25, 52, 100 }, { "shift noise", -1, 89, 100 },
                                 { "string hit", -1, 90, 100 } };
    for (const auto& c : starts)
    {
        std::vector<std::array<int, 4>> events;
        // The latch goes down about 31 ms before the note and up about 26 ms before it, so it is
        // released by the time the note starts.
        if (c.latch >= 0)
            events.push_back ({ c.tick - 60, 0x90, c.latch, 100 }), events.push_back ({ c.tick - 50, 0x80, c.latch, 0 });
        events.push_back ({ c.tick, 0x90, c.key, c.velocity });
        events.push_back ({ c.tick + 960, 0x80, c.key, 0 });
        const auto midi = RootInstall::midiFile ("figures-start.mid", events);
        // First frame of the note: tick 960 gives 0.5 s and so frame 24000. Measuring from here
        // leaves out what sounds before it.
        const auto from = (size_t) (c.tick / 1920.0 * figuresRate);
        // Adds the case's own parameters to each of the four renders, so that "amplifier off"
        // holds for all of them and their differences show just the start time.
        auto with = [&c] (juce::StringArray more)
        {
            more.addArray (c.extra);
            return more;
        };
        // Four renders cover both start times with and without the rack. Each printed difference
        // compares two renders with the same rack setting.
        const auto x = figuresRender (midi, 1.3, with ({}));
        const auto zero = figuresRender (midi, 1.3, with ({ "--param", paramArg (QNGRow::mStartTime, 0.0f) }));
        const auto dry = figuresRender (midi, 1.3, with ({ "--param", paramArg (QNGRow::fxBypassed, 0.0f) }));
        const auto dryZero = figuresRender (midi, 1.3, with ({ "--param", paramArg (QNGRow::fxBypassed, 0.0f), "--param", paramArg (QNGRow::mStartTime, 0.0f) }));
        // A render shorter than the note's start gives an empty range here instead of an iterator
        // past the end.
        const auto e = figuresEnvelope (std::vector<float> (x.begin() + (std::ptrdiff_t) std::min (from, x.size()), x.end()));
        size_t i20 = 0;
        const double top = e.empty() ? 0.0 : *std::max_element (e.begin(), e.end());
        // Counts windows until the first one 20 dB or more under the loudest: 12 windows print as
        // 0.60 s. If none is that low, the count reaches the end of the render.
        while (i20 < e.size() && e[i20] > top - 20.0)
            ++i20;
        std::printf ("%-27s: peak %.1f dB, start 0 %+.2f dB; without the rack %.1f dB, start 0 %+.2f dB; -20 dB after "
                     "%.2f s, above 2 kHz %.1f dB\n",
                     c.what, figuresPeak (x, from), figuresPeak (zero, from) - figuresPeak (x, from), figuresPeak (dry, from),
                     figuresPeak (dryZero, from) - figuresPeak (dry, from), (double) i20 * 0.05,
                     figuresHighShare (x, from + (size_t) (0.02 * figuresRate)));
    }

    // Noises (shift noise key 89, string hit key 90) against a note at the same velocity.
    for (int key : { 89, 90 })
    {
        const auto midi = RootInstall::midiFile ("figures-noise.mid", { { 0, 0x90, key, 100 }, { 960, 0x80, key, 0 } });
        std::printf ("noise key %d: peak %.1f dB\n", key, figuresPeak (figuresRender (midi, 0.8)));
    }
}

namespace
{
/** Fundamental near hz (within four semitones) over a 40 ms window at t, by normalised autocorrelation; 0 when aperiodic. */
double figuresPitch (const std::vector<float>& x, double t, double hz)
{
    const auto a = (size_t) (t * figuresRate);
    const size_t length = figuresRate / 25;
    // 1.26 is four semitones as a ratio. Around 330 Hz the lags run from 115 to 184 frames. The
    // range stays well under an octave each way, so half or double the pitch cannot be picked by
    // mistake.
    const int minLag = (int) (figuresRate / (hz * 1.26)), maxLag = (int) (figuresRate / (hz / 1.26)) + 1;
    // The search reads up to maxLag frames beyond the 40 ms window. Too close to the end of the
    // render it reports 0, the same as for an aperiodic frame.
    if (a + length + (size_t) maxLag + 2 > x.size())
        return 0.0;
    const std::vector<double> window (x.begin() + (std::ptrdiff_t) a, x.begin() + (std::ptrdiff_t) (a + length + (size_t) maxLag + 2));
    const auto found = ORVOSoundFigures::period (window.data(), length, minLag, maxLag);
    // Below a correlation of 0.6 the window does not repeat well enough to be given a pitch.
    return found.correlation < 0.6 ? 0.0 : figuresRate / found.lag;
}

/** One legato move at `at` seconds: pitch continuity over [from, to) and the level around the move;
    the continued note sounds from `since`. */
void figuresLegato (const char* what, const std::vector<float>& x, double from, double at, double to, int startNote,
                    double since)
{
    // Pitch track in 10 ms steps, each frame searched near the last one.
    double hz = juce::MidiMessage::getMidiNoteInHertz (startNote), largestJump = 0.0;
    int unvoiced = 0;
    // The first frame is compared with the nominal pitch of startNote, so a detuned start counts
    // as a step too.
    for (double t = from; t < to; t += 0.01)
    {
        const double f = figuresPitch (x, t, hz);
        // hz keeps its last value over an unvoiced frame, so the next voiced one is compared
        // across the gap and its step may span more than 10 ms.
        if (f <= 0.0)
        {
            ++unvoiced;
            continue;
        }
        // Distance in cents whatever the direction: 440 Hz to 466.16 Hz is 100. Moving hz along
        // afterwards lets the search follow a long slide that ends more than four semitones away.
        largestJump = std::max (largestJump, std::abs (1200.0 * std::log2 (f / hz)));
        hz = f;
    }
    // Level around the move (LegatoLevels).
    const auto m = LegatoLevels::measure (x, figuresRate, at, since);
    std::printf ("%s: largest 10 ms pitch step %.0f cents (%d unvoiced frames), ends at %.1f Hz; level change %+.1f dB, "
                 "deepest dip %+.1f dB (%+.1f dB under the continued note's decay of %.0f dB/s)\n",
                 what, largestJump, unvoiced, hz, m.most - m.before, m.least - m.before, m.dip, -m.decay);
}
} // namespace

static void legatoAtEverySpacing()
{
    // With the rack off, its effects cannot hide or smooth the level changes that are measured
    // here.
    const juce::StringArray noRack { "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    // The high E string alone, at full length.
    static const juce::File folder = []
    {
        auto f = TempRoot::get().getChildFile ("figures-high-e");
        f.createDirectory();
        // The moves between keys 64 and 66 need just the open string and its second fret, so a
        // small set is enough. Like the default set, it is generated once.
        RootInstall::generate (figuresHost->dbgen(), f, { "--strings", "5", "--last-fret", "4", "--threads", "2" });
        return f;
    }();
    // Hammer-on (64 to 66) and pull-off (66 to 64) at several spacings after the pick: the
    // move's peak against the pick's, the level change and the deepest dip.
    for (const auto& move : LegatoMove::everySpacing())
    {
        const double at = move.at();
        // 0.7 s after the move leaves room for the pitch track, which ends 0.4 s after it.
        const auto x = figuresRender (RootInstall::midiFile ("figures-move.mid", move.events()), at + 0.7, noRack, folder);
        const auto what = juce::String (move.hammer ? "hammer-on" : "pull-off") + " " + juce::String (move.spacing, 1) + " s";
        // The pick falls at 0.5 s; tracking starts 0.1 s later, past its attack.
        figuresLegato (what.toRawUTF8(), x, 0.6, at, at + 0.4, move.first(), 0.5);
        // The pick's peak is taken up to the move and the move's from there to the end. A pick at
        // -10 dB and a move at -14 dB print 4.0, and a louder move prints a negative number.
        std::printf ("%s: peak %.1f dB under the pick's\n", what.toRawUTF8(),
                     figuresPeak (x, (size_t) (0.5 * figuresRate), (size_t) (at * figuresRate))
                         - figuresPeak (x, (size_t) (at * figuresRate)));
    }
}

static void legatoNoisesAndVoiceEnd()
{
    const juce::StringArray noRack { "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    // Every move starts 0.5 s into the render, after the chain has settled (a note at the very
    // start of a render comes out louder).
    // Legato slide (LS key 28): key 57, then key 59 (a two-fret move), then key 64 (a long move, fret by fret).
    {
        // Ticks 1440, 2400 and 3360 are 0.75, 1.25 and 1.75 s. Each old key is let go 10 ticks
        // after the new one goes down, so the notes overlap and the second finds the first still
        // held.
        const auto midi = RootInstall::midiFile ("figures-ls.mid", { { 960, 0x90, 28, 100 }, { 970, 0x80, 28, 0 },
                                                                     { 1440, 0x90, 57, 100 }, { 2400, 0x90, 59, 100 },
                                                                     { 2410, 0x80, 57, 0 }, { 3360, 0x90, 64, 100 },
                                                                     { 3370, 0x80, 59, 0 }, { 5760, 0x80, 64, 0 } });
        const auto x = figuresRender (midi, 3.5, noRack);
        // The track ends at 1.7 s, just before the second move at 1.75 s, so that the two slides
        // are judged apart.
        figuresLegato ("legato slide 2 frets", x, 0.85, 1.25, 1.7, 57, 0.75);
        // Starts from key 59, which has sounded since 1.25 s, and ends before the release at 3.0
        // s.
        figuresLegato ("legato slide 5 frets", x, 1.5, 1.75, 2.9, 59, 1.25);
    }
    // Slide-out (key 27) of a held note at fret 5 of the A string (key 50).
    {
        // Key 50 stays down until about 1.54 s, so the slide-out at 1.0 s acts on a held note and
        // the track to 1.4 s ends before the release.
        const auto midi = RootInstall::midiFile ("figures-so.mid", { { 960, 0x90, 50, 100 }, { 1920, 0x90, 27, 100 },
                                                                     { 1930, 0x80, 27, 0 }, { 2960, 0x80, 50, 0 } });
        const auto x = figuresRender (midi, 2.0, noRack);
        figuresLegato ("slide-out", x, 0.6, 1.0, 1.4, 50, 0.5);
    }
    // Hammer-on: key 66 while 64 is held (auto legato's default makes it a hammer-on).
    {
        // Key 64 goes up 40 ticks, about 21 ms, after key 66 goes down.
        const auto midi = RootInstall::midiFile ("figures-ho.mid", { { 960, 0x90, 64, 100 }, { 1920, 0x90, 66, 100 },
                                                                     { 1960, 0x80, 64, 0 }, { 2880, 0x80, 66, 0 } });
        const auto x = figuresRender (midi, 1.7, noRack);
        figuresLegato ("hammer-on", x, 0.6, 1.0, 1.4, 64, 0.5);
        std::printf ("hammer-on peak %.1f dB against the pick's %.1f dB\n", figuresPeak (x, (size_t) (1.0 * figuresRate)),
                     figuresPeak (x, (size_t) (0.5 * figuresRate), (size_t) (1.0 * figuresRate)));
    }
    // A held hammer-on rings on: its level 1, 2 and 4 s after the move.
    {
        // The release at tick 11520 is 6 s, beyond the 5.5 s rendered, so the note stays held
        // throughout.
        const auto midi = RootInstall::midiFile ("figures-hold.mid", { { 960, 0x90, 64, 100 }, { 1920, 0x90, 66, 100 },
                                                                       { 1960, 0x80, 64, 0 }, { 11520, 0x80, 66, 0 } });
        const auto x = figuresRender (midi, 5.5, noRack);
        // The first level is read 20 ms after the move at 1.0 s; the others are 1, 2 and 4 s after
        // the move itself.
        std::printf ("held hammer-on: %.1f dB at the move, %.1f dB after 1 s, %.1f after 2 s, %.1f after 4 s\n",
                     LegatoLevels::levelDb (x, figuresRate, 1.02), LegatoLevels::levelDb (x, figuresRate, 2.0),
                     LegatoLevels::levelDb (x, figuresRate, 3.0), LegatoLevels::levelDb (x, figuresRate, 5.0));
    }

    // Layer edges (4 layers: 1..31, 32..63, 64..95, 96..127): the peak step across each edge.
    for (int edge : { 31, 63, 95 })
    {
        double peaks[2];
        for (int i = 0; i < 2; ++i)
        {
            // The two velocities lie on either side of the edge, such as 31 and 32. The printed
            // step is positive when the upper layer is louder.
            const auto midi = RootInstall::midiFile ("figures-edge.mid", { { 0, 0x90, 52, edge + i }, { 960, 0x80, 52, 0 } });
            peaks[i] = figuresPeak (figuresRender (midi, 0.6, noRack));
        }
        std::printf ("layer edge %d/%d: peak step %+.2f dB\n", edge, edge + 1, peaks[1] - peaks[0]);
    }

    // Noises against a note at the same velocity.
    const auto note = RootInstall::midiFile ("figures-n52.mid", { { 0, 0x90, 52, 100 }, { 960, 0x80, 52, 0 } });
    // Same velocity, length and settings as the noise renders below, so that the difference is the
    // noise's own level. A positive figure means the noise is quieter than the note.
    const double notePeak = figuresPeak (figuresRender (note, 0.8, noRack));
    for (int key : { 89, 90 })
    {
        const auto midi = RootInstall::midiFile ("figures-noise.mid", { { 0, 0x90, key, 100 }, { 960, 0x80, key, 0 } });
        std::printf ("noise key %d: %.1f dB under the note\n", key, notePeak - figuresPeak (figuresRender (midi, 0.8, noRack)));
    }

    // A voice's end: after the note-off and its fade, the output stays exactly zero (the rack
    // and the amplifier stage off, so that only the voices sound).
    for (int key : { 40, 64, 76 })
    {
        // The key goes up at 0.25 s, which leaves 1.75 s in which the fade has to finish and
        // silence should hold.
        const auto midi = RootInstall::midiFile ("figures-end.mid", { { 0, 0x90, key, 100 }, { 480, 0x80, key, 0 } });
        const auto x = figuresRender (midi, 2.0, { "--param", paramArg (QNGRow::fxBypassed, 0.0f), "--param", paramArg (QNGRow::ampEnabled, 0.0f) });
        size_t lastSound = 0, strays = 0, zeros = 0;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != 0.0f)
            {
                // Counts restarts, not samples: zeros goes back to 0 on a sounding sample, so just
                // the first one after a gap of 64 or more is added. The test on lastSound keeps
                // the silence before the note from counting.
                if (zeros >= 64 && lastSound > 0)
                    ++strays;
                lastSound = i;
                zeros = 0;
            }
            else
                ++zeros;
        std::printf ("key %d (voices only): last sound at %.3f s, %zu samples after a silence of 64 frames or more, "
                     "last 0.5 s peak %.1f dBFS\n",
                     key, (double) lastSound / figuresRate, strays, figuresPeak (x, x.size() - (size_t) (figuresRate / 2)));
    }
}

namespace
{
using Figures = ORVOSoundFigures;

/** Stage (205) and rack (60) off: the voices alone. */
const juce::StringArray voicesOnly { "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) };

/** Ticks of a time (120 BPM, 960 ticks per beat). */
int figuresTick (double seconds)
{
    // Rounded to the nearest tick: 0.01 s is 19.2 ticks and becomes 19.
    return (int) std::lround (seconds * 1920.0);
}

/** The part of a render from `from` seconds, `seconds` long. */
Figures::Audio figuresSlot (const std::vector<float>& x, double from, double seconds)
{
    // Start and length are both cut to the render, so a slot past its end comes out short or
    // empty. It is built from a pointer into x, and the callers keep x alive while they use it.
    const auto a = std::min (x.size(), (size_t) (from * figuresRate));
    const auto n = std::min (x.size() - a, (size_t) (seconds * figuresRate));
    return { x.data() + a, n, (double) figuresRate };
}

/** Keys one after another, `slot` seconds apart, each held `held` seconds; the render. */
std::vector<float> figuresKeys (const std::vector<int>& keys, int velocity, double slot, double held,
                                const juce::StringArray& extra = voicesOnly, const std::vector<std::array<int, 4>>& before = {})
{
    // The extra events stand first in the list, which puts a latch at tick 0 ahead of the first
    // key at the same tick.
    auto events = before;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        events.push_back ({ figuresTick (slot * (double) i), 0x90, keys[i], velocity });
        events.push_back ({ figuresTick (slot * (double) i + held), 0x80, keys[i], 0 });
    }
    // The last slot is rendered in full, plus 0.2 s.
    return figuresRender (RootInstall::midiFile ("figures-keys.mid", events), slot * (double) keys.size() + 0.2, extra);
}

/** Whether ORVO_FIGURES_PARTS (a comma-separated list; all when unset) names a part of the figures. */
bool figuresPart (const char* name)
{
    // The names in use are keys, palm, held, takes, loops, end and amps. They are compared as
    // whole entries, so the list is written without spaces after the commas.
    const auto parts = juce::SystemStats::getEnvironmentVariable ("ORVO_FIGURES_PARTS", {});
    return parts.isEmpty() || juce::StringArray::fromTokens (parts, ",", {}).contains (name);
}

/** Level in dB of each second of x from `from` for `count` seconds (1 s RMS). */
std::vector<double> figuresSeconds (const std::vector<float>& x, double from, int count)
{
    std::vector<double> out;
    for (int s = 0; s < count; ++s)
    {
        const auto l = Figures::levels (figuresSlot (x, from + s, 1.0), 0.0, 1.0);
        // A window as long as the slot gives a single level. A slot cut short by the end of the
        // render may give none and then counts as -300 dB, which keeps one entry per second.
        out.push_back (l.empty() ? -300.0 : l[0]);
    }
    return out;
}
} // namespace

static void partialsAttackTakesLoopsAndAliasing()
{
    // Every key from E2 to E5, 2.5 s apart, velocity 100, the voices alone.
    constexpr double slot = 2.5;
    std::vector<int> keys;
    for (int k = 40; k <= 76; ++k)
        keys.push_back (k);
    std::vector<double> decays2to4, correlations, crests;
    std::map<int, double> at2600, highShare;
    // The palm-mute part needs this render as well, because it prints each muted key beside the
    // highShare value filled in below. Holding 2.2 s of each 2.5 s slot leaves 0.3 s for the
    // release before the next key.
    const auto all = figuresPart ("keys") || figuresPart ("palm") ? figuresKeys (keys, 100, slot, 2.2) : std::vector<float>();
    if (! all.empty())
    {
    std::printf ("key  2-4k decay median (dB/s)  2.6k decay  6-8k re strongest band (dB)  B  period corr (40 ms)  crest 200-300 ms (dB)\n");
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const int key = keys[i];
        const double f0 = juce::MidiMessage::getMidiNoteInHertz (key);
        const auto x = figuresSlot (all, slot * (double) i, slot);
        // Later times count from the onset found in the slot, since the sound may start a little
        // after the key. The decay window ends 2.1 s after it, ahead of the release at 2.2 s if
        // that lag is under 0.1 s.
        const auto start = Figures::onset (x);
        const double on = (double) start / x.rate;
        const auto d = Figures::partialDecays (x, f0, on + 0.1, on + 2.1, 2000.0, 4000.0);
        std::vector<double> rates;
        // The key's own median uses rates; decays2to4 pools all keys. Low keys weigh more there:
        // key 40 has about 24 partials between 2 and 4 kHz, key 76 about 3.
        for (auto [hz, rate] : d)
            rates.push_back (rate), decays2to4.push_back (rate);
        // The law at 2.6 kHz: a line through the decays of the partials from 1.8 to 3.4 kHz.
        const auto near = Figures::partialDecays (x, f0, on + 0.1, on + 2.1, 1800.0, 3400.0);
        double rate26 = 0.0;
        {
            std::vector<double> hz, rate;
            for (auto [h, r] : near)
                hz.push_back (h), rate.push_back (r);
            // Few keys have a partial right at 2.6 kHz. Reading a fitted line at that frequency
            // makes the keys comparable.
            rate26 = Figures::lineAt (hz, rate, 2600.0);
        }
        at2600[key] = rate26;
        highShare[key] = Figures::highShareDb (x, on + 0.005);
        const double band = Figures::bandShareDb (x, 0.05, 0.55, 6000.0, 8000.0);
        const double b = Figures::inharmonicity (Figures::partials (x, f0, on + 0.1, 4000.0));
        const double corr = Figures::periodCorrelation (x, f0, start);
        const double crest = Figures::crestFactorDb (x, on + 0.2, on + 0.3);
        // The medians printed for keys 40-64 draw on these two lists, so higher keys are left out
        // here.
        if (key <= 64)
            correlations.push_back (corr), crests.push_back (crest);
        std::printf ("%3d  %5.1f (%zu partials)  %5.1f  %6.1f  %.2e  %.3f  %.1f\n", key, Figures::median (rates), rates.size(),
                     rate26, band, b, corr, crest);
    }
    std::printf ("median partial decay over 2-4 kHz, keys 40-76: %.1f dB/s\n", Figures::median (decays2to4));
    std::printf ("keys 40-64: median period correlation %.3f, median crest factor %.1f dB\n", Figures::median (correlations),
                 Figures::median (crests));
    std::printf ("2.6 kHz decay of the open strings (E2 A2 D3 G3 B3 E4):");
    // All six keys lie in the range 40 to 76 measured above; a key outside it would silently read
    // as 0 from the map.
    for (int key : { 40, 45, 50, 55, 59, 64 })
        std::printf (" %.1f", at2600[key]);
    std::printf (" dB/s\n");
    }

    // Held notes: the ring to -60 dB and the low register's T60.
    if (figuresPart ("held"))
    for (int key : { 40, 45, 52, 64, 76 })
    {
        // One key in a 20 s slot, let go at 19.5 s, so that a slow decay has time to reach -60 dB.
        const auto x = figuresKeys ({ key }, 100, 20.0, 19.5);
        const Figures::Audio a (x, figuresRate);
        const auto r = Figures::ring (a, 0.0);
        std::printf ("held key %d: largest 50 ms drop %.1f dB, -60 dB after %.2f s, T60 %.1f s\n", key, r.largestDropDb,
                     r.reachesMinus60, Figures::t60 (a, (double) Figures::onset (a) / figuresRate + 0.3));
    }

    // Takes: eight strikes of one key, 2 s apart.
    if (figuresPart ("takes"))
    for (int key : { 40, 52, 64 })
    {
        constexpr int strikes = 8;
        // Each strike is held 1.2 s of its 2 s, so the release has 0.8 s to fade before the next
        // one.
        const auto x = figuresKeys (std::vector<int> (strikes, key), 100, 2.0, 1.2);
        std::vector<Figures::Audio> takes;
        for (int s = 0; s < strikes; ++s)
            takes.push_back (figuresSlot (x, 2.0 * s, 2.0));
        int identical = 0;
        double most = -1.0, spread = 0.0, cmin = 1e9, cmax = 0.0;
        // Compares each strike with the next three, 18 pairs out of 28, because a take that
        // returns within four strikes is what the figure looks for.
        for (int a = 0; a < strikes; ++a)
            for (int b = a + 1; b < strikes && b <= a + 3; ++b)
            {
                // Equal means sample for sample over the first half second of both slots; a tiny
                // difference in level or timing already makes the pair distinct.
                identical += std::equal (takes[(size_t) a].frames, takes[(size_t) a].frames + figuresRate / 2, takes[(size_t) b].frames) ? 1 : 0;
                const double on = (double) Figures::onset (takes[(size_t) a]) / figuresRate;
                // Starting from -1, the lowest value a correlation can have, lets the first pair
                // set the maximum.
                most = std::max (most, Figures::correlation (takes[(size_t) a], takes[(size_t) b], on, 0.2, 0.001));
            }
        spread = Figures::takeSpreadDb (takes, juce::MidiMessage::getMidiNoteInHertz (key), (double) Figures::onset (takes[0]) / figuresRate + 0.05);
        for (auto& t : takes)
        {
            const double c = Figures::centroid (t, (double) Figures::onset (t) / figuresRate + 0.005);
            cmin = std::min (cmin, c), cmax = std::max (cmax, c);
        }
        // Half the spread relative to the middle of the range: centroids from 1900 to 2100 Hz
        // print as +-5.0 %.
        std::printf ("key %d, %d strikes: identical pairs within four strikes %d, largest take correlation (200 ms) %.3f, "
                     "partials 1-10 within %.1f dB, centroids +-%.1f %%\n",
                     key, strikes, identical, most, spread, 50.0 * (cmax - cmin) / (0.5 * (cmax + cmin)));
    }

    // Looped families held 8 s: the level of every second after the first.
    struct Held
    {
        const char* what;
        std::vector<std::array<int, 4>> events;
        // Second at which the measured sound begins: the note itself, or for hammer-on, pull-off
        // and slide the move at 1.0 s.
        double from;
        juce::StringArray extra;
    };
    auto on = [] (double t, int key, int velocity) { return std::array<int, 4> { figuresTick (t), 0x90, key, velocity }; };
    auto off = [] (double t, int key) { return std::array<int, 4> { figuresTick (t), 0x80, key, 0 }; };
    const std::vector<Held> held {
        { "artificial harmonic (velocity 127)", { on (0.5, 52, 127), off (8.5, 52) }, 0.5, {} },
        { "accent (velocity 127, AH mode off)", { on (0.5, 52, 127), off (8.5, 52) }, 0.5, { "--param", paramArg (QNGRow::mAccMode, 0.0f) } },
        { "natural harmonic", { on (0.45, 25, 100), off (0.46, 25), on (0.5, 52, 100), off (8.5, 52) }, 0.5, {} },
        { "hammer-on", { on (0.5, 50, 100), on (1.0, 52, 100), off (1.02, 50), off (8.5, 52) }, 1.0, {} },
        { "pull-off", { on (0.5, 52, 100), on (1.0, 50, 100), off (1.02, 52), off (8.5, 50) }, 1.0, {} },
        { "legato slide", { on (0.4, 28, 100), off (0.41, 28), on (0.5, 50, 100), on (1.0, 52, 100), off (1.01, 50), off (8.5, 52) }, 1.0, {} },
    };
    if (figuresPart ("loops"))
    for (const auto& h : held)
    {
        // Works on a copy, so that one family's extra parameters do not carry over to the next.
        auto extra = voicesOnly;
        extra.addArray (h.extra);
        const auto x = figuresRender (RootInstall::midiFile ("figures-held-family.mid", h.events), 9.0, extra);
        // Seven seconds end at 8.0 s at the latest, before the release at 8.5 s.
        const auto seconds = figuresSeconds (x, h.from, 7);
        const double peak = figuresPeak (x, (size_t) (h.from * figuresRate));
        std::printf ("%s: peak %.1f dBFS; 1 s levels re peak:", h.what, peak);
        double leastFall = 1e9;
        for (size_t s = 0; s < seconds.size(); ++s)
        {
            std::printf (" %.1f", seconds[s] - peak);
            // Only seconds that follow one within 60 dB of the peak are judged, so the noise floor
            // cannot pass for a note that stopped falling. Levels of -12, -15 and -17 dB give
            // falls of 3 and 2, and the 2 is kept; a level that rises gives a negative fall.
            if (s > 0 && seconds[s - 1] - peak > -60.0)
                leastFall = std::min (leastFall, seconds[s - 1] - seconds[s]);
        }
        std::printf ("; least fall per second %.1f dB\n", leastFall);
    }

    // A held note whose sample ends before the release: a burst after the last run of three or more zeros.
    if (figuresPart ("end"))
    for (int key : { 64, 76, 86 })
    {
        const auto x = figuresKeys ({ key }, 100, 16.0, 15.5);
        size_t last = x.size();
        // last becomes one past the final non-zero sample, which leaves the trailing silence out.
        while (last > 0 && x[last - 1] == 0.0f)
            --last;
        size_t zeros = 0, i = last;
        // Walks back until three zeros in a row are found, and i stops on the earliest of them.
        // Reaching the start without such a run leaves zeros under 3, and then no burst is
        // reported.
        while (i > 0 && zeros < 3)
            zeros = x[--i] == 0.0f ? zeros + 1 : 0;
        // With last = 1000 and zeros at 990 to 992, i is 990 and the burst is the 7 frames from
        // 993 to 999. More than 13 frames after the zeros count as ordinary sound, not as a burst.
        const size_t burst = zeros >= 3 && last - i <= 16 ? last - (i + 3) : 0;
        double loudest = 0.0;
        for (size_t k = last - burst; k < last; ++k)
            loudest = std::max (loudest, (double) std::abs (x[k]));
        std::printf ("key %d held 15.5 s: last sound at %.2f s, a burst of %zu frames after three zeros (loudest %.1f dBFS)\n", key,
                     (double) last / figuresRate, burst, Figures::db (loudest));
    }

    // Palm mutes (key 26 latches them) on E2, A2, D3: the fall to -20 dB and the brightness.
    if (figuresPart ("palm"))
    {
        // The latch key goes down at tick 0, along with the first note, and up 10 ms later; the
        // three keys then follow 2 s apart.
        const auto x = figuresKeys ({ 40, 45, 50 }, 100, 2.0, 1.8, voicesOnly, { { figuresTick (0.0), 0x90, 26, 100 }, { figuresTick (0.01), 0x80, 26, 0 } });
        for (int i = 0; i < 3; ++i)
        {
            const int key = 40 + 5 * i;
            const auto a = figuresSlot (x, 2.0 * i, 2.0);
            const double on = (double) Figures::onset (a) / figuresRate;
            const auto l = Figures::levels (a, on, 0.01);
            double fall = 0.0;
            const double top = l.empty() ? 0.0 : *std::max_element (l.begin(), l.end());
            // Takes the first 10 ms window more than 20 dB under the loudest: window 37 prints
            // 0.37 s. A note that never falls that far keeps 0.
            for (size_t k = 0; k < l.size(); ++k)
                if (l[k] < top - 20.0)
                {
                    fall = (double) k * 0.01;
                    break;
                }
            std::printf ("palm mute key %d: -20 dB after %.2f s, above 2 kHz %.1f dB (sustained %.1f dB)\n", key, fall,
                         Figures::highShareDb (a, on + 0.005), highShare[key]);
        }
    }

    // Every amplifier model at its largest gain, D6 at velocity 115, 44.1 kHz, the rack off.
    const juce::StringArray modelGains[6] = {
        { paramArg (QNGRow::amp57DGain, 1.0f) },
        { paramArg (QNGRow::amp65TVolume, 1.0f) },
        { paramArg (QNGRow::ampJc120Volume, 1.0f), paramArg (QNGRow::ampJc120Distortion, 1.0f) },
        { paramArg (QNGRow::ampRock800Preamp, 1.0f) },
        { paramArg (QNGRow::ampTripleCh3Gain, 1.0f), paramArg (QNGRow::ampTripleCh2Gain, 1.0f), paramArg (QNGRow::ampTripleCh1Gain, 1.0f) },
        { paramArg (QNGRow::ampDoubleCh3Gain, 1.0f), paramArg (QNGRow::ampDoubleCh2Gain, 1.0f), paramArg (QNGRow::ampDoubleCh1Gain, 1.0f) }
    };
    if (figuresPart ("amps"))
    for (int m = -1; m < 6; ++m)
    {
        // m = -1: the voices alone, for reference.
        juce::StringArray extra { "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
        // For the reference the amplifier is switched off; otherwise a saved state selects model
        // m. The same m picks the gains and the printed name, so modelGains has to keep the order
        // of AmpModelStates::models().
        if (m < 0)
            extra.addArray ({ "--param", paramArg (QNGRow::ampEnabled, 0.0f) });
        else
            extra.addArray ({ "--state-in", AmpModelStates::state (*figuresHost, m).getFullPathName() });
        // The index is held at 0 for the reference, whose m is -1, and the test inside then adds
        // none of those gains.
        for (auto& g : modelGains[std::max (m, 0)])
            if (m >= 0)
                extra.addArray ({ "--param", g });
        // The note waits until 1.0 s, which leaves a second in which the output should be silent.
        const auto midi = RootInstall::midiFile ("figures-amp.mid", { { figuresTick (1.0), 0x90, 86, 115 }, { figuresTick (2.0), 0x80, 86, 0 } });
        // This render is at 44.1 kHz, so everything below uses 44100 and must not go through the
        // helpers tied to figuresRate.
        const auto x = figuresRender (midi, 2.2, extra, figuresGuitar(), 44100);
        const Figures::Audio a (x, 44100.0);
        double before = 0.0, beforeAt = 0.0;
        // Looks for the loudest sample up to 10 ms before the note, and remembers where it was so
        // that a stray sound can be found.
        for (size_t i = 0; i < a.frameAt (0.99); ++i)
            if (std::abs (x[i]) > before)
                before = std::abs (x[i]), beforeAt = (double) i / 44100.0;
        // The onset is searched from 0.99 s on, so that a noise earlier in the render is not taken
        // for the note; the 0.99 s are then added back.
        const double on = 0.99 + (double) Figures::onset (Figures::Audio (x.data() + a.frameAt (0.99), x.size() - a.frameAt (0.99), 44100.0)) / 44100.0;
        const auto found = Figures::partials (a, juce::MidiMessage::getMidiNoteInHertz (86), on + 0.05, 8000.0);
        // The measured first partial replaces the nominal pitch, because a slightly detuned note
        // would otherwise move its upper harmonics off the expected lines. The nominal pitch
        // serves when no partial was found.
        const double f0 = found.empty() ? juce::MidiMessage::getMidiNoteInHertz (86) : found[0].hz;
        const auto lines = Figures::nonHarmonicLines (a, f0, Figures::inharmonicity (found), on + 0.15, 15);
        std::printf ("%-12s: before the note %.1f dBFS (at %.3f s); strongest non-harmonic line %.1f dB at %.0f Hz, non-harmonic energy %.1f dB\n",
                     m < 0 ? "voices alone" : AmpModelStates::models()[m].toRawUTF8(), Figures::db (before), beforeAt, lines.strongestDb,
                     lines.strongestHz, lines.energyDb);
        // Silent until the note, and what folds back from the driven stages 60 dB under the strongest line.
        const juce::String model = m < 0 ? juce::String ("voices alone") : AmpModelStates::models()[m];
        // These two limits apply to the reference without an amplifier as well. -80 dBFS is a
        // ten-thousandth of full scale, and a level exactly on either limit fails.
        if (Figures::db (before) >= -80.0)
            figuresFail (model + ": sound before the note");
        if (lines.strongestDb >= -60.0)
            figuresFail (model + ": a non-harmonic line at " + juce::String (lines.strongestHz) + " Hz");
    }
}

int BundleFigures::run (const HostProgram& host, const juce::StringArray& wanted)
{
    const std::pair<const char*, void (*)()> figures[] = { { "held", heldNotesChordVelocityPalmMutesAndNoises },
                                                           { "legato", legatoAtEverySpacing },
                                                           { "noises", legatoNoisesAndVoiceEnd },
                                                           { "partials", partialsAttackTakesLoopsAndAliasing } };
    // All names are checked before anything is set up or rendered, so a mistyped one ends at once
    // with code 2.
    for (const auto& w : wanted)
        if (std::none_of (std::begin (figures), std::end (figures), [&w] (const auto& f) { return w == f.first; }))
        {
            std::fprintf (stderr, "usage: %s\n", usage);
            return 2;
        }
    // Borrowed for the length of this call: the render helpers and set generators reach the host
    // through it, and it is cleared again at the end.
    figuresHost = &host;
    // Starts from zero, so that failures of an earlier call in the same process do not count
    // again.
    figuresFailures = 0;
    // Every user folder of the process lies below a temporary root.
    TempRoot::installForProcess();
    {
        // The inner block shuts JUCE down before the temporary root is removed below.
        juce::ScopedJuceInitialiser_GUI juce;
        // Runs in the order of the table, whatever the order of the names given; an empty list
        // means every group.
        for (const auto& [name, run] : figures)
            if (wanted.isEmpty() || wanted.contains (name))
                run();
    }
    TempRoot::removeForProcess();
    figuresHost = nullptr;
    return figuresFailures == 0 ? 0 : 1;
}
