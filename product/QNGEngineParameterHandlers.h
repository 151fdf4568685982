#pragma once

#include "QNGParameterRows.h"
#include "QNGRowUse.h"

#include <array>
#include <atomic>
#include <functional>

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
    maximum-voices row only tells the owner of the voice set
    (voiceLimitChanged), which rebuilds the voices on its own thread. */
class QNGEngineParameterHandlers
{
public:
    QNGEngineParameterHandlers (QNInstrument& instrument, ORVOConfigurator& configurator, QNModControl& modControl,
                                QNPluginExtAPI& api, QNParameterList* params);

    /** Applies a stored value of a row; false when the row is not an engine row.
        quiet: the change was made while a state loaded or before processing was
        prepared, so the noises of the wheels, the pedal and doubling stay
        silent and no voice is released. */
    bool handle (QNGRow row, float value, bool quiet = false);

    /** A row handle() takes and what it takes from it. */
    struct HandledRow
    {
        QNGRow row;
        QNGRowUse use;
    };

    /** The rows handle() takes. */
    static constexpr HandledRow handledRows[] = {
        { QNGRow::mPan, QNGRowUse::numberIn (-100.0f, 100.0f) },
        { QNGRow::mDoublingTog, QNGRowUse::onOff() },
        { QNGRow::mPitchBend, QNGRowUse::numberIn (-1.0f, 1.0f) },
        { QNGRow::mVibrato, QNGRowUse::numberIn (0.0f, 1.0f) },
        { QNGRow::holdPedalTog, QNGRowUse::onOff() },
        { QNGRow::bendRange, QNGRowUse::wholeIn (1, 12) },
        { QNGRow::sModPitchRange, QNGRowUse::numberIn (0.0f, 300.0f) },
        { QNGRow::sModVolumeRange, QNGRowUse::numberIn (0.0f, 9.0f) },
        { QNGRow::sModTime, QNGRowUse::numberIn (150.0f, 500.0f) },
        { QNGRow::cycleModeSwitch, QNGRowUse::wholeIn (0, 2) },
        { QNGRow::masterTune, QNGRowUse::wholeIn (430, 450) },
        { QNGRow::maxVoices, QNGRowUse::wholeIn (2, 256) },
        { QNGRow::velSensitivity, QNGRowUse::numberIn (0.0f, 100.0f) },
    };

    /** Sample groups of the noises the wheels and the hold pedal make. */
    static constexpr int wheelNoiseUpGroup = 84, wheelNoiseDownGroup = 83, pedalReleaseNoiseGroup = 37;

    /** The last value handled for a row. */
    float value (QNGRow row) const noexcept { return values[slot (row)].load (std::memory_order_relaxed); }
    /** Whether a value was handled for the row. */
    bool hasValue (QNGRow row) const noexcept { return QNGRows::isRow (row) && known[slot (row)].load (std::memory_order_relaxed); }

    /** Number of parameter indices. */
    static constexpr int numIndices = QNGParameterRows::numParameters;

    /** Called when "Max Voices" changed (on the thread of the change); the voices
        follow the stored row. Set before audio starts. */
    std::function<void()> voiceLimitChanged;

private:
    static size_t slot (QNGRow row) noexcept { return (size_t) QNGRows::indexOf (row); }
    float read (QNGRow row) const;
    /** Plays a noise sample of a group (note 0, velocity 80), past the control module. */
    void playNoise (int group);
    /** Releases every sounding voice, past the control module. */
    void releaseAllVoices();

    QNInstrument& instrument;
    ORVOConfigurator& configurator;
    QNModControl& modControl;
    QNPluginExtAPI& api;
    QNParameterList* paramList;
    std::array<std::atomic<float>, numIndices> values {};
    std::array<std::atomic<bool>, numIndices> known {};
};
