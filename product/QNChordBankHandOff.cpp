#include "QNChordBankHandOff.h"

#include <memory>

QNChordBankHandOff::~QNChordBankHandOff()
{
    delete pending.exchange (nullptr);
    delete current;
    for (auto& s : spent)
        delete s.exchange (nullptr);
}

void QNChordBankHandOff::freeSpent()
{
    for (auto& s : spent)
        delete s.exchange (nullptr);
}

void QNChordBankHandOff::copySlots (const Posted& from, Bank& target) noexcept
{
    // The message thread's slots are copied whole; the detected chord, which
    // the audio thread writes itself, only when the message thread set it.
    for (int i = 0; i < numSlots; ++i)
        if (i != detectedSlot || (from.mask & (1u << i)) != 0)
            target[(size_t) i] = from.bank[(size_t) i];
}

std::unique_ptr<QNChordBankHandOff::Posted> QNChordBankHandOff::makePosted (const Bank& source, juce::uint32 mask)
{
    auto made = std::make_unique<Posted>();
    made->bank = source;
    made->mask = mask;
    // A copy the audio thread has not taken yet is replaced: the new one
    // carries its slots as well (the source holds their latest state).
    if (auto* waiting = pending.exchange (nullptr))
    {
        made->mask |= waiting->mask;
        delete waiting;
    }
    freeSpent();
    return made;
}

void QNChordBankHandOff::publish (const Bank& source, juce::uint32 mask)
{
    if (mask != 0)
        pending.store (makePosted (source, mask).release());
}

void QNChordBankHandOff::publishDirect (const Bank& source, juce::uint32 mask, Bank& target)
{
    if (mask == 0)
        return;
    auto made = makePosted (source, mask);
    copySlots (*made, target);
    delete current;
    current = made.release();
}

bool QNChordBankHandOff::take (Bank& target) noexcept
{
    if (pending.load() == nullptr)
        return false;
    // Only this thread fills the spent places, so one found free stays free.
    std::atomic<Posted*>* place = nullptr;
    for (auto& s : spent)
        if (s.load() == nullptr)
        {
            place = &s;
            break;
        }
    if (place == nullptr)
        return false; // the message thread frees them at its next publish
    auto* posted = pending.exchange (nullptr);
    if (posted == nullptr)
        return false;
    copySlots (*posted, target);
    if (current != nullptr)
        place->store (current);
    current = posted;
    return true;
}
