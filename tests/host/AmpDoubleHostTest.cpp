// "Mesa Double" through the real bundle, as a new user meets it: an empty
// table cache, a phrase played through each channel. The output comes at
// once (the triodes solve directly until their tables arrive), finite and
// audible, without an opening burst; the wait builds the six tables of the
// rate, and the next run finds them and rewrites none.

#include <gtest/gtest.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "HostParamArg.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>

namespace
{
/** The default state with the model switched to "Mesa Double". */
juce::File doubleState()
{
    static const juce::File file = []
    {
        HostInstall::sines();
        const auto base = TempRoot::get().getChildFile ("amp-double-base.state");
        const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out",
                                          TempRoot::get().getChildFile ("amp-double-base.wav").getFullPathName(),
                                          "--seconds", "0.1", "--state-out", base.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << r.output;
        auto f = TempRoot::get().getChildFile ("amp-double.state");
        const bool written = HostedBundle::editSavedState (base, f, [] (juce::XmlElement& doc) {
            HostedBundle::setRow (doc, "AMP-Type-Index", "Mesa Double");
        });
        return written ? f : juce::File();
    }();
    return file;
}

std::vector<float> renderChannel (float channel)
{
    const auto state = doubleState();
    EXPECT_TRUE (state.existsAsFile());
    HostInstall::sines();
    const auto midi = HostInstall::midiFile ("amp-double.mid", { { 480, 0x90, 45, 120 }, { 1440, 0x80, 45, 0 },
                                                                  { 1440, 0x90, 52, 100 }, { 2880, 0x80, 52, 0 } });
    const auto out = TempRoot::get().getChildFile ("amp-double.wav");
    out.deleteFile();
    return HostRunner::renderLeft ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                                     out.getFullPathName(), "--rate", "48000", "--block", "256", "--tempo", "120",
                                     "--seconds", "1.6", "--wait", "120", "--state-in", state.getFullPathName(),
                                     "--param", paramArg (QNGRow::ampDoubleChannelIndex, channel) },
                                   out);
}

double peakOf (const std::vector<float>& x, size_t from, size_t to)
{
    double p = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return p;
}

std::map<juce::String, juce::Time> tableFiles()
{
    std::map<juce::String, juce::Time> files;
    // The tubes run at a multiple of the host rate: their tables lie in that rate's folder.
    const auto folder = TempRoot::get().getChildFile ("cache/Norvik/Table");
    for (auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.lktable.dat"))
        files[f.getRelativePathFrom (folder)] = f.getLastModificationTime();
    return files;
}
} // namespace

TEST (AmpDoubleHost, EveryChannelPlaysAtOnceAndTheTablesAreBuiltOnce)
{
    // Starts from an empty cache of this process's own, not the tables the
    // other test processes share.
    TempRoot::get().getChildFile ("cache/Norvik/Table").deleteFile();
    std::map<juce::String, juce::Time> firstTables;
    for (const float channel : { 0.0f, 0.5f, 1.0f })
    {
        const auto x = renderChannel (channel);
        ASSERT_FALSE (x.empty());
        for (float v : x)
            ASSERT_TRUE (std::isfinite (v)) << channel;
        // The note starts at 0.25 s; the first 50 ms of it are no louder than what follows.
        const double opening = peakOf (x, 12000, 14400), held = peakOf (x, 14400, 36000);
        EXPECT_GT (held, 1e-3) << "channel " << channel << " is heard";
        EXPECT_LE (opening, held * 1.5) << "channel " << channel;
        // Before the note: no more than a faint settling of the stage, which now
        // plays from the first sample instead of fading in (the circuit alone
        // stays below -80 dBFS from its first sample, a unit test shows).
        EXPECT_LT (peakOf (x, 0, 12000), 3e-3) << "near silence before the note, channel " << channel;

        if (firstTables.empty())
            firstTables = tableFiles();
        else
            EXPECT_EQ (tableFiles(), firstTables) << "the tables are read, not rewritten";
    }
    EXPECT_EQ (firstTables.size(), 6u);
}
