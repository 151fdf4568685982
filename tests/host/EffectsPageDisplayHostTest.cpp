// What the effects and amplifier pages show, through the real bundle in the
// command-line host on a display of the test's own (Mesa's software OpenGL):
// the delay's level fans while sound plays and once the delay is switched
// off; captions, marks and menus that belong to what is shown.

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
const juce::String effectsTab ("261,24"), delayPage ("30,454"), pageSwitch ("98,463"), compPage ("30,364");
const juce::String ampTab ("214,24"), cabinetView ("1206,24"), slopeBox ("678,554"), gridBox ("951,517"), bandSwitch ("487,554");
const juce::String typeButton ("557,554"), lowCutType ("455,520");
// Where the fans reach at their highest level: two half rings of radius 200
// below (327, 26) and (893, 26).
const Area fans = page (124, 24, 973, 206);
// The amplifier page's model-row captions (above and below its buttons).
const Area modelCaptions { 1121, 60, 102, 46 };
// The centres of the fans (their inner edges lie 48 pixels below them).
const juce::Point<int> leftFanCentre = page (327, 26, 0, 0).getPosition(), rightFanCentre = page (893, 26, 0, 0).getPosition();
// Band 1's point (1 kHz, 0 dB) on the equaliser's curve panel.
const Area bandOnePoint = page (670, 130, 40, 30);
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

/** Pixels of the area brighter than level in every channel (text, marks). */
int brightPixels (const juce::Image& image, Area area, int level)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += c.getRed() > level && c.getGreen() > level && c.getBlue() > level ? 1 : 0;
        }
    return n;
}

/** How much bluer, on average, the pixels of a half circle of radius 48
    under a centre are than those of the half circles 6 pixels inside and
    outside it: a mark drawn along it shows as a positive contrast. */
double ringContrast (const juce::Image& image, juce::Point<int> centre)
{
    double on = 0.0, off = 0.0;
    int nOn = 0, nOff = 0;
    for (int y = centre.y; y <= centre.y + 56; ++y)
        for (int x = centre.x - 56; x <= centre.x + 56; ++x)
        {
            const double d = std::hypot ((double) (x - centre.x), (double) (y - centre.y));
            const double blue = image.getPixelAt (x, y).getBlue();
            if (std::abs (d - 48.0) < 0.7)
                on += blue, ++nOn;
            else if (std::abs (d - 42.0) < 0.7 || std::abs (d - 54.0) < 0.7)
                off += blue, ++nOff;
        }
    return on / juce::jmax (1, nOn) - off / juce::jmax (1, nOff);
}

/** The mean brightness (0 to 255) of an area. */
double meanBrightness (const juce::Image& image, Area area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness() * 255.0;
    return sum / juce::jmax (1, area.getWidth() * area.getHeight());
}

// The cabinet view shows no captions of the model buttons it hides; the
// delay page no rings where no fan is; the equaliser's switched-off band
// shows faded; the slope and grid menus open dark, as the pages are.
TEST_F (EffectsPageDisplayHost, CaptionsMarksAndMenusBelongToWhatIsShown)
{
    const juce::File shots[] = { file ("look-head.png"), file ("look-cabinet.png"), file ("look-eq-on.png"), file ("look-eq-off.png"),
                                 file ("look-slope-menu.png"), file ("look-delay.png"), file ("look-grid-menu.png") };
    const juce::StringArray actions { "--click", at::ampTab, "--shot", shots[0].getFullPathName(), "--click", at::cabinetView,
                                      "--pause", "700", "--shot", shots[1].getFullPathName(),
                                      // Band 1, the only one placed, switched off by its switch in the band row.
                                      "--click", at::effectsTab, "--wait-gl", "2", "--shot", shots[2].getFullPathName(),
                                      "--click", at::bandSwitch, "--shot", shots[3].getFullPathName(),
                                      // Made a low cut (the first of the type popup's five): the slope box replaces the gain field.
                                      "--click", at::typeButton, "--pause", "300", "--click", at::lowCutType, "--pause", "300",
                                      "--click", at::slopeBox, "--pause", "300",
                                      "--shot-screen", shots[4].getFullPathName(), "--key", "Escape",
                                      "--click", at::delayPage, "--shot", shots[5].getFullPathName(), "--click", at::gridBox,
                                      "--pause", "300", "--shot-screen", shots[6].getFullPathName(), "--key", "Escape" };
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    std::vector<juce::Image> images;
    for (auto& f : shots)
    {
        images.push_back (editorsession::load (f));
        ASSERT_TRUE (images.back().isValid()) << f.getFileName() << r.output;
    }
    EXPECT_GT (brightPixels (images[0], at::modelCaptions, 0x70), 20) << "the head view shows its captions";
    EXPECT_EQ (brightPixels (images[1], at::modelCaptions, 0x70), 0) << "the cabinet view hides them";

    // No mark along the fans' inner edges while no fan shows.
    for (auto centre : { at::leftFanCentre, at::rightFanCentre })
        EXPECT_LT (ringContrast (images[5], centre), 1.0) << centre.toString();

    // The switched-off band's point: fainter than the same point switched on.
    EXPECT_LT (meanBrightness (images[3], at::bandOnePoint) + 8.0, meanBrightness (images[2], at::bandOnePoint));

    // Each menu opens under its box, on the page's dark colours.
    for (auto [shot, below] : { std::pair { 4, page (647, 276, 60, 60) }, std::pair { 6, page (920, 239, 60, 36) } })
        EXPECT_LT (meanBrightness (images[(size_t) shot], below), 110.0) << shots[shot].getFileName();
}
} // namespace fxdisplayhost
