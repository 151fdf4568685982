/*
 * Builds a random one-measure figure over one chord and repeats it through the riff. The key,
 * scale name and semitone flags sit behind one spin lock, while the count, style and velocity
 * settings are atomics that dice() loads once at its start. dice() chooses a note count and a
 * chord voicing, then takes one of two paths, strums or arpeggio. Both paths place notes through
 * drawStep() and collect them in one list. Lengths are set from that list when all notes exist,
 * and only then is the measure copied. The order of the draws matters, because the same generator
 * state must give the same riff.
 */
#include "QNDiceGenerator.h"

#include "QNRiff.h"
#include "QNRiffEditContext.h"
#include "QNScale.h"
#include "QNUtility.h"

#include <vector>

namespace
{
    /** A humanisation offset in -range..range from one draw. */
    int diceOffsetOf (uint64_t draw, int range)
    {
        // The caller has already taken its draw by this point, so a range of 0 uses up as many
        // random values as any other range.
        if (range <= 0)
            return 0;

        // The modulus covers 2 * range + 1 values so that both ends are reachable: a range of 30
        // gives draw % 61, that is 0..60, and so -30..30.
        return (int) (draw % (uint64_t) (2 * range + 1)) - range;
    }
}

// clang-format off
const std::array<std::array<std::array<int, 32>, 11>, 4> QNDiceGenerator::diceStepWeightsForZuvaza_ { {
    { { // style 0
        { 0, 30, 90, 10, 80, 10, 90, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 30, 90, 30, 80, 30, 70, 10, 80, 30, 50, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 60, 80, 30, 90, 30, 60, 30, 60, 10, 50, 10, 60, 10, 50, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 30, 90, 30, 80, 30, 70, 10, 80, 5, 30, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 5, 80, 90, 1, 70, 60, 5, 70, 30, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 90, 60, 1, 60, 30, 1, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 10, 80, 60, 90, 10, 60, 30, 50, 5, 60, 30, 90, 5, 60, 1, 80, 5, 60, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 30, 80, 60, 90, 10, 60, 30, 50, 5, 60, 30, 90, 5, 60, 5, 30, 5, 50, 10, 80, 50, 80, 10, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 30, 80, 60, 100, 80, 60, 30, 50, 10, 50, 30, 90, 5, 60, 10, 30, 5, 50, 10, 80, 50, 80, 10, 80, 10, 60, 1, 0, 0, 0, 0 },
        { 0, 5, 80, 10, 90, 10, 80, 1, 50, 1, 5, 10, 50, 5, 80, 5, 30, 5, 50, 5, 70, 5, 60, 5, 30, 5, 70, 5, 30, 5, 50, 1 },
        { 0, 5, 90, 90, 5, 80, 90, 5, 90, 90, 10, 90, 90, 5, 90, 80, 5, 70, 90, 1, 90, 90, 1, 50, 0, 0, 0, 0, 0, 0, 0, 0 },
    } },
    { { // style 1
        { 0, 50, 100, 1, 10, 1, 100, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 100, 100, 10, 30, 100, 100, 1, 1, 1, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 60, 70, 50, 5, 1, 50, 50, 1, 1, 50, 10, 80, 1, 50, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 100, 100, 100, 0, 0, 60, 1, 1, 1, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 0, 100, 100, 0, 100, 100, 0, 100, 100, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 0, 100, 100, 0, 100, 100, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 100, 100, 1, 10, 30, 1, 1, 10, 30, 1, 30, 1, 20, 10, 1, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 0, 1, 10, 50, 1, 30, 10, 1, 1, 50, 1, 60, 10, 5, 1, 1, 1, 100, 1, 100, 1, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 0, 100, 10, 60, 0, 100, 5, 100, 0, 100, 1, 100, 1, 100, 1, 1, 1, 80, 1, 60, 1, 100, 1, 1, 0, 1, 0, 0, 0, 0, 0 },
        { 0, 50, 50, 80, 1, 5, 60, 30, 60, 50, 30, 1, 70, 60, 50, 0, 50, 30, 60, 10, 1, 1, 60, 50, 70, 50, 1, 5, 1, 1, 50, 1 },
        { 0, 0, 100, 100, 0, 100, 30, 0, 60, 30, 0, 10, 80, 0, 50, 60, 0, 80, 60, 0, 50, 80, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0 },
    } },
    { { // style 2
        { 0, 5, 50, 10, 30, 80, 50, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 5, 60, 10, 20, 30, 50, 10, 30, 5, 50, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 5, 60, 10, 30, 60, 30, 10, 70, 5, 30, 30, 90, 5, 60, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 30, 5, 30, 1, 20, 5, 10, 1, 30, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 90, 90, 1, 80, 80, 1, 90, 80, 1, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 90, 70, 1, 90, 90, 1, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 30, 5, 50, 1, 20, 10, 60, 5, 20, 5, 30, 10, 70, 5, 10, 1, 30, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 80, 10, 30, 10, 20, 10, 50, 1, 30, 10, 70, 1, 60, 10, 10, 5, 30, 1, 50, 10, 30, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 50, 5, 40, 1, 20, 10, 30, 1, 30, 10, 60, 5, 50, 5, 30, 5, 30, 20, 50, 1, 30, 5, 10, 1, 1, 1, 0, 0, 0, 0 },
        { 0, 5, 70, 10, 30, 60, 30, 5, 80, 5, 30, 10, 90, 5, 60, 10, 100, 5, 80, 10, 30, 60, 30, 5, 80, 50, 50, 5, 100, 10, 80, 30 },
        { 0, 1, 90, 90, 1, 90, 50, 1, 90, 80, 30, 80, 90, 1, 90, 80, 1, 80, 30, 1, 90, 90, 10, 90, 0, 0, 0, 0, 0, 0, 0, 0 },
    } },
    { { // style 3
        { 0, 1, 10, 20, 5, 30, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 80, 5, 30, 1, 70, 30, 50, 1, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 50, 1, 90, 5, 60, 30, 1, 10, 30, 1, 1, 5, 30, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 1, 60, 1, 1, 50, 70, 1, 1, 70, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 0, 60, 100, 0, 90, 80, 1, 70, 60, 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 10, 90, 5, 10, 90, 30, 5, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 1, 40, 60, 50, 1, 5, 1, 1, 60, 1, 1, 5, 50, 1, 30, 1, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 5, 30, 1, 1, 60, 1, 30, 5, 70, 30, 10, 1, 30, 5, 30, 1, 50, 1, 1, 1, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 1, 50, 5, 1, 50, 60, 80, 1, 10, 30, 1, 5, 60, 10, 90, 1, 50, 5, 5, 10, 60, 30, 1, 1, 50, 1, 0, 0, 0, 0 },
        { 0, 1, 5, 70, 1, 10, 60, 20, 90, 1, 30, 1, 1, 10, 50, 20, 90, 1, 5, 70, 1, 5, 50, 10, 90, 1, 30, 1, 1, 5, 20, 1 },
        { 0, 0, 60, 90, 0, 60, 80, 1, 70, 90, 10, 50, 90, 1, 60, 100, 10, 90, 80, 1, 70, 60, 30, 90, 0, 0, 0, 0, 0, 0, 0, 0 },
    } },
} };
// clang-format on

const std::array<int, 16> QNDiceGenerator::diceNoteCountWeights_ { 1, 1, 4, 4, 16, 64, 32, 16, 8, 8, 4, 4, 2, 2, 1, 1 };

// Loads name and flags for the default row. The key starts at 0, so the preset's flags are taken
// without turning them.
QNDiceGenerator::QNDiceGenerator()
{
    const auto& row = QNScale::scalePresets_[(size_t) diceScaleIndex];
    diceScaleName = row.getName();
    diceScaleFlags = row.flags;
}

//==============================================================================
int QNDiceGenerator::getDiceKey() const noexcept
{
    const juce::SpinLock::ScopedLockType lock (keyLock);
    return diceKey;
}

int QNDiceGenerator::getDiceScaleIndex() const noexcept
{
    const juce::SpinLock::ScopedLockType lock (keyLock);
    return diceScaleIndex;
}

juce::String QNDiceGenerator::getDiceScaleName() const
{
    // The returned copy is made before the lock is released, so a row picked at the same moment
    // cannot change the string while it is being copied.
    const juce::SpinLock::ScopedLockType lock (keyLock);
    return diceScaleName;
}

std::array<bool, 12> QNDiceGenerator::getDiceScaleFlags() const noexcept
{
    const juce::SpinLock::ScopedLockType lock (keyLock);
    return diceScaleFlags;
}

void QNDiceGenerator::setDiceScaleKey (int key)
{
    if (key < 0 || key > 11)
        return;

    const juce::SpinLock::ScopedLockType lock (keyLock);

    // The key is compared under the lock, because the turn below is relative to the key the flags
    // currently stand in.
    if (key == diceKey)
        return;

    std::array<bool, 12> turned {};

    // Adding 12 keeps the index from going negative, since key - diceKey can be as low as -11.
    // Going from key 9 to key 2, flag 0 moves to (0 + 2 - 9 + 12) % 12 = 5.
    for (int i = 0; i < 12; ++i)
        turned[(size_t) ((i + key - diceKey + 12) % 12)] = diceScaleFlags[(size_t) i];

    diceScaleFlags = turned;
    // Key and flags change under the same lock; if only one of them changed, every later turn
    // would start from the wrong place.
    diceKey = key;
}

void QNDiceGenerator::selectScaleRow (int row)
{
    if (row < 0 || row >= QNScale::numPresets)
        return;

    const auto& preset = QNScale::scalePresets_[(size_t) row];
    int previousKey = 0;

    {
        // This scope must end before setDiceScaleKey() is called, because that method takes the
        // same lock and a juce::SpinLock is not re-entrant: the thread would wait for itself.
        const juce::SpinLock::ScopedLockType lock (keyLock);
        previousKey = diceKey;
        diceScaleIndex = row;
        diceScaleName = preset.getName();
        diceScaleFlags = preset.flags;
        // Preset flags are stored for key 0, so the key is reset with them. The pair then agrees
        // even between the two locked sections, and the call below turns the flags by the full
        // previous key.
        diceKey = 0;
    }

    setDiceScaleKey (previousKey);
}

//==============================================================================
uint64_t QNDiceGenerator::draw()
{
    return nextRandom ? nextRandom() : QNUtility::nextRandom();
}

// Picks a step with a chance proportional to its weight by redrawing until it hits a free one, so
// the number of draws used varies. The weights within the measure must not add up to 0, because
// the sum is used as a divisor. Returns -1 only when no weighted step is free.
int QNDiceGenerator::drawStep (const std::array<int, 32>& weights, int measureSteps, const std::array<bool, 32>& taken)
{
    int sum = 0;

    for (int s = 0; s < measureSteps; ++s)
        sum += weights[(size_t) s];

    // Callers only ask while a weighted step is still free, so this ends; the
    // bound keeps it finite whatever happens, taking the first free step instead.
    for (int attempt = 0; attempt < 100000; ++attempt)
    {
        const int r = (int) (draw() % (uint64_t) sum);
        int cumulative = 0;

        for (int s = 0; s < measureSteps; ++s)
        {
            cumulative += weights[(size_t) s];

            // The comparison is strict, so a step of weight 0 can never be hit. With weights 0,
            // 30, 90 a draw of 29 gives step 1 and a draw of 30 gives step 2.
            if (r < cumulative)
            {
                if (! taken[(size_t) s])
                    return s;

                // The step hit is already taken, so the whole draw is repeated. Moving on to the
                // next free step instead would favour steps that follow taken ones.
                break;
            }
        }
    }

    for (int s = 0; s < measureSteps; ++s)
        if (weights[(size_t) s] != 0 && ! taken[(size_t) s])
            return s;

    return -1;
}

bool QNDiceGenerator::dice (QNRiffEditContext& context)
{
    const int timeSignature = context.timeSignature;
    const int ms = context.measureSteps;

    // All checks come before the riff is cleared, so a refusal leaves it untouched. The measure
    // length must match the time signature because it limits the reads from the weight row and the
    // 32-entry step arrays.
    if (! context.hasUsableGrid() || timeSignature < 0 || timeSignature >= QNRiff::numTimeSignatures
        || ms != QNRiff::stepsPerMeasure (timeSignature))
        return false;

    auto& riff = *context.riff;
    const int key = getDiceKey();
    const int scaleIndex = getDiceScaleIndex();
    const int style = juce::jlimit (0, numStyles - 1, diceStyle.load());
    const int notes = juce::jlimit (1, 17, diceNotes.load());
    const int variation = juce::jlimit (0, 50, diceVelocityVariation.load());
    const int numStrings = context.numStrings;
    const bool triplets = QNRiff::isTripletSignature (timeSignature);

    // 1. A clean riff in the chord's key.
    riff.clear();
    riff.key = key;

    // 2. How many notes.
    int count = 0;

    if (notes == 17)
    {
        // 168 is the sum of the count weights and must change with them. The running sums begin 1,
        // 2, 6, 10, 26, 90, so a draw of 30 first falls below 90 and gives 6 notes.
        const int r = (int) (draw() % 168u);
        int cumulative = 0;

        for (int c = 0; c < 16; ++c)
        {
            cumulative += diceNoteCountWeights_[(size_t) c];

            if (cumulative > r)
            {
                count = c + 1;
                break;
            }
        }
    }
    else
    {
        // The setting counts sixteenths of the measure, rounded down: 6 gives 6 notes in 16 steps,
        // but 12 * 0.375 = 4.5, so 4 notes, in 12 steps. Short measures can round to 0, which is
        // why the count is raised to 1 below.
        count = (int) ((float) ms * ((float) notes * 0.0625f));
    }

    count = juce::jmax (1, count);

    // 3. The rhythm's weights and how many steps can take a note.
    const auto& weights = diceStepWeightsForZuvaza_[(size_t) style][(size_t) timeSignature];
    // Limits both placing loops. Step 0 has weight 0 and is filled without drawStep(), so stopping
    // at this number leaves drawStep() a free weighted step on each call.
    int weighted = 0;

    for (int s = 0; s < ms; ++s)
        if (weights[(size_t) s] != 0)
            ++weighted;

    // 4, 5. The chord: a drawn voicing position of the chosen root and chord type.
    const int drawnPosition = (int) (draw() % 100u);
    // Out of 100 draws, 0..59 give position 0, 60..79 position 1 and 80..99 position 2.
    const int position = drawnPosition < 60 ? 0 : (drawnPosition < 80 ? 1 : 2);
    // Rows from 30 up are scales without a chord voicing. Their frets are all -1, so strums get no
    // string notes and the arpeggio finds no strings to play.
    const bool isChordType = scaleIndex >= 0 && scaleIndex < 30;
    const auto frets = isChordType ? context.chordFrets (key, scaleIndex, position)
                                   : std::array<int, 6> { -1, -1, -1, -1, -1, -1 };

    std::array<bool, 32> taken {};
    // Holds pointers to the new notes until their ends are set in step 15, so the notes must stay
    // where they are in memory until then.
    std::vector<QNRiffNote*> added;

    if (style >= 2)
    {
        // 7. One velocity for the whole figure, lighter off the beat. Kept inside the
        // MIDI range: a velocity above 127 would make the saved riff unreadable.
        const int full = juce::jlimit (1, 127, context.insertVelocity + diceOffsetOf (draw(), variation));
        // Truncation could bring a very soft velocity to 0, hence the floor of 1. A full velocity
        // of 101 gives 80 and 70.
        const int eighty = juce::jmax (1, (int) (0.8 * full));
        const int seventy = juce::jmax (1, (int) (0.7 * full));

        // 8, 9. The strums with the strings they sound.
        for (int i = 0; i < juce::jmin (weighted, count); ++i)
        {
            // The first strum always falls on step 0 and uses no draw for its step.
            const int step = i == 0 ? 0 : drawStep (weights, ms, taken);

            if (step < 0)
                break;

            int velocity = full;
            // Type 2 stays for the off-beat steps and becomes direction false below; types 0 and 1
            // are drawn for the stronger steps and both give direction true.
            int strumType = 2;

            if (triplets)
            {
                if (step % 3 == 1)
                    velocity = seventy;
                else
                {
                    velocity = step % 3 == 0 ? full : seventy;
                    strumType = (int) (draw() & 1u);
                }
            }
            else
            {
                if (step % 2 == 1)
                    velocity = seventy;
                else
                {
                    velocity = step % 4 == 0 ? full : eighty;
                    strumType = (int) (draw() & 1u);
                }
            }

            // The strum itself goes on lane 7 with the chord's root and type; the strings it
            // sounds are added as separate notes at the same step and velocity.
            auto* strum = context.addNote (step, 7, 0, velocity);
            strum->direction = strumType != 2;
            strum->chordRoot = key;
            strum->chordType = scaleIndex;
            added.push_back (strum);

            // A voicing has six entries, but the instrument may have fewer strings, and a fret of
            // -1 marks a string the chord does not play. Both are filtered out here.
            for (int string : context.strumStrings (frets, strumType, velocity))
                if (string >= 0 && string < numStrings && frets[(size_t) string] >= 0)
                    added.push_back (context.addNote (step, string, frets[(size_t) string], velocity));

            taken[(size_t) step] = true;
        }

        // 10. Two strums in one beat, at least two steps apart: the second goes up.
        const int groupSize = triplets ? 3 : 4;

        // The division rounds down, so steps after the last full group are not looked at.
        for (int group = 0; group < ms / groupSize; ++group)
        {
            std::vector<int> steps;

            for (int s = group * groupSize; s < (group + 1) * groupSize; ++s)
                if (taken[(size_t) s])
                    steps.push_back (s);

            // Strums on steps 0 and 2 of a group qualify; steps 0 and 1 are too close, and a group
            // with three strums is left alone. Only the direction changes, the string notes stay
            // as chosen.
            if (steps.size() == 2 && steps[1] - steps[0] >= 2)
                for (auto* strum : riff.noteLists[(size_t) QNRiff::chordList])
                    if (strum->begin == steps[1])
                        strum->direction = false;
        }
    }
    else
    {
        // 11. The arpeggio plays the strings of the chord; the outer two keep full velocity.
        std::vector<int> chordStrings;

        for (int s = 0; s < numStrings; ++s)
            if (frets[(size_t) s] >= 0)
                chordStrings.push_back (s);

        if (! chordStrings.empty())
        {
            // The strings were collected in rising order, so the first and last entries are the
            // outer ones. With a single string both are the same.
            const int lowString = chordStrings.front();
            const int highString = chordStrings.back();

            // Notes added so far, by step: no two neighbours on one string.
            std::array<int, 32> stringAtStep;
            stringAtStep.fill (-1);

            for (int i = 0; i < count && i < weighted; ++i)
            {
                int string = lowString;
                int step = 0;

                if (i == 0)
                {
                    // The value is thrown away, since the first note always takes the low string
                    // at step 0. The draw still moves the generator on, so removing it would
                    // change every later choice for a given state.
                    draw();
                }
                else
                {
                    string = chordStrings[(size_t) (draw() % (uint64_t) chordStrings.size())];
                    step = drawStep (weights, ms, taken);

                    if (step < 0)
                        break;
                }

                int velocity = context.insertVelocity + diceOffsetOf (draw(), variation);

                if (string != lowString && string != highString)
                    velocity = (int) (0.7 * velocity);

                // Clamping comes after the inner strings are scaled: a raw 157 becomes 109 on an
                // inner string and 127 on an outer one.
                velocity = juce::jlimit (1, 127, velocity);

                int before = -1, after = -1;

                // Both searches stop at the nearest step that has a note, however far away; -1
                // means there is none on that side.
                for (int s = step - 1; s >= 0 && before < 0; --s)
                    before = stringAtStep[(size_t) s];

                for (int s = step + 1; s < ms && after < 0; ++s)
                    after = stringAtStep[(size_t) s];

                // A rejected note uses up its turn but leaves its step free for a later draw. The
                // figure can therefore have fewer notes than the count asks for, and a one-string
                // chord keeps only its first note.
                if (before == string || after == string)
                    continue;

                added.push_back (context.addNote (step, string, frets[(size_t) string], velocity));
                stringAtStep[(size_t) step] = string;
                taken[(size_t) step] = true;
            }
        }
    }

    // 15. Every note lasts to the end of the measure or to the next note of its lane.
    for (auto* note : added)
    {
        int length = ms - note->begin;

        for (auto* other : added)
            if (other != note && other->string == note->string && other->begin > note->begin)
                length = juce::jmin (length, other->begin - note->begin);

        // The end is the last step the note covers, not the one after it. In a 16-step measure,
        // notes at 0 and 6 on one lane end at 5 and 15.
        note->end = note->begin + length - 1;
    }

    // 16. The measure repeats over the whole riff. After the clear every note lies
    // inside the first measure, so the later measures are empty and need no cutting.
    const int lanes[] = { 0, 1, 2, 3, 4, 5, 6, 7 };

    for (int m = 1; m < juce::jmin (riff.measures, QNRiff::maxMeasures); ++m)
    {
        for (int lane : lanes)
        {
            // Lanes below 6 are strings and are skipped when the instrument lacks them; lanes 6
            // and 7 are visited whatever the string count.
            if (lane < 6 && lane >= numStrings)
                continue;

            for (int s = 0; s < ms; ++s)
                if (context.findCovering (lane, s + m * ms) == nullptr)
                    context.copyNoteOnString (s, lane, m * ms);
        }
    }

    return true;
}
