/*
 * Calls an audio callback block by block from a dedicated thread that sleeps between blocks, and
 * discards what the callback renders. open() fixes the format, start() prepares the callback and
 * launches the thread, and stop() joins the thread before it tells the callback. callbackLock
 * guards the callback pointer, while the format needs no lock because open() first joins the
 * thread through close().
 */
#include "QNNullAudioDevice.h"

namespace quadrel
{
QNNullAudioDevice::QNNullAudioDevice()
    : juce::AudioIODevice (deviceName, "Null"),
      juce::Thread ("null audio")
{
}

QNNullAudioDevice::~QNNullAudioDevice()
{
    close();
}

juce::StringArray QNNullAudioDevice::getOutputChannelNames() { return { "Left", "Right" }; }
juce::StringArray QNNullAudioDevice::getInputChannelNames() { return {}; }
juce::Array<double> QNNullAudioDevice::getAvailableSampleRates() { return { 44100.0, 48000.0, 88200.0, 96000.0 }; }

juce::Array<int> QNNullAudioDevice::getAvailableBufferSizes()
{
    juce::Array<int> sizes;
    for (int s = 32; s <= 4096; s *= 2)
        sizes.add (s);
    return sizes;
}

int QNNullAudioDevice::getDefaultBufferSize() { return 512; }

juce::String QNNullAudioDevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels,
                                      double rate, int size)
{
    close();
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // A size of 0 or less selects the default of 512; others are clamped, so 16 becomes 32.
    bufferSize = juce::jlimit (32, 4096, size > 0 ? size : getDefaultBufferSize());
    activeOutputs.clear();
    for (int c = 0; c < 2; ++c)
        if (outputChannels[c])
            activeOutputs.setBit (c);
    outputBuffer.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), bufferSize);
    opened = true;
    return {};
}

void QNNullAudioDevice::close()
{
    stop();
    opened = false;
}

bool QNNullAudioDevice::isOpen() { return opened; }

void QNNullAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;

    stop();
    // The callback prepares itself before the thread exists, so no block can reach it unprepared.
    newCallback->audioDeviceAboutToStart (this);
    {
        std::lock_guard<std::mutex> guard (callbackLock);
        callback = newCallback;
    }
    startThread (juce::Thread::Priority::high);
}

void QNNullAudioDevice::stop()
{
    // The thread leaves after the block it is in: it is waited for, never ended by force.
    stopThread (-1);

    juce::AudioIODeviceCallback* old = nullptr;
    {
        // Only the swap is locked: audioDeviceStopped() runs outside, so a callback that asks
        // isPlaying() there does not deadlock.
        std::lock_guard<std::mutex> guard (callbackLock);
        std::swap (old, callback);
    }

    if (old != nullptr)
        old->audioDeviceStopped();
}

bool QNNullAudioDevice::isPlaying()
{
    std::lock_guard<std::mutex> guard (callbackLock);
    return callback != nullptr;
}

void QNNullAudioDevice::run()
{
    const int numOutputs = activeOutputs.countNumberOfSetBits();
    const double blockMs = 1000.0 * bufferSize / sampleRate;
    double next = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        outputBuffer.clear();
        {
            std::lock_guard<std::mutex> guard (callbackLock);
            if (callback != nullptr)
                callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputBuffer.getArrayOfWritePointers(),
                                                            numOutputs, bufferSize, {});
        }

        // Deadlines add up from the start, so rounding does not drift: 512 samples at 44100 Hz
        // last 11.61 ms, and a wait rounded up to 12 ms shortens the next one.
        next += blockMs;
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (next > now)
            wait ((int) std::ceil (next - now));
        else if (now - next > 200.0)
            next = now; // fell far behind: do not try to catch up in a burst
    }
}
} // namespace quadrel
