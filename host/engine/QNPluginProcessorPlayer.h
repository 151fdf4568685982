#pragma once

#include "QNBufferRecorder.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace quadrel
{
/** Plays the loaded plug-in through the audio device: JUCE's processor player
    plus an output volume, a recording tap and a play head that reports the
    host tempo in 4/4 at position 0, stopped (the host has no transport).

    Threading: the audio device thread runs the callback; the message thread
    sets the tempo and the volume, which reach the audio thread as atomics;
    getPosition may be called on any thread. */
class QNPluginProcessorPlayer : public juce::AudioProcessorPlayer,
                                public juce::AudioPlayHead
{
public:
    /** Tempo 110 BPM, volume 1, the recorder not yet configured. */
    QNPluginProcessorPlayer();

    /** Runs the plug-in, applies the volume and feeds the recorder. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** The fixed host position: the tempo, 4/4, position 0, not playing. */
    juce::Optional<PositionInfo> getPosition() const override;

    /** Sets the tempo the play head reports, in beats per minute. */
    void setTempo (double bpm) noexcept { tempo = bpm; }
    /** The tempo the play head reports. */
    double getTempo() const noexcept { return tempo.load(); }

    /** Sets the output volume (linear gain); applies from the next block. */
    void setVolume (float gain) noexcept { volume = gain; }
    /** The output volume. */
    float getVolume() const noexcept { return volume.load(); }

    /** The recording buffer the output is appended to while recording. */
    QNBufferRecorder recorder;

private:
    std::atomic<double> tempo { 110.0 };
    std::atomic<float> volume { 1.0f };
    juce::SmoothedValue<float> outputGain { 1.0f }; // audio thread only
};
} // namespace quadrel
