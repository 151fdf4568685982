/*
 * Places the picture from a table of six offsets; setSize triggers resized(), so it starts at (0,
 * 63), and a later index change needs another resized() to show.
 */
#include "QNPick.h"

const int QNPick::pickX_[6] = { 0, 3, 5, 7, 9, 11 };
const int QNPick::pickY_[6] = { 63, 50, 36, 24, 11, 0 };

QNPick::QNPick (juce::Image pickImage)
{
    image.setImage (pickImage);
    image.setEnabled (false);
    addAndMakeVisible (image);
    setSize (58, 126);
}

QNPick::~QNPick()
{
    animator.cancelAllAnimations (false);
    removeAllChildren();
}

void QNPick::resized()
{
    const int i = juce::jlimit (0, 5, index);
    image.setBounds (pickX_[i], pickY_[i], 47, 54);
}
