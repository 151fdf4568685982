// The delay and reverb pages through the real bundle, in the command-line
// host on a display of the test's own: the window closed and opened again on
// each page while the audio thread plays, also in the middle of a tap drag,
// while the response picture is being worked out and with the reverb
// presets' browser open; and an offline render of such a session sounds as
// one without any window.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/TempRoot.h"
#include "support/CycleCount.h"

namespace delayreverbhost
{
juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

void installGuitar()
{
    static const juce::File folder = HostInstall::database ("strum", { "--tiny", "--last-fret", "7" });
    HostInstall::writeSettings (folder, true, 16384);
}

/** Strummed chords, eight a second for the given number of seconds. */
juce::File strums (double seconds)
{
    std::vector<std::array<int, 4>> events;
    const int chords = (int) (seconds * 8.0);
    for (int c = 0; c < chords; ++c)
    {
        const int tick = c * 240; // 960 per beat at 120 BPM
        const int keys[] = { 40 + (c % 3) * 2, 47, 52, 56 + (c % 2), 59, 64 };
        for (int s = 0; s < 6; ++s)
            events.push_back ({ tick + s * 8, 0x90, keys[s], 90 + (c * 7) % 30 });
        for (int s = 0; s < 6; ++s)
            events.push_back ({ tick + 220, 0x80, keys[s], 0 });
    }
    return HostInstall::midiFile ("delay-reverb-strums.mid", events);
}

int count (const juce::String& text, const juce::String& line)
{
    int n = 0;
    for (auto& l : juce::StringArray::fromLines (text))
        n += l == line ? 1 : 0;
    return n;
}

// Window points: the effects tab, the delay and reverb page buttons, the
// first tap of the delay's panel, the reverb's Room button and the reverb
// preset bar's browse button.
const juce::String effectsTab ("261,24"), delayPage ("30,454"), reverbPage ("30,500");
const juce::String firstTapDrag ("580,430,610,474"), roomButton ("215,393"), reverbBrowse ("115,562");

/** The two pages cycled: the delay page `delayCycles` times, the reverb page
    `reverbCycles` times, then once more with the reverb presets' browser open. */
juce::StringArray pageCycles (int delayCycles, int reverbCycles)
{
    return { "--click", effectsTab, "--pause", "400", "--click", delayPage, "--pause", "600", "--cycles", juce::String (delayCycles),
             "--click", reverbPage, "--pause", "600", "--cycles", juce::String (reverbCycles), "--click", reverbBrowse,
             "--pause", "400", "--cycles", "1" };
}

class DelayReverbPageHost : public editorsession::WindowTest
{
protected:
    void SetUp() override
    {
        editorsession::WindowTest::SetUp();
        if (IsSkipped())
            return;
        installGuitar();
    }
};

// With the delay and the reverb (on from the start) playing, the window closes and opens again on
// both pages twenty-five times each, then under a held tap drag (its pan gesture ends
// with the window), right after a room click (its picture still being worked
// out) and with the browser open. The audio thread plays through it all.
TEST_F (DelayReverbPageHost, OpensAndClosesOnTheDelayAndReverbPagesWhileTheAudioThreadPlays)
{
    const auto out = file ("delay-reverb-cycles.wav");
    juce::StringArray actions { "--audio", "--midi", strums (4.0).getFullPathName(), "--out", out.getFullPathName(),
                                "--param", "131=1", "--param", "205=0" };
    actions.addArray ({ "--click", effectsTab, "--pause", "400", "--click", delayPage, "--pause", "600", "--cycles", cycles (25),
                        "--pause", "600", "--drag-hold", firstTapDrag, "--cycles", "1", "--pause", "600",
                        "--click", reverbPage, "--pause", "600", "--cycles", cycles (25), "--pause", "600",
                        "--click", roomButton, "--cycles", "1", "--pause", "600",
                        "--click", reverbBrowse, "--pause", "400", "--cycles", "1" });
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (count (r.output, "cycled\t" + cycles (25)), 2) << r.output;
    EXPECT_EQ (count (r.output, "cycled\t1"), 3) << r.output;
    // The held drag opened the tap's pan gesture; the closing window ended it.
    EXPECT_EQ (count (r.output, "gesture\tbegin\t159"), 1) << r.output;
    EXPECT_EQ (count (r.output, "gesture\tend\t159"), 1) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "window\tpresetWindow\t"), 1) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "closed\tpresetWindow\n"), 1) << r.output;

    const auto left = editorsession::leftChannel (out);
    EXPECT_GT (left.size(), (size_t) 48000 * 3) << r.output;
    EXPECT_GT (editorsession::rms (left, 0, (juce::int64) left.size()), 1.0e-3) << r.output;
}

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Rendered offline with the delay and the reverb playing while the window
// closes and opens on both pages (and with the browser open), the strums
// sound exactly as a render without any window: opening the delay page
// leaves its send lock and rows alone, and neither page's feed nor the
// response picture's copy touches the audio.
TEST_F (DelayReverbPageHost, OpeningThePagesLeavesTheOfflineAudioAsItWas)
{
    const auto midi = strums (4.0).getFullPathName();
    const juce::StringArray rows { "--param", "131=1", "--param", "205=0" };
    const auto cycled = file ("delay-reverb-offline.wav"), plain = file ("delay-reverb-plain.wav");
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", cycled.getFullPathName() };
    actions.addArray (rows);
    actions.addArray (pageCycles (5, 5));
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (count (r.output, "cycled\t5"), 2) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "closed\tpresetWindow\n"), 1) << r.output;
    const auto b = editorsession::leftChannel (cycled);
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;

    juce::StringArray render { "render", "--bundle", HostRunner::bundle(), "--midi", midi, "--out", plain.getFullPathName(),
                               "--seconds", juce::String ((double) b.size() / 48000.0, 6), "--playing", "0", "--wait", "120" };
    render.addArray (rows);
    auto rendered = HostRunner::run (render);
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    const auto a = editorsession::leftChannel (plain);
    ASSERT_EQ (a.size(), b.size());
    EXPECT_GT (editorsession::rms (a, 0, (juce::int64) a.size()), 0.01);
    EXPECT_EQ (editorsession::firstDifferingFrame (a, b), a.size()) << "first differing frame";
}
#endif
} // namespace delayreverbhost
