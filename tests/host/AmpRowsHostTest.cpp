// Every amplifier, cabinet and pedal row heard through the real bundle.
//
// A short chord from the sine database plays in a setting where the row acts
// (its model, its channel, its pedal switched on, every mixer channel
// playing), once as the setting is and once with the row moved: with
// --param-at for the rows the host sees (to the end of the range away from the
// default), through a state document for the others. The cases play one after
// another in a few long renders, each case in a stretch of its own that starts
// by loading its setting (--state-at), against renders of the same stretches
// with nothing moved. A row that acts must move a third-octave band level or
// the overall level of its stretch by more than a stated margin; a row that is
// only stored (the pedal knobs' mirrors, the pre-overdrive types of the heads)
// must move nothing, even with its pedal sounding.

#include <gtest/gtest.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "HostParamArg.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <cstdlib>
#include <functional>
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
    QNGRow row;           ///< host rows: the row
    Values changes;       ///< state rows: the document's values
    double value = -1.0;  ///< host rows: the normalised value, or below 0 for the far end from the default
};

std::vector<Case> cases()
{
    std::vector<Case> c;
    auto host = [&c] (const char* setting, std::initializer_list<QNGRow> rows) {
        for (auto r : rows)
            c.push_back ({ setting, Kind::host, r, {} });
    };
    auto hostRange = [&host] (const char* setting, QNGRow first, QNGRow last) {
        for (auto r : QNGRows::Range (first, last))
            host (setting, { r });
    };
    auto hostAt = [&c] (const char* setting, QNGRow row, double value) { c.push_back ({ setting, Kind::host, row, {}, value }); };
    auto state = [&c] (const char* setting, Kind kind, Values values) { c.push_back ({ setting, kind, QNGRow::none, values }); };

    host ("tweed", { QNGRow::ampEnabled, QNGRow::amp57DTone, QNGRow::amp57DGain, QNGRow::amp57DMaster, QNGRow::amp57DPreODEnabled });
    host ("twang", { QNGRow::amp65TVolume, QNGRow::amp65TTreble, QNGRow::amp65TMid, QNGRow::amp65TBass, QNGRow::amp65TBright, QNGRow::amp65TMaster, QNGRow::amp65TPreODEnabled });
    host ("twang+pedal", { QNGRow::amp65TPreODDrive, QNGRow::amp65TPreODLevel });
    host ("jazz", { QNGRow::ampJc120Bright, QNGRow::ampJc120Volume, QNGRow::ampJc120Treble, QNGRow::ampJc120Mid, QNGRow::ampJc120Bass, QNGRow::ampJc120Master, QNGRow::ampJc120Distortion, QNGRow::ampJc120Chorus });
    host ("jazz+chorus", { QNGRow::ampJc120Speed, QNGRow::ampJc120Depth });
    hostRange ("lead", QNGRow::ampRock800Bass, QNGRow::ampRock800PreODEnabled);
    host ("lead hot", { QNGRow::ampRock800Presence }); // the presence acts on what the preamp adds above 2 kHz
    host ("treble ch3", { QNGRow::ampTripleChannelIndex, QNGRow::ampTripleCh3Presence, QNGRow::ampTripleCh3Master, QNGRow::ampTripleCh3Gain, QNGRow::ampTripleCh3Bass, QNGRow::ampTripleCh3Mid, QNGRow::ampTripleCh3Treble, QNGRow::ampTripleCh3Mode });
    host ("treble ch2", { QNGRow::ampTripleCh2Presence, QNGRow::ampTripleCh2Master, QNGRow::ampTripleCh2Gain, QNGRow::ampTripleCh2Bass, QNGRow::ampTripleCh2Mid, QNGRow::ampTripleCh2Treble, QNGRow::ampTripleCh2Mode });
    host ("treble ch1", { QNGRow::ampTripleCh1Presence, QNGRow::ampTripleCh1Master, QNGRow::ampTripleCh1Gain, QNGRow::ampTripleCh1Bass, QNGRow::ampTripleCh1Mid, QNGRow::ampTripleCh1Treble }); // pushed: the clean voicing has no presence
    hostAt ("treble ch1", QNGRow::ampTripleCh1Mode, 0.0);
    host ("double ch3", { QNGRow::ampDoubleChannelIndex, QNGRow::ampDoubleCh3Presence, QNGRow::ampDoubleCh3Master, QNGRow::ampDoubleCh3Gain, QNGRow::ampDoubleCh3Bass, QNGRow::ampDoubleCh3Mid, QNGRow::ampDoubleCh3Treble, QNGRow::ampDoubleCh3Mode });
    host ("double ch2", { QNGRow::ampDoubleCh2Presence, QNGRow::ampDoubleCh2Master, QNGRow::ampDoubleCh2Gain, QNGRow::ampDoubleCh2Bass, QNGRow::ampDoubleCh2Mid, QNGRow::ampDoubleCh2Treble, QNGRow::ampDoubleCh2Mode });
    host ("double ch1", { QNGRow::ampDoubleCh1Presence, QNGRow::ampDoubleCh1Master, QNGRow::ampDoubleCh1Gain, QNGRow::ampDoubleCh1Bass, QNGRow::ampDoubleCh1Mid, QNGRow::ampDoubleCh1Treble, QNGRow::ampDoubleCh1Mode });
    hostRange ("mix", QNGRow::ampCabinetMic1Pan, QNGRow::ampCabinetDiInverted);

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
    auto f = TempRoot::get().getChildFile ("amp-rows-" + name + ".state");
    const bool written = HostedBundle::editSavedState (defaultHostState(), f, [&values] (juce::XmlElement& doc) {
        for (const auto& [row, value] : values)
            EXPECT_TRUE (HostedBundle::setRow (doc, row, value)) << row;
    });
    return written ? f : juce::File();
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

/** Each case's stretch: its setting loaded at the start, a host parameter
    moved just after it, the chord from noteOn to noteOff. The amplifier's
    model crossfade (0.1 s) is over before the measured part starts, and the
    chord's tail has died down before the next stretch: the room's response
    (0.5 s) rings on after the chord ends at 0.45 s. */
constexpr int stretchFrames = 45600; // 0.95 s
constexpr int parameterFrame = 48, noteOnFrame = 600, noteOffFrame = 21600;
/** The part measured: 0.15 s to 0.4 s after the chord starts. */
constexpr int measuredFrom = noteOnFrame + 7200, measuredFrames = 12000;
/** Frames per MIDI tick at 120 beats a minute and 960 ticks a beat. */
constexpr int framesPerTick = 25;

/** What one stretch of a render loads and sets. */
struct Stretch
{
    juce::File state;
    juce::String parameter; ///< "INDEX=VALUE", or empty
};

juce::String seconds (int frames) { return juce::String ((double) frames / rate, 6); }

/** One render of the stretches after each other, from the defaults with the rack off. */
Stereo render (const juce::File& start, const std::vector<Stretch>& stretches, const juce::String& id)
{
    std::vector<std::array<int, 4>> notes;
    for (int k = 0; k < (int) stretches.size(); ++k)
        for (int key : { 45, 52, 57 })
        {
            notes.push_back ({ (k * stretchFrames + noteOnFrame) / framesPerTick, 0x90, key, 110 });
            notes.push_back ({ (k * stretchFrames + noteOffFrame) / framesPerTick, 0x80, key, 0 });
        }
    const auto midi = HostInstall::midiFile ("amp-rows-" + id + ".mid", notes);
    const auto out = TempRoot::get().getChildFile ("amp-rows-" + id + ".wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", juce::String (rate), "--block", "512", "--seconds",
                             seconds ((int) stretches.size() * stretchFrames), "--wait", "120", "--state-in",
                             start.getFullPathName() };
    for (int k = 0; k < (int) stretches.size(); ++k)
    {
        args.addArray ({ "--state-at", seconds (k * stretchFrames) + ":" + stretches[(size_t) k].state.getFullPathName() });
        if (stretches[(size_t) k].parameter.isNotEmpty())
            args.addArray ({ "--param-at", seconds (k * stretchFrames + parameterFrame) + ":" + stretches[(size_t) k].parameter });
    }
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

/** Third-octave band levels (dB, 100 Hz .. 16 kHz) of a stretch's measured part, then the overall level. */
std::vector<double> levels (const std::vector<float>& x, size_t stretch)
{
    constexpr int order = 14, size = 1 << order;
    std::vector<float> work (2 * size, 0.0f);
    const int from = (int) stretch * stretchFrames + measuredFrom, n = std::min (measuredFrames, (int) x.size() - from);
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

/** The largest level change between the same stretch of two renders (dB),
    bands more than 60 dB below the loudest band of both taken at that floor. */
double change (const Stereo& a, const Stereo& b, size_t stretch)
{
    double most = 0.0;
    for (auto [x, y] : { std::pair { &a.left, &b.left }, std::pair { &a.right, &b.right } })
    {
        if (x->size() < (stretch + 1) * stretchFrames || y->size() != x->size())
            return -1.0;
        const auto la = levels (*x, stretch), lb = levels (*y, stretch);
        const double floor = std::max (*std::max_element (la.begin(), la.end() - 1), *std::max_element (lb.begin(), lb.end() - 1)) - 60.0;
        for (size_t i = 0; i < la.size(); ++i)
            most = std::max (most, std::abs (std::max (la[i], floor) - std::max (lb[i], floor)));
    }
    return most;
}

/** RMS of a channel over [from, from + n). */
double rms (const std::vector<float>& x, size_t from, size_t n, const std::vector<float>* minus = nullptr)
{
    double sum = 1.0e-30;
    for (size_t i = from; i < std::min (from + n, x.size()); ++i)
    {
        const double v = (double) x[i] - (minus != nullptr ? (double) (*minus)[i] : 0.0);
        sum += v * v;
    }
    return std::sqrt (sum / (double) n);
}

/** How far what the stretch before changed still sounds when a stretch
    starts (dB): the two renders' difference over the 12.5 ms before it against
    the level of the stretch's measured part, which starts 0.16 s later; -300
    for the first stretch and a silent one. */
double leftOver (const Stereo& moved, const Stereo& base, size_t stretch)
{
    const size_t start = stretch * stretchFrames;
    const double level = rms (base.left, start + measuredFrom, measuredFrames);
    if (stretch == 0 || level < 1.0e-5 || moved.left.size() != base.left.size())
        return -300.0;
    return 20.0 * std::log10 (rms (moved.left, start - noteOnFrame, noteOnFrame, &base.left) / level);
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

    // Every other setting sounds different from the defaults (the model choice,
    // the channels and the pedal switches through a document), then the rows.
    std::vector<A::Case> table;
    for (const auto& [name, values] : A::settings())
        if (name != "tweed")
            table.push_back ({ "tweed", A::Kind::state, QNGRow::none, values });
    const size_t settingCases = table.size();
    for (auto& c : A::cases())
        table.push_back (c);

    // The rack stays off in every stretch: a state loads its own rack switch.
    const A::Values rackOff { { "FX-Bypassed", "0" } };
    auto fileName = [] (const juce::String& name) { return name.replaceCharacter (' ', '-').replaceCharacter ('+', '-'); };
    std::map<juce::String, juce::File> settingFiles;
    for (const auto& [name, values] : A::settings())
    {
        auto all = values;
        all.insert (all.end(), rackOff.begin(), rackOff.end());
        settingFiles[name] = A::stateFile (fileName (name), all);
    }

    // The cases in two groups of a render with the rows moved and one without.
    // A row that is only stored comes first in its group, after nothing that
    // acted: what an earlier stretch changed does not reach its stretch.
    constexpr size_t groups = 2;
    std::vector<size_t> order;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].kind == A::Kind::stored)
            order.push_back (i);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].kind != A::Kind::stored)
            order.push_back (i);

    struct Place
    {
        size_t group = 0, stretch = 0;
    };
    std::vector<Place> where (table.size());
    std::vector<juce::String> labels (table.size());
    std::vector<std::vector<A::Stretch>> movedStretches (groups), baseStretches (groups);
    for (size_t k = 0; k < order.size(); ++k)
    {
        // Stored rows spread over the groups first, then the others in turn.
        const size_t i = order[k], g = k % groups;
        const auto& c = table[i];
        where[i] = { g, movedStretches[g].size() };
        A::Stretch moved { settingFiles.at (c.setting), {} }, base { settingFiles.at (c.setting), {} };
        if (c.kind == A::Kind::host)
        {
            const auto d = defaults.find (QNGRows::indexOf (c.row));
            EXPECT_NE (d, defaults.end()) << "row " << QNGRows::indexOf (c.row) << " has no host parameter";
            const double value = c.value >= 0.0 ? c.value : d != defaults.end() && d->second >= 0.5 ? 0.0 : 1.0;
            moved.parameter = paramArg (c.row, (float) value);
            labels[i] = moved.parameter + " in " + c.setting;
        }
        else
        {
            auto values = A::settings().at (c.setting);
            values.insert (values.end(), c.changes.begin(), c.changes.end());
            values.insert (values.end(), rackOff.begin(), rackOff.end());
            labels[i] = i < settingCases ? "setting " + c.changes.front().first + "=" + c.changes.front().second
                                         : c.changes.front().first + "=" + c.changes.front().second + " in " + c.setting;
            moved.state = A::stateFile ("case" + juce::String ((int) i), values);
        }
        movedStretches[g].push_back (moved);
        baseStretches[g].push_back (base);
    }

    std::vector<A::Stereo> moved (groups), base (groups);
    std::vector<std::function<void()>> jobs;
    const auto start = settingFiles.at ("tweed");
    for (size_t g = 0; g < groups; ++g)
    {
        jobs.push_back ([&, g] { moved[g] = A::render (start, movedStretches[g], "moved" + juce::String ((int) g)); });
        jobs.push_back ([&, g] { base[g] = A::render (start, baseStretches[g], "base" + juce::String ((int) g)); });
    }
    A::runTwoAtATime (jobs);

    double leastActing = 1.0e9, mostStored = 0.0, mostLeftOver = -300.0;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto [g, k] = where[i];
        const double d = A::change (moved[g], base[g], k);
        if (table[i].kind == A::Kind::stored)
        {
            EXPECT_GE (d, 0.0) << labels[i];
            EXPECT_LT (d, A::storedMargin) << labels[i];
            mostStored = std::max (mostStored, d);
        }
        else
        {
            EXPECT_GT (d, A::actsMargin) << labels[i];
            leastActing = std::min (leastActing, d);
        }
        // What the stretch before changed has died away: it cannot pass for this row's effect.
        const double before = A::leftOver (moved[g], base[g], k);
        EXPECT_LT (before, -40.0) << labels[i];
        mostLeftOver = std::max (mostLeftOver, before);
        if (std::getenv ("ORVO_AMP_ROWS_REPORT") != nullptr)
            std::cout << labels[i] << "\t" << d << " dB\t" << before << " dB left over\n";
    }
    std::cout << "smallest acting change " << leastActing << " dB, largest stored-only change " << mostStored
              << " dB, most left over from a stretch before " << mostLeftOver << " dB\n";
}

// Offline, what a change starts on other threads (the cabinet's and the
// reverb's new responses, built on the convolution loading thread) lands
// before the next block: two renders of the same changes are the same to the
// bit, the rack playing, the start included.
TEST (AmpRowsHost, TwoOfflineRendersOfTheSameChangesAreTheSame)
{
    namespace A = ampRows;
    HostInstall::sines();
    const auto start = A::stateFile ("same-start", {});
    const auto changed = A::stateFile ("same-changed", { { "AMP-Type-Index", "Lead 800" }, { "AMP-Rock800-PreODEnabled", "1" },
                                                         { "AMP-Rock800-PreODType", "bossHm2" }, { "AMP-Cabinet Mic1 Index", "Dyn609" },
                                                         { "AMP-Cabinet Type Index", "4x12-60B" }, { "AMP-Cabinet Room Mute", "0" },
                                                         { "FX-Reverb-IRType", "0" }, { "FX-Reverb-Size", "60" } });
    const auto midi = HostInstall::midiFile ("same.mid", { { 0, 0x90, 45, 110 }, { 0, 0x90, 52, 110 }, { 2400, 0x80, 45, 0 },
                                                          { 2400, 0x80, 52, 0 }, { 2880, 0x90, 57, 110 }, { 3800, 0x80, 57, 0 } });
    std::array<A::Stereo, 2> takes;
    std::vector<std::function<void()>> jobs;
    for (size_t t = 0; t < takes.size(); ++t)
        jobs.push_back ([&, t] {
            const auto out = TempRoot::get().getChildFile ("same-" + juce::String ((int) t) + ".wav");
            const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                                              out.getFullPathName(), "--rate", "48000", "--block", "256", "--seconds", "2",
                                              "--wait", "120", "--state-in", start.getFullPathName(), "--state-at",
                                              "0.6:" + changed.getFullPathName(), "--param-at", "1.2:" + paramArg (QNGRow::ampCabinetRoomGain, 1.0f), "--state-at",
                                              "1.5:" + start.getFullPathName() });
            EXPECT_EQ (r.exitCode, 0) << r.output;
            if (auto reader = HostRunner::openWav (out); reader != nullptr && reader->numChannels == 2)
            {
                juce::AudioBuffer<float> b (2, (int) reader->lengthInSamples);
                reader->read (&b, 0, b.getNumSamples(), 0, true, true);
                takes[t] = { { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() },
                             { b.getReadPointer (1), b.getReadPointer (1) + b.getNumSamples() } };
            }
        });
    A::runTwoAtATime (jobs);

    ASSERT_EQ (takes[0].left.size(), (size_t) 96000);
    ASSERT_EQ (takes[1].left.size(), (size_t) 96000);
    float peak = 0.0f;
    for (float v : takes[0].left)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (peak, 1e-3f) << "the renders play";
    for (auto [a, b] : { std::pair { &takes[0].left, &takes[1].left }, std::pair { &takes[0].right, &takes[1].right } })
    {
        size_t firstDifference = a->size();
        for (size_t i = 0; i < a->size() && firstDifference == a->size(); ++i)
            if ((*a)[i] != (*b)[i])
                firstDifference = i;
        EXPECT_EQ (firstDifference, a->size()) << "the renders part at " << (double) firstDifference / 48000.0 << " s";
    }
}
