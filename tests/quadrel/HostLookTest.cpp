// The host's font table and look-and-feel: face resolution, the embedded
// faces, and the drawing rules that are easy to get subtly wrong.

#include "QNComboBox.h"
#include "QNHostFontInfo.h"
#include "QNHostLookAndFeel.h"

#include <gtest/gtest.h>

namespace quadrel
{
namespace
{
// Checks just the face index. The last two rows expect 3, the same index as Helvetica Regular, so
// an index of 3 alone can't tell a real match from the fallback.
TEST (HostFonts, FamilyAndStyleResolveToTheirFace)
{
    struct Case
    {
        const char* family;
        const char* style;
        int face;
    };
    const Case cases[] = {
        { "DINPro", "Regular", 0 },    { "DINPro", "Medium", 1 },       { "DINPro", "Bold", 2 },
        { "Helvetica", "Regular", 3 }, { "Helvetica", "Bold", 4 },      { "HelveticaNeue LT 67 MdCn", "Regular", 5 },
        { "FZHei-B01T", "Regular", 6 }, { "FZDaHei-B02T", "Regular", 7 }, { "NorvikTab", "Italic", 8 },
        { "DINPro", "regular", 3 }, // case counts: not a table pair, not installed -> default face
        { "No Such Family", "Regular", 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QNHostFontInfo (c.family, c.style, 12.0f).face, c.face) << c.family << " / " << c.style;
}

// The fallback replaces the requested size as well as the face: 40 is asked for and 13 comes back.
// Comparing typeface pointers shows that the font shares the table's own object rather than an
// equal copy.
TEST (HostFonts, UnknownFamilyFallsBackToTheDefaultFaceAtThirteen)
{
    const QNHostFontInfo info ("No Such Family", "Light", 40.0f);
    EXPECT_EQ (info.face, 3);
    EXPECT_EQ (info.size, 13.0f);
    EXPECT_EQ (info.getFont().getTypefacePtr(), QNHostFontInfo::fts_()[3].getTypefacePtr());
}

TEST (HostFonts, EmbeddedFacesDecodeAndHeightsClamp)
{
    // The names are read from the decoded typefaces, not from the family names used for lookup.
    // Entry 0, which DINPro Regular resolves to, therefore calls itself DejaVu Sans.
    juce::StringArray names;
    for (const auto& font : QNHostFontInfo::fts_())
    {
        // Has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        names.add (font.getTypefacePtr()->getName());
    }
    EXPECT_EQ (names[3], "Liberation Sans");
    EXPECT_EQ (names[0], "DejaVu Sans");
    EXPECT_EQ (names[6], "Droid Sans Fallback");

    // A face used by name in the value boxes really is the embedded one.
    const auto din = QNHostFontInfo ("DINPro", "Regular", 16.0f).getFont();
    EXPECT_EQ (din.getTypefacePtr(), QNHostFontInfo::fts_()[0].getTypefacePtr());
    EXPECT_FLOAT_EQ (din.getHeight(), 16.0f);
    // Heights are held between 0.1 and 10000, so a request for 0 still gives a usable font and a
    // million is cut down to 10000.
    EXPECT_FLOAT_EQ (QNHostFontInfo ("Helvetica", "Regular", 0.0f).getFont().getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (QNHostFontInfo ("Helvetica", "Regular", 1.0e6f).getFont().getHeight(), 10000.0f);
    // A typeface with no usable glyphs would measure close to zero, so a width above 20 shows that
    // real outlines were loaded.
    EXPECT_GT (QNHostLookAndFeel::defaultFont (16.0f).getStringWidthFloat ("Quadrel"), 20.0f);
}

TEST (HostLook, PopupItemSizes)
{
    auto& look = QNHostLookAndFeel::getDefault();
    int w = 0, h = 0;
    // The standard height of 10 passed here has no effect on the result: a separator and a text
    // item both come out 24 high.
    look.getIdealPopupMenuItemSize ({}, true, 10, w, h);
    EXPECT_EQ (w, 150);
    EXPECT_EQ (h, 24);
    look.getIdealPopupMenuItemSize ("Quit", false, 10, w, h);
    // A text item is as wide as its text, rounded up to a whole pixel, plus 44.
    EXPECT_EQ (w, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Quit")) + 44);
    EXPECT_EQ (h, 24);
}

/** A combo box of another class, which the look places like any plain box. */
class OtherBox : public juce::ComboBox
{
};

TEST (HostLook, ComboTextWidthDependsOnTheBoxClass)
{
    struct Case
    {
        bool hostBox;
        int width;
        int labelWidth;
    };
    // Both a host box and another box are tried at width 65 and get labels of 65 and 45, so the
    // class decides the result as well as the width.
    const Case cases[] = { { true, 65, 65 }, { false, 65, 45 }, { true, 100, 30 }, { false, 50, 50 } };
    for (const auto& c : cases)
    {
        std::unique_ptr<juce::ComboBox> box;
        if (c.hostBox)
            box = std::make_unique<QNComboBox> (nullptr, nullptr, 0);
        else
            box = std::make_unique<OtherBox>();
        box->setSize (c.width, 20);
        juce::Label label;
        QNHostLookAndFeel::getDefault().positionComboBoxText (*box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 0, c.labelWidth, 20)) << c.hostBox << " " << c.width;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 16.0f);
    }
}

TEST (HostLook, HoveredScrollThumbIsLightened)
{
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&QNHostLookAndFeel::getDefault());
    for (bool hover : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 12, 100, true);
        {
            // The Graphics object gets its own scope so that drawing is finished before the pixels
            // are read.
            juce::Graphics g (image);
            QNHostLookAndFeel::getDefault().drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, hover, false);
        }
        // The thumb starts at 20 and is 40 long, so y 40 lies in its middle, while y 5 is on the
        // bare track above it.
        const auto thumb = image.getPixelAt (5, 40);
        const auto background = image.getPixelAt (10, 5);
        // Hovering moves the grey a fifth of the way to white: 75 + (255 - 75) / 5 = 111. The
        // track keeps its colour in both passes.
        EXPECT_EQ (thumb.getRed(), hover ? 111 : 75);
        EXPECT_EQ (thumb.getBlue(), hover ? 111 : 75);
        EXPECT_EQ (background.getARGB(), 0xff1e1e1eu);
    }
    bar.setLookAndFeel (nullptr);
}

TEST (HostLook, LabelsNamedVlabelDrawNothingAndComboLabelsHaveNoOutline)
{
    // The image starts fully transparent, so an alpha of 0 in the result means that nothing was
    // painted at that pixel.
    auto render = [] (juce::Label& label)
    {
        label.setSize (40, 20);
        label.setLookAndFeel (&QNHostLookAndFeel::getDefault());
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            QNHostLookAndFeel::getDefault().drawLabel (g, label);
        }
        label.setLookAndFeel (nullptr);
        return image;
    };

    // The label has text, so an empty picture proves that its name suppresses the text as well as
    // the outline.
    juce::Label hidden ("VLABEL", "123");
    const auto none = render (hidden);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (none.getPixelAt (x, y).getAlpha(), 0);

    // The pixel at x 0, halfway down, lies on the left edge, where an outline shows. The text is
    // empty so that it can't colour the sample.
    juce::Label plain ("plain", {});
    EXPECT_EQ (render (plain).getPixelAt (0, 10).getARGB(), 0xff3c3c3cu);

    // The label differs from the plain one by having a combo box as its parent, and that alone
    // removes the outline at the same pixel.
    OtherBox box;
    juce::Label inBox ("inBox", {});
    box.addAndMakeVisible (inBox);
    EXPECT_EQ (render (inBox).getPixelAt (0, 10).getAlpha(), 0);
    box.removeChildComponent (&inBox);
}
} // namespace
} // namespace quadrel
