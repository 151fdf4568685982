#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/SineFrequency.h"
#include "support/TempRoot.h"

#include <cmath>

// The sample editor through the bundle, as a user meets it: the Editor tab
// opens its window, the pitch filter keeps one note, a typed Tune moves every
// selected row, and the next note sounds retuned.

namespace sampleeditorhost
{
using namespace editorsession;

/** Places in the sample editor's window (its own pixels, as laid out at its first size). */
namespace in
{
const juce::Point<int> pitchFilter { 646, 756 };
const juce::Point<int> selectAll { 90, 35 };
const juce::Point<int> firstTuneCell { 717, 99 };
} // namespace in

const char* const editorTab = "355,24";

/** The window the host printed last with this title: its screen bounds (empty when none). */
juce::Rectangle<int> windowNamed (const juce::String& output, const juce::String& title)
{
    juce::Rectangle<int> found;
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("window\t" + title + "\t"))
        {
            auto f = juce::StringArray::fromTokens (line, "\t", "");
            found = { f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue(), f[5].getIntValue() };
        }
    return found;
}

juce::String point (juce::Rectangle<int> window, juce::Point<int> p)
{
    return juce::String (window.getX() + p.x) + "," + juce::String (window.getY() + p.y);
}

class SampleEditorHost : public WindowTest
{
};

// Pitch filter "E1(40)", select all, 30 typed into a Tune cell: note 40 of
// the same run sounds 30 cents higher than before (at 0.25 s and at 10 s).
TEST_F (SampleEditorHost, ATypedTuneRetunesTheNextNoteOfEveryFilteredSample)
{
    HostInstall::sines();
    const auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };

    // Where the window opens.
    auto first = editor ({ "--click", editorTab, "--pause", "200" });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto window = windowNamed (first.output, "Edit");
    ASSERT_FALSE (window.isEmpty()) << first.output;
    EXPECT_GE (window.getWidth(), 916);

    const double rate = 48000.0;
    const int tick = 960; // per beat, 120 BPM: 1920 ticks a second
    const auto midi = HostInstall::midiFile ("note40.mid", { { tick / 2, 0x90, 40, 100 },
                                                             { 5 * tick / 2, 0x80, 40, 0 },
                                                             { 20 * tick, 0x90, 40, 100 },
                                                             { 22 * tick, 0x80, 40, 0 } });
    const auto out = file ("sample-editor-tune.wav");
    auto r = editor ({ "--audio", "--midi", midi.getFullPathName(), "--out", out.getFullPathName(),
                       // The engine's own output: the amplifier stage and the effects stay out.
                       "--param", "205=0", "--param", "60=0", "--click", editorTab, "--pause", "200", "--click",
                       point (window, in::pitchFilter), "--pause", "200",
                       // The menu closed, the focused box steps to its next item.
                       "--key", "Escape", "--key", "Down", "--click", point (window, in::selectAll), "--click",
                       point (window, in::firstTuneCell), "--type", "30", "--key", "Return", "--pause", "12000" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto left = leftChannel (out);
    ASSERT_GT (left.size(), (size_t) (11.2 * rate)) << r.output;

    // The Tune cell was clicked (and then typed into) well before the second note.
    const auto cell = framesOf (r.output, "click", 3);
    ASSERT_GT (cell.first, 0) << r.output;
    ASSERT_LT (cell.second, (juce::int64) (8.0 * rate)) << r.output;

    const double before = sineFrequency (left, rate, (size_t) (0.45 * rate), (size_t) (1.2 * rate));
    const double after = sineFrequency (left, rate, (size_t) (10.2 * rate), (size_t) (10.95 * rate));
    ASSERT_GT (before, 0.0) << r.output;
    EXPECT_NEAR (1200.0 * std::log2 (after / before), 30.0, 1.0) << before << " Hz, then " << after << " Hz";
}
} // namespace sampleeditorhost
