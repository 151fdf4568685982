// Every amplifier, cabinet and pedal row heard through the real bundle.
//
// A short chord from the sine database is rendered in a setting where the row
// acts (its model, its channel, its pedal switched on, every mixer channel
// playing), once as the setting is and once with the row moved: with --param
// for the rows the host sees (to the end of the range away from the default),
// through a state document for the others. A row that acts must move a
// third-octave band level or the overall level by more than a stated margin;
// a row that is only stored (the pedal knobs' mirrors, the pre-overdrive
// types of the heads) must move nothing, even with its pedal sounding.

#include <gtest/gtest.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <map>
#include <cstdlib>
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

const std::map<juce::String, Values>& settings()
{
    static const std::map<juce::String, Values> s {
        { "tweed", {} },
        { "tweed+pedal", { { "AMP-57D-PreODEnabled", "1" } } },
        { "twang", { { "AMP-Type-Index", "65 Twang" } } },
        { "twang+pedal", { { "AMP-Type-Index", "65 Twang" }, { "AMP-65T-PreODEnabled", "1" } } },
        { "jazz", { { "AMP-Type-Index", "Jazz 120" } } },
        { "jazz+chorus", { { "AMP-Type-Index", "Jazz 120" }, { "AMP-JC120-Chorus", "1" } } },
        { "lead", { { "AMP-Type-Index", "Lead 800" } } },
        { "lead+pedal", { { "AMP-Type-Index", "Lead 800" }, { "AMP-Rock800-PreODEnabled", "1" } } },
        { "lead hot", { { "AMP-Type-Index", "Lead 800" }, { "AMP-Rock800-Preamp", "10" } } },
        { "treble ch1", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-ChannelIndex", "0" }, { "AMP-Triple-Ch1-Mode", "1" } } },
        { "treble ch2", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-ChannelIndex", "1" } } },
        { "treble ch3", { { "AMP-Type-Index", "Metal Treble" } } },
        { "treble ch3+pedal", { { "AMP-Type-Index", "Metal Treble" }, { "AMP-Triple-PreODEnabled", "1" } } },
        { "double ch1", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-ChannelIndex", "0" } } },
        { "double ch2", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-ChannelIndex", "1" } } },
        { "double ch3", { { "AMP-Type-Index", "Mesa Double" } } },
        { "double ch3+pedal", { { "AMP-Type-Index", "Mesa Double" }, { "AMP-Double-PreODEnabled", "1" } } },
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
    host,  ///< a host parameter moved with --param (value: normalised, empty for the far end from the default)
    state, ///< a row moved in the state document; it acts
    stored ///< a row moved in the state document; it is only stored
};

struct Case
{
    juce::String setting;
    Kind kind;
    int row;              ///< host rows: the index
    Values changes;       ///< state rows: the document's values
    double value = -1.0;  ///< host rows: the normalised value, or below 0 for the far end from the default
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
    auto hostAt = [&c] (const char* setting, int row, double value) { c.push_back ({ setting, Kind::host, row, {}, value }); };
    auto state = [&c] (const char* setting, Kind kind, Values values) { c.push_back ({ setting, kind, -1, values }); };

    host ("tweed", { 205, 207, 208, 209, 210 });
    host ("twang", { 211, 212, 213, 214, 215, 218, 219 });
    host ("twang+pedal", { 216, 217 });
    host ("jazz", { 220, 221, 222, 223, 224, 225, 226, 229 });
    host ("jazz+chorus", { 227, 228 });
    hostRange ("lead", 231, 236);
    host ("lead hot", { 230 }); // the presence acts on what the preamp adds above 2 kHz
    // "Metal Treble": presence, master, gain (238.. by channel 3, 2, 1), bass,
    // mid, treble (247.. likewise), modes (256 channel 3 .. 258 channel 1).
    host ("treble ch3", { 237, 238, 239, 240, 247, 248, 249, 256 });
    host ("treble ch2", { 241, 242, 243, 250, 251, 252, 257 });
    host ("treble ch1", { 244, 245, 246, 253, 254, 255 }); // pushed: the clean voicing has no presence
    hostAt ("treble ch1", 258, 0.0);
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
    state ("treble ch3", Kind::state, { { "AMP-Triple-PreODEnabled", "1" } });
    state ("treble ch3+pedal", Kind::state, { { "AMP-Triple-PreODType", "bossHm2" } });
    state ("double ch3", Kind::state, { { "AMP-Double-PreODEnabled", "1" } });
    state ("double ch3+pedal", Kind::state, { { "AMP-Double-PreODType", "3" } }); // written as a number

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

/** The default document with the values changed, written as a host state file. */
juce::File stateFile (const juce::String& name, const Values& values)
{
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

Stereo render (const juce::File& state, const juce::StringArray& params, const juce::String& id)
{
    static const auto midi = HostInstall::midiFile ("amp-rows.mid", { { 0, 0x90, 45, 110 }, { 0, 0x90, 52, 110 }, { 0, 0x90, 57, 110 },
                                                               { 960, 0x80, 45, 0 }, { 960, 0x80, 52, 0 }, { 960, 0x80, 57, 0 } });
    const auto out = TempRoot::get().getChildFile ("amp-rows-" + id + ".wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", juce::String (rate), "--block", "512", "--seconds", "0.4",
                             "--wait", "120", "--state-in", state.getFullPathName(), "--param", "60=0" };
    for (const auto& p : params)
        args.addArray ({ "--param", p });
    const auto r = HostRunner::run (args);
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

/** Third-octave band levels (dB, 100 Hz .. 16 kHz) of 0.15 s .. 0.4 s, then the overall level. */
std::vector<double> levels (const std::vector<float>& x)
{
    constexpr int order = 14, size = 1 << order;
    std::vector<float> work (2 * size, 0.0f);
    const int from = rate * 15 / 100, n = std::min (size, (int) x.size() - from);
    double total = 1.0e-30;
    for (int i = 0; i < n; ++i)
    {
        const float v = x[(size_t) (from + i)];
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
    // The whole table is some 130 renders, minutes of processor time: a run
    // takes every third document case and every sixth host row, and
    // ORVO_ALL_AMP_ROWS=1 takes them all. It runs in the release build only
    // (tests/release-only.txt).
    const auto table = [] {
        auto all = A::cases();
        if (std::getenv ("ORVO_ALL_AMP_ROWS") != nullptr)
            return all;
        std::vector<A::Case> some;
        for (size_t i = 0, hostRows = 0, documentRows = 0; i < all.size(); ++i)
            if (all[i].kind == A::Kind::host ? hostRows++ % 6 == 0 : documentRows++ % 3 == 0)
                some.push_back (all[i]);
        return some;
    }();

    std::map<juce::String, juce::File> settingFiles;
    for (const auto& [name, values] : A::settings())
        settingFiles[name] = A::stateFile (name.replaceCharacter (' ', '-').replaceCharacter ('+', '-'), values);

    // One render per setting, one per case.
    std::map<juce::String, A::Stereo> base;
    std::vector<A::Stereo> moved (table.size());
    std::vector<juce::String> labels (table.size());
    std::vector<std::function<void()>> jobs;
    for (const auto& entry : settingFiles)
        base[entry.first] = {};
    // The map's nodes stay where they are: two threads may fill different ones.
    int baseNumber = 0;
    for (auto& [name, result] : base)
        jobs.push_back ([&, name = name, out = &result, id = "base" + juce::String (baseNumber++)] {
            *out = A::render (settingFiles.at (name), {}, id);
        });
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& c = table[i];
        auto values = A::settings().at (c.setting);
        if (c.kind == A::Kind::host)
        {
            const auto d = defaults.find (c.row);
            EXPECT_NE (d, defaults.end()) << "row " << c.row << " has no host parameter";
            const double value = c.value >= 0.0 ? c.value : d != defaults.end() && d->second >= 0.5 ? 0.0 : 1.0;
            labels[i] = juce::String (c.row) + "=" + juce::String (value) + " in " + c.setting;
            jobs.push_back ([&, i, value, row = c.row] {
                moved[i] = A::render (settingFiles.at (table[i].setting), { juce::String (row) + "=" + juce::String (value) },
                                   "case" + juce::String ((int) i));
            });
        }
        else
        {
            for (const auto& v : c.changes)
                values.push_back (v);
            labels[i] = c.changes.front().first + "=" + c.changes.front().second + " in " + c.setting;
            const auto file = A::stateFile ("case" + juce::String ((int) i), values);
            jobs.push_back ([&, i, file] { moved[i] = A::render (file, {}, "case" + juce::String ((int) i)); });
        }
    }
    A::runTwoAtATime (jobs);

    // Every other setting sounds different from the defaults: the model choice,
    // the channels and the pedal switches through a document.
    for (const auto& [name, result] : base)
    {
        if (name != "tweed")
        {
            EXPECT_GT (A::change (result, base.at ("tweed")), A::actsMargin) << name;
        }
    }

    for (size_t i = 0; i < table.size(); ++i)
    {
        const double d = A::change (moved[i], base.at (table[i].setting));
        if (table[i].kind == A::Kind::stored)
        {
            EXPECT_GE (d, 0.0) << labels[i];
            EXPECT_LT (d, A::storedMargin) << labels[i];
        }
        else
            EXPECT_GT (d, A::actsMargin) << labels[i];
    }
}
