// The riff page of the plug-in's window, hosted by the command-line host
// through the bundle and driven with real X input.

#include "host/EditorSession.h"
#include "host/HostRunner.h"
#include "support/TempRoot.h"

namespace riffpagehost
{
using namespace editorsession;

/** Places in the window (window pixels). */
namespace at
{
const char* const rifferTab = "120,24";
const Area rifferTabButton { 107, 11, 27, 27 };
// The control bar: the sync button and the well the tempo slider and the
// host's tempo label share.
const Area syncButton { 837, 545, 26, 26 }, tempoWell { 921, 545, 60, 26 };
} // namespace at

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

class RiffPageHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::server.existsAsFile())
            GTEST_SKIP() << "no Xvfb for a display of the test's own";
        setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    }
};

// One window: the page as a user first sees it, then the host turning riff
// sync on, which swaps the riff's tempo slider for the host's tempo and
// lights the sync button, and changes nothing else on the page.
TEST_F (RiffPageHost, ShowsThePageAndHostSyncSwapsOnlyTheTempoWell)
{
    const juce::StringArray actions { "--click", at::rifferTab, "--shot", file ("riff.png").getFullPathName(),
                                      "--state-out", file ("riff.state").getFullPathName(),
                                      "--param", "41=1", "--pause", "100",
                                      "--shot", file ("riff-sync.png").getFullPathName(),
                                      "--state-out", file ("riff-sync.state").getFullPathName(),
                                      "--key", "ctrl+shift+n", "--click", "675,558",
                                      "--shot-screen", file ("dice.png").getFullPathName(),
                                      "--param", "49=0.5", "--pause", "100",
                                      "--shot-screen", file ("dice-key.png").getFullPathName(),
                                      "--click", "603,244", "--state-out", file ("rolled.state").getFullPathName() };
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto first = load (file ("riff.png")), synced = load (file ("riff-sync.png"));
    ASSERT_TRUE (first.isValid() && synced.isValid()) << r.output;
    EXPECT_EQ (first.getBounds(), Area (0, 0, 1250, 580));
    EXPECT_GE (colours (first, first.getBounds()), 64);

    EXPECT_EQ (storedRow (file ("riff.state"), "R-Sync Toggle"), 0.0);
    EXPECT_EQ (storedRow (file ("riff-sync.state"), "R-Sync Toggle"), 1.0);
    EXPECT_GT (differingPixels (first, synced, at::tempoWell), 0);
    EXPECT_GT (differingPixels (first, synced, at::syncButton), 0);
    Outside o;
    EXPECT_EQ ((o = differingOutside (first, synced, { at::tempoWell, at::syncButton, at::rifferTabButton })).pixels, 0)
        << o.box.toString();

    // The dice: its panel beside the page, the key row turning its box and
    // circle, and a roll that replaces the new riff with notes of its own.
    EXPECT_EQ (occurrences (r.output, "window\tRiff Dice\t500\t41\t"), 1) << r.output;
    const auto dice = load (file ("dice.png")), turned = load (file ("dice-key.png"));
    ASSERT_TRUE (dice.isValid() && turned.isValid());
    // The panel's window sits at (500, 41) with its key box and circle inside.
    const Area keyBox { 500 + 41, 41 + 10, 60, 26 }, circle { 500 + 28, 41 + 128, 148, 148 };
    EXPECT_GT (differingPixels (dice, turned, keyBox), 0);
    EXPECT_GT (differingPixels (dice, turned, circle), 0);
    // Inside the panel nothing else changes. (Elsewhere on the screen a
    // transient window of the display may come and go between the two grabs.)
    const Area panel { 500, 41, 205, 307 };
    const auto origin = panel.getPosition();
    EXPECT_EQ ((o = differingOutside (dice.getClippedImage (panel), turned.getClippedImage (panel),
                                      { keyBox - origin, circle - origin })).pixels, 0)
        << o.box.toString();

    const auto before = stateDocument (file ("riff.state")), rolled = stateDocument (file ("rolled.state"));
    ASSERT_TRUE (before != nullptr && rolled != nullptr);
    const auto* riff = rolled->getChildByName ("Riff");
    ASSERT_NE (riff, nullptr);
    EXPECT_TRUE (riff->getStringAttribute ("Name").startsWith ("Untitled Riff")) << riff->getStringAttribute ("Name");
    EXPECT_GT (riff->getNumChildElements(), 0);
    EXPECT_FALSE (riff->isEquivalentTo (before->getChildByName ("Riff"), false));
}
} // namespace riffpagehost
