#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <mutex>

namespace quadrel
{
/** An audio output without hardware: a thread that calls the audio callback
    at the pace a sound card would, with buffers that go nowhere. It keeps the
    host running, playing and recording where there is no sound card.

    Threading: open, close, start and stop on the message thread; the callback
    runs on the device's own thread. */
class QNNullAudioDevice : public juce::AudioIODevice,
                          private juce::Thread
{
public:
    /** The device's name. */
    static constexpr const char* deviceName = "Null Output";

    /** Creates a closed device. */
    QNNullAudioDevice();
    /** Stops and closes the device. */
    ~QNNullAudioDevice() override;

    /** "Left", "Right". */
    juce::StringArray getOutputChannelNames() override;
    /** None. */
    juce::StringArray getInputChannelNames() override;
    /** 44100, 48000, 88200, 96000. */
    juce::Array<double> getAvailableSampleRates() override;
    /** Powers of two from 32 to 4096. */
    juce::Array<int> getAvailableBufferSizes() override;
    /** 512. */
    int getDefaultBufferSize() override;

    /** Opens the outputs at the rate and buffer size. */
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    /** Stops and closes. */
    void close() override;
    /** True between open and close. */
    bool isOpen() override;
    /** Starts calling the callback. */
    void start (juce::AudioIODeviceCallback*) override;
    /** Stops calling the callback; it gets audioDeviceStopped. */
    void stop() override;
    /** True while a callback runs. */
    bool isPlaying() override;
    /** Empty. */
    juce::String getLastError() override { return {}; }

    /** The buffer size given to open. */
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    /** The rate given to open. */
    double getCurrentSampleRate() override { return sampleRate; }
    /** 32. */
    int getCurrentBitDepth() override { return 32; }
    /** The open outputs. */
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    /** None. */
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    /** 0. */
    int getOutputLatencyInSamples() override { return 0; }
    /** 0. */
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override;

    std::mutex callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::AudioBuffer<float> outputBuffer;
    juce::BigInteger activeOutputs;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE (QNNullAudioDevice)
};
} // namespace quadrel
