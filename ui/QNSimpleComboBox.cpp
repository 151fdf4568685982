#include "QNSimpleComboBox.h"

#include "FXLabel.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"

QNSimpleComboBox::QNSimpleComboBox (juce::ComboBox::Listener* listener, const char* data, int size)
    : juce::ComboBox (juce::String()), backgroundImage (QNImageControl::loadImage (data, size))
{
    if (listener != nullptr)
        addListener (listener);
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setJustificationType (juce::Justification::centred);
}

QNSimpleComboBox::~QNSimpleComboBox()
{
    setLookAndFeel (nullptr);
}

void QNSimpleComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    hover = true;
    repaint();
}

void QNSimpleComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    hover = false;
    repaint();
}

void QNSimpleComboBox::paint (juce::Graphics& g)
{
    hover = FXLabel::isPointerInside (*this);
    const int h = getHeight();
    const int frames = QNImageControl::frameCount (backgroundImage, h);
    const int w = backgroundImage.isValid() ? backgroundImage.getWidth() : 0;
    if (frames == 3)
    {
        const int frame = hover ? (isPopupActive() ? 2 : 1) : 0;
        QNImageControl::drawFrame (g, backgroundImage, frame * h, w, h);
    }
    else if (frames == 2 && hover)
    {
        const int fh = backgroundImage.getHeight() / 2;
        QNImageControl::drawFrame (g, backgroundImage, isPopupActive() ? fh : 0, w, fh);
    }
}
