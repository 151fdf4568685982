#include "UiTestSupport.h"

#include "QNLookAndFeel.h"
#include "QNLookAndFeelV1.h"
#include "QNLookAndFeelWhite.h"
#include "QNSharedInstance.h"
#include "QNWindowWhite.h"
#include "params/QNLocalisedStrings.h"

#include <gtest/gtest.h>

TEST (Skins, ColourTablesOfTheThreeSkins)
{
    struct Case
    {
        int id;
        juce::uint32 dark, white;
    };
    const Case cases[] = {
        { juce::TooltipWindow::backgroundColourId, 0xffd2d2d2, 0xffffee8a },
        { juce::TooltipWindow::outlineColourId, 0xffffffff, 0xff000000 },
        { juce::PopupMenu::backgroundColourId, 0xffeeeeee, 0xfff6f6f6 },
        { juce::ComboBox::textColourId, 0xffdcdcdc, 0xff000000 },
        { juce::Label::textColourId, 0xffdcdcdc, 0xff000000 },
        { juce::TextEditor::textColourId, 0xffffffff, 0xff00b0ec },
        { juce::TextEditor::highlightColourId, 0xff006088, 0xff00b0ec },
        { juce::Slider::textBoxTextColourId, 0xffffffff, 0xff0000ff },
        { juce::TextButton::textColourOnId, 0xffdcdcdc, 0xff000000 },
        { juce::ScrollBar::thumbColourId, 0xff3c3c3c, 0xbf000000 },
    };
    // The white skin builds its own dark base, not the dark skin's instance.
    QNSharedInstance<QNLookAndFeelWhite>::release();
    QNSharedInstance<QNLookAndFeelV1>::release();
    auto& white = QNLookAndFeelWhite::getDefault();
    EXPECT_FALSE (QNSharedInstance<QNLookAndFeelV1>::exists());
    auto& dark = QNLookAndFeelV1::getDefault();
    EXPECT_NE ((void*) &dark, (void*) &white);
    EXPECT_EQ (&QNLookAndFeelWhite::getDefault(), &white);
    for (const auto& c : cases)
    {
        EXPECT_EQ (dark.findColour (c.id).getARGB(), c.dark) << std::hex << c.id;
        EXPECT_EQ (white.findColour (c.id).getARGB(), c.white) << std::hex << c.id;
    }
    // ids the white skin adds; ids nobody sets keep JUCE's V3 value
    EXPECT_EQ (white.findColour (juce::ScrollBar::backgroundColourId).getARGB(), 0xfffafafaU);
    EXPECT_EQ (white.findColour (juce::ToggleButton::textColourId).getARGB(), 0xff000000U);
    juce::LookAndFeel_V3 v3;
    EXPECT_EQ (dark.findColour (juce::ListBox::outlineColourId), v3.findColour (juce::ListBox::outlineColourId));
    auto& label = QNLookAndFeel::getDefault();
    EXPECT_EQ (label.findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xff006092U);
    EXPECT_EQ (label.findColour (juce::ComboBox::arrowColourId).getARGB(), 0x7fd7aa5fU);
}

TEST (Skins, PopupItemSizesAndComboTextPlaces)
{
    auto& dark = QNLookAndFeelV1::getDefault();
    int w = 0, h = 0;
    dark.getIdealPopupMenuItemSize ({}, true, 17, w, h);
    EXPECT_EQ (w, 150);
    EXPECT_EQ (h, 24);
    dark.getIdealPopupMenuItemSize ("Open preset", false, 17, w, h);
    EXPECT_EQ (h, 24);
    EXPECT_EQ (w, (int) std::ceil (QNLookAndFeelV1::widgetFontInfo_.getFont().getStringWidthFloat ("Open preset")) + 44);
    int lw = 99, lh = 0;
    QNLookAndFeel::getDefault().getIdealPopupMenuItemSize ("Open preset", false, 22, lw, lh);
    EXPECT_EQ (lh, 15);
    EXPECT_EQ (lw, 99) << "the label skin leaves the width as given";
    QNLookAndFeel::getDefault().getIdealPopupMenuItemSize ({}, true, 22, lw, lh);
    EXPECT_EQ (lh, 15);

    for (const auto& [width, labelWidth] : { std::pair { 59, 59 }, std::pair { 60, 40 }, std::pair { 200, 180 } })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&dark);
        box.setSize (width, 26);
        juce::Label label;
        dark.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, labelWidth, 26)) << width;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 16.0f);
        box.setName ("seqQuantizeBox");
        dark.positionComboBoxText (box, label);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
        box.setLookAndFeel (nullptr);
    }
}

TEST (Skins, HoveredScrollBarThumbLightensByAFifth)
{
    auto& dark = QNLookAndFeelV1::getDefault();
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&dark);
    bar.setBounds (0, 0, 15, 100);
    for (const auto& [hovered, expected] : { std::pair { false, 0xff3c3c3cU }, std::pair { true, 0xff636363U } })
    {
        juce::Image image (juce::Image::ARGB, 15, 100, true);
        juce::Graphics g (image);
        dark.drawScrollbar (g, bar, 0, 0, 15, 100, true, 20, 40, hovered, false);
        EXPECT_EQ (image.getPixelAt (7, 40).getARGB(), expected);
        EXPECT_EQ (image.getPixelAt (2, 40).getARGB(), bar.findColour (juce::ScrollBar::backgroundColourId).getARGB());
    }
    bar.setLookAndFeel (nullptr);
}

TEST (Skins, TooltipPlacementByQuadrantAndItsPointer)
{
    auto& white = QNLookAndFeelWhite::getDefault();
    const juce::Rectangle<int> area (0, 0, 800, 600);
    const juce::String text ("Strum");
    const auto layout = white.layoutTooltipText (text, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 34.0f), h = (int) (layout.getHeight() + 32.0f);
    struct Case
    {
        juce::Point<int> mouse;
        int corner;
        juce::Point<int> topLeft;
    };
    const Case cases[] = {
        { { 100, 100 }, 0, { 104, 110 } },
        { { 700, 100 }, 1, { 700 - w - 12, 110 } },
        { { 100, 500 }, 2, { 104, 500 - h - 6 } },
        { { 700, 500 }, 3, { 700 - w - 12, 500 - h - 6 } },
        // on the centre lines: right of the vertical one counts as left, below the horizontal as above
        { { 400, 300 }, 0, { 404, 310 } },
        { { 401, 301 }, 3, { 401 - w - 12, 301 - h - 6 } },
    };
    for (const auto& c : cases)
    {
        const auto bounds = white.getTooltipBounds (text, c.mouse, area);
        EXPECT_EQ (white.getTooltipCorner(), c.corner);
        EXPECT_EQ (bounds, juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, w, h));
        // the pointer sits at the recorded corner, the opposite corner is round
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            white.drawTooltip (g, text, w, h);
        }
        const juce::Point<int> corners[] = { { 1, 1 }, { w - 2, 1 }, { 1, h - 2 }, { w - 2, h - 2 } };
        EXPECT_GT (image.getPixelAt (corners[c.corner].x, corners[c.corner].y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (corners[3 - c.corner].x, corners[3 - c.corner].y).getAlpha(), 0);
    }
    // wider than the area: cut to it and placed at its left edge
    const auto wide = white.getTooltipBounds (text, { 50, 50 }, { 0, 0, 20, 600 });
    EXPECT_EQ (wide.getX(), 0);
    EXPECT_EQ (wide.getWidth(), 20);
}

TEST (Skins, TooltipFontFollowsTheLanguage)
{
    auto& white = QNLookAndFeelWhite::getDefault();
    const int saved = QNLocalisedStrings::langType_.load();
    for (const auto& [lang, face] : { std::pair { 1, "FZHei-B01T" }, std::pair { 0, "Helvetica" } })
    {
        QNLocalisedStrings::langType_ = lang;
        const auto layout = white.layoutTooltipText ("x", juce::Colours::black);
        ASSERT_GT (layout.getNumLines(), 0);
        const auto font = layout.getLine (0).runs.getFirst()->font;
        const auto expected = QNFontInfo (face, "Regular", 12.0f).getFont();
        EXPECT_EQ (font.getTypefaceName(), expected.getTypefaceName());
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    }
    QNLocalisedStrings::langType_ = saved;
    // balanced lines no wider than 400
    const auto longLayout = white.layoutTooltipText (juce::String::repeatedString ("strum pattern ", 20), juce::Colours::black);
    EXPECT_GT (longLayout.getNumLines(), 1);
    EXPECT_LE (longLayout.getWidth(), 400.0f);
}

TEST (Skins, NamedWhiteWindowsPlaceTheirTitleButtons)
{
    QNWindowWhite window ("presetWindow", false, true);
    window.setSize (1000, 500);
    window.setVisible (true);
    uitest::drain();
    ASSERT_NE (window.getCloseButton(), nullptr);
    ASSERT_NE (window.getMaximiseButton(), nullptr);
    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    EXPECT_EQ (window.getCloseButton()->getBounds(), juce::Rectangle<int> (959, 22, 26, 26));
    EXPECT_EQ (window.getMaximiseButton()->getBounds(), juce::Rectangle<int> (922, 22, 26, 26));
    EXPECT_EQ (window.getBorderThickness(), juce::BorderSize<int> (0, 0, 11, 11));
    EXPECT_EQ (window.getContentComponentBorder(), juce::BorderSize<int> (0));
    EXPECT_FALSE (window.isOpaque());

    // not modal: the close button only hides the window
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    // modal: the run ends with 0 and the window hides
    window.setVisible (true);
    int result = -1;
    window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    window.closeButtonPressed();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return result >= 0; }));
    EXPECT_EQ (result, 0);
    EXPECT_FALSE (window.isVisible());
}
