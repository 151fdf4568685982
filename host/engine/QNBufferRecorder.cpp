#include "QNBufferRecorder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <thread>

namespace quadrel
{
void QNBufferRecorder::config (double rate, int length)
{
    stop();
    sampleRate = rate;
    length = juce::jmax (0, length);

    if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != length)
    {
        // A fresh buffer that JUCE knows to be clear is allocated zeroed by
        // the system, page by page as it is first written, instead of being
        // written over in full here: 540 seconds are some 190 MB at 44.1 kHz.
        buffer = juce::AudioBuffer<float>();
        buffer.clear();
        buffer.setSize (2, length, false, true, false);
    }
    else
    {
        clearRecorded();
    }
    writePosition = 0;
}

void QNBufferRecorder::clearRecorded()
{
    // Only the frames written so far can hold anything.
    const int used = juce::jlimit (0, buffer.getNumSamples(), writePosition.load());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (used > 0)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), used);
}

void QNBufferRecorder::start()
{
    stop();
    clearRecorded();
    writePosition = 0;
    recording = true;
}

void QNBufferRecorder::stop()
{
    // Pairs with append(): either the audio thread sees recording off, or
    // this thread sees it appending and waits for the copy to end.
    recording = false;
    while (appending.load())
        std::this_thread::yield();
}

void QNBufferRecorder::append (const float* const* outputs, int numOutputs, int numSamples) noexcept
{
    appending = true;

    if (recording.load() && numOutputs > 0 && numSamples > 0)
    {
        const int position = writePosition.load (std::memory_order_relaxed);

        if ((juce::int64) position + numSamples <= buffer.getNumSamples())
        {
            for (int c = 0; c < 2; ++c)
            {
                const auto* source = outputs[c < numOutputs ? c : 0];
                if (source != nullptr)
                    buffer.copyFrom (c, position, source, numSamples);
                else
                    buffer.clear (c, position, numSamples);
            }

            writePosition.store (position + numSamples);
        }
    }

    appending = false;
}

juce::Result QNBufferRecorder::writeWav (const juce::File& target)
{
    stop();

    if (target == juce::File() || target.isDirectory())
        return juce::Result::fail ("\"" + target.getFullPathName() + "\" is not a file name");

    // Every message names the file the user asked for: the temporary file
    // beside it is ours, not theirs.
    const auto failure = [&target] (const juce::String& why)
    { return juce::Result::fail ("Couldn't write \"" + target.getFullPathName() + "\": " + why); };

    const int frames = writePosition.load();
    juce::TemporaryFile temp (target);

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 16384);
        if (! stream->openedOk())
            return failure (stream->getStatus().getErrorMessage());

        auto* fileStream = stream.get();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, juce::AudioChannelSet::stereo(), 16, {}, 0));

        if (writer == nullptr)
            return failure ("no WAV writer at " + juce::String (sampleRate) + " Hz");

        stream.release(); // the writer owns it now

        if (frames > 0 && ! writer->writeFromAudioSampleBuffer (buffer, 0, frames))
            return failure (fileStream->getStatus().getErrorMessage());

        if (! writer->flush() || fileStream->getStatus().failed())
            return failure (fileStream->getStatus().getErrorMessage());

        writer.reset();
    }

    // The header and every frame must have reached the file.
    if (temp.getFile().getSize() < (juce::int64) frames * 4 + 44)
        return failure ("the file is incomplete (disk full?)");

    if (! temp.overwriteTargetFileWithTemporary())
        return failure ("it cannot be replaced");

    return juce::Result::ok();
}
} // namespace quadrel
