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
#include "TempRoot.h"
#include "support/CycleCount.h"
#include "HostParamArg.h"

namespace delayreverbhost
{
juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** Strummed chords, eight a second for the given number of seconds. */
juce::File strums (double seconds) { return HostInstall::strummedChords ("delay-reverb-strums.mid", seconds); }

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

using DelayReverbPageHost = editorsession::GuitarWindowTest;

// With the delay and the reverb (on from the start) playing, the window closes and opens again on
// both pages twenty-five times each, then under a held tap drag (its pan gesture ends
// with the window), right after a room click (its picture still being worked
// out) and with the browser open. The audio thread plays through it all.
TEST_F (DelayReverbPageHost, OpensAndClosesOnTheDelayAndReverbPagesWhileTheAudioThreadPlays)
{
    const auto out = file ("delay-reverb-cycles.wav");
    juce::StringArray actions { "--audio", "--midi", strums (4.0).getFullPathName(), "--out", out.getFullPathName(),
                                "--param", paramArg (QNGRow::fxDelayToggle, 1.0f), "--param", paramArg (QNGRow::ampEnabled, 0.0f) };
    actions.addArray ({ "--click", effectsTab, "--pause", "400", "--click", delayPage, "--pause", "600", "--cycles", cycles (25),
                        "--pause", "600", "--drag-hold", firstTapDrag, "--cycles", "1", "--pause", "600",
                        "--click", reverbPage, "--pause", "600", "--cycles", cycles (25), "--pause", "600",
                        "--click", roomButton, "--cycles", "1", "--pause", "600",
                        "--click", reverbBrowse, "--pause", "400", "--cycles", "1" });
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (editorsession::lines (r.output, "cycled\t" + cycles (25)), 2) << r.output;
    EXPECT_EQ (editorsession::lines (r.output, "cycled\t1"), 3) << r.output;
    // The held drag opened the tap's pan gesture; the closing window ended it.
    EXPECT_EQ (editorsession::lines (r.output, "gesture\tbegin\t159"), 1) << r.output;
    EXPECT_EQ (editorsession::lines (r.output, "gesture\tend\t159"), 1) << r.output;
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
    const juce::StringArray rows { "--param", paramArg (QNGRow::fxDelayToggle, 1.0f), "--param", paramArg (QNGRow::ampEnabled, 0.0f) };
    const auto cycled = file ("delay-reverb-offline.wav"), plain = file ("delay-reverb-plain.wav");
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", cycled.getFullPathName() };
    actions.addArray (rows);
    actions.addArray (pageCycles (5, 5));
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (editorsession::lines (r.output, "cycled\t5"), 2) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "closed\tpresetWindow\n"), 1) << r.output;
    const auto b = editorsession::leftChannel (cycled);
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;

    editorsession::expectSameAsPlainRender (b, midi, plain, rows);
}
#endif
} // namespace delayreverbhost
