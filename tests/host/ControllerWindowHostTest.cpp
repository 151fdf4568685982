// The MIDI controller window through the real bundle: a right-click on the
// master knob opens it; Clear, Assign and Learn change the controller map the
// state carries, and a render of that state follows the assigned controller.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "TempRoot.h"
#include "HostParamArg.h"

#include <set>

namespace controllerwindowhost
{
using namespace editorsession;

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** The master knob of the main page, in screen pixels. */
const char* const masterKnob = "470,373";

/** The controller rows (1-based, as the state numbers them) that drive a parameter. */
std::set<int> controlRows (const juce::File& hostState, const juce::String& parameter)
{
    std::set<int> rows;
    if (auto document = stateDocument (hostState))
        for (auto* e : document->getChildWithTagNameIterator ("Control"))
            if (e->getStringAttribute ("Parameter") == parameter)
                rows.insert (e->getIntAttribute ("ID"));
    return rows;
}

/** The window the host printed last with this title: its screen bounds (empty when none). */
Area windowNamed (const juce::String& output, const juce::String& title)
{
    Area found;
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("window\t" + title + "\t"))
        {
            auto f = juce::StringArray::fromTokens (line, "\t", "");
            found = { f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue(), f[5].getIntValue() };
        }
    return found;
}

juce::String at (Area window, int x, int y) { return juce::String (window.getX() + x) + "," + juce::String (window.getY() + y); }

// The controller rows: four for velocities, aftertouch and the bender, then
// controllers 0 to 127; a state numbers them from 1.
constexpr int volumeRow = 4 + 7 + 1, learntRow = 4 + 20 + 1;

using ControllerWindowHost = SineWindowTest;

// Clear frees the volume controller, row "7 - Volume" and Assign bring it
// back, Learn takes the next controller of the run (CC 20 at 8 s); a render
// of the assigned state moves the master volume with CC 7, and keeps the map.
TEST_F (ControllerWindowHost, ClearAssignAndLearnReachTheStateAndTheSound)
{
    // Where the window opens, and what it shows.
    auto first = editor ({ "--right-click", masterKnob, "--pause", "300", "--shot-screen", file ("cpc.png").getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto window = windowNamed (first.output, "CPC");
    ASSERT_FALSE (window.isEmpty()) << first.output;

    // The content's layout: table at (11, 60), rows of 26 under a 26-pixel
    // header; the buttons in the bottom-right corner.
    const int w = window.getWidth(), h = window.getHeight();
    const auto assign = at (window, w - 109, h - 31), learn = at (window, w - 76, h - 33), clear = at (window, w - 43, h - 33);
    const auto volume = at (window, 120, 60 + 26 + 26 * 11 + 13);

    const double rate = 48000.0;
    const auto midi = file ("cc20.mid");
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 16.0 * 960); // 8 s at 120 BPM
        juce::MidiFile m;
        m.setTicksPerQuarterNote (960);
        m.addTrack (track);
        juce::FileOutputStream out (midi);
        ASSERT_TRUE (out.openedOk() && m.writeTo (out));
    }
    const auto cleared = file ("cpc-cleared.state"), assigned = file ("cpc-assigned.state"), learnt = file ("cpc-learnt.state");
    auto r = editor ({ "--audio", "--midi", midi.getFullPathName(),
                       "--right-click", masterKnob, "--pause", "300", "--click", clear, "--pause", "200",
                       "--state-out", cleared.getFullPathName(),
                       "--right-click", masterKnob, "--pause", "300", "--click", volume, "--click", assign, "--pause", "200",
                       "--state-out", assigned.getFullPathName(),
                       "--right-click", masterKnob, "--pause", "300", "--click", learn, "--pause", "9000",
                       "--state-out", learnt.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (controlRows (cleared, "M-Master Vol"), std::set<int> {}) << r.output;
    EXPECT_EQ (controlRows (assigned, "M-Master Vol"), std::set<int> { volumeRow }) << r.output;
    EXPECT_EQ (controlRows (learnt, "M-Master Vol"), std::set<int> { learntRow }) << r.output;
    // Learn was armed before the controller came.
    const auto learnClick = framesOf (r.output, "click", 3);
    ASSERT_GT (learnClick.second, 0) << r.output;
    EXPECT_LT (learnClick.second, (juce::int64) (8.0 * rate)) << r.output;

    // A render of the assigned state: the master volume follows CC 7 from
    // 0.5 s, and the map stays when the state is loaded and saved again.
    const auto cc7 = file ("cc7.mid");
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 960.0); // 0.5 s
        juce::MidiFile m;
        m.setTicksPerQuarterNote (960);
        m.addTrack (track);
        juce::FileOutputStream out (cc7);
        ASSERT_TRUE (out.openedOk() && m.writeTo (out));
    }
    const auto rendered = file ("cpc-rendered.state");
    auto render = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", file ("cpc.wav").getFullPathName(),
                                     "--state-in", assigned.getFullPathName(), "--param", paramArg (QNGRow::mMasterVol, 0.25f), "--midi", cc7.getFullPathName(),
                                     "--seconds", "1", "--state-out", rendered.getFullPathName() });
    ASSERT_EQ (render.exitCode, 0) << render.output;
    // The master volume spans 0 to 2.
    EXPECT_NEAR (storedRow (rendered, "M-Master Vol") / 2.0, 64.0 / 127.0, 0.01);
    EXPECT_EQ (controlRows (rendered, "M-Master Vol"), std::set<int> { volumeRow });

    // The cleared state in a fresh instance: the volume controller a new
    // instance starts with stays free, and CC 7 leaves the master volume alone.
    const auto reloaded = file ("cpc-cleared-reloaded.state");
    render = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", file ("cpc-cleared.wav").getFullPathName(),
                                "--state-in", cleared.getFullPathName(), "--param", paramArg (QNGRow::mMasterVol, 0.25f), "--midi", cc7.getFullPathName(),
                                "--seconds", "1", "--state-out", reloaded.getFullPathName() });
    ASSERT_EQ (render.exitCode, 0) << render.output;
    EXPECT_NEAR (storedRow (reloaded, "M-Master Vol") / 2.0, 0.25, 0.01);
    EXPECT_EQ (controlRows (reloaded, "M-Master Vol"), std::set<int> {});
}
} // namespace controllerwindowhost
