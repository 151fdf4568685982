/*
 * A non-null snapshot ends in one post to the hand-off and a stop in one ring slot, both under the
 * producers lock.
 */
#include "QNRiffHandOff.h"

bool QNRiffHandOff::publish (const QNRiff& riff)
{
    return publish (std::make_shared<const QNRiff> (riff));
}

bool QNRiffHandOff::publish (std::shared_ptr<const QNRiff> snapshot)
{
    if (snapshot == nullptr)
        return false;
    const std::lock_guard<std::mutex> turn (producers);
    snapshots.post (std::move (snapshot));
    return true;
}

void QNRiffHandOff::queueStop (const PendingStop& stop)
{
    const std::lock_guard<std::mutex> turn (producers);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    stopFifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 + size2 == 0)
        return;

    // The slot is filled before finishedWrite shows it to sendStops, which reads without the lock.
    stopSlots[(size_t) (size1 > 0 ? start1 : start2)] = stop;
    stopFifo.finishedWrite (1);
}
