/*
 * Asks the dark, white and label skins for colours, sizes and layouts, and draws with them into
 * transparent images whose pixels are then read back. Each skin is fetched through getDefault(),
 * so its one instance is shared between tests. A component that borrows a skin is therefore handed
 * a null look-and-feel before it goes out of scope. The first test drops two of the shared
 * instances to see what building a skin brings up, and the language test changes a process-wide
 * setting and puts it back. The window test needs a running message loop; the drawing tests call
 * the skin's draw methods directly or snapshot a component.
 */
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
    // One colour id with the full ARGB value that the dark and the white skin must each give for
    // it.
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
    // The dark instance has to go as well: one left over from an earlier test would make the
    // exists() check below true whatever the white skin does.
    QNSharedInstance<QNLookAndFeelV1>::release();
    auto& white = QNLookAndFeelWhite::getDefault();
    // This must be asked before the next line, because fetching the dark skin brings its instance
    // into being.
    EXPECT_FALSE (QNSharedInstance<QNLookAndFeelV1>::exists());
    auto& dark = QNLookAndFeelV1::getDefault();
    // The casts compare bare addresses, whatever the relation between the two skin types.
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
    // A fresh V3 object supplies the expected colour, so JUCE's own default is not written down
    // here as a number.
    juce::LookAndFeel_V3 v3;
    EXPECT_EQ (dark.findColour (juce::ListBox::outlineColourId), v3.findColour (juce::ListBox::outlineColourId));
    auto& label = QNLookAndFeel::getDefault();
    EXPECT_EQ (label.findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xff006092U);
    EXPECT_EQ (label.findColour (juce::ComboBox::arrowColourId).getARGB(), 0x7fd7aa5fU);
}

// Covers menu row sizes, which differ between the skins, and the room a combo box leaves for its
// text.
TEST (Skins, PopupItemSizesAndComboTextPlaces)
{
    auto& dark = QNLookAndFeelV1::getDefault();
    int w = 0, h = 0;
    // A separator has no text to measure and takes the fixed size of 150 by 24.
    dark.getIdealPopupMenuItemSize ({}, true, 17, w, h);
    EXPECT_EQ (w, 150);
    EXPECT_EQ (h, 24);
    dark.getIdealPopupMenuItemSize ("Open preset", false, 17, w, h);
    EXPECT_EQ (h, 24);
    // The width is the text's width rounded up plus 44. Measuring with the skin's own font keeps
    // the sum right whatever typeface the machine supplies.
    EXPECT_EQ (w, (int) std::ceil (QNLookAndFeelV1::widgetFontInfo_.getFont().getStringWidthFloat ("Open preset")) + 44);
    // The width starts at 99 so that an overwritten value would show, and the height at 0 so that
    // the 15 must have come from the call.
    int lw = 99, lh = 0;
    QNLookAndFeel::getDefault().getIdealPopupMenuItemSize ("Open preset", false, 22, lw, lh);
    EXPECT_EQ (lh, 15);
    EXPECT_EQ (lw, 99) << "the label skin leaves the width as given";
    QNLookAndFeel::getDefault().getIdealPopupMenuItemSize ({}, true, 22, lw, lh);
    EXPECT_EQ (lh, 15);

    // From a width of 60 on, 20 pixels at the right are kept free of text: 60 leaves 40 and 200
    // leaves 180. At 59 the label gets the whole width.
    for (const auto& [width, labelWidth] : { std::pair { 59, 59 }, std::pair { 60, 40 }, std::pair { 200, 180 } })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&dark);
        box.setSize (width, 26);
        juce::Label label;
        dark.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, labelWidth, 26)) << width;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 16.0f);
        // The font height depends on the component's name: the same box drops from 16 to 14 once
        // it is renamed, so renaming such a box changes its look.
        box.setName ("seqQuantizeBox");
        dark.positionComboBoxText (box, label);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
        box.setLookAndFeel (nullptr);
    }
}

// A fifth of the way to white, per channel: 0x3c is 60, and 60 + (255 - 60) / 5 = 99, which is
// 0x63.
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
        // The thumb starts at 20 and is 40 long, so it spans y 20 to 60. Both pixels read below
        // are at y 40: x 7 is on the thumb, x 2 is beside it and must still show the background.
        dark.drawScrollbar (g, bar, 0, 0, 15, 100, true, 20, 40, hovered, false);
        EXPECT_EQ (image.getPixelAt (7, 40).getARGB(), expected);
        EXPECT_EQ (image.getPixelAt (2, 40).getARGB(), bar.findColour (juce::ScrollBar::backgroundColourId).getARGB());
    }
    bar.setLookAndFeel (nullptr);
}

// The tooltip goes to the side of the mouse that faces the middle of the area, and its pointer is
// drawn at the corner nearest the mouse.
TEST (Skins, TooltipPlacementByQuadrantAndItsPointer)
{
    auto& white = QNLookAndFeelWhite::getDefault();
    const juce::Rectangle<int> area (0, 0, 800, 600);
    const juce::String text ("Strum");
    const auto layout = white.layoutTooltipText (text, juce::Colours::black);
    // The box is the text layout plus 34 across and 32 down, cut to whole pixels. Taking it from
    // the layout keeps the expected places independent of the font's real width.
    const int w = (int) (layout.getWidth() + 34.0f), h = (int) (layout.getHeight() + 32.0f);
    // Corners are numbered 0 top left, 1 top right, 2 bottom left and 3 bottom right, in the order
    // of the corners array below.
    struct Case
    {
        juce::Point<int> mouse;
        int corner;
        juce::Point<int> topLeft;
    };
    // Offsets from the mouse: 4 right or 12 left of it, and 10 below or 6 above it. The area's
    // centre is (400, 300), so a mouse at (100, 100) puts the box at (104, 110), while one at
    // (700, 100) has the box end 12 pixels to its left.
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
        // The corner is a by-product of the getTooltipBounds call just made. drawTooltip is given
        // only a size, so it relies on that call having come first for the same mouse position.
        EXPECT_EQ (white.getTooltipCorner(), c.corner);
        EXPECT_EQ (bounds, juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, w, h));
        // the pointer sits at the recorded corner, the opposite corner is round
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            white.drawTooltip (g, text, w, h);
        }
        // One point just inside each corner. With this numbering 3 - corner is the diagonal
        // opposite: 0 pairs with 3, and 1 with 2.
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
    // The language is a static that other code in the process reads too, so the value found here
    // is written back after the loop.
    const int saved = QNLocalisedStrings::langType_.load();
    for (const auto& [lang, face] : { std::pair { 1, "FZHei-B01T" }, std::pair { 0, "Helvetica" } })
    {
        // The layout picks its font from the language at the time of the call, so this has to be
        // set before the text is laid out.
        QNLocalisedStrings::langType_ = lang;
        const auto layout = white.layoutTooltipText ("x", juce::Colours::black);
        ASSERT_GT (layout.getNumLines(), 0);
        const auto font = layout.getLine (0).runs.getFirst()->font;
        // The expected name goes through the same font lookup instead of being compared with the
        // face's literal name, since a machine without that face may yield another typeface.
        const auto expected = QNFontInfo (face, "Regular", 12.0f).getFont();
        EXPECT_EQ (font.getTypefaceName(), expected.getTypefaceName());
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    }
    QNLocalisedStrings::langType_ = saved;
    // balanced lines no wider than 400
    const auto longLayout = white.layoutTooltipText (juce::String::repeatedString ("strum pattern ", 20), juce::Colours::black);
    // The text is 20 times 14 characters, 280 in all, which is too long for one line of 400 pixels
    // at this font size.
    EXPECT_GT (longLayout.getNumLines(), 1);
    EXPECT_LE (longLayout.getWidth(), 400.0f);
}

// Follows one window from its title button layout to both ways of closing it.
TEST (Skins, NamedWhiteWindowsPlaceTheirTitleButtons)
{
    QNWindowWhite window ("presetWindow", false, true);
    window.setSize (1000, 500);
    window.setVisible (true);
    uitest::drain();
    ASSERT_NE (window.getCloseButton(), nullptr);
    ASSERT_NE (window.getMaximiseButton(), nullptr);
    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    // Measured from the right edge of the 1000-pixel window: the close button ends at 959 + 26 =
    // 985, 15 short of it, and the maximise button ends at 948, 11 left of the close button.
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
    // The run is expected to end with 0, so the start value has to be something else for the wait
    // below to notice the callback.
    int result = -1;
    // The last argument tells JUCE not to delete the window when the modal state ends, which is
    // essential because it lives on the stack.
    window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    window.closeButtonPressed();
    // JUCE delivers the modal result through the message loop, so the loop has to run before the
    // result can be read.
    EXPECT_TRUE (uitest::pumpUntil ([&] { return result >= 0; }));
    EXPECT_EQ (result, 0);
    EXPECT_FALSE (window.isVisible());
}

TEST (Skins, DarkPopupItemsAndLabels)
{
    auto& dark = QNLookAndFeelV1::getDefault();
    // Draws one row on a fresh transparent image, so any alpha found later was put there by the
    // skin.
    auto item = [&dark] (bool active, bool highlighted, bool ticked) {
        juce::Image image (juce::Image::ARGB, 150, 24, true);
        juce::Graphics g (image);
        dark.drawPopupMenuItem (g, { 0, 0, 150, 24 }, false, active, highlighted, ticked, false, "Neck", {}, nullptr, nullptr);
        return image;
    };
    // The point (140, 12) used below lies right of the short text, where only the row's background
    // can show.
    const auto highlight = dark.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    EXPECT_EQ (item (true, true, false).getPixelAt (140, 12), highlight);
    EXPECT_EQ (item (false, true, false).getPixelAt (140, 12), highlight) << "the highlight stays at full opacity when inactive";
    EXPECT_EQ (item (true, false, false).getPixelAt (140, 12).getAlpha(), 0);
    // the tick strip's lower frame marks a ticked item, the upper one is empty
    const auto ticked = item (true, false, true), plain = item (true, false, false);
    EXPECT_GT (ticked.getPixelAt (12, 12).getAlpha(), 200);
    EXPECT_EQ (plain.getPixelAt (12, 12).getAlpha(), 0);
    // inactive text is drawn at 30 %
    int maxActive = 0, maxInactive = 0;
    const auto inactive = item (false, false, false);
    for (int y = 0; y < 24; ++y)
        for (int x = 30; x < 150; ++x)
        {
            // The strongest pixel stands for the text's opacity, since glyph edges are antialiased
            // and fainter. The scan starts at x 30 to keep the tick column out of it.
            maxActive = juce::jmax (maxActive, (int) plain.getPixelAt (x, y).getAlpha());
            maxInactive = juce::jmax (maxInactive, (int) inactive.getPixelAt (x, y).getAlpha());
        }
    EXPECT_GT (maxActive, 200);
    EXPECT_NEAR (maxInactive, maxActive * 0.3, 12.0);

    // labels: no background, text and outline at half alpha when disabled
    juce::Label label ({}, "Gain");
    label.setLookAndFeel (&dark);
    // Red is set only so that a background fill would show up in the pixel at (70, 10), to the
    // right of the text.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setColour (juce::Label::outlineColourId, juce::Colours::white);
    label.setSize (80, 20);
    EXPECT_EQ (uitest::pixel (label, 0, 10).getARGB(), 0xffffffffU);
    EXPECT_EQ (uitest::pixel (label, 70, 10).getAlpha(), 0) << "no background fill";
    label.setEnabled (false);
    // Half of 255 is 127.5; the tolerance covers rounding in the drawing.
    EXPECT_NEAR (uitest::pixel (label, 0, 10).getAlpha(), 128, 2);
    label.setLookAndFeel (nullptr);
}

TEST (Skins, LabelSkinButtonsScrollBarsAndComboArrows)
{
    auto& skin = QNLookAndFeel::getDefault();
    juce::TextButton button;
    // The button's height picks the font: up to 16 gives 12, and 17 already gives 15.
    EXPECT_FLOAT_EQ (skin.getTextButtonFont (button, 16).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (skin.getTextButtonFont (button, 17).getHeight(), 15.0f);
    EXPECT_EQ (skin.getDefaultScrollbarWidth(), 12);
    EXPECT_TRUE (skin.areScrollbarButtonsVisible());

    // a thumb size of 0 draws the slot but no thumb
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&skin);
    auto draw = [&] (int thumb) {
        juce::Image image (juce::Image::ARGB, 12, 100, true);
        juce::Graphics g (image);
        skin.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, thumb, false, false);
        return image;
    };
    // The pixel at y 40 lies within the thumb, which runs from 20 to 60, so it can match the empty
    // slot only if no thumb was drawn.
    EXPECT_NE (draw (40).getPixelAt (6, 40), draw (0).getPixelAt (6, 40));
    bar.setLookAndFeel (nullptr);

    // a disabled box draws its arrows at 30 % of the arrow colour's alpha
    juce::ComboBox box;
    box.setLookAndFeel (&skin);
    box.setSize (100, 20);
    auto arrowAlpha = [&] {
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        // The button area is the right-hand 20 by 20 pixels from x 80; the pixel read back is at
        // its horizontal middle, in the upper half.
        skin.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box);
        return image.getPixelAt (90, 6);
    };
    const auto enabled = arrowAlpha();
    box.setEnabled (false);
    const auto disabled = arrowAlpha();
    EXPECT_NE (enabled, disabled);
    box.setLookAndFeel (nullptr);
}

TEST (Skins, WhiteTableHeaderAndShadowers)
{
    auto& white = QNLookAndFeelWhite::getDefault();
    // The names differ in one capital only: the match is case-sensitive, so "Tooltip" still gets a
    // shadow.
    juce::Component tip ("tooltip"), other ("Tooltip");
    EXPECT_EQ (white.createDropShadowerForComponent (tip), nullptr);
    EXPECT_NE (white.createDropShadowerForComponent (other), nullptr);
    EXPECT_EQ (white.getAlertBoxWindowFlags(), 0);

    // Here the match ignores case, unlike the tooltip name above: both spellings align the text
    // left, and another name leaves it centred.
    for (const auto& name : { juce::String ("centerLeft"), juce::String ("CENTERLEFT"), juce::String ("plain") })
    {
        juce::TableHeaderComponent header;
        header.setName (name);
        header.setLookAndFeel (&white);
        header.addColumn ("Name", 1, 200);
        header.setSize (200, 24);
        const auto image = uitest::snapshot (header);
        // Becomes the first column with a dark pixel, which is where the text begins; -1 keeps the
        // outer loop going. Only rows 4 to 19 are searched, to stay off the header's edges.
        int firstInk = -1;
        for (int x = 0; x < 200 && firstInk < 0; ++x)
            for (int y = 4; y < 20; ++y)
                if (image.getPixelAt (x, y).getRed() < 0x80)
                {
                    firstInk = x;
                    break;
                }
        if (name == "plain")
            EXPECT_GT (firstInk, 60) << "centred";
        else
            EXPECT_LT (firstInk, 12) << name << " is left-aligned";
        header.setLookAndFeel (nullptr);
    }
}
