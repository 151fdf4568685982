/*
 * The menu opens on the press itself: mouseDown rebuilds the rows from the stored names and shows
 * them, and the answer comes back later through handleMenuResult. That method updates the
 * selection and then calls the listener directly, without the base class's click handling. Entry
 * positions and menu ids differ by one throughout, since id 0 stands for a dismissed popup.
 */
#include "QNPopupImageIndexButton.h"

#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"
#include "QNPrompt.h"

#include <BinaryDataCommon.h>

QNPopupImageIndexButton::CustomTextComponent::CustomTextComponent (const juce::String& t, bool isTicked,
                                                                   juce::Image tickImage, int w)
    : juce::PopupMenu::CustomComponent (true), text (t), ticked (isTicked), image (tickImage), width (w)
{
}

QNPopupImageIndexButton::CustomTextComponent::~CustomTextComponent() = default;

void QNPopupImageIndexButton::CustomTextComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = width;
    // The row is as high as one frame of the tick strip, or 22 without a strip.
    idealHeight = image.isValid() ? image.getHeight() / 2 : 22;
}

void QNPopupImageIndexButton::CustomTextComponent::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const bool highlighted = isItemHighlighted();
    g.fillAll (lf.findColour (highlighted ? juce::PopupMenu::highlightedBackgroundColourId : juce::PopupMenu::backgroundColourId));
    const auto textColour = lf.findColour (highlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    int imageWidth = 0;
    if (image.isValid())
    {
        const int fh = image.getHeight() / 2;
        imageWidth = image.getWidth();
        // The unticked frame is drawn too, so the text starts at the same x in both states, 6
        // pixels after the picture.
        const auto frame = image.getClippedImage ({ 0, ticked ? fh : 0, image.getWidth(), fh });
        if (frame.isValid())
            g.drawImageAt (frame, 0, (getHeight() - fh) / 2);
    }
    g.setColour (textColour);
    g.setFont (lf.getPopupMenuFont());
    g.drawText (text, imageWidth + 6, 0, getWidth() - imageWidth - 6, getHeight(), juce::Justification::centredLeft, true);
}

QNPopupImageIndexButton::QNPopupImageIndexButton (juce::Button::Listener* l,
                                                  const std::vector<std::pair<juce::String, juce::Image>>& entries)
    : juce::Button ("PopupImageIndexButton"), listener (l)
{
    // Both lists are filled together and not changed afterwards, so one index fits both.
    for (const auto& [name, image] : entries)
    {
        images.push_back (image);
        names.push_back (name);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menu.setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

QNPopupImageIndexButton::~QNPopupImageIndexButton()
{
    *alive = false;
}

void QNPopupImageIndexButton::setSelectedIndex (int index)
{
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    // Brings the rows of the last opened menu up to date; before the first opening there are none.
    // With index -1 the wanted id is 0, which no row has, so every tick is cleared.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        item.isTicked = item.itemID == index + 1;
        // The row paints its own tick from this field, so changing isTicked alone would not show.
        if (auto* row = dynamic_cast<CustomTextComponent*> (item.customComponent.get()))
            row->ticked = item.isTicked;
    }
    repaint();
}

void QNPopupImageIndexButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void QNPopupImageIndexButton::mouseExit (const juce::MouseEvent&) { repaint(); }

void QNPopupImageIndexButton::mouseDown (const juce::MouseEvent&)
{
    // Only the items are dropped; the look and feel set in the constructor stays. Building anew
    // also picks up a changed itemWidth.
    menu.clear();
    const auto tick = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_461, BinaryDataCommon::temp_binary_data_461Size);
    for (size_t i = 0; i < names.size(); ++i)
    {
        juce::PopupMenu::Item item;
        item.itemID = (int) i + 1;
        // The item holds the row by reference count, so it is not deleted by hand.
        item.customComponent = new CustomTextComponent (names[i], (int) i == selectedIndex, tick, itemWidth);
        menu.addItem (std::move (item));
    }
    // Expires when the button is destroyed, so a late answer is ignored.
    std::weak_ptr<bool> stillHere = alive;
    QNPrompt::getCurrent().showMenu (menu, juce::PopupMenu::Options().withMinimumWidth (itemWidth).withTargetComponent (this),
                                     [this, stillHere] (int result) {
                                         if (! stillHere.expired())
                                             handleMenuResult (result);
                                     });
}

void QNPopupImageIndexButton::handleMenuResult (int result)
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (result < 1)
        return;
    // Id 3 selects entry 2. The selection is set before the listener runs, so getSelectedIndex()
    // already returns the new entry there.
    if (result != selectedIndex + 1)
        setSelectedIndex (result - 1);
    if (listener != nullptr)
        listener->buttonClicked (this);
}

void QNPopupImageIndexButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // setSelectedIndex takes any number unchecked, so the range is tested here before the list is
    // read.
    if (selectedIndex < 0 || selectedIndex >= (int) images.size())
        return;
    const auto& strip = images[(size_t) selectedIndex];
    if (! strip.isValid())
        return;
    const int fh = strip.getHeight() / 2;
    QNImageControl::drawFrame (g, strip, (over || down) ? fh : 0, strip.getWidth(), fh);
}
