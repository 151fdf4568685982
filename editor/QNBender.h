#pragma once

#include "QNKnob.h"

/** The pitch-bend wheel: a knob that springs back to the middle of its range
    whenever the mouse is released (also after a click without dragging). The
    centre is sent while the gesture is still open, so a host that records
    automation sees the return inside the gesture. Automation and MIDI move it
    through the ordinary refresh and do not spring back.
    Threading: message thread. */
class QNBender : public QNKnob
{
public:
    using QNKnob::QNKnob;
    ~QNBender() override;

    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNBender)
};
