#include "QNRiffEditContext.h"

#include "QNRiff.h"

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

    if (strumType < 0 || strumType > 2)
        return strings;

    for (int i = 0; i < 6; ++i)
    {
        const int s = strumType == 2 ? 5 - i : i;

        if (frets[(size_t) s] != -1)
            strings.push_back (s);
    }

    return strings;
}

std::array<int, 6> QNRiffEditContext::chordFrets (int root, int chordType, int position) const
{
    if (getChordFrets)
        return getChordFrets (root, chordType, position);

    return { -1, -1, -1, -1, -1, -1 };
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

    const int lastStep = juce::jmax (0, riff->measures * measureSteps - 1);
    *note = copy;
    note->begin = juce::jlimit (0, lastStep, copy.begin + offset);
    note->end = juce::jlimit (0, lastStep, copy.end + offset);
    return note;
}
