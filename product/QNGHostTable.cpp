/*
 * Keeps a table of parameter objects in step with the host parameters made from part of it. The
 * constructor fills the shared index and sets the automatable flags, which addHostParameters reads
 * afterwards. A stored value then travels through echo, which notifies the host directly or, on
 * the audio thread, leaves a mark in pendingReports. sendHostReports turns the marks into listener
 * calls while reports are open.
 */
#include "QNGHostTable.h"

#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamFloatLog.h"
#include "QNParamInt.h"
#include "QNParameterList.h"

#include <cmath>

namespace
{
// Kinds without a case of their own become float parameters.
std::unique_ptr<QNParam> makeParam (int kind)
{
    switch (kind)
    {
        case QNParam::kindFloatLog: return std::make_unique<QNParamFloatLog>();
        case QNParam::kindInt:      return std::make_unique<QNParamInt>();
        case QNParam::kindBool:     return std::make_unique<QNParamBool>();
        default:                    return std::make_unique<QNParamFloat>();
    }
}
} // namespace

QNGHostTable::QNGHostTable (std::vector<QNParam*>& indexToFill)
    : index (indexToFill)
{
    // Sized in full before the loop, because assignParam receives the bare array from data() and
    // cannot grow it.
    index.assign ((size_t) QNGParameterRows::numParameters, nullptr);
    rows.reserve ((size_t) QNGParameterRows::numParameters);

    for (const auto& row : QNGParameterRows::get())
    {
        auto p = makeParam (row.kind);

        // This call passes the default ahead of two zeros and leaves out the row's min, max and
        // resetAllowed. The cast relies on makeParam choosing QNParamFloatLog for the same kind.
        if (row.kind == QNParam::kindFloatLog)
            static_cast<QNParamFloatLog&> (*p).assignParam (row.name, row.row, row.defaultValue, 0.0f, 0.0f,
                                                            row.tooltip, index.data());
        else
            p->assignParam (row.name, row.row, row.min, row.max, row.defaultValue, row.tooltip,
                            index.data(), row.resetAllowed);

        p->automatable = row.host;
        rows.push_back (std::move (p));
    }
}

// Defined here because unique_ptr needs the complete QNParam to delete it, and the header only
// declares that class.
QNGHostTable::~QNGHostTable() = default;

void QNGHostTable::addHostParameters (juce::AudioProcessor& processor)
{
    // release() gives up ownership because the processor deletes the parameters added to it.
    for (auto row : QNGRows::hostRange())
        if (auto* p = index[(size_t) QNGRows::indexOf (row)]; p->automatable)
            processor.addParameter (QNParameterList::makeHostParameter (*p).release());
}

void QNGHostTable::echo (QNParam& p, float value, int intValue, bool flag, bool onAudioThread)
{
    auto* host = p.hostParameter;

    if (host == nullptr || p.isInHostCallback())
        return;

    float normalised = 0.0f;

    switch (p.kind)
    {
        case QNParam::kindBool:
            // Compared as on or off, so a host value of 0.7 already matches a set flag and is left
            // alone.
            if ((host->getValue() >= 0.5f) == flag)
                return;
            normalised = flag ? 1.0f : 0.0f;
            break;

        case QNParam::kindInt:
            // Rounding absorbs the error of the trip through the 0 to 1 range: 2.9999 still counts
            // as 3.
            if (std::nearbyint (host->convertFrom0to1 (host->getValue())) == (float) intValue)
                return;
            normalised = host->convertTo0to1 ((float) intValue);
            break;

        default:
            if (host->convertFrom0to1 (host->getValue()) == value)
                return;
            normalised = host->convertTo0to1 (value);
            break;
    }

    // The adapter sees busy and does not bring the echo back into the dispatch.
    if (! onAudioThread)
    {
        host->setValueNotifyingHost (normalised);
        return;
    }

    // The audio thread stores the value and leaves the listeners to the message thread.
    host->setValue (normalised);
    // Marked after the value is stored. In the other order a tick could take the mark, report the
    // old value and leave the new one unreported.
    pendingReports.mark (QNGRows::of (p.row));
}

void QNGHostTable::beginGesture (QNParamRow row)
{
    if (row.isNone() || row.index() >= QNGParameterRows::numHostRange)
        return;

    auto* p = index[(size_t) row.index()];
    if (p->gesture.load() || p->hostParameter == nullptr)
        return;

    p->beginGesture();
}

void QNGHostTable::endGesture (QNParamRow row)
{
    if (row.isNone() || row.index() >= QNGParameterRows::numHostRange)
        return;

    auto* p = index[(size_t) row.index()];
    if (! p->gesture.load() || p->hostParameter == nullptr)
        return;

    p->endGesture();
}

void QNGHostTable::openReports()
{
    const std::lock_guard<std::mutex> g (reportGate);
    reportsOpen = true;
}

void QNGHostTable::closeReports()
{
    const std::lock_guard<std::mutex> g (reportGate);
    reportsOpen = false;
}

void QNGHostTable::sendHostReports()
{
    // The message thread never waits here: while the host releases the
    // processor, the reports stay marked for a later tick.
    std::unique_lock<std::mutex> gate (reportGate, std::try_to_lock);
    if (! gate.owns_lock() || ! reportsOpen)
        return;

    // The gate stays locked during the listener calls, which is what makes closeReports wait. A
    // listener must not call openReports or closeReports from here, since one thread cannot lock a
    // std::mutex twice.
    pendingReports.takeEach ([this] (QNGRow row)
    {
        if (auto* p = index[(size_t) QNGRows::indexOf (row)]; p != nullptr && p->hostParameter != nullptr)
            p->hostParameter->sendValueChangedMessageToListeners (p->hostParameter->getValue());
    });
}
