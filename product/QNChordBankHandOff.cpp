#include "QNChordBankHandOff.h"

namespace
{
// A copy the audio thread has not taken yet is replaced: the new one carries
// its slots as well (the source holds their latest state).
struct AddMasks
{
    template <typename Posted>
    void operator() (Posted& next, const Posted& waiting) const noexcept
    {
        next.mask |= waiting.mask;
    }
};
} // namespace

void QNChordBankHandOff::copySlots (const Posted& from, Bank& target) noexcept
{
    // The message thread's slots are copied whole; the detected chord, which
    // the audio thread writes itself, only when the message thread set it.
    for (int i = 0; i < numSlots; ++i)
        if (i != detectedSlot || (from.mask & (1u << i)) != 0)
            target[(size_t) i] = from.bank[(size_t) i];
}

void QNChordBankHandOff::publish (const Bank& source, juce::uint32 mask)
{
    if (mask != 0)
        posts.post (Posted { source, mask }, AddMasks {});
}

void QNChordBankHandOff::publishDirect (const Bank& source, juce::uint32 mask, Bank& target)
{
    if (mask != 0)
        copySlots (posts.install (Posted { source, mask }, AddMasks {}), target);
}

bool QNChordBankHandOff::take (Bank& target) noexcept
{
    // The copy taken before stays alive while target's names are replaced:
    // the last reference to their text is never dropped here.
    return posts.take ([&target] (const Posted& next, const Posted*) noexcept { copySlots (next, target); });
}
