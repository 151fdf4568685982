/*
 * Lets the JUCE base class render the device block, scales the result by the volume and hands the
 * scaled block to the recorder. The position query reads just the atomic tempo and constants, so
 * it shares no other state with the audio callback.
 */
#include "QNPluginProcessorPlayer.h"

namespace quadrel
{
QNPluginProcessorPlayer::QNPluginProcessorPlayer() = default;

void QNPluginProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                                float* const* outputs, int numOutputs, int numSamples,
                                                                const juce::AudioIODeviceCallbackContext& context)
{
    // Must come first: it fills the outputs that the gain and the recorder then work on.
    juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs,
                                                                  numSamples, context);

    // No ramp length is ever set, so a new target applies at once.
    outputGain.setTargetValue (volume.load());
    const float gain = outputGain.getNextValue();

    // A null channel pointer is skipped.
    if (numOutputs >= 1 && numSamples >= 1)
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::multiply (outputs[c], gain, numSamples);

    // Runs after the gain, so the recorder gets what is heard: at volume 0.5 it receives samples
    // of half the height.
    recorder.append (outputs, numOutputs, numSamples);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> QNPluginProcessorPlayer::getPosition() const
{
    PositionInfo info;
    info.setBpm (tempo.load());
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (0);
    info.setTimeInSeconds (0.0);
    info.setEditOriginTime (0.0);
    info.setPpqPosition (0.0);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setIsPlaying (false);
    info.setIsRecording (false);
    info.setLoopPoints (LoopPoints { 0.0, 0.0 });
    info.setIsLooping (false);
    return info;
}
} // namespace quadrel
