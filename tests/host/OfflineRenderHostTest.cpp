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

namespace
{
/** The left channel of an orvo-host render of midi for three seconds, with more arguments and an environment. */
std::vector<float> renderLeft (const juce::File& midi, const juce::StringArray& extra, const std::vector<std::string>& environment = {},
                               std::string* output = nullptr)
{
    const auto out = TempRoot::get().getChildFile ("offline-load.wav");
    out.deleteFile();
    std::vector<std::string> argv { "/usr/bin/env" };
    argv.insert (argv.end(), environment.begin(), environment.end());
    juce::StringArray args { ORVO_HOST_PATH, "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", "48000", "--block", "512", "--seconds", "3" };
    args.addArray (extra);
    for (const auto& a : args)
        argv.push_back (a.toStdString());
    const auto r = ChildRunner::run (argv, 180000);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    if (output != nullptr)
        *output = r.output;
    return HostRunner::leftChannel (out);
}
} // namespace

// An offline render that starts before the database has loaded, or that
// switches the database part-way (--state-at), waits for the load as it waits
// for late disk data: it equals a render that waited, however slow the
// loading, and nothing falls silent after the switch.
TEST (OfflineRenderHost, ARenderWaitsForTheDatabaseLoadsItMeets)
{
    HostInstall::pickupSines (16384);
    std::vector<std::array<int, 4>> events;
    for (int tick = 0; tick < 5760; tick += 240)
    {
        const int key = 45 + 12 * ((tick / 240) % 3);
        events.push_back ({ tick, 0x90, key, 100 });
        events.push_back ({ tick + 200, 0x80, key, 0 });
    }
    const auto midi = HostInstall::midiFile ("offline-load.mid", events);

    const auto waited = renderLeft (midi, { "--wait", "90" });
    ASSERT_FALSE (waited.empty());
    EXPECT_TRUE (renderLeft (midi, { "--wait", "0" }) == waited) << "a render that did not wait for the load differs";

    const auto other = HostInstall::hostStateWithChunk ("offline-neck.state", "<QNE_STATE><DBName Value=\"ORVONk\"/></QNE_STATE>");
    const juce::StringArray switching { "--wait", "0", "--state-at", "1.5:" + other.getFullPathName() };
    const auto switched = renderLeft (midi, switching);
    ASSERT_EQ (switched.size(), waited.size());
    EXPECT_TRUE (renderLeft (midi, switching, { "NORVIK_DISK_PASS_DELAY_MS=20" }) == switched)
        << "a slower load changed the render";
    // The note struck as the database changes sounds from the new one at once.
    float after = 0.0f;
    for (size_t i = 72000; i < 72000 + 4800; ++i)
        after = std::max (after, std::abs (switched[i]));
    EXPECT_GT (after, 0.01f);
}

// 1,500 note-ons of one key at one frame: reading the file, the host ends each
// before the next (2,999 events), more than one block may hand the plug-in.
// The block ends early and the crowd plays from it and the next frame, said in
// one line; every note reaches the instrument (the host fails a render that
// dropped any), so the last one, another key, sounds on.
TEST (OfflineRenderHost, FifteenHundredNoteOnsAtOneFrameAllPlay)
{
    HostInstall::pickupSines (16384);
    std::vector<std::array<int, 4>> same (1500, { 0, 0x90, 45, 100 }), last = same;
    last.back()[2] = 69;
    std::string said;
    const auto withSame = renderLeft (HostInstall::midiFile ("storm-same.mid", same), { "--wait", "90" }, {}, &said);
    const auto withLast = renderLeft (HostInstall::midiFile ("storm-last.mid", last), { "--wait", "90" });
    ASSERT_EQ (withSame.size(), withLast.size());
    ASSERT_FALSE (withSame.empty());
    float peak = 0.0f, difference = 0.0f;
    for (size_t i = 0; i < withSame.size(); ++i)
    {
        peak = std::max (peak, std::abs (withSame[i]));
        difference = std::max (difference, std::abs (withSame[i] - withLast[i]));
    }
    EXPECT_GT (peak, 0.05f) << "the struck key fell silent";
    EXPECT_GT (difference, 0.05f) << "the last note-on was lost";
    EXPECT_NE (said.find ("951 MIDI events played late (at most 1 frame)"), std::string::npos) << said;
}
