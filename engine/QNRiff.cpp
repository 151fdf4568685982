/*
 * Copies, compares, clears and checks a riff: its header values plus a fixed set of note lists,
 * and derives step counts and tick lengths from its time signature and quantize indices. Both copy
 * operations go through one routine that duplicates the notes, so two riffs never share a note
 * object. The saved flag and a trailing asterisk in the name are changed together, and clearing
 * the notes uses that same path. The timing helpers answer 0 for an index they don't know, while
 * validation reports the first value out of range as text.
 */
#include "QNRiff.h"

#include <cmath>

// Indexed by the riff's type; validate takes its upper limit for the type from this array's size,
// so the order must stay stable for existing riffs.
const std::array<juce::String, 4> QNRiff::typeNames_ { "Riff", "Fill", "ARP", "Strum" };

QNRiff::QNRiff (const QNRiff& other)
{
    copyFrom (other);
}

QNRiff& QNRiff::operator= (const QNRiff& other)
{
    // copyFrom empties each target list before reading the source list, so a riff assigned to
    // itself would lose its notes without this test.
    if (this != &other)
        copyFrom (other);

    return *this;
}

void QNRiff::copyFrom (const QNRiff& other)
{
    path = other.path;
    name = other.name;
    saved = other.saved;
    author = other.author;
    category = other.category;
    measures = other.measures;
    timeSignature = other.timeSignature;
    quantize = other.quantize;
    tempo = other.tempo;
    key = other.key;

    for (int list = 0; list < numNoteLists; ++list)
    {
        auto& target = noteLists[(size_t) list];
        target.clear();
        // Reserving room for the whole list up front spares repeated reallocation while the notes
        // are added one by one.
        target.ensureStorageAllocated (other.noteLists[(size_t) list].size());

        for (auto* note : other.noteLists[(size_t) list])
            target.add (new QNRiffNote (*note));
    }

    type = other.type;
    rating = other.rating;
    chord = other.chord;
}

// Marking a riff unsaved twice adds one asterisk only: "Blues" becomes "Blues*" and stays so.
// Marking it saved strips every asterisk at the end, so "Blues**" becomes "Blues", and a name
// can't keep one of its own there.
void QNRiff::setSaveState (bool isSaved)
{
    saved = isSaved;

    if (isSaved)
        name = name.trimCharactersAtEnd ("*");
    else if (! name.endsWithChar ('*'))
        name << "*";
}

// Removes the notes but leaves tempo, measures and the other header values alone. The riff is
// first marked saved, then unsaved again if a list held anything, so a riff that was already empty
// ends up marked saved and the result is false.
bool QNRiff::clear()
{
    setSaveState (true);

    bool removedAny = false;

    // Strings and FX first, then the chord strums, then the spare lane.
    for (int list : { 0, 1, 2, 3, 4, 5, fxList, chordList, spareList })
    {
        auto& notes = noteLists[(size_t) list];

        if (! notes.isEmpty())
            removedAny = true;

        notes.clear();
    }

    if (removedAny)
        setSaveState (false);

    return removedAny;
}

// Path, name and saved flag count too, so two riffs with identical notes differ when only one has
// unsaved changes. Notes are compared by position: the same notes in another order are unequal.
bool QNRiff::operator== (const QNRiff& o) const
{
    if (path != o.path || name != o.name || saved != o.saved || author != o.author || category != o.category
        || measures != o.measures || timeSignature != o.timeSignature || quantize != o.quantize
        || tempo != o.tempo || key != o.key || type != o.type || rating != o.rating || chord != o.chord)
        return false;

    for (size_t list = 0; list < (size_t) numNoteLists; ++list)
    {
        const auto& a = noteLists[list];
        const auto& b = o.noteLists[list];

        // Must come before the note loop, which reads both lists unchecked up to the length of the
        // first.
        if (a.size() != b.size())
            return false;

        for (int i = 0; i < a.size(); ++i)
            if (*a.getUnchecked (i) != *b.getUnchecked (i))
                return false;
    }

    return true;
}

//==============================================================================
int QNRiff::stepsPerMeasure (int index) noexcept
{
    switch (index)
    {
        case 0:  return 8;
        case 1:  return 12;
        case 2:  return 16;
        case 3:  return 12;
        case 4:  return 12;
        case 5:  return 9;
        case 10: return 24;
        default: break;
    }

    // Indices 6 to 9 grow by four steps each: 20, 24, 28 and 32.
    if (index >= 6 && index <= 9)
        return 4 * index - 4;

    return 0;
}

bool QNRiff::isTripletSignature (int index) noexcept
{
    return index == 4 || index == 5 || index == 10;
}

int QNRiff::stepTicksFor (int timeSignatureIndex, int quantizeIndex) noexcept
{
    if (timeSignatureIndex < 0 || timeSignatureIndex >= numTimeSignatures
        || quantizeIndex < 0 || quantizeIndex >= numQuantizes)
        return 0;

    // Each quantize index doubles the step: 30, 60, 120 ticks and so on, or 20, 40, 80 for a
    // triplet signature. The range test above also keeps the shift count from being negative.
    return (isTripletSignature (timeSignatureIndex) ? 20 : 30) << quantizeIndex;
}

int QNRiff::getTotalSteps() const noexcept
{
    if (measures < 1)
        return 0;

    // Counts beyond maxMeasures are capped here because a riff can be asked for its length without
    // having passed validate.
    return juce::jmin (measures, maxMeasures) * getMeasureSteps();
}

// Stops at the first problem, header before notes, and changes nothing. A riff without notes
// passes.
juce::Result QNRiff::validate() const
{
    auto fail = [] (const juce::String& text) { return juce::Result::fail (text); };

    if (measures < 1 || measures > maxMeasures)
        return fail ("The riff has " + juce::String (measures) + " measures; a riff has 1 to "
                     + juce::String (maxMeasures) + " measures.");

    if (timeSignature < 0 || timeSignature >= numTimeSignatures)
        return fail ("The riff's time signature " + juce::String (timeSignature) + " is unknown.");

    if (quantize < 0 || quantize >= numQuantizes)
        return fail ("The riff's quantize value " + juce::String (quantize) + " is unknown.");

    if (tempo < 1 || tempo > 999)
        return fail ("The riff's tempo " + juce::String (tempo) + " is outside 1 to 999.");

    if (key < -1 || key > 11)
        return fail ("The riff's key " + juce::String (key) + " is unknown.");

    if (category < 0 || category > 12)
        return fail ("The riff's category " + juce::String (category) + " is unknown.");

    if (type < 0 || type >= (int) typeNames_.size())
        return fail ("The riff's type " + juce::String (type) + " is unknown.");

    constexpr int lastStep = 65535;

    for (int list = 0; list < numNoteLists; ++list)
    {
        for (const auto* n : noteLists[(size_t) list])
        {
            // The message is only built for a note that fails.
            const auto where = [n] { return "A note at step " + juce::String (n->begin) + " "; };

            auto inRange = [] (int v, int lo, int hi) { return v >= lo && v <= hi; };

            // The end is tested against the note's own begin, so a span of zero length passes but
            // a reversed one fails. The riff's total step count is not consulted.
            if (! inRange (n->begin, 0, lastStep) || ! inRange (n->end, n->begin, lastStep))
                return fail (where() + "has an invalid span (" + juce::String (n->begin) + " to "
                             + juce::String (n->end) + ").");

            if (! inRange (n->kind, 0, 2) || ! inRange (n->string, 0, 7))
                return fail (where() + "has an invalid kind or lane.");

            if (! inRange (n->velocity, 0, 127) || ! inRange (n->offVelocity, 0, 127))
                return fail (where() + "has an invalid velocity.");

            // The FX list accepts articulations 0 to 8, the other lists 0 to 3, so a note valid in
            // one list may fail in another.
            const int maxArticulation = (list == fxList) ? 8 : 3;

            if (! inRange (n->articulation, 0, maxArticulation))
                return fail (where() + "has an unknown articulation " + juce::String (n->articulation) + ".");

            if (! inRange (n->fret, 0, 22))
                return fail (where() + "has an invalid fret " + juce::String (n->fret) + ".");

            if (! inRange (n->legato, 0, 3) || ! inRange (n->expPos, 0, 100))
                return fail (where() + "has an invalid legato setting.");

            if (! inRange (n->bendType, 0, 3))
                return fail (where() + "has an unknown bend type.");

            double lastPosition = 0.0;

            for (const auto& p : n->bendPoints)
            {
                // Positions run from 0 to 1 and may repeat but not go back: 0, 0.5, 0.5, 1 passes,
                // 0.5, 0.4 fails. The finite test is needed for NaN, which would slip through both
                // comparisons.
                if (! std::isfinite (p.position) || p.position < lastPosition || p.position > 1.0
                    || ! inRange (p.value, 0, 48))
                    return fail (where() + "has an invalid bend curve.");

                lastPosition = p.position;
            }

            if (! inRange (n->vibrato, 0, 100) || ! inRange (n->duration, 0, 1000))
                return fail (where() + "has an invalid vibrato or duration.");

            // Root, type and position each accept -1 as well as their indices from 0 up.
            if (! inRange (n->strumTime, 0, 10000) || ! inRange (n->chordRoot, -1, 11)
                || ! inRange (n->chordType, -1, 30) || ! inRange (n->chordPos, -1, 3))
                return fail (where() + "has an invalid chord strum setting.");
        }
    }

    return juce::Result::ok();
}
