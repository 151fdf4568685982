#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"

namespace
{
float peak (const juce::File& wav)
{
    const auto buffer = HostRunner::readWav (wav);
    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, 0, buffer.getNumSamples()) : 0.0f;
}
} // namespace

// A host hands the plug-in a damaged or hostile state: it says why on
// standard error, keeps its own state and plays.
TEST (HostileStateHost, RefusedStatesLeaveThePlugInPlaying)
{
    std::string deep = "<QNE_STATE>";
    for (int i = 0; i < 300000; ++i)
        deep += "<a>";

    const struct
    {
        const char* name;
        std::string chunk;
    } cases[] = {
        { "instruction", "<QNE_STATE><?a?>text</QNE_STATE>" },
        { "nesting", deep },
        { "utf8", "<QNE_STATE Name=\"\xff\xfe\"><Parameter Name=\"Volume\" Value=\"0\"/></QNE_STATE>" },
    };

    HostInstall::sines();
    auto midi = HostInstall::midiFile ("hostile.mid", { { 0, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });

    for (const auto& c : cases)
    {
        const auto state = HostInstall::hostStateWithChunk (juce::String ("state-") + c.name, c.chunk);
        const auto out = TempRoot::get().getChildFile (juce::String ("hostile-") + c.name + ".wav");
        auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                                    "--out", out.getFullPathName(), "--rate", "44100", "--block", "512", "--seconds",
                                    "1", "--wait", "1.5", "--state-in", state.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << c.name << "\n" << r.output;
        EXPECT_TRUE (r.output.contains ("Not loaded")) << c.name << "\n" << r.output;
        EXPECT_GT (peak (out), 0.01f) << c.name;
    }
}

// A level that is no number ("abc", or "0,6" with a decimal comma, which read
// as 0 would silence the instrument) keeps the row's default, and the load
// names the row and its text on standard error.
TEST (HostileStateHost, ALevelThatIsNoNumberKeepsItsDefaultAndIsNamed)
{
    HostInstall::sines();
    auto midi = HostInstall::midiFile ("garbled.mid", { { 0, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });
    for (const std::string text : { "abc", "0,6" })
    {
        const auto state = HostInstall::hostStateWithChunk (
            "state-garbled", "<QNE_STATE><Parameter Name=\"M-Mic 1 Vol\" Value=\"" + text + "\"/></QNE_STATE>");
        const auto out = TempRoot::get().getChildFile ("garbled.wav");
        out.deleteFile();
        auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                                    out.getFullPathName(), "--rate", "44100", "--block", "512", "--seconds", "1", "--wait",
                                    "90", "--state-in", state.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << text << "\n" << r.output;
        EXPECT_TRUE (r.output.contains ("M-Mic 1 Vol (\"" + text + "\")")) << r.output;
        EXPECT_GT (peak (out), 0.01f) << text;
    }
}
