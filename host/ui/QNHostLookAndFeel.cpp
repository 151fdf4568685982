/*
 * Gives the host's widgets their colours, fonts and painting. The constructor fills a colour
 * table, which the drawing methods read back through findColour, so a colour set on a single
 * scroll bar or label takes precedence over the table. Fonts derive from the one in font_, mostly
 * through defaultFont. paintPanel is static and uses fixed colours, so it works without an
 * instance.
 */
#include "QNHostLookAndFeel.h"

namespace quadrel
{
const QNHostFontInfo& QNHostLookAndFeel::font_()
{
    // Built at the first call, so static objects elsewhere can ask for it whatever their
    // initialisation order.
    static const QNHostFontInfo font ("Helvetica", "Regular", 12.0f);
    return font;
}

// Lives until the program exits. JUCE expects no component to be using a look and feel when it is
// destroyed, so components detach from it in their destructors.
QNHostLookAndFeel& QNHostLookAndFeel::getDefault()
{
    static QNHostLookAndFeel instance;
    return instance;
}

juce::Font QNHostLookAndFeel::defaultFont (float height)
{
    // A zero or negative height becomes 0.1.
    return font_().getFont().withHeight (juce::jlimit (0.1f, 10000.0f, height));
}

// Paints from the outside in, each fill leaving a border of the one before. For 100 x 80 with
// wellTop 20, the face is 98 x 78, the well's frame covers rows 20 to 76 and the well itself rows
// 21 to 75. The jmax calls turn a negative size into an empty one when the panel is very small.
void QNHostLookAndFeel::paintPanel (juce::Graphics& g, int width, int height, int wellTop)
{
    const juce::Colour rim (0xff4b4b4b);
    g.fillAll (rim);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2));
    g.setColour (rim);
    g.fillRect (3, wellTop, juce::jmax (0, width - 6), juce::jmax (0, height - wellTop - 3));
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRect (4, wellTop + 1, juce::jmax (0, width - 8), juce::jmax (0, height - wellTop - 5));
}

QNHostLookAndFeel::QNHostLookAndFeel()
{
    struct Entry
    {
        int id;
        // Alpha is the top byte: 0x0cffffff is white at 12 of 255.
        juce::uint32 argb;
    };
    const Entry colours[] = {
        { juce::PopupMenu::backgroundColourId, 0xffeeeeee },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffaae2f7 },
        { juce::PopupMenu::textColourId, 0xff000000 },
        { juce::TooltipWindow::backgroundColourId, 0xff006092 },
        { juce::TooltipWindow::outlineColourId, 0xff00b0ec },
        { juce::TooltipWindow::textColourId, 0xffe8e8e8 },
        { juce::ScrollBar::thumbColourId, 0xff4b4b4b },
        { juce::ScrollBar::trackColourId, 0xff1c1616 },
        { juce::ScrollBar::backgroundColourId, 0xff1e1e1e },
        { juce::Label::textColourId, 0xff787878 },
        { juce::TextButton::textColourOnId, 0xffe8e8e8 },
        { juce::TextButton::textColourOffId, 0xffe8e8e8 },
        { juce::TextButton::buttonColourId, 0xff3c3737 },
        { juce::TextButton::buttonOnColourId, 0xff3c3737 },
        { juce::TextEditor::backgroundColourId, 0x0cffffff },
        { juce::TextEditor::highlightColourId, 0xff316ac5 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0xff00b0ec },
        { juce::ComboBox::textColourId, 0xffd2d2d2 },
        { juce::ComboBox::outlineColourId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xffd2d2d2 },
        { juce::CaretComponent::caretColourId, 0xff787878 },
        { juce::AlertWindow::backgroundColourId, 0xff3c3c3c },
        { juce::AlertWindow::textColourId, 0xffd2d2d2 },
        { juce::AlertWindow::outlineColourId, 0xff4b4b4b },
    };
    for (const auto& c : colours)
        setColour (c.id, juce::Colour (c.argb));
}

void QNHostLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool)
{
    g.setColour (bar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (x, y, width, height);

    auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);
    if (mouseOver)
    {
        // Moves a channel a fifth of the way to 255: 0x4b is 75 and becomes 255 - 180 * 0.8 = 111.
        auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0 - (255.0 - c) * 0.8); };
        thumb = juce::Colour (lighten (thumb.getRed()), lighten (thumb.getGreen()), lighten (thumb.getBlue()),
                              thumb.getAlpha());
    }
    g.setColour (thumb);

    // The thumb is 5 pixels thick whatever the bar's size. In a vertical bar of the default 12
    // pixels it leaves 3 on the left and 4 on the right.
    if (vertical)
        g.fillRoundedRectangle (3.0f, (float) thumbStart, 5.0f, (float) thumbSize, 4.0f);
    else
        g.fillRoundedRectangle ((float) thumbStart, 5.0f, (float) thumbSize, 5.0f, 4.0f);
}

void QNHostLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawRect (0, 0, width, height, 1);
}

void QNHostLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                       const juce::String&, const juce::Drawable* icon, const juce::Colour*)
{
    // A separator is a blank row; its space comes from getIdealPopupMenuItemSize.
    if (isSeparator)
        return;

    const auto textColour = findColour (juce::PopupMenu::textColourId);
    const juce::Rectangle<int> r (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2),
                                  juce::jmax (0, area.getHeight() - 2));

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }

    auto font = getPopupMenuFont();
    // A row of 24 pixels allows 18.4, so the 16-high menu font stays as it is; a row of 13 shrinks
    // it to 10.
    const float maxHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight (maxHeight);

    // The column left of the text is kept with or without an icon, so the texts line up. A
    // 24-pixel row has an inner height of 22 and a column of 27.
    const int iconWidth = juce::jmin (r.getHeight() * 5 / 4, r.getWidth());

    if (icon != nullptr)
    {
        // A ticked icon moves up by half its height, so its lower half lands where the upper half
        // is otherwise.
        const int lift = isTicked ? icon->getHeight() / 2 : 0;
        icon->draw (g, 1.0f, juce::AffineTransform::translation ((float) r.getX(), (float) (area.getY() - 1 - lift)));
    }
    else if (isTicked)
    {
        juce::Path dot;
        dot.addEllipse ((float) (r.getX() + iconWidth / 2), (float) (r.getHeight() / 2), 3.0f, 3.0f);
        g.setColour (juce::Colour (0xff000000));
        g.strokePath (dot, juce::PathStrokeType (1.0f));
        g.fillPath (dot);
    }

    g.setColour (isActive ? textColour : textColour.withMultipliedAlpha (0.3f));
    g.setFont (font);
    g.drawFittedText (text, r.getX() + iconWidth, r.getY(), juce::jmax (0, r.getWidth() - iconWidth - 3), r.getHeight(),
                      juce::Justification::centredLeft, 1);
}

juce::Font QNHostLookAndFeel::getPopupMenuFont()
{
    return defaultFont (16.0f);
}

void QNHostLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                               int& idealHeight)
{
    idealHeight = 24;
    // In a 24-pixel row drawPopupMenuItem takes 32 of the 44 extra pixels: 2 for the inset, 27 for
    // the icon column and 3 at the right. The other 12 are spare.
    idealWidth = isSeparator ? 150 : (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 44;
}

juce::Font QNHostLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return defaultFont (16.0f);
}

void QNHostLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The host combo box is recognised by its own class name, as its
    // subclasses are meant to look like plain boxes.
    const bool hostBox = juce::String (typeid (box).name()).contains ("QNComboBox");
    const int width = box.getWidth();
    int labelWidth;
    // A 200-pixel box leaves 130 for the text here and 180 in a plain box. A box too narrow for
    // the deduction keeps its full width, so the label's width never turns negative.
    if (hostBox)
        labelWidth = width < 70 ? width : width - 70;
    else
        labelWidth = width < 60 ? width : width - 20;

    label.setBounds (8, 0, labelWidth, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (box.getJustificationType());
}

void QNHostLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label with this name, in upper or lower case, paints nothing at all, not even its frame.
    if (label.getName().equalsIgnoreCase ("vlabel"))
        return;

    // The label inside a combo box goes without a frame.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr)
    {
        g.setColour (juce::Colour (0xff3c3c3c));
        g.drawRect (0, 0, label.getWidth(), label.getHeight(), 1);
    }

    // During editing the text editor shows the text; drawing it here too would put it on screen
    // twice.
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = label.getFont();
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);

    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // The line count is what fits the height: 40 pixels with a 12-high font give 3 lines. A label
    // lower than its font still gets one.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::Font QNHostLookAndFeel::getLabelFont (juce::Label&)
{
    return defaultFont (12.0f);
}

void QNHostLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.setColour (juce::Colour (0xffdedede));
    g.setFont (font_().getFont());
    // The component name is the only text in the header, since drawTableHeaderColumn draws
    // nothing. A name that is too long ends in dots.
    g.drawText (header.getName(), 3, 0, header.getWidth() - 3, header.getHeight(), juce::Justification::centredLeft,
                true);
}
} // namespace quadrel
