// Every amplifier, cabinet and pedal row heard through the real bundle.
//
// A chord from the sine database is rendered again and again through long
// renders that walk the settings where the rows act (a model, a channel, a
// pedal switched on, every mixer channel playing). In its own stretch, each
// row is moved (with a timed host parameter for the rows the host sees, to the
// end of the range away from the default; through a timed state document for
// the others) and put back. A reference render makes the same settings loads
// and put-backs without the moves. A row that acts must move a third-octave
// band level or the overall level of its stretch by more than a stated
// margin; a row that is only stored (the pedal knobs' mirrors, the
// pre-overdrive types of the heads) must move nothing, even with its pedal
// sounding.

#include <gtest/gtest.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <cmath>
#include <iostream>
#include <map>
#include <thread>

// A named namespace: the host tests are compiled in unity batches.
namespace ampRows
{
constexpr int rate = 48000;
/** A row that acts moves some band or the level by more than this (dB): three
    times what stored rows are allowed. The smallest effects are above 2 kHz,
    where the cabinet leaves little (presence and treble of the "Metal
    Treble"'s first channel and the "Lead 800": 0.2 to 0.7 dB), and a
    microphone swap (about 1 dB). */
constexpr double actsMargin = 0.15;
/** A row that is only stored moves nothing by more than this (dB). */
constexpr double storedMargin = 0.05;

/** Row values of a state document, by row name. */
using Values = std::vector<std::pair<juce::String, juce::String>>;

/** The settings, each a document as the plug-in saves it: a three-channel
    model's pre-overdrive switch and type as its channel rule sets them (ch1
    Clean: off; the Mod voicings: the HM2), unless the setting chooses another
    pedal. The walk plays them in this order. */
const std::vector<std::pair<juce::String, Values>>& settings()
{
    static const std::vector<std::pair<juce::String, Values>> s {
        { "tweed", {} },
        { "tweed+pedal", { { "AMP-57D-PreODEnabled", "1" } } },
        { "twang", { { "AMP-Type-Index", "65 Twang" } } },
        { "twang+pedal", { { "AMP-Type-Index", "65 Twang" }, { "AMP-65T-PreODEnabled", "1" } } },
        // The chorus before the stretches that switch it on: its sweep then
        // stands at the same phase in both renders.
        { "jazz+chorus", { { "AMP-Type-Index", "Jazz 120" }, { "AMP-JC120-Chorus", "1" } } },
        { "jazz", { { "AMP-Type-Index", "Jazz 120" } } },
        { "lead", { { "AMP-Type-Index", "Lead 800" } } },
        { "lead+pedal", { { "AMP-Type-Index", "Lead 800" }, { "AMP-Rock800-PreODEnabled", "1" } } },
        { "lead hot", { { "AMP-Type-Index", "Lead 800" }, { "AMP-Rock800-Preamp", "10" } } },
        { "treble ch1", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-ChannelIndex", "0" }, { "AMP-Triple-Ch1-Mode", "1" },
                          { "AMP-Triple-PreODEnabled", "0" } } },
        { "treble ch2", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-ChannelIndex", "1" },
                          { "AMP-Triple-PreODEnabled", "1" }, { "AMP-Triple-PreODType", "bossHm2" } } },
        { "treble ch3", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-PreODEnabled", "1" },
                          { "AMP-Triple-PreODType", "bossHm2" } } },
        // The TS808 chosen in the document instead of the rule's HM2.
        { "treble ch3+ts808", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-PreODEnabled", "1" },
                                { "AMP-Triple-PreODType", "ts808" } } },
        { "double ch1", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-ChannelIndex", "0" },
                          { "AMP-Double-PreODEnabled", "1" }, { "AMP-Double-PreODType", "2" } } },
        { "double ch2", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-ChannelIndex", "1" },
                          { "AMP-Double-PreODEnabled", "1" }, { "AMP-Double-PreODType", "3" } } },
        { "double ch3", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-PreODEnabled", "1" },
                          { "AMP-Double-PreODType", "3" } } },
        { "double ch3+ts808", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-PreODEnabled", "1" },
                                { "AMP-Double-PreODType", "2" } } },
        // Both microphones, the room and the direct channel playing.
        { "mix", { { "AMP-Cabinet Mic2 Mute", "0" }, { "AMP-Cabinet Room Mute", "0" }, { "AMP-Cabinet DI Mute", "0" } } },
        // Every channel muted.
        { "muted", { { "AMP-Cabinet Mic1 Mute", "1" }, { "AMP-Cabinet Mic2 Mute", "1" }, { "AMP-Cabinet Room Mute", "1" },
                     { "AMP-Cabinet DI Mute", "1" } } },
    };
    return s;
}

enum class Kind
{
    host,  ///< a host parameter moved with --param-at
    state, ///< a row moved through a state document loaded with --state-at; it acts
    stored ///< the same, for a row that is only stored
};

struct Case
{
    juce::String setting;
    Kind kind;
    int row;              ///< host rows: the index
    Values changes;       ///< state rows: the document's values
    double value = -1.0;  ///< host rows: the normalised value, or below 0 for the far end from the default
    double back = -1.0;   ///< host rows: the normalised value put back, or below 0 for the default
};

std::vector<Case> cases()
{
    std::vector<Case> c;
    auto host = [&c] (const char* setting, std::initializer_list<int> rows) {
        for (int r : rows)
            c.push_back ({ setting, Kind::host, r, {} });
    };
    auto hostRange = [&host] (const char* setting, int from, int to, int step = 1) {
        for (int r = from; r <= to; r += step)
            host (setting, { r });
    };
    auto hostAt = [&c] (const char* setting, int row, double value, double back) {
        c.push_back ({ setting, Kind::host, row, {}, value, back });
    };
    auto state = [&c] (const char* setting, Kind kind, Values values) { c.push_back ({ setting, kind, -1, values }); };

    host ("tweed", { 207, 208, 209, 210, 205 });
    host ("twang", { 211, 212, 213, 214, 215, 218, 219 });
    host ("twang+pedal", { 216, 217 });
    host ("jazz", { 220, 221, 222, 223, 224, 225, 226, 229 });
    host ("jazz+chorus", { 228, 227 }); // the rate last: it moves the sweep's phase
    hostRange ("lead", 231, 236);
    host ("lead hot", { 230 }); // the presence acts on what the preamp adds above 2 kHz
    // "Metal Treble": presence, master, gain (238.. by channel 3, 2, 1), bass,
    // mid, treble (247.. likewise), modes (256 channel 3 .. 258 channel 1).
    host ("treble ch3", { 237, 238, 239, 240, 247, 248, 249, 256 });
    host ("treble ch2", { 241, 242, 243, 250, 251, 252, 257 });
    host ("treble ch1", { 244, 245, 246, 253, 254, 255 }); // pushed: the clean voicing has no presence
    hostAt ("treble ch1", 258, 0.0, 1.0); // to Pushed and back to the setting's Clean
    host ("double ch3", { 259, 260, 261, 262, 269, 270, 271, 278 });
    host ("double ch2", { 263, 264, 265, 272, 273, 274, 279 });
    host ("double ch1", { 266, 267, 268, 275, 276, 277, 280 });
    hostRange ("mix", 284, 297);

    // Rows without a host parameter, as documents hold them.
    state ("tweed", Kind::state, { { "AMP-Type-Index", "Lead 800" } });
    state ("tweed", Kind::state, { { "AMP-Cabinet Mic1 Index", "Dyn609" } });
    state ("mix", Kind::state, { { "AMP-Cabinet Mic2 Index", "Rib121" } });
    state ("tweed", Kind::state, { { "AMP-Cabinet Type Index", "4x12-60B" } });
    for (const char* channel : { "Mic1", "Mic2", "Room", "DI" })
    {
        state ("muted", Kind::state, { { juce::String ("AMP-Cabinet ") + channel + " Solo", "1" } });
        state ("mix", Kind::state, { { juce::String ("AMP-Cabinet ") + channel + " Mute", "1" } });
    }
    // The cabinet-wide switches as their rules leave a document.
    state ("tweed", Kind::state,
           { { "AMP-Cabinet Mic1 Solo", "1" }, { "AMP-Cabinet Mic2 Solo", "1" }, { "AMP-Cabinet Room Solo", "1" },
             { "AMP-Cabinet DI Solo", "1" }, { "AMP-Cabinet Solo", "1" }, { "AMP-Cabinet Mic2 Mute", "0" },
             { "AMP-Cabinet Room Mute", "0" }, { "AMP-Cabinet DI Mute", "0" } });
    state ("tweed", Kind::state,
           { { "AMP-Cabinet Mic1 Mute", "1" }, { "AMP-Cabinet Mute", "1" } });
    state ("treble ch3", Kind::state, { { "AMP-Triple-PreODEnabled", "0" } });
    state ("treble ch3+ts808", Kind::state, { { "AMP-Triple-PreODType", "bossHm2" } });
    state ("double ch3", Kind::state, { { "AMP-Double-PreODEnabled", "0" } });
    state ("double ch3+ts808", Kind::state, { { "AMP-Double-PreODType", "3" } }); // written as a number

    // Stored only, with the pedal they name sounding where there is one: all
    // of a setting's rows in one document.
    state ("tweed", Kind::stored,
           { { "AMP-57D-PreODType", "ts808" }, { "Pedal-MT2-Dist", "3" }, { "Pedal-MT2-Level", "3" },
             { "Pedal-MT2-Bass", "3" }, { "Pedal-MT2-Mid", "3" }, { "Pedal-MT2-MidFreq", "2500" },
             { "Pedal-MT2-Treble", "3" } });
    state ("tweed+pedal", Kind::stored, { { "Pedal-Delux-Drive", "1" }, { "Pedal-Delux-Level", "9" } });
    state ("twang+pedal", Kind::stored,
           { { "Pedal-Champ-Drive", "9" }, { "Pedal-Champ-Level", "9" }, { "Pedal-Champ-Tone", "9" },
             { "AMP-65T-PreODType", "ts808" } });
    state ("jazz", Kind::stored, { { "AMP-JC120-PreODEnabled", "1" }, { "AMP-JC120-PreODType", "2" } });
    state ("lead+pedal", Kind::stored,
           { { "AMP-Rock800-PreODType", "bossHm2" }, { "Pedal-808-Tone", "1" }, { "Pedal-808-Drive", "1" },
             { "Pedal-808-Level", "1" } });
    return c;
}

//==============================================================================
/** The state document the bundle saves at its defaults, as the host stores it. */
const juce::MemoryBlock& defaultHostState()
{
    static const juce::MemoryBlock saved = []
    {
        HostInstall::sines();
        const auto file = TempRoot::get().getChildFile ("amp-rows-default.state");
        const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out",
                                          TempRoot::get().getChildFile ("amp-rows-default.wav").getFullPathName(),
                                          "--seconds", "0.05", "--state-out", file.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << r.output;
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }();
    return saved;
}

/** The default document with the effects rack off (as --param 60=0 leaves it)
    and the values changed, written as a host state file. A state loaded into
    a render with the rack on would restart the reverb, whose response JUCE's
    loading thread delivers after a wall-clock delay: at no fixed frame. */
juce::File stateFile (const juce::String& name, Values values)
{
    values.insert (values.begin(), { "FX-Bypassed", "0" });
    const auto& saved = defaultHostState();
    auto hostDoc = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = hostDoc != nullptr ? hostDoc->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText().trim()))
        return {};
    auto doc = QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
    if (doc == nullptr)
        return {};
    for (const auto& [row, value] : values)
    {
        bool found = false;
        for (auto* e : doc->getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == row)
            {
                e->setAttribute ("Value", value);
                found = true;
            }
        EXPECT_TRUE (found) << row;
    }
    QNStateChunk::wrap (*doc, chunk);
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*hostDoc, out);
    auto f = TempRoot::get().getChildFile ("amp-rows-" + name + ".state");
    f.replaceWithData (out.getData(), out.getSize());
    return f;
}

/** Default normalised value of every host parameter, by row. */
std::map<int, double> hostDefaults()
{
    const auto r = HostRunner::run ({ "params", "--bundle", HostRunner::bundle() });
    EXPECT_EQ (r.exitCode, 0) << r.output;
    std::map<int, double> defaults;
    for (const auto& line : juce::StringArray::fromLines (r.output))
    {
        juce::StringArray f;
        f.addTokens (line, "\t", {});
        if (f.size() >= 5 && f[2].containsOnly ("0123456789"))
            defaults[f[2].getIntValue()] = f[4].getDoubleValue();
    }
    return defaults;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Times in a walk lie on a 50 ms grid: whole MIDI ticks and whole frames. */
double onGrid (double seconds) { return std::round (seconds * 20.0) / 20.0; }
juce::String secondsText (double seconds) { return juce::String (seconds, 2); }

/** After a settings load, the stage's switches, fades and cabinet responses
    settle (JUCE's loading thread delivers the responses 0.1 to 0.15 s in). */
constexpr double settingSettle = 0.5;
/** A moved row is measured from this long after its move: ramps (0.1 s),
    switches (0.1 s warm-up, 0.1 s fade) and pedal fades (0.1 s) are over.
    A document's rows may load a cabinet response first. */
constexpr double hostSettle = 0.2, stateSettle = 0.3;
/** The measured window, after which the row is put back. */
constexpr double window = 0.25;
/** After a put-back, before the next stretch: the slowest fade (the stage
    switched back on, 0.4 s) is over by the next window. */
constexpr double putBackSettle = 0.35;

/** One long render's timed changes, in two forms: the walk that moves the
    rows and its reference, which loads the same settings and makes the same
    put-backs. Every stretch starts with a chord. */
struct Walk
{
    juce::File firstSetting;
    juce::StringArray moved, reference;
    std::vector<int> chordTicks;
    double seconds = 0.0;

    /** Loads a setting's document (the first through --state-in). */
    void load (const juce::File& setting)
    {
        if (firstSetting == juce::File())
            firstSetting = setting;
        else
            both ({ "--state-at", secondsText (seconds) + ":" + setting.getFullPathName() });
        seconds = onGrid (seconds + settingSettle);
    }

    /** The times of one stretch: its start (the chord and the move), the
        start of its measured window, and the put-back at the window's end. */
    struct Times
    {
        juce::String start, putBack;
        double from;
    };

    /** Adds a stretch whose window starts `settle` after its chord. */
    Times stretch (double settle)
    {
        const double start = seconds, from = onGrid (start + settle);
        chordTicks.push_back ((int) std::lround (start * 1920.0)); // 960 ticks per beat at 120 BPM
        seconds = onGrid (from + window + putBackSettle);
        return { secondsText (start) + ":", secondsText (from + window) + ":", from };
    }

    void both (const juce::StringArray& args)
    {
        moved.addArray (args);
        reference.addArray (args);
    }
};

Stereo render (const Walk& walk, bool moved, const juce::String& id)
{
    std::vector<std::array<int, 4>> events;
    for (int tick : walk.chordTicks)
        for (int key : { 45, 52, 57 })
        {
            events.push_back ({ tick, 0x90, key, 110 });
            events.push_back ({ tick + 900, 0x80, key, 0 });
        }
    const auto midi = HostInstall::midiFile ("amp-rows-" + id + ".mid", events);
    const auto out = TempRoot::get().getChildFile ("amp-rows-" + id + ".wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", juce::String (rate), "--block", "512", "--seconds",
                             secondsText (walk.seconds), "--wait", "120", "--state-in",
                             walk.firstSetting.getFullPathName() };
    args.addArray (moved ? walk.moved : walk.reference);
    const auto r = HostRunner::run (args, 600000);
    EXPECT_EQ (r.exitCode, 0) << id << "\n" << r.output;
    auto reader = HostRunner::openWav (out);
    if (reader == nullptr || reader->numChannels < 2)
        return {};
    juce::AudioBuffer<float> b (2, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    out.deleteFile();
    return { { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() },
             { b.getReadPointer (1), b.getReadPointer (1) + b.getNumSamples() } };
}

/** The window of a render that starts at `from` seconds. */
Stereo cut (const Stereo& s, double from)
{
    const auto begin = (size_t) std::lround (from * rate), n = (size_t) std::lround (window * rate);
    if (s.left.size() < begin + n || s.right.size() < begin + n)
        return {};
    return { { s.left.begin() + (long) begin, s.left.begin() + (long) (begin + n) },
             { s.right.begin() + (long) begin, s.right.begin() + (long) (begin + n) } };
}

/** Third-octave band levels (dB, 100 Hz .. 16 kHz) of a window, then the overall level. */
std::vector<double> levels (const std::vector<float>& x)
{
    constexpr int order = 14, size = 1 << order;
    std::vector<float> work (2 * size, 0.0f);
    const int n = std::min (size, (int) x.size());
    double total = 1.0e-30;
    for (int i = 0; i < n; ++i)
    {
        const float v = x[(size_t) i];
        total += (double) v * v;
        work[(size_t) i] = v * (0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) n));
    }
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (work.data());
    std::vector<double> level;
    for (int k = -10; k <= 12; ++k)
    {
        const double fc = 1000.0 * std::pow (2.0, k / 3.0);
        double e = 1.0e-30;
        for (int bin = (int) (fc * std::pow (2.0, -1.0 / 6.0) * size / rate); bin < (int) (fc * std::pow (2.0, 1.0 / 6.0) * size / rate); ++bin)
            e += (double) work[(size_t) bin] * work[(size_t) bin];
        level.push_back (10.0 * std::log10 (e));
    }
    level.push_back (10.0 * std::log10 (total / std::max (1, n)) + 100.0); // same scale as the bands, roughly
    return level;
}

/** The largest level change between two renders (dB), bands more than 60 dB
    below the loudest band of both renders taken at that floor. */
double change (const Stereo& a, const Stereo& b)
{
    double most = 0.0;
    for (auto [x, y] : { std::pair { &a.left, &b.left }, std::pair { &a.right, &b.right } })
    {
        if (x->empty() || y->empty())
            return -1.0;
        const auto la = levels (*x), lb = levels (*y);
        const double floor = std::max (*std::max_element (la.begin(), la.end() - 1), *std::max_element (lb.begin(), lb.end() - 1)) - 60.0;
        for (size_t i = 0; i < la.size(); ++i)
            most = std::max (most, std::abs (std::max (la[i], floor) - std::max (lb[i], floor)));
    }
    return most;
}

/** Runs the jobs on two threads (each job starts one host process). */
void runTwoAtATime (std::vector<std::function<void()>>& jobs)
{
    std::atomic<size_t> next { 0 };
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();)
            jobs[i]();
    };
    std::thread other (worker);
    worker();
    other.join();
}
} // namespace ampRows

TEST (AmpRowsHost, EveryRowActsWhereItShouldAndStoredRowsChangeNothing)
{
    namespace A = ampRows;
    HostInstall::sines();
    const auto defaults = A::hostDefaults();
    const auto table = A::cases();

    std::map<juce::String, juce::File> settingFiles;
    for (const auto& [name, values] : A::settings())
        settingFiles[name] = A::stateFile (name.replaceCharacter (' ', '-').replaceCharacter ('+', '-'), values);

    // The settings in order, split over walks of about the same length that
    // render two at a time. Each setting starts with a stretch without a move:
    // its sound, and a check that nothing of the stretches before is left.
    constexpr size_t numWalks = 2;
    std::vector<A::Walk> walks (numWalks);
    struct Stretch
    {
        juce::String label;
        size_t walk;
        double from;
        A::Kind kind;
    };
    std::vector<Stretch> stretches, bases;
    size_t placed = 0;
    for (const auto& [name, values] : A::settings())
    {
        const size_t w = std::min (numWalks - 1, placed * numWalks / table.size());
        auto& walk = walks[w];
        walk.load (settingFiles.at (name));
        bases.push_back ({ name, w, walk.stretch (A::hostSettle).from, A::Kind::stored });
        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& c = table[i];
            if (c.setting != name)
                continue;
            ++placed;
            if (c.kind == A::Kind::host)
            {
                const auto d = defaults.find (c.row);
                EXPECT_NE (d, defaults.end()) << "row " << c.row << " has no host parameter";
                const double byDefault = d != defaults.end() ? d->second : 0.0;
                const double value = c.value >= 0.0 ? c.value : byDefault >= 0.5 ? 0.0 : 1.0;
                const double back = c.back >= 0.0 ? c.back : byDefault;
                const auto t = walk.stretch (A::hostSettle);
                walk.moved.addArray ({ "--param-at", t.start + juce::String (c.row) + "=" + juce::String (value) });
                walk.both ({ "--param-at", t.putBack + juce::String (c.row) + "=" + juce::String (back) });
                stretches.push_back ({ juce::String (c.row) + "=" + juce::String (value) + " in " + name, w, t.from, c.kind });
            }
            else
            {
                auto changed = values;
                for (const auto& v : c.changes)
                    changed.push_back (v);
                const auto file = A::stateFile ("case" + juce::String ((int) i), changed);
                const auto setting = settingFiles.at (name).getFullPathName();
                const auto t = walk.stretch (A::stateSettle);
                walk.moved.addArray ({ "--state-at", t.start + file.getFullPathName() });
                walk.reference.addArray ({ "--state-at", t.start + setting });
                walk.both ({ "--state-at", t.putBack + setting });
                stretches.push_back ({ c.changes.front().first + "=" + c.changes.front().second + " in " + name, w, t.from,
                                       c.kind });
            }
        }
    }

    std::vector<A::Stereo> moved (numWalks), reference (numWalks);
    std::vector<std::function<void()>> jobs;
    for (size_t w = 0; w < numWalks; ++w)
    {
        jobs.push_back ([&, w] { moved[w] = A::render (walks[w], true, "moved" + juce::String ((int) w)); });
        jobs.push_back ([&, w] { reference[w] = A::render (walks[w], false, "reference" + juce::String ((int) w)); });
    }
    A::runTwoAtATime (jobs);

    auto changeAt = [&] (const Stretch& s) { return A::change (A::cut (moved[s.walk], s.from), A::cut (reference[s.walk], s.from)); };

    // Every setting sounds the same in both renders where nothing is moved,
    // and every setting sounds different from the defaults: the model choice,
    // the channels and the pedal switches through a document.
    for (const auto& base : bases)
    {
        const double same = changeAt (base);
        EXPECT_GE (same, 0.0) << base.label;
        EXPECT_LT (same, A::storedMargin) << base.label;
        if (base.label != "tweed")
        {
            EXPECT_GT (A::change (A::cut (reference[base.walk], base.from), A::cut (reference[0], bases.front().from)),
                       A::actsMargin)
                << base.label;
        }
    }

    std::pair<double, juce::String> smallestActing { 1.0e9, {} }, largestStored { 0.0, {} };
    for (const auto& s : stretches)
    {
        const double d = changeAt (s);
        if (s.kind == A::Kind::stored)
        {
            EXPECT_GE (d, 0.0) << s.label;
            EXPECT_LT (d, A::storedMargin) << s.label;
            largestStored = std::max (largestStored, std::pair { d, s.label });
        }
        else
        {
            EXPECT_GT (d, A::actsMargin) << s.label;
            smallestActing = std::min (smallestActing, std::pair { d, s.label });
        }
    }
    std::cout << stretches.size() << " cases, walks of";
    for (const auto& walk : walks)
        std::cout << " " << A::secondsText (walk.seconds) << " s";
    std::cout << "; smallest acting change " << smallestActing.first << " dB (" << smallestActing.second
              << "), largest stored change " << largestStored.first << " dB (" << largestStored.second << ")\n";
}

