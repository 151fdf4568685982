#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace quadrel
{
/** The recording buffer of the player: two channels of a fixed capacity,
    allocated in full by config, that the audio thread appends the played
    output to while recording is on.

    Threading: config only while the player is detached from the audio device
    (the loader thread or the message thread); start, stop and writeWav on the
    message thread; append on the audio thread, which never allocates, locks or
    waits. stop() waits until a block the audio thread is copying at that
    moment is complete, so that after it returns the buffer and the write
    position no longer change. */
class QNBufferRecorder
{
public:
    /** Sets the rate and a capacity of length samples per channel, turns
        recording off and empties the buffer. */
    void config (double rate, int length);

    /** Empties the buffer and turns recording on. */
    void start();

    /** Turns recording off and waits for a block being copied to be complete. */
    void stop();

    /** Audio thread: appends a block when recording is on and it fits whole.
        Recorder channel c takes output channel c, or output channel 0 when
        the device has fewer channels; nothing happens without outputs. */
    void append (const float* const* outputs, int numOutputs, int numSamples) noexcept;

    /** Writes the recorded frames as a 16-bit stereo WAV file at the
        recording's rate. Stops a running recording first. The file is written
        beside the target and renamed over it only when the whole write
        succeeded, so a failure leaves an existing file as it was; the result
        says what failed. */
    juce::Result writeWav (const juce::File& target);

    /** True while recording. */
    bool isRecording() const noexcept { return recording.load(); }
    /** The number of frames recorded so far. */
    int getWritePosition() const noexcept { return writePosition.load(); }
    /** The rate of the recording. */
    double getSampleRate() const noexcept { return sampleRate; }
    /** The capacity in samples per channel. */
    int getCapacity() const noexcept { return buffer.getNumSamples(); }
    /** The recording buffer; read it only while not recording. */
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }

private:
    void clearRecorded();

    juce::AudioBuffer<float> buffer;
    std::atomic<int> writePosition { 0 };
    double sampleRate = 44100.0;
    std::atomic<bool> recording { false };
    std::atomic<bool> appending { false };
};
} // namespace quadrel
