#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QNGParameterList;
class QNSequencer;
class QNStrumSEQMap;

/** The strummer page's pattern sequencer: the step grid and the label that
    names the hovered cell. An edit on the grid marks the current slot unsaved.

    Threading: message thread. */
class QNStrumPatternSection : private juce::ChangeListener
{
public:
    QNStrumPatternSection (juce::Component& page, QNGParameterList& list, QNSequencer& sequencer);
    ~QNStrumPatternSection() override;

    /** Places the section's controls at their page bounds. */
    void layOut();
    /** The edited pattern was replaced or the slot changed: the grid lets go of
        its held note, takes its size from the step count and repaints. */
    void patternChanged();
    /** The sounding step moved: repaints the grid. */
    void playingStepChanged();

    QNStrumSEQMap& getGrid() noexcept { return *grid; }
    juce::Label& getReadout() noexcept { return readout; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    QNGParameterList& list;
    QNSequencer& sequencer;
    juce::Label readout;
    std::unique_ptr<QNStrumSEQMap> grid;
};
