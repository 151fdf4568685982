#pragma once

#include "QNEngineRows.h"

#include <atomic>
#include <vector>

class QNInstrument;
class QNParameterList;
class QNVoice;

/** The modulation-wheel control of one instance: the voices under modulation
    and the pending changes of the wheel and the modulation parameters.
    Threading: the parameter dispatch raises the pending flags on any thread;
    the audio thread clears them by atomic exchange (applyPendingChanges, at the
    start of every chunk) and runs turnOn, add and remove. Parameter values are
    read without a lock. */
class QNModControl
{
public:
    /** @param params the parameter table read (may be null: every row reads its start value)
        @param rows   where the modulation rows sit in that table */
    QNModControl (QNInstrument* instrument, QNParameterList* params, const QNEngineRows& rows);

    /** Loads the current modulation parameters into a voice's modulation state. */
    void turnOn (QNVoice* voice);
    /** Adds a voice to the list (once). */
    void add (QNVoice* voice);
    /** Takes a voice out of the list. */
    void remove (QNVoice* voice);
    /** Applies the pending changes (audio thread, start of every chunk). */
    void applyPendingChanges();

    std::vector<QNVoice*> voices;
    bool active = false;
    QNInstrument* instrument = nullptr;
    QNParameterList* paramList = nullptr;
    QNEngineRows rows;

    std::atomic<bool> wheelChanged { false };
    std::atomic<bool> rateChanged { false };
    std::atomic<bool> volumeRangeChanged { false };
    std::atomic<bool> pitchRangeChanged { false };

private:
    float param (const QNEngineRows::Row& row) const;
};
