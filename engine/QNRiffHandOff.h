#pragma once

#include "QNCtrlMsg.h"
#include "QNRiff.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

/** Carries the riffer's edits from the message thread to the audio thread:
    copies of the edited riff through a ring of slots, and the stops of notes
    removed while they sound through a second ring.

    A copy is a snapshot nobody changes once it is made, so the message thread
    may keep the same snapshot (the undo history does) instead of copying the
    riff twice.

    A copy that finds the ring full is not lost: it waits on the message
    thread, replaced by any newer one, and goes into the ring at the next
    publish or retryWaiting, so the audio thread ends up with the newest copy.

    The audio thread takes what is waiting and keeps only the newest copy. It
    never drops the last reference to a copy: a copy is freed on the message
    thread when its slot is written again, or later if the audio thread still
    plays it then. So playback neither allocates nor frees a riff.

    Threading: publish, retryWaiting and queueStop on the message thread, or on
    a thread a host restores a state on: the producers take turns through a
    lock the audio thread never takes; takeNewest, playing and sendStops on the
    audio thread (one consumer). */
class QNRiffHandOff
{
public:
    /** Slots of the riff ring (at most one less are pending). */
    static constexpr int numSlots = 10;
    /** Slots of the ring of note stops. */
    static constexpr int numStopSlots = 128;

    /** A note-off for the audio thread: an engine message or a MIDI key. */
    struct PendingStop
    {
        bool isMidi = false;
        QNCtrlMsg message;
        int key = 0;
        int velocity = 0;
    };

    QNRiffHandOff();

    /** Hands a copy of a riff to the audio thread; false when the ring is full
        (the copy then waits, see the class comment). Message thread. */
    bool publish (const QNRiff& riff);
    /** Hands a snapshot to the audio thread as it is, without copying it;
        false when it is null, or when the ring is full (it then waits).
        Message thread. */
    bool publish (std::shared_ptr<const QNRiff> snapshot);

    /** Puts the waiting copy into the ring when there is room; true when no
        copy waits any more. Message thread. */
    bool retryWaiting();

    /** True while a copy waits for room in the ring. Message thread. */
    bool hasWaiting() const
    {
        const std::lock_guard<std::mutex> turn (producers);
        return waiting != nullptr;
    }

    /** Takes every copy waiting; the newest becomes the playing riff. True
        when a copy was taken. Audio thread. */
    bool takeNewest();

    /** The copy the audio thread plays (null until the first hand-off). Audio thread. */
    const QNRiff* playing() const noexcept { return playingRiff.get(); }

    /** Queues a stop for the audio thread; dropped when the ring is full. Message thread. */
    void queueStop (const PendingStop& stop);

    /** Passes every queued stop to send, in queue order. Audio thread. */
    template <typename Send>
    void sendStops (Send&& send)
    {
        const int ready = stopFifo.getNumReady();
        if (ready <= 0)
            return;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        stopFifo.prepareToRead (ready, start1, size1, start2, size2);

        for (int i = start1; i < start1 + size1; ++i)
            send (stopSlots[(size_t) i]);
        for (int i = start2; i < start2 + size2; ++i)
            send (stopSlots[(size_t) i]);

        stopFifo.finishedRead (size1 + size2);
    }

private:
    void pruneRetired();
    bool write (std::shared_ptr<const QNRiff>& snapshot);

    juce::AbstractFifo riffFifo { numSlots };
    std::array<std::shared_ptr<const QNRiff>, numSlots> riffSlots;
    std::shared_ptr<const QNRiff> playingRiff;
    std::vector<std::shared_ptr<const QNRiff>> retired;
    /** The newest copy, while the ring had no room for it. Producers' side. */
    std::shared_ptr<const QNRiff> waiting;
    /** Taken by every producer call; never by the audio thread. */
    mutable std::mutex producers;

    juce::AbstractFifo stopFifo { numStopSlots };
    std::array<PendingStop, numStopSlots> stopSlots;

    JUCE_DECLARE_NON_COPYABLE (QNRiffHandOff)
};
