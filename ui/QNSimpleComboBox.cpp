/*
 * Draws a combo box from a picture strip. Mouse entry and exit ask for a repaint; paint() then
 * works out the pointer and popup state, picks a frame and hands its top row to drawPlate(), which
 * fits it to the box width. The base class keeps the text in a child label, so none is drawn here.
 */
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
    // Replaces the flag set by mouseEnter() and mouseExit(), so the frame follows where the
    // pointer is at paint time.
    hover = FXLabel::isPointerInside (*this);
    const int h = getHeight();
    const int frames = QNImageControl::frameCount (backgroundImage, h);
    if (frames == 3)
    {
        // For a box 20 high the frames start at rows 0, 20 and 40; an open popup counts only while
        // the pointer is inside.
        const int frame = hover ? (isPopupActive() ? 2 : 1) : 0;
        drawPlate (g, frame * h, h);
    }
    else if (frames == 2 && hover)
    {
        const int fh = backgroundImage.getHeight() / 2;
        drawPlate (g, isPopupActive() ? fh : 0, fh);
    }
}

void QNSimpleComboBox::drawPlate (juce::Graphics& g, int sourceY, int height)
{
    const int w = backgroundImage.isValid() ? backgroundImage.getWidth() : 0;
    const int boxWidth = getWidth();
    if (w <= boxWidth)
    {
        QNImageControl::drawFrame (g, backgroundImage, sourceY, w, height);
        return;
    }
    // A box narrower than its plate: the plate's left end and its right end
    // (the arrow), each half the box, so that neither edge is cut off.
    const int right = boxWidth / 2, left = boxWidth - right;
    const int rows = juce::jmin (height, backgroundImage.getHeight() - sourceY);
    if (rows <= 0)
        return;
    // A box 101 wide gives left 51 and right 50; on a plate 160 wide the right piece is read from
    // column 110.
    g.drawImage (backgroundImage, 0, 0, left, rows, 0, sourceY, left, rows);
    g.drawImage (backgroundImage, left, 0, right, rows, w - right, sourceY, right, rows);
}
