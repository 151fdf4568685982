#pragma once

#include "QNCtrlMsg.h"
#include "QNHandOff.h"
#include "QNRiff.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <mutex>

/** Carries the riffer's edits from the message thread to the audio thread:
    snapshots of the edited riff through a QNHandOff, and the stops of notes
    removed while they sound through a ring.

    A snapshot is a copy nobody changes once it is made, so the message thread
    may hand over the snapshot it keeps (the undo history does) instead of
    copying the riff twice. A snapshot the audio thread has not taken yet is
    replaced by a newer one, so the audio thread always ends up with the
    newest riff, and nothing is ever refused for want of room.

    The audio thread takes the newest snapshot and plays it until the next.
    It never drops a reference to a snapshot: the hand-off's own reference to
    the one it let go of is dropped on the message thread at the next publish.
    So playback neither allocates nor frees a riff.

    Threading: publish and queueStop on the message thread, or on a thread a
    host restores a state on: the producers take turns through a lock the
    audio thread never takes; takeNewest, playing and sendStops on the audio
    thread (one consumer). */
class QNRiffHandOff
{
public:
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

    QNRiffHandOff() = default;

    /** Hands a copy of a riff to the audio thread; true. Message thread. */
    bool publish (const QNRiff& riff);
    /** Hands a snapshot to the audio thread as it is, without copying it;
        false when it is null. Message thread. */
    bool publish (std::shared_ptr<const QNRiff> snapshot);

    /** Takes the newest snapshot waiting; it becomes the playing riff. True
        when one was taken. Audio thread. */
    bool takeNewest() noexcept { return snapshots.take(); }

    /** The copy the audio thread plays (null until the first hand-off). Audio thread. */
    const QNRiff* playing() const noexcept
    {
        const auto* taken = snapshots.current();
        return taken != nullptr ? taken->get() : nullptr;
    }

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
    QNHandOff<std::shared_ptr<const QNRiff>> snapshots;
    /** Taken by every producer call; never by the audio thread. */
    std::mutex producers;

    juce::AbstractFifo stopFifo { numStopSlots };
    std::array<PendingStop, numStopSlots> stopSlots;

    JUCE_DECLARE_NON_COPYABLE (QNRiffHandOff)
};
