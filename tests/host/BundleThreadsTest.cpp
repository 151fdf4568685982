#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "QNSystemFolders.h"
#include "HostParamArg.h"

// The bundle renders a strum pattern, the default riff, the controllers the
// default map routes and host automation, as a real-time host would, with the
// plug-in's loading and disk threads running. It is one of the thread checks:
// under ThreadSanitizer a report makes the host exit with an error.
TEST (BundleThreads, StrumsRiffControllersAndAutomationRenderCleanly)
{
    HostInstall::sines();
    const auto maker = QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik");
    const auto chords = maker.getChildFile ("Chord Banks");
    const auto patterns = maker.getChildFile ("Strum Patterns");
    chords.createDirectory();
    patterns.createDirectory();
    ASSERT_TRUE (chords.getChildFile ("Default.chords").replaceWithText (
        "<Chords Author=\"Test\" Category=\"Rock\" Key=\"C\">\r\n"
        "  <Chord ID=\"1\" Root=\"E\" Type=\"User\" Pos=\"4\">\r\n"
        "    <String ID=\"6\" Fret=\"0\"/><String ID=\"5\" Fret=\"2\"/><String ID=\"4\" Fret=\"2\"/>\r\n"
        "    <String ID=\"3\" Fret=\"1\"/><String ID=\"2\" Fret=\"0\"/><String ID=\"1\" Fret=\"0\"/>\r\n"
        "  </Chord>\r\n"
        "</Chords>\r\n"));
    ASSERT_TRUE (patterns.getChildFile ("Default1.strumseq").replaceWithText (
        "<Pattern Author=\"Test\" Category=\"Rock\" Time-Signature=\"4/4\" Quantize=\"1/16\" BPM=\"120\">\r\n"
        "  <Note Note=\"72\" Velocity=\"100\" Begin=\"1\" End=\"3\"/>\r\n"
        "  <Note Note=\"73\" Velocity=\"90\" Begin=\"5\" End=\"7\"/>\r\n"
        "  <Note Note=\"72\" Velocity=\"100\" Begin=\"9\" End=\"11\"/>\r\n"
        "  <Note Note=\"73\" Velocity=\"90\" Begin=\"13\" End=\"15\"/>\r\n"
        "</Pattern>\r\n"));

    // Strum mode (97), chord 1 (36) and pattern 1 (60) for the first second,
    // then the default riff (106); controllers and key switches throughout.
    std::vector<std::array<int, 4>> events { { 0, 0x90, 97, 100 }, { 0, 0x90, 36, 100 }, { 0, 0x90, 60, 100 },
                                             { 10, 0x80, 97, 0 },  { 1920, 0x80, 36, 0 }, { 1920, 0x80, 60, 0 },
                                             { 2000, 0x90, 106, 100 } };
    for (int tick = 0; tick < 5760; tick += 120)
    {
        const int step = tick / 120;
        events.push_back ({ tick, 0xe0, (step * 37) & 127, (step * 11) & 127 });
        events.push_back ({ tick, 0xb0, 1, (step * 9) & 127 });
        events.push_back ({ tick, 0xb0, 7, 64 + (step & 63) });
        events.push_back ({ tick, 0xb0, 10, (step * 5) & 127 });
        events.push_back ({ tick, 0xb0, 64, (step & 8) != 0 ? 127 : 0 });
        if (step % 8 == 3)
        {
            events.push_back ({ tick, 0x90, 24 + step % 6, 100 });
            events.push_back ({ tick + 60, 0x80, 24 + step % 6, 0 });
        }
    }
    std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a[0] < b[0]; });
    const auto midi = HostInstall::midiFile ("bundle-threads.mid", events);

    const auto out = TempRoot::get().getChildFile ("bundle-threads.wav");
    out.deleteFile();
    const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                                      "--out", out.getFullPathName(), "--rate", "48000", "--block", "256",
                                      "--tempo", "120", "--seconds", "3", "--realtime", "--wait", "90",
                                      "--param", paramArg (QNGRow::sStrumTime, 0.3f), "--param", paramArg (QNGRow::rMetronome, 0.0f), "--param", paramArg (QNGRow::rSyncToggle, 1.0f) });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = HostRunner::openWav (out);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    // The sine database has no strum articulations: the strums run silently, the riff sounds.
    EXPECT_GT (buffer.getMagnitude (0, 72000, 72000), 0.001f) << "the riff sounds";
}
