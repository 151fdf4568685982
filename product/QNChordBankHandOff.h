#pragma once

#include "QNChordV1.h"
#include "QNHandOff.h"

#include <array>

/** Hands the chord bank that the message thread edits to the copy the audio
    thread plays, without a lock.

    The message thread publishes a copy of its whole bank with a mask of the
    slots it changed; the audio thread takes the latest copy at a block start
    and copies the 24 chord slots into its own bank, and the detected chord
    (which the audio thread writes itself) only when the mask holds it. A
    copy that the audio thread has not taken yet is replaced by the next one
    (their masks add up). The copies go through a QNHandOff: the one the
    audio thread took last stays alive until the next one replaces it and is
    freed by the message thread afterwards. The names of the audio thread's
    chords share their text with it or with the shared name tables, so the
    audio thread never frees a name.

    Threading: publish and publishDirect on the message thread (one thread at
    a time); publishDirect only while no audio callback can run. take on the
    audio thread. */
class QNChordBankHandOff
{
public:
    /** Slots of a bank: the 24 chord slots and the detected chord. */
    static constexpr int numSlots = 25;
    /** Slot of the detected chord. */
    static constexpr int detectedSlot = 24;
    using Bank = std::array<QNChordV1, numSlots>;

    QNChordBankHandOff() = default;

    /** Posts the slots of mask (bit n = slot n) of source for the next take. */
    void publish (const Bank& source, juce::uint32 mask);
    /** Copies the slots of mask of source into target at once (nothing plays yet). */
    void publishDirect (const Bank& source, juce::uint32 mask, Bank& target);
    /** Copies the latest posted slots into target; false when nothing waited.
        Never allocates, frees or waits. */
    bool take (Bank& target) noexcept;
    /** True when a posted bank waits for take. Any thread. */
    bool isPending() const noexcept { return posts.isPending(); }

private:
    struct Posted
    {
        Bank bank;
        juce::uint32 mask = 0;
    };

    static void copySlots (const Posted& from, Bank& target) noexcept;

    /** The copies; the one taken last is the one the audio thread's names share their text with. */
    QNHandOff<Posted> posts;

    JUCE_DECLARE_NON_COPYABLE (QNChordBankHandOff)
};
