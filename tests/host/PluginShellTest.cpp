#include <gtest/gtest.h>

#include "host/HostRunner.h"
#include "support/TempRoot.h"

TEST (PluginShell, HostSeesNameVendorCategoryAndTwoActiveStereoBuses)
{
    auto r = HostRunner::run ({ "info", "--bundle", HostRunner::bundle() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "name"), "Norvik Orvo");
    EXPECT_EQ (HostRunner::field (r.output, "vendor"), "Norvik");
    EXPECT_EQ (HostRunner::field (r.output, "category"), "Instrument|Synth");
    EXPECT_EQ (HostRunner::field (r.output, "version"), "3.5.0");
    EXPECT_EQ (HostRunner::field (r.output, "instrument"), "1");
    EXPECT_EQ (HostRunner::field (r.output, "accepts-midi"), "1");
    EXPECT_EQ (HostRunner::field (r.output, "input-bus"), "Input\tchannels=2\tactive-by-default=1\tenabled=1");
    EXPECT_EQ (HostRunner::field (r.output, "output-bus"), "Output\tchannels=2\tactive-by-default=1\tenabled=1");
}

TEST (PluginShell, RenderWritesAStereoWavOfTheRequestedLength)
{
    auto out = TempRoot::get().getChildFile ("shell-render.wav");
    auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(),
                                "--midi", HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(),
                                "--out", out.getFullPathName(), "--rate", "44100", "--block", "333",
                                "--seconds", "1.5", "--tempo", "90", "--timesig", "3/4" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = HostRunner::openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 66150);
}

TEST (PluginShell, HostFailsClearlyOnBadInput)
{
    auto garbage = TempRoot::get().getChildFile ("garbage.mid");
    garbage.replaceWithText ("this is not a MIDI file");
    auto out = TempRoot::get().getChildFile ("never.wav").getFullPathName();

    const std::vector<std::pair<juce::StringArray, juce::String>> cases {
        { { "info", "--bundle", "/nonexistent/Nothing.vst3" }, "no such file" },
        { { "render", "--bundle", HostRunner::bundle(), "--midi", garbage.getFullPathName(), "--out", out }, "cannot read the MIDI file" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--rate", "fast" }, "--rate needs a number" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--param", "9999=0.5" }, "no host parameter with index 9999" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--param", "0=7" }, "normalised" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--timesig", "4/0" }, "--timesig" },
        { { "frobnicate" }, "unknown command" },
    };
    for (const auto& [args, message] : cases)
    {
        auto r = HostRunner::run (args);
        EXPECT_NE (r.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains ("error: ")) << r.output;
        EXPECT_TRUE (r.output.contains (message)) << args.joinIntoString (" ") << "\n" << r.output;
    }
    EXPECT_FALSE (juce::File (out).exists());
}
