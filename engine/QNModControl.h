#pragma once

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
    /** Parameter indices read: pitch range, volume range, rate, start, attack, hold,
        decay, sustain, then the wheel. */
    static constexpr int paramIndices[9] = { 313, 314, 315, 463, 464, 465, 466, 467, 17 };
    /** "S-Auto Mod Tog". */
    static constexpr int autoToggleIndex = 316;

    QNModControl (QNInstrument* instrument, QNParameterList* params);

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

    std::atomic<bool> wheelChanged { false };
    std::atomic<bool> rateChanged { false };
    std::atomic<bool> volumeRangeChanged { false };
    std::atomic<bool> pitchRangeChanged { false };

private:
    float param (int index, float fallback) const;
};
