#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QNGFretBoard;

/** A transparent layer over the whole fretboard: the position window, the
    capo mark and a mark on the fret of every sounding note, shaped by the
    note's articulation. Clicks pass through to the fretboard.
    Threading: message thread only. */
class ArticulationComponent : public juce::Component
{
public:
    explicit ArticulationComponent (QNGFretBoard& fretBoard);
    ~ArticulationComponent() override;

    void paint (juce::Graphics&) override;

private:
    QNGFretBoard& fretBoard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArticulationComponent)
};
