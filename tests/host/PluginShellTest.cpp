/*
 * Exercises the plug-in bundle from the outside: each test hands a command line to
 * HostRunner::run, then judges the exit code and the printed text, and for render also the files
 * left on disk. A test that goes on to read results first asserts exit code 0, with the host's
 * output as the failure message. Working files go under TempRoot with names that differ between
 * the tests, so no test here depends on another having run.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/HostRunner.h"
#include "TempRoot.h"
#include "HostParamArg.h"

TEST (PluginShell, HostSeesNameVendorCategoryAndTwoStereoBusesItActivates)
{
    auto r = HostRunner::run ({ "info", "--bundle", HostRunner::bundle() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "name"), "Norvik Orvo");
    EXPECT_EQ (HostRunner::field (r.output, "vendor"), "Norvik");
    EXPECT_EQ (HostRunner::field (r.output, "category"), "Instrument|Synth");
    EXPECT_EQ (HostRunner::field (r.output, "version"), "3.5.0");
    EXPECT_EQ (HostRunner::field (r.output, "instrument"), "1");
    EXPECT_EQ (HostRunner::field (r.output, "accepts-midi"), "1");
    // The output is active from the start; the input waits for the host (render activates it).
    EXPECT_EQ (HostRunner::field (r.output, "input-bus"), "Input\tchannels=2\tactive-by-default=0\tenabled=0");
    EXPECT_EQ (HostRunner::field (r.output, "output-bus"), "Output\tchannels=2\tactive-by-default=1\tenabled=1");
}

// The expected length is 1.5 s * 44100 = 66150 samples. With blocks of 333 that is 198 full blocks
// (65934 samples) and 216 more, so a render that rounded up to whole blocks would fail the exact
// comparison.
TEST (PluginShell, RenderWritesAStereoWavOfTheRequestedLength)
{
    auto out = TempRoot::get().getChildFile ("shell-render.wav");
    auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(),
                                "--midi", HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(),
                                "--out", out.getFullPathName(), "--rate", "44100", "--block", "333",
                                "--seconds", "1.5", "--tempo", "90", "--timesig", "3/4" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = HostRunner::openWav (out);
    // Has to be an assertion: the lines below dereference the reader.
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 66150);
}

TEST (PluginShell, HostFailsClearlyOnBadInput)
{
    // The file exists but holds plain text, so the render fails on its content and not on a
    // missing path.
    auto garbage = TempRoot::get().getChildFile ("garbage.mid");
    garbage.replaceWithText ("this is not a MIDI file");
    // A state that is no regular file fails at once instead of blocking or reading without end.
    const auto fifo = TempRoot::get().getChildFile ("state.fifo");
    // mkfifo fails when the path already exists, so a leftover from an earlier run has to go
    // first.
    fifo.deleteFile();
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    auto out = TempRoot::get().getChildFile ("never.wav").getFullPathName();

    // Each pair holds the arguments and a fragment the error text must contain. The fragment ties
    // the failure to its intended cause, since a non-zero exit code alone could come from any
    // other error.
    const std::vector<std::pair<juce::StringArray, juce::String>> cases {
        { { "info", "--bundle", "/nonexistent/Nothing.vst3" }, "no such file" },
        { { "render", "--bundle", HostRunner::bundle(), "--midi", garbage.getFullPathName(), "--out", out }, "cannot read the MIDI file" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--rate", "fast" }, "--rate needs a number" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--param", "9999=0.5" }, "no host parameter with index 9999" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--param", paramArg (QNGRow::mMic1Vol, 7.0f) }, "normalised" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--timesig", "4/0" }, "--timesig" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--state-in", fifo.getFullPathName() }, "not a regular file" },
        { { "render", "--bundle", HostRunner::bundle(), "--out", out, "--state-in", "/dev/zero" }, "not a regular file" },
        { { "frobnicate" }, "unknown command" },
    };
    for (const auto& [args, message] : cases)
    {
        auto r = HostRunner::run (args);
        EXPECT_NE (r.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains ("error: ")) << r.output;
        EXPECT_TRUE (r.output.contains (message)) << args.joinIntoString (" ") << "\n" << r.output;
    }
    // The render cases share this output path, so one check after the loop covers them all: a
    // refused run must not leave a WAV behind.
    EXPECT_FALSE (juce::File (out).exists());
}

TEST (PluginShell, HostParametersUseTheDecimalIndexAsId)
{
    auto r = HostRunner::run ({ "params", "--bundle", HostRunner::bundle() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    juce::StringArray instrumentRows;
    bool bypass = false, midiControllers = false;
    for (auto& line : juce::StringArray::fromLines (r.output))
    {
        juce::StringArray cells;
        cells.addTokens (line, "\t", "");
        // Skips the heading and lines too short to be a table row, which also keeps the accesses
        // up to cells[6] in range.
        if (cells.size() < 7 || cells[0] == "position")
            continue;
        // A dash in the third cell marks a parameter of the host's list that has no index in the
        // instrument's table.
        if (cells[2] != "-")
            instrumentRows.add (cells[2] + "|" + cells[3] + "|" + cells[4] + "|" + cells[5] + "|" + cells[6]);
        bypass = bypass || cells[3] == "Bypass";
        midiControllers = midiControllers || cells[3].startsWith ("MIDI CC");
    }
    // The first rows, in order, with their defaults as the host sees them.
    ASSERT_GE (instrumentRows.size(), 3);
    // The default is normalised, while the last two cells are the texts at both ends of the range:
    // 0.3 between 0.00 and 2.00 stands for 0.6.
    EXPECT_EQ (instrumentRows[0], "0|M-Mic 1 Vol|0.300000|0.00|2.00");
    EXPECT_EQ (instrumentRows[1], "1|M-Mic 2 Vol|0.150000|0.00|2.00");
    EXPECT_EQ (instrumentRows[2], "2|M-Master Vol|0.450000|0.00|2.00");
    EXPECT_TRUE (instrumentRows.contains ("10|M-Rel Gain|0.300000|0.00|2.00")) << "default replaced by 0.6";
    EXPECT_TRUE (bypass);
    EXPECT_TRUE (midiControllers) << "controllers reach the instrument through JUCE's parameters";
}

TEST (PluginShell, PluginStateRoundTripsThroughTheHost)
{
    auto dir = TempRoot::get();
    auto first = dir.getChildFile ("first.state"), second = dir.getChildFile ("second.state");
    auto wav = dir.getChildFile ("state.wav").getFullPathName();
    auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", wav, "--seconds", "0.1",
                                "--param", paramArg (QNGRow::mMic1Vol, 0.25f), "--param", paramArg (QNGRow::mCapo, 1.0f), "--state-out", first.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // No --param this time: the changed values can reach the second file only through --state-in.
    // A run that ignored it would save the defaults, and the comparison below would fail.
    r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", wav, "--seconds", "0.1",
                           "--state-in", first.getFullPathName(), "--state-out", second.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    EXPECT_EQ (a, b);
    // Two empty files would compare equal as well, so the first must hold some text.
    EXPECT_TRUE (a.toString().isNotEmpty());

    // A damaged state leaves the plug-in at its defaults and the host running.
    auto damaged = dir.getChildFile ("damaged.state");
    // Cuts a piece out of the middle: for 300 bytes, the 100 starting at offset 7, so both the
    // beginning and the end are lost. The source needs at least 10 bytes for the piece to lie
    // inside it.
    damaged.replaceWithData (static_cast<const char*> (a.getData()) + 7, a.getSize() / 3);
    r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", wav, "--seconds", "0.1",
                           "--state-in", damaged.getFullPathName() });
    EXPECT_EQ (r.exitCode, 0) << r.output;
}
