/*
 * Gives the standard JUCE widgets one common look through a table of colours and a set of drawing
 * overrides. The constructor fills the table, and the drawing methods look colours up as they
 * paint. Where a method asks the widget itself, a colour set on that widget wins over the table;
 * popup menus, tooltips and table headers ask this object directly. Widgets hold the shared
 * instance from getDefault without owning it, so it has to outlive them.
 */
#include "QNLookAndFeel.h"

#include "QNClickButton.h"
#include "QNFontAlias.h"
#include "QNSharedInstance.h"

#include <BinaryDataCommon.h>

QNLookAndFeel::QNLookAndFeel()
{
    // Colours are ARGB with the alpha first: 0x0cffffff is white at 12 of 255, about 5 percent, so
    // what lies behind a text editor or combo box shows through.
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff006092));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff00b0ec));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffe8e8e8));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff006092));
    // Having a track colour in this table makes drawScrollbar paint a plain track; without it the
    // track would be shaded from the thumb colour.
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff1c1616));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1c1616));
    setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe8e8e8));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe8e8e8));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3c3737));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3c3737));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x0cffffff));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff00b0ec));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x7fd7aa5f));
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0x0cffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x0cffffff));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0x7fd7aa5f));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0xff494545));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
}

QNLookAndFeel::~QNLookAndFeel() = default;

QNLookAndFeel& QNLookAndFeel::getDefault()
{
    // Callers get a reference to the shared object and must not delete it.
    return QNSharedInstance<QNLookAndFeel>::get();
}

bool QNLookAndFeel::areScrollbarButtonsVisible() { return true; }

void QNLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int direction,
                                         bool vertical, bool highlighted, bool down)
{
    juce::LookAndFeel_V2::drawScrollbarButton (g, bar, width, height, direction, vertical, highlighted, down);
}

void QNLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    // si insets the slot and ti the thumb, one pixel further in. A bar 12 thick, the default
    // width, gets 0 and 1; one 20 thick gets 1 and 2.
    const float si = juce::jmin (width, height) > 15 ? 1.0f : 0.0f;
    const float ti = si + 1.0f;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Path slot;
    // A corner radius of half the slot's thickness makes its ends round.
    slot.addRoundedRectangle (fx + si, fy + si, fw - 2 * si, fh - 2 * si,
                              vertical ? (fw - 2 * si) * 0.5f : (fh - 2 * si) * 0.5f);
    juce::Path thumb;
    if (thumbSize > 0)
    {
        // thumbStart is already a position in the bar's own coordinates, so x or y is not added
        // along the bar's length. With start 30, size 40 and ti 1, a vertical thumb covers 31 to
        // 69.
        if (vertical)
            thumb.addRoundedRectangle (fx + ti, (float) thumbStart + ti, fw - 2 * ti, (float) thumbSize - 2 * ti, (fw - 2 * ti) * 0.5f);
        else
            thumb.addRoundedRectangle ((float) thumbStart + ti, fy + ti, (float) thumbSize - 2 * ti, fh - 2 * ti, (fh - 2 * ti) * 0.5f);
    }
    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    juce::Colour track1, track2;
    // A track colour on either the bar or this look is used for both ends of the gradient, which
    // makes it flat.
    if (bar.isColourSpecified (juce::ScrollBar::trackColourId) || isColourSpecified (juce::ScrollBar::trackColourId))
        track1 = track2 = bar.findColour (juce::ScrollBar::trackColourId);
    else
    {
        track1 = thumbColour.overlaidWith (juce::Colour (0x44000000));
        track2 = thumbColour.overlaidWith (juce::Colour (0x19000000));
    }
    // The gradient runs across the bar's thickness, not along it, and reaches its second colour at
    // 70 percent.
    if (vertical)
        g.setGradientFill (juce::ColourGradient (track1, fx, 0.0f, track2, fx + fw * 0.7f, 0.0f, false));
    else
        g.setGradientFill (juce::ColourGradient (track1, 0.0f, fy, track2, 0.0f, fy + fh * 0.7f, false));
    g.fillPath (slot);
    // A second pass over the same slot darkens the far side, from nothing at 60 percent to black
    // at about 10 percent on the edge.
    if (vertical)
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, fx + fw * 0.6f, 0.0f, juce::Colour (0x19000000), fx + fw, 0.0f, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, fy + fh * 0.6f, juce::Colour (0x19000000), 0.0f, fy + fh, false));
    g.fillPath (slot);

    // Without a thumb the track is all there is to draw.
    if (thumbSize <= 0)
        return;
    g.setColour (thumbColour);
    g.fillPath (thumb);
    {
        // The thumb is filled again in its right or lower half only, which makes a translucent
        // thumb colour denser there. The saved state ends the clip with this block, so that the
        // outline below goes round the whole thumb.
        juce::Graphics::ScopedSaveState state (g);
        if (vertical)
            g.reduceClipRegion (x + width / 2, y, width, height);
        else
            g.reduceClipRegion (x, y + height / 2, width, height);
        g.fillPath (thumb);
    }
    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumb, juce::PathStrokeType (0.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

int QNLookAndFeel::getDefaultScrollbarWidth() { return 12; }

void QNLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                          bool highlighted, bool down)
{
    // Pressed wins over highlighted. The hover alpha 0xbf, about 75 percent, replaces the alpha of
    // the background and is not multiplied with it.
    const auto fill = down ? background.contrasting (0.2f) : (highlighted ? background.withAlpha ((juce::uint8) 0xbf) : background);
    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 1.0f);
}

juce::Font QNLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size changes in one step: a button 16 high gets 12 point text, one 17 high gets 15.
    return QNFontAlias::font ("Verdana", buttonHeight <= 16 ? 12.0f : 15.0f, juce::Font::plain);
}

void QNLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets neither outline nor shadow.
    if (! editor.isEnabled())
        return;
    juce::Colour shadow;
    // A read-only editor keeps the plain outline even when it has the focus.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 1);
        g.setOpacity (1.0f);
        const auto s = editor.findColour (juce::TextEditor::shadowColourId);
        // The focused shadow has three quarters of its colour's alpha, so 200 becomes 150; the
        // result is held at 255 to fit the byte.
        shadow = s.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (s.getAlpha() * 0.75f)));
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
        g.setOpacity (1.0f);
        shadow = editor.findColour (juce::TextEditor::shadowColourId);
    }
    // The two extra rows move the lower edge of the 3-pixel bevel down past the editor, so that
    // less of the shadow shows at the bottom than at the other sides.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
}

void QNLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The border has the same colour as the table's menu background, so it shows only when that
    // background is changed.
    g.setColour (juce::Colour (0xffd2d2d2));
    g.drawRect (0, 0, width, height, 1);
}

void QNLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int&, int& idealHeight)
{
    // Only the height is set, and equally for separators and text items; the width stays as the
    // caller passed it.
    idealHeight = 15;
}

void QNLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                  juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    const float x = (float) bx, y = (float) by, w = (float) bw, h = (float) bh;
    juce::Path p;
    // Two triangles point up and down from the middle of the button area. In an area of 20 by 20
    // the upper one has its tip at y 5 and its base at y 9, the lower one its base at y 11 and its
    // tip at y 15, both from x 6 to 14.
    p.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    p.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
    // Disabling multiplies the colour's own alpha, so the table's arrow alpha of 127 falls to
    // about 38.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (p);
}

juce::Label* QNLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base look creates the label and this method only restyles it; ownership passes to the
    // caller.
    auto* box = juce::LookAndFeel_V2::createSliderTextBox (slider);
    box->setFont (QNFontAlias::font ("Helvetica", 8.5f, juce::Font::plain));
    box->setTooltip (slider.getTooltip());
    // These ids belong to the text editor that the label opens for typing, not to the label's own
    // text.
    box->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    box->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xcfffffff));
    box->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    box->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    box->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffeb9b0f));
    box->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00b0ec));
    return box;
}

void QNLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, QNFontAlias::font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain),
              findColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Text wraps at words to at most 400 pixels, with the lines kept to similar lengths.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    layout.draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}

void QNLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                bool drawTitleTextOnLeft)
{
    const auto background = window.getBackgroundColour();
    g.fillAll (background);
    // The title font takes 65 percent of the bar height, so a bar 20 high gives 13; the lower
    // limit keeps the size above zero.
    const auto font = QNFontAlias::font (juce::Font::getDefaultSansSerifFontName(), juce::jlimit (0.1f, 10000.0f, (float) h * 0.65f), juce::Font::bold);
    int textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height with its proportions kept, plus 4 pixels of space:
        // a 32 by 32 icon at font height 13 gives 17. The height test above prevents a division by
        // zero.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    textW = juce::jmin (titleSpaceW, textW + iconW);
    // Icon and title are centred as one block, but not left of the title space; the next step
    // pulls the block back if it would pass the right end.
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;
    if (icon != nullptr)
    {
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
    }
    // An explicit title colour from the window or this look is used as it is; otherwise the text
    // contrasts with the background, more strongly for the active window.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (background.contrasting (window.isActiveWindow() ? 0.7f : 0.4f));
    g.setFont (font);
    // The title is laid out from the left edge in a box 300 wide, independent of textX, and a
    // longer name is cut with an ellipsis.
    g.drawText (window.getName(), 0, 0, 300, h, juce::Justification::centredLeft, true);
}

juce::Button* QNLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Only the close button has a picture of its own; the other types come from the base look. The
    // caller takes ownership of the new button.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new QNClickButton (nullptr, BinaryDataCommon::temp_binary_data_502, BinaryDataCommon::temp_binary_data_502Size, {});
    return juce::LookAndFeel_V3::createDocumentWindowButton (buttonType);
}

void QNLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                   int titleBarH, juce::Button* minimiseButton,
                                                   juce::Button* maximiseButton, juce::Button* closeButton, bool)
{
    const int buttonW = titleBarH - titleBarH / 8;
    // Buttons are laid out from the right. With a bar at x 0, 300 wide and 24 high, each is 21
    // wide: close at 274, maximise at 248, minimise at 227.
    int x = titleBarX + titleBarW - buttonW - buttonW / 4;
    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, titleBarY, buttonW, titleBarH);
        // x moves on only for a button that exists, so without a close button the maximise button
        // takes its place.
        x -= buttonW + buttonW / 4;
    }
    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds (x, titleBarY, buttonW, titleBarH);
        x -= buttonW;
    }
    if (minimiseButton != nullptr)
        minimiseButton->setBounds (x, titleBarY, buttonW, titleBarH);
}

void QNLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    // Table headers share the scroll bar background, so changing that colour in the table changes
    // both.
    g.fillAll (findColour (juce::ScrollBar::backgroundColourId));
}
