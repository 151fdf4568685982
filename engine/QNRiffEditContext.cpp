/*
 * Edits the lanes of a riff and answers questions about FX notes, strums and chord voicings,
 * through a hook when one is set and by its own means otherwise. laneList turns a lane number into
 * a note list, and findCovering, addNote and copyNoteOnString go through it, so a lane that
 * addresses nothing, or a missing riff, ends in null there. The lists stay sorted because addNote
 * searches for its insertion point.
 */
#include "QNRiffEditContext.h"

#include <algorithm>

#include "QNChordV1.h"
#include "QNRiff.h"
#include "QNSharedTables.h"
#include "QNStrummer.h"

int QNRiffEditContext::fxNote (int fxType) const
{
    if (getFxNote)
        return getFxNote (fxType);

    return fxType < 8 ? fxType + 89 : 101;
}

std::vector<int> QNRiffEditContext::strumStrings (const std::array<int, 6>& frets, int strumType, int velocity) const
{
    if (getStrumStrings)
        return getStrumStrings (frets, strumType, velocity);

    std::vector<int> strings;

    // The range test comes before the cast to Strum_Type below; any other value yields an empty
    // result, as if no string sounded.
    if (strumType < QNStrummer::strumDown || strumType > QNStrummer::strumUp)
        return strings;

    // A strummer of our own, only asked which strings the window lets sound.
    QNChordV1 chord;
    std::copy (frets.begin(), frets.end(), chord.frets);

    QNStrummer strummer;
    strummer.currentChord = &chord;

    std::vector<QNCtrlExt> notes;
    QNCtrlExt noise;
    int first = 0, last = 0;
    strummer.setStrumNotes ((QNStrummer::Strum_Type) strumType, notes, velocity, first, last, noise, true);

    // The loop reads the window from first and last; clamping both to the size of notes keeps it
    // inside the vector.
    for (int i = juce::jmax (0, first); i < juce::jmin (last, (int) notes.size()); ++i)
        strings.push_back (notes[(size_t) i].string);

    return strings;
}

std::array<int, 6> QNRiffEditContext::chordFrets (int root, int chordType, int position) const
{
    if (getChordFrets)
        return getChordFrets (root, chordType, position);

    std::array<int, 6> result { -1, -1, -1, -1, -1, -1 };

    // The preset voicings exist for the named chord types only, not for "User".
    if (root < 0 || root >= QNChordV1::numRoots || chordType < 0 || chordType >= QNChordV1::userType
        || position < 0 || position >= QNChordV1::numPositions)
        return result;

    QNChordV1 chord;
    chord.root = NOTE_NAMES()[root];
    chord.type = CHORD_TYPE_NAMES()[chordType];
    chord.position = position;
    chord.updatePresetIndexAndFrets();

    std::copy (std::begin (chord.frets), std::end (chord.frets), result.begin());
    return result;
}

bool QNRiffEditContext::hasUsableGrid() const noexcept
{
    return riff != nullptr && measureSteps > 0 && measureSteps <= 32 && stepTicks > 0
        && numStrings >= 1 && numStrings <= 6;
}

juce::OwnedArray<QNRiffNote>* QNRiffEditContext::laneList (int lane) const
{
    if (riff == nullptr)
        return nullptr;

    // Capping at 6 keeps a larger numStrings from claiming lane 6, the FX lane. With four strings,
    // lanes 4 and 5 address nothing.
    if (lane >= 0 && lane < juce::jmin (numStrings, 6))
        return &riff->noteLists[(size_t) lane];

    if (lane == 6)
        return &riff->noteLists[(size_t) QNRiff::fxList];

    if (lane == 7)
        return &riff->noteLists[(size_t) QNRiff::chordList];

    return nullptr;
}

QNRiffNote* QNRiffEditContext::findCovering (int lane, int step) const
{
    if (auto* list = laneList (lane))
        for (auto* note : *list)
            if (note->begin <= step && step <= note->end)
                return note;

    return nullptr;
}

QNRiffNote* QNRiffEditContext::addNote (int step, int lane, int fret, int velocity)
{
    auto* list = laneList (lane);

    if (list == nullptr)
        return nullptr;

    auto note = std::make_unique<QNRiffNote>();
    note->begin = step;
    note->end = step;
    note->string = lane;
    note->velocity = velocity;
    note->offVelocity = 65;
    note->expPos = 50;
    note->duration = 100;

    if (lane == 6)
    {
        note->kind = 1;
        note->articulation = defaultFxArticulation;
    }
    else if (lane == 7)
    {
        note->kind = 2;
        note->direction = true;
        note->strumTime = 12;
    }
    else
    {
        note->kind = 0;
        note->fret = fret;
    }

    int index = 0;

    // Passing equal begins puts the note behind them: with begins 0, 4, 4, 8 and step 4 the index
    // is 3.
    while (index < list->size() && list->getUnchecked (index)->begin <= step)
        ++index;

    return list->insert (index, note.release());
}

QNRiffNote* QNRiffEditContext::copyNoteOnString (int step, int lane, int offset)
{
    const auto* source = findCovering (lane, step);

    if (source == nullptr)
        return nullptr;

    const QNRiffNote copy (*source);
    auto* note = addNote (copy.begin + offset, lane, copy.fret, copy.velocity);

    if (note == nullptr)
        return nullptr;

    // With 2 measures of 16 steps lastStep is 31, so a note at 28..30 moved by 4 ends up at
    // 31..31. Begin and end are set after takeFieldsOf so that the moved span stands. addNote
    // chose the place by the unclamped begin, and the clamp keeps that order while the other notes
    // lie inside the riff.
    const int lastStep = juce::jmax (0, riff->measures * measureSteps - 1);
    note->takeFieldsOf (copy);
    note->begin = juce::jlimit (0, lastStep, copy.begin + offset);
    note->end = juce::jlimit (0, lastStep, copy.end + offset);
    return note;
}
