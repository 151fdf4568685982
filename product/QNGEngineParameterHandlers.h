#pragma once

#include "QNGParameterRows.h"

#include <array>
#include <atomic>

class ORVOConfigurator;
class QNInstrument;
class QNModControl;
class QNParameterList;
class QNPluginExtAPI;

/** The handlers of the parameter rows that drive the instrument, its voices
    and the modulation: pan, doubling, pitch bend, vibrato wheel, hold pedal,
    modulation ranges and time, cycle mode, master tune, maximum voices and
    velocity sensitivity. The parameter dispatch calls handle with the stored
    value after its common store.
    Every value handled is also kept here, so the engine hooks can read rows
    that the parameter table does not hold yet (value, hasValue).
    Threading: handle runs on the thread that dispatches the change (message
    thread, or the audio thread for MIDI-driven rows such as the hold pedal);
    it writes single words that the audio thread reads once per use. The
    maximum-voices row rebuilds the voices and must not come from the audio
    thread: it suspends audio processing while it runs. */
class QNGEngineParameterHandlers
{
public:
    QNGEngineParameterHandlers (QNInstrument& instrument, ORVOConfigurator& configurator, QNModControl& modControl,
                                QNPluginExtAPI& api, QNParameterList* params);

    /** Applies a stored value of row index; false when the row is not an engine row. */
    bool handle (int index, float value);

    /** The last value handled for a row. */
    float value (int index) const noexcept { return values[(size_t) index].load (std::memory_order_relaxed); }
    /** Whether a value was handled for the row. */
    bool hasValue (int index) const noexcept { return known[(size_t) index].load (std::memory_order_relaxed); }

    /** Number of parameter indices. */
    static constexpr int numIndices = QNGParameterRows::numParameters;

private:
    float read (int index) const;
    void rebuildVoices (int polyphony);

    QNInstrument& instrument;
    ORVOConfigurator& configurator;
    QNModControl& modControl;
    QNPluginExtAPI& api;
    QNParameterList* paramList;
    std::array<std::atomic<float>, numIndices> values {};
    std::array<std::atomic<bool>, numIndices> known {};
};
