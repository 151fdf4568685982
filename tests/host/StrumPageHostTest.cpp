// The strummer page of the plug-in's window, hosted by the command-line host
// through the bundle and driven with real X input: what the chord slots, the
// chord map, the step grid and the switches change, the row keys' sound, and
// a pattern saved through the page's dialog.

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/TempRoot.h"

namespace strumpagehost
{
using namespace editorsession;

/** Places in the window (window pixels). */
namespace at
{
// The header's Strummer tab, lit while the pointer rests on it after its click.
const Area strumTabButton { 58, 10, 30, 30 };
const char* const strumTab = "73,24";
const Area map { 312, 306, 303, 78 }, slots { 312, 400, 303, 140 }, grid { 652, 316, 288, 224 }, labels { 964, 319, 130, 100 };
const Area adsr { 198, 362, 26, 26 }, pairs { 134, 349, 60, 92 }, rowKeys { 635, 316, 15, 224 };
} // namespace at

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

class StrumPageHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::server.existsAsFile())
            GTEST_SKIP() << "no Xvfb for a display of the test's own";
        setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    }
};

// One window, no audio: each gesture changes its row and only its part of the page.
TEST_F (StrumPageHost, GesturesChangeTheirRowsAndOnlyTheirPixels)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--shot", file ("strum.png").getFullPathName(),
                       "--click", "322,433", "--state-out", file ("strum-slot.state").getFullPathName(),
                       "--shot", file ("strum-slot.png").getFullPathName(),
                       "--click", "733,436", "--shot", file ("strum-grid.png").getFullPathName(),
                       "--click", "211,375", "--state-out", file ("strum-adsr.state").getFullPathName(),
                       "--shot", file ("strum-adsr.png").getFullPathName(),
                       "--param", "18=1", "--pause", "300", "--shot", file ("strum-on.png").getFullPathName(),
                       "--param", "18=0", "--pause", "300", "--shot", file ("strum-off.png").getFullPathName(),
                       "--click", "325,560", "--pause", "300", "--state-out", file ("strum-detect.state").getFullPathName(),
                       "--shot", file ("strum-detect.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto first = load (file ("strum.png")), slot = load (file ("strum-slot.png")), grid = load (file ("strum-grid.png")),
               adsr = load (file ("strum-adsr.png")), off = load (file ("strum-off.png")), detect = load (file ("strum-detect.png"));
    for (auto* image : { &first, &slot, &grid, &adsr, &off, &detect })
        ASSERT_TRUE (image->isValid()) << r.output;
    EXPECT_EQ (first.getBounds(), Area (0, 0, 1250, 580));
    EXPECT_GE (colours (first, Area (0, 290, 1250, 290)), 64);

    EXPECT_EQ (storedRow (file ("strum-slot.state"), "S-Chord Index"), 2.0);
    Outside o;
    EXPECT_EQ ((o = differingOutside (first, slot, { at::slots, at::map, at::strumTabButton })).pixels, 0) << o.box.toString();

    // A bar in the grid, the readout and the unsaved mark beside it.
    EXPECT_GT (differingPixels (slot, grid, at::grid), 0);
    EXPECT_GT (differingPixels (slot, grid, at::labels), 0);
    // (The slot clicked before may still settle from the refresh tick: its section is left out.)
    EXPECT_EQ ((o = differingOutside (slot, grid, { at::grid, at::labels, at::slots, at::map })).pixels, 0) << o.box.toString();

    // The ADSR switch swaps the body-resonance pair for the mute-depth pair.
    EXPECT_EQ (storedRow (file ("strum-adsr.state"), "S-ADSR Switch"), 1.0);
    EXPECT_GT (differingPixels (grid, adsr, at::pairs), 0);
    EXPECT_EQ ((o = differingOutside (grid, adsr, { at::adsr, at::pairs, at::grid, at::labels })).pixels, 0) << o.box.toString();

    // Strum on and off from the host light and dim the row keys.
    const auto on = load (file ("strum-on.png"));
    ASSERT_TRUE (on.isValid());
    EXPECT_GT (differingPixels (adsr, on, at::rowKeys), 0);
    EXPECT_GT (differingPixels (on, off, at::rowKeys), 0);

    // Detect mode replaces the slots with the detected chord.
    EXPECT_EQ (storedRow (file ("strum-detect.state"), "S-Chord Mode"), 1.0);
    EXPECT_GT (differingPixels (off, detect, at::slots), 1000);
}

// With the sine database: a row key sounds the strum action while held and
// nothing is heard before it.
TEST_F (StrumPageHost, RowKeySoundsWhileHeld)
{
    HostInstall::sines();
    const auto out = file ("strum-rowkey.wav");
    auto r = editor ({ "--audio", "--out", out.getFullPathName(), "--param", "18=1", "--click", at::strumTab, "--pause", "300",
                       "--click", "322,433", "--pause", "300", "--hold", "642,435,1500", "--pause", "300" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto left = leftChannel (out);
    ASSERT_FALSE (left.empty()) << r.output;
    const auto key = framesOf (r.output, "hold", 0);
    ASSERT_GT (key.first, 0) << r.output;
    EXPECT_LT (rms (left, 0, key.first), 1.0e-4) << "nothing before the key";
    EXPECT_GT (rms (left, key.first + 4 * 512, key.second), 0.005);
}

// A pattern saved through the page's dialog, as a user types it.
TEST_F (StrumPageHost, PatternSavedThroughTheDialog)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--click", "733,436", "--click", "720,560", "--pause", "300",
                       "--type", "Groove", "--click", "977,730", "--pause", "300",
                       "--shot", file ("strum-saved.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_TRUE (r.output.contains ("window\tpresetSaveDialog\t540\t432\t520\t336")) << r.output;
    juce::Array<juce::File> found;
    TempRoot::get().findChildFiles (found, juce::File::findFiles, true, "Groove.strumseq");
    ASSERT_EQ (found.size(), 1) << r.output;
    const auto text = found[0].loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("<Note")) << text;
}
} // namespace strumpagehost
