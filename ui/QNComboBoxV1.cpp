/*
 * Shows the selected item's picture in place of its text. Pictures must be added in the order of
 * the item ids, because paint finds them by id.
 */
#include "QNComboBoxV1.h"

#include "QNControlGestures.h"
#include "QNImageControl.h"

QNComboBoxV1::QNComboBoxV1 (juce::ComboBox::Listener* listener, const char*, int, QNParameterList* list, QNParamRow index)
    : FXComboBox (listener, nullptr, 0, list, index)
{
    // Transparent text keeps the base box's own caption from showing over the picture.
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
}

QNComboBoxV1::~QNComboBoxV1() = default;

void QNComboBoxV1::addImage (const char* data, int size)
{
    itemImages.add (QNImageControl::loadImage (data, size));
}

void QNComboBoxV1::addImage (juce::Image image)
{
    itemImages.add (std::move (image));
}

void QNComboBoxV1::mouseDown (const juce::MouseEvent& e)
{
    if (boundParam != nullptr)
    {
        if (getName().equalsIgnoreCase ("PlayMode") && QNControlGestures::canAssign (*this, e.mods))
            popUpAutomationWindow();
        else
            resetOnCtrl (e);
    }
    // The base handler runs after either gesture too. Naming QNSimpleComboBox bypasses any handler
    // in FXComboBox.
    QNSimpleComboBox::mouseDown (e);
}

void QNComboBoxV1::paint (juce::Graphics& g)
{
    if (hover)
        g.setOpacity (0.75f);
    const auto& first = itemImages.isEmpty() ? backgroundImage : itemImages.getReference (0);
    if (! first.isValid())
        return;
    const int w = first.getWidth(), h = first.getHeight() / 2;
    const int id = getSelectedId();
    // Ids start at 1, so id 3 takes picture 2. Id 0 (nothing selected) or an id past the last
    // picture falls back to the first one.
    const auto& picture = (id >= 1 && id <= itemImages.size()) ? itemImages.getReference (id - 1)
                                                               : (itemImages.isEmpty() ? backgroundImage : itemImages.getReference (0));
    QNImageControl::drawFrame (g, picture, isPopupActive() ? h : 0, w, h);
}
