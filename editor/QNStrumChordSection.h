#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QNChordMap;
class QNChordV1;
class QNGParameterList;

/** The strummer page's chord bank: the chord map in its viewport, showing the
    chord of the selected slot (or the detected chord in detect mode) from the
    chord bank the message thread owns. Each edit on the map is published to
    the audio thread's copy of that slot at once.

    Threading: message thread. */
class QNStrumChordSection : private juce::ChangeListener
{
public:
    /** Builds the viewport and the map and adds them to page. openNotes: six
        MIDI notes of the open strings, alive as long as the section. */
    QNStrumChordSection (juce::Component& page, QNGParameterList& list, const int* openNotes);
    ~QNStrumChordSection() override;

    /** Places the section's controls at their page bounds. */
    void layOut();
    /** The slot the map shows (0..24), or -1 when the rows name none. */
    int shownSlot() const;
    /** Places the map's dots from the shown chord. */
    void refreshMap();
    /** Runs after the map edited a chord. */
    std::function<void()> onChordEdited;

    QNChordMap& getMap() noexcept { return *map; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    QNChordV1* shownChord();

    QNGParameterList& list;
    juce::Viewport viewport;
    std::unique_ptr<QNChordMap> map;
};
