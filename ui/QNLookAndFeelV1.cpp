/*
 * Holds the dark palette and paints or measures popup menus, scroll bars, combo-box text and
 * labels, leaving several other paint hooks empty. The constructor fills the colour table and
 * loads the tick strip, which the paint methods read back later. A popup row goes through two
 * methods: getIdealPopupMenuItemSize reserves its space, then drawPopupMenuItem paints it. Both
 * choose the text and font through isModeKey and modeKeyFont, and those choices must stay alike,
 * or a row is measured for one string and painted with another.
 */
#include "QNLookAndFeelV1.h"

#include "QNImageControl.h"
#include "QNImageIndexComboBox.h"
#include "QNLookAndFeelWhite.h"
#include "QNSharedInstance.h"

#include <BinaryDataCommon.h>

const QNFontInfo QNLookAndFeelV1::widgetFontInfo_ ("DINPro", "Regular", 16.0f);
const QNFontInfo QNLookAndFeelV1::tabFontInfo_ ("NorvikTab", "Regular", 16.0f);

QNLookAndFeelV1::QNLookAndFeelV1()
{
    // drawPopupMenuItem checks this image with isValid, so an invalid one leaves rows without a
    // tick but still indented.
    tickImage = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_461, BinaryDataCommon::temp_binary_data_461Size);

    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffeeeeee));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaae2f7));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::Label::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    // The first byte is alpha, so 0x00000000 is fully transparent and whatever lies behind the
    // editor shows through.
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff006088));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffdcdcdc));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3c3c3c));
}

QNLookAndFeelV1::~QNLookAndFeelV1() = default;

QNLookAndFeelV1& QNLookAndFeelV1::getDefault()
{
    return QNSharedInstance<QNLookAndFeelV1>::get();
}

namespace
{
// The embedded Chinese face has no Latin letters: a mode key whose shown text
// has no CJK character (an English translation, or the key itself) is set in
// the English body face so that it does not come out as empty boxes.
juce::Font modeKeyFont (const juce::String& shown)
{
    // One character at or above 0x2e80, where the CJK blocks begin, settles it: a text starting
    // with U+6ED1 gets the Chinese face, while "Slide" runs to its end and gets the English one,
    // as does an empty string.
    for (auto p = shown.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x2e80)
            return QNLookAndFeelWhite::textCNFontInfo_.getFont();
    return QNLookAndFeelWhite::textENFontInfo_.getFont();
}
} // namespace

// Compares the whole text without regard to case: "LMOFF" matches, "lmOff 2" does not. Callers
// must pass the raw key, since a translated text would no longer match.
bool QNLookAndFeelV1::isModeKey (const juce::String& text)
{
    static const char* const keys[] = { "kbMode", "instMode", "soloMode", "strMode", "glissMode",
                                        "lmSlide", "lmSample", "lmHp", "lmOff" };
    for (auto* key : keys)
        if (text.equalsIgnoreCase (key))
            return true;
    return false;
}

// Ignores the bar's position and size and relies on the 15 pixels of getDefaultScrollbarWidth: a 5
// pixel thumb starting at 5 leaves 5 on either side. Change these numbers together.
void QNLookAndFeelV1::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int, int, int, int, bool vertical,
                                     int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
    {
        // Moves a channel a fifth of the way towards 255. The thumb's 0x3c is 60, and 255 - 195 *
        // 0.8 gives 99. Alpha is passed on unchanged, so a translucent thumb stays translucent
        // under the mouse.
        auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * 0.8f); };
        thumb = juce::Colour (lighten (thumb.getRed()), lighten (thumb.getGreen()), lighten (thumb.getBlue()), thumb.getAlpha());
    }
    g.setColour (thumb);
    if (vertical)
        g.fillRoundedRectangle (5.0f, (float) thumbStart, 5.0f, (float) thumbSize, 4.0f);
    else
        g.fillRoundedRectangle ((float) thumbStart, 5.0f, (float) thumbSize, 5.0f, 4.0f);
}

int QNLookAndFeelV1::getDefaultScrollbarWidth() { return 15; }

// These empty overrides are needed: without them the V3 base would paint its own button and editor
// bodies.
void QNLookAndFeelV1::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}
void QNLookAndFeelV1::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) {}
void QNLookAndFeelV1::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void QNLookAndFeelV1::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    // Drawn after the fill, because the one pixel frame lies inside the same rectangle and would
    // be covered otherwise.
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawRect (0, 0, width, height, 1);
}

void QNLookAndFeelV1::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String&, const juce::Drawable* icon,
                                         const juce::Colour*)
{
    // A separator paints nothing, yet still takes up the row height given by
    // getIdealPopupMenuItemSize, so it shows as a gap.
    if (isSeparator)
        return;
    const int ax = area.getX(), ay = area.getY();
    // Leaves one pixel free on each side, so a 150 x 24 row gives 148 x 22. The clamp keeps tiny
    // areas from producing negative sizes.
    const int rw = juce::jmax (0, area.getWidth() - 2), rh = juce::jmax (0, area.getHeight() - 2);
    const juce::Rectangle<int> r (ax + 1, ay + 1, rw, rh);
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }
    g.setColour (findColour (juce::PopupMenu::textColourId));
    // Must follow setColour, which would reset the opacity. JUCE applies it to images as well, so
    // the tick and arrow of an inactive row fade along with its text.
    if (! isActive)
        g.setOpacity (0.3f);

    const bool modeKey = isModeKey (text);
    const auto shown = modeKey ? juce::translate (text) : text;
    auto font = modeKey ? modeKeyFont (shown) : getPopupMenuFont();
    // Caps the font for low rows: a 24 pixel row allows about 18.5, so a 16 high font is kept,
    // while an 18 pixel row cuts it to about 13.8.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // This column is reserved even when nothing is drawn in it, so that the texts of all rows line
    // up. With rh at 22 it is 27 wide.
    const int iconW = juce::jmin (rh * 5 / 4, rw);
    if (icon != nullptr)
    {
        // A ticked item's icon moves up by half its height, which brings the lower half of the
        // drawable into the row.
        const float dy = isTicked ? -(float) (icon->getHeight() / 2) : 0.0f;
        icon->draw (g, 1.0f, juce::AffineTransform::translation ((float) (ax + 1), (float) (ay - 1) + dy));
    }
    else if (tickImage.isValid())
    {
        // With a 44 high strip each frame is 22 high, and the ticked one starts at 22. A quarter
        // of the strip is half a frame, so subtracting it centres the frame: for rh 22 the top is
        // ay + 1 + 11 - 11.
        const int stripHeight = tickImage.getHeight();
        const int half = stripHeight / 2;
        const auto frame = tickImage.getClippedImage ({ 0, isTicked ? half : 0, tickImage.getWidth(), half });
        g.drawImageAt (frame, ax + 2, ay + 1 + rh / 2 - stripHeight / 4);
    }

    int rem = rw - iconW;
    if (hasSubMenu)
    {
        // The arrow's space is taken out of the text width, so the text cannot run beneath it: 148
        // - 27 leaves 121, and 31 for the arrow leaves 90.
        const int arrowW = juce::jmin (rem, 31);
        const auto arrow = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_901, BinaryDataCommon::temp_binary_data_901Size);
        if (arrow.isValid())
            g.drawImageAt (arrow, ax + 1 + rw - arrowW, ay + rh / 2 - 10);
        rem -= arrowW;
    }
    g.drawFittedText (shown, ax + 1 + iconW, ay + 1, juce::jmax (0, rem), rh, juce::Justification::centredLeft, 1);
}

// Virtual, and used for both measuring and painting, so a derived skin that overrides it changes
// the two together.
juce::Font QNLookAndFeelV1::getPopupMenuFont() { return widgetFontInfo_.getFont(); }

void QNLookAndFeelV1::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                 int& idealHeight)
{
    // The standard height passed in is ignored. Separators return early with 150 x 24.
    idealHeight = 24;
    idealWidth = 150;
    if (isSeparator)
        return;
    const bool modeKey = isModeKey (text);
    const auto shown = modeKey ? juce::translate (text) : text;
    const auto font = modeKey ? modeKeyFont (shown) : getPopupMenuFont();
    // Rounds up so that a fraction of a pixel cannot squeeze the text: 60.2 becomes 61 + 44 = 105.
    // Of the 44, the row inset takes 2 and the icon column 27, leaving 15 spare.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (shown)) + 44;
}

void QNLookAndFeelV1::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font QNLookAndFeelV1::getComboBoxFont (juce::ComboBox&) { return widgetFontInfo_.getFont(); }

void QNLookAndFeelV1::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Looks for the class name inside the run-time type name because compilers decorate that name
    // differently. Renaming the class silently ends the match. Matching boxes get an empty label,
    // which hides JUCE's own text.
    const juce::String typeName (typeid (box).name());
    if (typeName.contains ("QNComboBoxV1"))
    {
        label.setBounds (0, 0, 0, 0);
    }
    else
    {
        const int w = box.getWidth(), h = box.getHeight();
        // Wider boxes keep 20 pixels on the right free of text, so 60 gives a 40 pixel label. At
        // 59 or less the label takes the full width.
        label.setBounds (0, 0, w <= 59 ? w : w - 20, h);
    }
    auto font = getComboBoxFont (box);
    // These two boxes are recognised by component name, so a rename brings back the normal font
    // height.
    if (box.getName() == "seqQuantizeBox" || box.getName() == "seqTimeSignatureBox")
        font.setHeight (14.0f);
    label.setFont (font);
}

void QNLookAndFeelV1::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Labels inside this kind of combo box get neither text nor outline.
    if (dynamic_cast<QNImageIndexComboBox*> (label.getParentComponent()) != nullptr)
        return;
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    // During editing the text is left to the inline editor, otherwise it would show twice. Each
    // branch sets the outline colour for the drawRect at the end.
    if (! label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        const auto font = label.getFont();
        g.setFont (font);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // Allows as many whole lines as fit, and at least one: a 40 high area with a 16 high font
        // gives 2.
        const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    g.drawRect (0, 0, label.getWidth(), label.getHeight(), 1);
}

// drawLabel does not use this: it takes the label's own font, so a change here leaves the text
// painted there alone.
juce::Font QNLookAndFeelV1::getLabelFont (juce::Label&) { return widgetFontInfo_.getFont(); }

void QNLookAndFeelV1::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                                        const juce::Slider::SliderStyle, juce::Slider&) {}

juce::Slider::SliderLayout QNLookAndFeelV1::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Other styles keep the empty default bounds. The text box bounds stay empty for every style,
    // so no JUCE value box appears.
    if (slider.getSliderStyle() == juce::Slider::LinearVertical)
        layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void QNLookAndFeelV1::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                                  const juce::Image*, bool) {}

juce::Font QNLookAndFeelV1::getTextSliderFont() { return widgetFontInfo_.getFont(); }

juce::Colour QNLookAndFeelV1::getTextSliderColour() { return juce::Colour (0xffdcdcdc); }
