#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"

namespace
{
/** orvo-host render of two held notes through the bundle, with the environment given
    (the disk thread's pass delay and the stall limit an offline wait accepts). */
ChildRunner::Result renderWith (const juce::File& midi, const juce::File& out, const std::vector<std::string>& environment)
{
    std::vector<std::string> argv { "/usr/bin/env" };
    argv.insert (argv.end(), environment.begin(), environment.end());
    for (const auto& a : { juce::String (ORVO_HOST_PATH), juce::String ("render"), juce::String ("--bundle"), HostRunner::bundle(),
                           juce::String ("--midi"), midi.getFullPathName(), juce::String ("--out"), out.getFullPathName(),
                           juce::String ("--rate"), juce::String ("48000"), juce::String ("--block"), juce::String ("512"),
                           juce::String ("--seconds"), juce::String ("2.5"), juce::String ("--wait"), juce::String ("90") })
        argv.push_back (a.toStdString());
    return ChildRunner::run (argv, 180000);
}

TEST (OfflineRenderHost, ASlowDiskChangesNoSampleAndOneThatNeverDeliversFailsTheRender)
{
    HostInstall::sines();
    // Two notes held for two seconds: both stream from disk long after their heads.
    auto midi = HostInstall::midiFile ("held.mid", { { 0, 0x90, 69, 100 }, { 0, 0x90, 45, 90 }, { 3840, 0x80, 69, 0 },
                                                     { 3840, 0x80, 45, 0 } });
    const auto folder = TempRoot::get().getChildFile ("offline-render");
    folder.createDirectory();
    const auto fast = folder.getChildFile ("fast.wav"), slow = folder.getChildFile ("slow.wav"),
               never = folder.getChildFile ("never.wav");

    const auto a = renderWith (midi, fast, {});
    ASSERT_EQ (a.exitCode, 0) << a.output;
    // Every refill pass a quarter of a second late: far slower than real time, the same samples.
    const auto b = renderWith (midi, slow, { "NORVIK_DISK_PASS_DELAY_MS=250" });
    ASSERT_EQ (b.exitCode, 0) << b.output;
    juce::MemoryBlock fastBytes, slowBytes;
    ASSERT_TRUE (fast.loadFileAsData (fastBytes) && slow.loadFileAsData (slowBytes));
    EXPECT_GT (fastBytes.getSize(), (size_t) 2 * 48000 * 2 * 4);
    EXPECT_TRUE (fastBytes == slowBytes) << "a late disk thread changed the render";

    // A disk thread that serves nothing: the render fails, says why and writes no result.
    const auto c = renderWith (midi, never, { "NORVIK_DISK_PASS_DELAY_MS=3600000", "NORVIK_OFFLINE_STALL_LIMIT_MS=300" });
    EXPECT_NE (c.exitCode, 0) << c.output;
    EXPECT_NE (c.output.find ("did not arrive from disk"), std::string::npos) << c.output;
    EXPECT_FALSE (never.existsAsFile());
}
} // namespace
