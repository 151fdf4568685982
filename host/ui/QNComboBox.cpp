/*
 * Draws a combo box from a picture alone and picks the frame from the live pointer state at paint
 * time. No hover flag is stored, so entering and leaving must each ask for a repaint.
 */
#include "QNComboBox.h"

#include "QNHostImageControl.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
QNComboBox::QNComboBox (juce::ComboBox::Listener* listener, const void* imageData, int imageSize)
    : juce::ComboBox (juce::String())
{
    if (listener != nullptr)
        addListener (listener);
    if (imageData != nullptr && imageSize > 0)
        image = juce::ImageCache::getFromMemory (imageData, imageSize);
    setJustificationType (juce::Justification::centred);
    setLookAndFeel (&QNHostLookAndFeel::getDefault());
}

QNComboBox::~QNComboBox()
{
    setLookAndFeel (nullptr);
}

void QNComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    repaint();
}

void QNComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    repaint();
}

void QNComboBox::paint (juce::Graphics& g)
{
    // Goes through all pointer sources, so a press by touch counts as well as one by the mouse. A
    // held box returns early and is not dimmed.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (source.isDragging() && source.getComponentUnderMouse() == this)
        {
            QNHostImageControl::drawFrame (g, image, true, getLocalBounds());
            return;
        }
    }

    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    // The right and bottom edges are outside: a box 100 wide accepts x from 0 to 99.
    const bool over = mouse.x >= 0 && mouse.y >= 0 && mouse.x < getWidth() && mouse.y < getHeight();
    g.setOpacity (over ? 0.7f : 1.0f);
    QNHostImageControl::drawFrame (g, image, false, getLocalBounds());
}
} // namespace quadrel
