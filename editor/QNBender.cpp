#include "QNBender.h"

#include "QNControlGestures.h"

QNBender::~QNBender() = default;

void QNBender::mouseUp (const juce::MouseEvent& e)
{
    // The centre goes out first, then the release ends the drag and with it
    // the listener's gesture.
    if (isEnabled() && ! QNControlGestures::isAssign (e.mods))
        setValue ((getMinimum() + getMaximum()) * 0.5, juce::sendNotificationSync);
    QNKnob::mouseUp (e);
}
