/*
 * Paints the position window first and then, over it, the articulation mark of each shown note.
 */
#include "ArticulationComponent.h"

#include "QNGFretBoard.h"

ArticulationComponent::ArticulationComponent (QNGFretBoard& f) : fretBoard (f)
{
    setInterceptsMouseClicks (false, false);
}

ArticulationComponent::~ArticulationComponent() = default;

void ArticulationComponent::paint (juce::Graphics& g)
{
    fretBoard.paintPositionWindow (g);
    fretBoard.forEachShownNote ([&] (QNCtrlExt& note) {
        const auto& mark = fretBoard.markFor (note.group, note.group2);
        if (! mark.isValid())
            return;
        const int f = note.absoluteFret;
        // Rows of fretY count against displayString. Row r - 1 is read as well, for the midpoint,
        // so displayString must stay below numStrings.
        const int r = QNFretBoard::numStrings - note.displayString;
        const int x = fretBoard.fretXR[f] - fretBoard.origin.x - 11;
        const int y = (fretBoard.fretY[r][f] + fretBoard.fretY[r - 1][f]) / 2 - fretBoard.origin.y - 5;
        g.drawImageAt (mark, x, y);
    });
}
