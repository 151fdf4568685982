// What the effects pages show over time, through the real bundle in the
// command-line host on a display of the test's own (Mesa's software OpenGL):
// the delay's level fans while sound plays and once the delay is switched off.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "TempRoot.h"
#include "HostParamArg.h"

namespace fxdisplayhost
{
using editorsession::Area;

/** A page area in window pixels (the page lies at (1, 291) in the window). */
Area page (int x, int y, int w, int h) { return { x + 1, y + 291, w, h }; }

namespace at
{
const juce::String effectsTab ("261,24"), delayPage ("30,454"), pageSwitch ("98,463");
// Where the fans reach at their highest level: two half rings of radius 200
// below (327, 26) and (893, 26).
const Area fans = page (124, 24, 973, 206);
} // namespace at

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** How opaque the fan colour (0, 176, 236) lies over the idle picture at a
    pixel: 0 where the pixel is the idle one, 1 where it is the fan colour. */
float fanCover (juce::Colour idle, juce::Colour shown)
{
    const float fan[] = { 0.0f, 176.0f, 236.0f };
    const float a[] = { (float) idle.getRed(), (float) idle.getGreen(), (float) idle.getBlue() };
    const float b[] = { (float) shown.getRed(), (float) shown.getGreen(), (float) shown.getBlue() };
    // The channel where the fan colour stands furthest from the picture tells best.
    int c = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs (fan[k] - a[k]) > std::abs (fan[c] - a[c]))
            c = k;
    return std::abs (fan[c] - a[c]) < 40.0f ? 0.0f : (b[c] - a[c]) / (fan[c] - a[c]);
}

/** The highest cover of any pixel of the area, and how many pixels the fans cover at all. */
struct Cover
{
    float most = 0.0f;
    int pixels = 0;
};

Cover coverOf (const juce::Image& idle, const juce::Image& shown, Area area)
{
    Cover c;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const float f = fanCover (idle.getPixelAt (x, y), shown.getPixelAt (x, y));
            c.most = std::max (c.most, f);
            c.pixels += f > 0.05f ? 1 : 0;
        }
    return c;
}

using EffectsPageDisplayHost = editorsession::GuitarWindowTest;

// While strums play through the delay its fans show translucent over the
// page, each frame drawn afresh; switched off, the page shows as before
// within a frame and stays so.
TEST_F (EffectsPageDisplayHost, DelayFansAreTranslucentAndLeaveNothingOnceTheDelayIsOff)
{
    const auto idle = file ("fans-idle.png");
    const juce::File playing[] = { file ("fans-playing-1.png"), file ("fans-playing-2.png") };
    const juce::File off[] = { file ("fans-off-1.png"), file ("fans-off-2.png"), file ("fans-off-3.png") };
    const auto fanArea = juce::String (at::fans.getX()) + "," + juce::String (at::fans.getY()) + ","
                         + juce::String (at::fans.getWidth()) + "," + juce::String (at::fans.getHeight());
    juce::StringArray actions { "--audio", "--midi", HostInstall::strummedChords ("fan-strums.mid", 30.0).getFullPathName(),
                                "--param", paramArg (QNGRow::ampEnabled, 0.0f) };
    actions.addArray ({ "--click", at::effectsTab, "--wait-gl", "2", "--click", at::delayPage, "--shot", idle.getFullPathName(),
                        // The delay on: the fans move with the echoes for a while.
                        "--click", at::pageSwitch, "--wait-change", fanArea + ",10", "--grab", playing[0].getFullPathName(),
                        "--wait-change", fanArea + ",40", "--grab", playing[1].getFullPathName(),
                        // Off while the strums go on.
                        "--click", at::pageSwitch, "--pause", "300", "--shot", off[0].getFullPathName(), "--pause", "2700",
                        "--grab", off[1].getFullPathName(), "--pause", "2000", "--grab", off[2].getFullPathName() });
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_EQ (editorsession::occurrences (r.output, "no-gl\t"), 0) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "unchanged\t"), 0) << "the fans moved" << r.output;

    const auto before = editorsession::load (idle);
    ASSERT_TRUE (before.isValid()) << r.output;
    for (auto& shot : playing)
    {
        const auto c = coverOf (before, editorsession::load (shot), at::fans);
        EXPECT_GT (c.pixels, 2000) << shot.getFileName();
        // One layer of the fan colour is 0.18 of it (two where the edges meet).
        EXPECT_LT (c.most, 0.45f) << shot.getFileName();
    }
    for (auto& shot : off)
    {
        const auto after = editorsession::load (shot);
        ASSERT_TRUE (after.isValid()) << shot.getFileName();
        EXPECT_EQ (editorsession::differingPixels (before, after, at::fans), 0) << shot.getFileName();
    }
}
} // namespace fxdisplayhost
