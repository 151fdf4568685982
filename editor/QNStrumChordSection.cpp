#include "QNStrumChordSection.h"

#include "LocalParameters.h"
#include "QNChordMap.h"
#include "QNImageControl.h"

#include <BinaryDataCommon.h>

QNStrumChordSection::QNStrumChordSection (juce::Component& page, QNGParameterList& l, const int* openNotes)
    : list (l)
{
    auto neck = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_570, BinaryDataCommon::temp_binary_data_570Size);
    map = std::make_unique<QNChordMap> ([this] { return shownChord(); }, openNotes, 6, neck);
    map->onChordEdited = [this] {
        if (const int slot = shownSlot(); slot >= 0)
            list.publishChords (1u << (unsigned) slot);
        if (onChordEdited)
            onChordEdited();
    };
    map->addChangeListener (this);

    viewport.setScrollBarsShown (false, false, false, false);
    viewport.setViewedComponent (map.get(), false);
    page.addAndMakeVisible (viewport);
}

QNStrumChordSection::~QNStrumChordSection()
{
    map->removeChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void QNStrumChordSection::layOut()
{
    viewport.setBounds (312, 16, 303, 78);
}

int QNStrumChordSection::shownSlot() const
{
    if (list.getParameter (QNGRow::sChordMode) >= 0.5f)
        return QNGParameterList::detectedChordSlot;
    const int slot = (int) list.getParameter (QNGRow::sChordIndex);
    return slot >= 0 && slot < QNGParameterList::detectedChordSlot ? slot : -1;
}

QNChordV1* QNStrumChordSection::shownChord()
{
    const int slot = shownSlot();
    return slot >= 0 ? &list.editedChordBank[(size_t) slot] : nullptr;
}

void QNStrumChordSection::refreshMap()
{
    map->refreshMarks();
}

void QNStrumChordSection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshMap();
}
