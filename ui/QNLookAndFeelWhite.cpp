/*
 * Restyles the dark skin for light windows: its own palette, fonts chosen by language, bubble
 * tooltips, alert windows, title-bar buttons and table headers. The base constructor runs first,
 * and this one then overwrites its colours. A tooltip takes two calls that share state:
 * getTooltipBounds sizes the box and stores in tooltipCorner which corner points at the mouse, and
 * drawTooltip later shapes the bubble from it. Both lay out the text through layoutTooltipText, so
 * the measured and painted line breaks agree. Body text and table headers read the language
 * setting on each call instead of caching a font.
 */
#include "QNLookAndFeelWhite.h"

#include "FXClickButton.h"
#include "QNAlertWindow.h"
#include "QNDualStateButton.h"
#include "QNImageControl.h"
#include "QNSharedInstance.h"
#include "params/QNLocalisedStrings.h"

#include <BinaryDataCommon.h>

// The two body faces also serve the dark skin, whose modeKeyFont picks between them, so a change
// here alters its popup menus too.
const QNFontInfo QNLookAndFeelWhite::textENFontInfo_ ("Helvetica", "Regular", 12.0f);
const QNFontInfo QNLookAndFeelWhite::textCNFontInfo_ ("FZHei-B01T", "Regular", 12.0f);
const QNFontInfo QNLookAndFeelWhite::smallTitleENFontInfo_ ("Helvetica", "Bold", 12.0f);
const QNFontInfo QNLookAndFeelWhite::smallTitleCNFontInfo_ ("FZDaHei-B02T", "Regular", 14.0f);
const QNFontInfo QNLookAndFeelWhite::titleENFontInfo_ ("HelveticaNeue LT 67 MdCn", "Regular", 18.0f);
const QNFontInfo QNLookAndFeelWhite::titleCNFontInfo_ ("FZDaHei-B02T", "Regular", 16.0f);
const QNFontInfo QNLookAndFeelWhite::textSliderFontInfo_ ("DINPro", "Medium", 16.0f);
// The constructor reads this colour, so the skin must not be built from another source file's
// static initialiser, which may run before this line.
const juce::Colour QNLookAndFeelWhite::textColour_ (0xff000000);
const juce::Colour QNLookAndFeelWhite::titleColour_ (0xff3c3c3c);

QNLookAndFeelWhite::QNLookAndFeelWhite()
{
    // Every colour id set by the dark skin is set again below. An id added only to the dark table
    // would carry over into this skin as well.
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffffee8a));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfff6f6f6));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaae2f7));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::Label::textColourId, textColour_);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff00b0ec));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff00b0ec));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff0000ff));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xff000000));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xfffafafa));
    // Black at about three quarters opacity, so the track colour shows through the thumb.
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xbf000000));
}

QNLookAndFeelWhite::~QNLookAndFeelWhite() = default;

QNLookAndFeelWhite& QNLookAndFeelWhite::getDefault()
{
    return QNSharedInstance<QNLookAndFeelWhite>::get();
}

juce::Font QNLookAndFeelWhite::getBodyFont()
{
    // Language 1 selects the Chinese face and any other value the English one. The value is read
    // on each call, so a language switch takes effect at the next layout or paint.
    return QNLocalisedStrings::langType_.load() == 1 ? textCNFontInfo_.getFont() : textENFontInfo_.getFont();
}

// Shared by measuring and painting, so that text breaks into the same lines in both. The colour
// has no effect on the size.
juce::TextLayout QNLookAndFeelWhite::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (0.0f);
    s.setReadingDirection (juce::AttributedString::natural);
    s.append (text, getBodyFont(), colour);
    juce::TextLayout layout;
    // Lines are at most 400 wide. The balanced variant evens out their lengths, so a long tip does
    // not end in a line with a single word.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

std::unique_ptr<juce::DropShadower> QNLookAndFeelWhite::createDropShadowerForComponent (juce::Component& c)
{
    // JUCE names its tooltip window "tooltip". A DropShadower follows the component's rectangle,
    // which would not match the bubble's outline, so an empty pointer asks for no shadow.
    if (c.getName() == "tooltip")
        return {};
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colour (0x66000000), 10, { 0, 2 }));
}

juce::Font QNLookAndFeelWhite::getTextButtonFont (juce::TextButton&, int) { return getBodyFont(); }

juce::AlertWindow* QNLookAndFeelWhite::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    auto* window = new QNAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    // The window refers to this skin from here on, so the skin must outlive it. The caller takes
    // ownership of the returned window.
    window->setLookAndFeel (this);
    return window;
}

// No style flags: the alert gets no native title bar, no system shadow and no taskbar entry.
int QNLookAndFeelWhite::getAlertBoxWindowFlags() { return 0; }

void QNLookAndFeelWhite::drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) {}

void QNLookAndFeelWhite::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (p);
    g.setColour (juce::Colours::white);
    // The stroke is centred on the edge of the menu, so half of its 2 pixels fall outside and a 1
    // pixel white border remains visible.
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font QNLookAndFeelWhite::getPopupMenuFont() { return textENFontInfo_.getFont(); }

// A non-opaque window makes JUCE paint what lies behind it first, so the background does not have
// to cover every pixel.
void QNLookAndFeelWhite::preparePopupMenuWindow (juce::Component& window) { window.setOpaque (false); }

juce::Font QNLookAndFeelWhite::getComboBoxFont (juce::ComboBox&) { return textENFontInfo_.getFont(); }

juce::Font QNLookAndFeelWhite::getLabelFont (juce::Label&) { return textENFontInfo_.getFont(); }

// Places the tip on the side of the mouse that faces the middle of the parent. In an 800 x 600
// parent at the origin, a mouse at (700, 100) is right and not below, so the corner is 1 and the
// box ends 12 pixels left of the mouse and starts 10 below it.
juce::Rectangle<int> QNLookAndFeelWhite::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                                           juce::Rectangle<int> parent)
{
    const int centreX = parent.getX() + parent.getWidth() / 2;
    const int centreY = parent.getY() + parent.getHeight() / 2;
    const bool right = centreX < mouse.x;
    const bool below = centreY < mouse.y;
    // Bit 0 means the right half, bit 1 the lower half. makeTooltipBubble reads the same code, so
    // the two must change together.
    tooltipCorner = (below ? 2 : 0) + (right ? 1 : 0);
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // drawTooltip takes 30 off each dimension for its margins. The extra 4 and 2 absorb the
    // rounding down: a 200.6 wide layout gives 234, which leaves 204 for the text.
    const int w = (int) (layout.getWidth() + 34.0f);
    const int h = (int) (layout.getHeight() + 32.0f);
    const int x = mouse.x + (right ? -(w + 12) : 4);
    const int y = mouse.y + (below ? -(h + 6) : 10);
    // Fitting the box into the parent may move it, but the corner chosen above stays as it is.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parent);
}

// Builds a body inset by 5 pixels with three rounded corners; the fourth is drawn out into a point
// that touches the component's own corner. The rounding ends 12 pixels from the edge and the
// point's base 18, so sides under 30 would make the outline cross itself. The paddings in
// getTooltipBounds start above that.
juce::Path QNLookAndFeelWhite::makeTooltipBubble (int width, int height, int corner)
{
    const float w = (float) width, h = (float) height;
    juce::Path p;
    // The mask limits the code to 0 to 3: top left, top right, bottom left and bottom right, the
    // last handled by default.
    switch (corner & 3)
    {
        case 0:
            p.startNewSubPath (w - 5, 12); p.quadraticTo (w - 5, 5, w - 12, 5); p.lineTo (18, 5); p.lineTo (0, 0);
            p.lineTo (5, 18); p.lineTo (5, h - 12); p.quadraticTo (5, h - 5, 12, h - 5); p.lineTo (w - 12, h - 5);
            p.quadraticTo (w - 5, h - 5, w - 5, h - 12);
            break;
        case 1:
            p.startNewSubPath (w - 12, h - 5); p.quadraticTo (w - 5, h - 5, w - 5, h - 12); p.lineTo (w - 5, 18);
            p.lineTo (w, 0); p.lineTo (w - 18, 5); p.lineTo (12, 5); p.quadraticTo (5, 5, 5, 12); p.lineTo (5, h - 12);
            p.quadraticTo (5, h - 5, 12, h - 5);
            break;
        case 2:
            p.startNewSubPath (12, 5); p.quadraticTo (5, 5, 5, 12); p.lineTo (5, h - 18); p.lineTo (0, h);
            p.lineTo (18, h - 5); p.lineTo (w - 12, h - 5); p.quadraticTo (w - 5, h - 5, w - 5, h - 12);
            p.lineTo (w - 5, 12); p.quadraticTo (w - 5, 5, w - 12, 5);
            break;
        default:
            p.startNewSubPath (5, h - 12); p.quadraticTo (5, h - 5, 12, h - 5); p.lineTo (w - 18, h - 5); p.lineTo (w, h);
            p.lineTo (w - 5, h - 18); p.lineTo (w - 5, 12); p.quadraticTo (w - 5, 5, w - 12, 5); p.lineTo (12, 5);
            p.quadraticTo (5, 5, 5, 12);
            break;
    }
    // Closing also draws the one straight side that each case leaves out, such as the right edge
    // in case 0.
    p.closeSubPath();
    return p;
}

void QNLookAndFeelWhite::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    // Uses the corner stored by the latest getTooltipBounds call, so that call has to come first
    // for the same tip.
    g.fillPath (makeTooltipBubble (width, height, tooltipCorner));
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 15.0f, 15.0f, (float) juce::jmax (0, width - 30), (float) juce::jmax (0, height - 30) });
}

void QNLookAndFeelWhite::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

// The window that asks for a button takes ownership of it. Close and maximise share one overlay
// image, while other types fall through to the V3 button.
juce::Button* QNLookAndFeelWhite::createDocumentWindowButton (int buttonType)
{
    const auto overlay = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_462, BinaryDataCommon::temp_binary_data_462Size);
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        auto* b = new FXClickButton (nullptr, BinaryDataCommon::temp_binary_data_502, BinaryDataCommon::temp_binary_data_502Size, true);
        b->hoverImage = overlay;
        return b;
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        auto* b = new QNDualStateButton (
            nullptr,
            QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_902, BinaryDataCommon::temp_binary_data_902Size),
            QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_903, BinaryDataCommon::temp_binary_data_903Size));
        b->overlayImage = overlay;
        return b;
    }
    return juce::LookAndFeel_V3::createDocumentWindowButton (buttonType);
}

void QNLookAndFeelWhite::positionDocumentWindowButtons (juce::DocumentWindow& window, int titleBarX, int titleBarY,
                                                        int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                                        bool positionOnLeft)
{
    const auto name = window.getName();
    // Windows with these names ignore the title-bar arguments, including the left-hand option.
    // Their 26 pixel buttons sit 37 apart, measured from the right edge: for a width of 600 they
    // start at 559, 522 and 485.
    if (name == "Edit" || name == "presetWindow" || name == "CPC")
    {
        const int w = window.getWidth();
        if (closeButton != nullptr) closeButton->setBounds (w - 41, 22, 26, 26);
        if (maximiseButton != nullptr) maximiseButton->setBounds (w - 78, 22, 26, 26);
        if (minimiseButton != nullptr) minimiseButton->setBounds (w - 115, 22, 26, 26);
        return;
    }
    const int h = titleBarH - juce::jmax (0, titleBarY);
    // Buttons are 1.2 times as wide as they are high, so a height of 26 gives 31. In a 400 wide
    // bar starting at 0, close lands at 369, maximise at 338 and minimise at 307.
    const int bw = (int) ((float) h * 1.2f);
    int x = positionOnLeft ? titleBarX : titleBarX + titleBarW - bw;
    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, titleBarY, bw, h);
        // The position only advances for a button that exists, so a missing one leaves no gap.
        x += positionOnLeft ? bw : -bw;
    }
    // On the left the order becomes close, minimise, maximise. The swap affects only the local
    // pointers, so from here on each name holds the other button.
    if (positionOnLeft)
        std::swap (minimiseButton, maximiseButton);
    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds (x, titleBarY, bw, h);
        x += positionOnLeft ? bw : -bw;
    }
    if (minimiseButton != nullptr)
        minimiseButton->setBounds (x, titleBarY, bw, h);
}

void QNLookAndFeelWhite::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                          bool isMouseDragging)
{
    g.fillAll (juce::Colour (isMouseOver || isMouseDragging ? 0xbff6f6f6 : 0xfff6f6f6));
}

void QNLookAndFeelWhite::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    g.fillAll (juce::Colour (0xffeeeeee));
}

void QNLookAndFeelWhite::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                                const juce::String& columnName, int, int width, int height, bool,
                                                bool, int columnFlags)
{
    g.setColour (juce::Colour (0xffd8d8d8));
    // A rectangle 1 wide with a border of 1 fills completely, giving the divider at the column's
    // right edge. Its length is fixed at 23 and does not follow the header's height.
    g.drawRect (juce::Rectangle<float> ((float) width - 1.0f, 1.0f, 1.0f, 23.0f), 1.0f);
    auto area = juce::Rectangle<int> (4, 0, juce::jmax (0, width - 8), juce::jmax (0, height));
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    if (forwards || (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0)
    {
        juce::Path arrow;
        // Y grows downwards, so the negative tip makes the forward-sorted arrow point up.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        const int arrowW = juce::jmin (height / 2, area.getWidth());
        // The full width is kept because area is narrowed next, and the arrow's box is placed from
        // the old value. For a 100 x 25 column, area goes from 92 to 80 and the box starts at 86,
        // 8 wide, clear of the text that ends at 84.
        const int areaW = area.getWidth();
        area.setWidth (areaW - arrowW);
        const juce::Rectangle<float> box ((float) (4 + areaW - arrowW + 2), 2.0f, (float) juce::jmax (0, arrowW - 4),
                                          (float) juce::jmax (0, height - 4));
        g.setColour (juce::Colour (0x99000000));
        // An empty box gives no usable scale, which happens once arrowW is 4 or less; the arrow is
        // then filled at its own unit size.
        if (box.isEmpty() || arrow.getBounds().isEmpty())
            g.fillPath (arrow);
        else
            g.fillPath (arrow, arrow.getTransformToScaleToFit (box, true));
    }
    g.setColour (juce::Colour (0xff000000));
    g.setFont (QNLocalisedStrings::langType_.load() == 1 ? smallTitleCNFontInfo_.getFont() : smallTitleENFontInfo_.getFont());
    // The column name is translated at paint time, so headers can hold untranslated keys. Left
    // alignment is switched on by naming the header component "centerLeft", in any case. Text too
    // long for the remaining width ends in an ellipsis.
    g.drawText (juce::translate (columnName), juce::Rectangle<float> (4.0f, 0.0f, (float) area.getWidth(), (float) juce::jmax (0, height)),
                header.getName().equalsIgnoreCase ("centerLeft") ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

juce::Font QNLookAndFeelWhite::getTextSliderFont() { return textSliderFontInfo_.getFont(); }

// Replaces the light grey that the dark skin returns for text sliders.
juce::Colour QNLookAndFeelWhite::getTextSliderColour() { return juce::Colour (0xff006088); }
