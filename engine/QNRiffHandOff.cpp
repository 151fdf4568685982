#include "QNRiffHandOff.h"

#include <algorithm>

QNRiffHandOff::QNRiffHandOff()
{
    retired.reserve ((size_t) numSlots);
}

void QNRiffHandOff::pruneRetired()
{
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (const std::shared_ptr<const QNRiff>& r) { return r.use_count() <= 1; }),
                   retired.end());
}

bool QNRiffHandOff::publish (const QNRiff& riff)
{
    return publish (std::make_shared<const QNRiff> (riff));
}

bool QNRiffHandOff::publish (std::shared_ptr<const QNRiff> copy)
{
    if (copy == nullptr)
        return false;

    const std::lock_guard<std::mutex> turn (producers);
    // A newer copy makes the waiting one pointless.
    waiting.reset();

    if (write (copy))
        return true;

    waiting = std::move (copy);
    return false;
}

bool QNRiffHandOff::retryWaiting()
{
    const std::lock_guard<std::mutex> turn (producers);
    if (waiting == nullptr)
        return true;

    if (! write (waiting))
        return false;

    waiting.reset();
    return true;
}

bool QNRiffHandOff::write (std::shared_ptr<const QNRiff>& copy)
{
    pruneRetired();

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    riffFifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 + size2 == 0)
        return false;

    auto& slot = riffSlots[(size_t) (size1 > 0 ? start1 : start2)];

    // The audio thread may still play the copy this slot held: keep it alive here, so that the
    // audio thread never releases the last reference. (A snapshot the undo history also
    // holds waits here too, until the history lets it go.)
    if (slot != nullptr && slot.use_count() > 1)
        retired.push_back (std::move (slot));

    slot = std::move (copy);
    riffFifo.finishedWrite (1);
    return true;
}

bool QNRiffHandOff::takeNewest()
{
    const int ready = riffFifo.getNumReady();
    if (ready <= 0)
        return false;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    riffFifo.prepareToRead (ready, start1, size1, start2, size2);

    const int newest = size2 > 0 ? start2 + size2 - 1 : start1 + size1 - 1;
    playingRiff = riffSlots[(size_t) newest];
    riffFifo.finishedRead (size1 + size2);
    return true;
}

void QNRiffHandOff::queueStop (const PendingStop& stop)
{
    const std::lock_guard<std::mutex> turn (producers);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    stopFifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 + size2 == 0)
        return;

    stopSlots[(size_t) (size1 > 0 ? start1 : start2)] = stop;
    stopFifo.finishedWrite (1);
}
