/*
 * Exercises the buffer recorder by itself and then inside the plug-in player. Blocks of known
 * constant values go in through append, and the tests read back the write position, the sample
 * buffer or the WAV file made from it. The order of calls matters throughout: config sets rate and
 * capacity and ends a running recording, so start comes after it, and append has an effect just
 * between start and stop. The player test drives the device callback by hand, so one call means
 * one block of 256 frames and no audio thread is involved.
 */
#include "QuadrelTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
/** Feeds the recorder a block whose channel c holds the value (c + 1) * base. */
void appendBlock (QNBufferRecorder& recorder, int numOutputs, int numSamples, float base)
{
    // At least one channel is allocated even for zero outputs, so the block stays a valid buffer
    // while append is still told the real count of 0.
    juce::AudioBuffer<float> block (juce::jmax (1, numOutputs), numSamples);
    for (int c = 0; c < block.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), (float) (c + 1) * base, numSamples);
    recorder.append (block.getArrayOfReadPointers(), numOutputs, numSamples);
}

/** Configures the recorder, starts it and records one stereo block of frames. */
void recordOneBlock (QNBufferRecorder& recorder, double rate, int capacity, int frames)
{
    // This order is required: config clears the recording state, so calling it after start would
    // leave the block unrecorded.
    recorder.config (rate, capacity);
    recorder.start();
    appendBlock (recorder, 2, frames, 0.25f);
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& f)
{
    juce::WavAudioFormat wav;
    // The released stream passes to the format: the reader owns it on success, and the true flag
    // has it deleted if the data is not a readable WAV, in which case the result is null.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
}
} // namespace

TEST (Recorder, AppendsWholeBlocksOnlyWhileRecordingAndWhileTheyFit)
{
    QNBufferRecorder recorder;
    recorder.config (48000.0, 1000);
    EXPECT_EQ (recorder.getCapacity(), 1000);
    EXPECT_FALSE (recorder.isRecording());

    appendBlock (recorder, 2, 100, 0.1f);
    EXPECT_EQ (recorder.getWritePosition(), 0) << "not recording yet";

    recorder.start();
    // With a capacity of 1000, three blocks reach 300, 600 and 900; the fourth would need 1200, so
    // it and the eight after it are dropped without ending the recording.
    for (int i = 0; i < 12; ++i)
        appendBlock (recorder, 2, 300, 0.1f);
    EXPECT_EQ (recorder.getWritePosition(), 900) << "the fourth block does not fit and is dropped whole";
    EXPECT_TRUE (recorder.isRecording());
    appendBlock (recorder, 2, 100, 0.1f);
    EXPECT_EQ (recorder.getWritePosition(), 1000) << "a later block that fits is appended";

    // Mono output goes to both channels; no outputs records nothing.
    recorder.start();
    appendBlock (recorder, 1, 10, 0.25f);
    appendBlock (recorder, 0, 10, 0.25f);
    // Ten rather than 1010 shows that start rewinds the position even when called on a full
    // recording that was not stopped.
    EXPECT_EQ (recorder.getWritePosition(), 10);
    EXPECT_FLOAT_EQ (recorder.getBuffer().getSample (0, 5), 0.25f);
    EXPECT_FLOAT_EQ (recorder.getBuffer().getSample (1, 5), 0.25f);

    recorder.stop();
    appendBlock (recorder, 2, 10, 0.25f);
    EXPECT_EQ (recorder.getWritePosition(), 10);

    // Reconfiguration ends a recording and empties it.
    recorder.start();
    appendBlock (recorder, 2, 10, 0.25f);
    recorder.config (44100.0, 1000);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_EQ (recorder.getWritePosition(), 0);
    // Sample 5 held 0.25 just before config, so zero here means the buffer content was cleared and
    // not just the position.
    EXPECT_EQ (recorder.getBuffer().getSample (0, 5), 0.0f);
}

TEST (Recorder, WritesA16BitStereoWavThroughATemporaryFile)
{
    TempRoot::clear();
    QNBufferRecorder recorder;
    recordOneBlock (recorder, 48000.0, 4800, 480);

    const auto target = TempRoot::get().getChildFile ("take.wav");
    target.replaceWithText ("an older, longer file that must not leave bytes behind ............................................");
    ASSERT_TRUE (recorder.writeWav (target).wasOk());
    EXPECT_FALSE (recorder.isRecording()) << "writing stops the recording first";

    auto reader = openWav (target);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 480);
    juce::AudioBuffer<float> read (2, 480);
    reader->read (&read, 0, 480, 0, true, true);
    // The tolerance is one 16-bit step, the most that rounding to the file's sample format may
    // cost. Channel 1 expects 2 * 0.25 = 0.5, which would reveal swapped channels.
    EXPECT_NEAR (read.getSample (0, 100), 0.25f, 1.0f / 32768);
    EXPECT_NEAR (read.getSample (1, 100), 0.5f, 1.0f / 32768);
    // Closes the stream on the target before the same file is written again.
    reader.reset();

    // An empty recording is a valid file without frames; nothing is left beside it.
    recorder.start();
    ASSERT_TRUE (recorder.writeWav (target).wasOk());
    EXPECT_EQ (openWav (target)->lengthInSamples, 0);
    // The root was cleared at the start, so a count of one means just take.wav is there and no
    // temporary file remains.
    EXPECT_EQ (TempRoot::get().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (Recorder, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    TempRoot::clear();
    QNBufferRecorder recorder;
    recordOneBlock (recorder, 44100.0, 1000, 100);

    const auto folder = TempRoot::get().getChildFile ("locked");
    folder.createDirectory();
    const auto target = folder.getChildFile ("take.wav");
    target.replaceWithText ("old take");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0500);

    // Mode 0500 forbids creating or renaming entries in the folder but leaves take.wav itself
    // writable. The expected failure therefore depends on the write needing a new file beside the
    // target; overwriting in place would succeed and lose the old take.
    const auto result = recorder.writeWav (target);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    if (::geteuid() != 0) // root ignores the folder's permissions
    {
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (target.loadFileAsString(), "old take");
    }

    EXPECT_TRUE (recorder.writeWav (folder).failed()) << "a folder is not a file name";
    // Missing parent folders make the write fail; they are not created on the way.
    EXPECT_TRUE (recorder.writeWav (TempRoot::get().getChildFile ("no/such/folder/take.wav")).failed());
}

TEST (Player, ReportsTheFixedPlayHeadAndAppliesTheVolume)
{
    QNPluginProcessorPlayer player;
    auto position = player.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getBpm(), 110.0);

    player.setTempo (133.0);
    // The position is a snapshot, so it has to be fetched again to see the new tempo.
    position = player.getPosition();
    EXPECT_EQ (*position->getBpm(), 133.0);
    EXPECT_EQ (position->getTimeSignature()->numerator, 4);
    EXPECT_EQ (position->getTimeSignature()->denominator, 4);
    EXPECT_EQ (*position->getTimeInSamples(), 0);
    EXPECT_EQ (*position->getPpqPosition(), 0.0);
    EXPECT_FALSE (position->getIsPlaying());
    EXPECT_FALSE (position->getIsRecording());
    EXPECT_FALSE (position->getIsLooping());
    EXPECT_FALSE (position->getFrameRate().hasValue());

    // A processor that outputs a constant, played at half volume and recorded.
    struct Constant : juce::AudioProcessor
    {
        Constant() : AudioProcessor (BusesProperties().withOutput ("out", juce::AudioChannelSet::stereo())) {}
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.8f, b.getNumSamples());
        }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        const juce::String getName() const override { return "c"; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        double getTailLengthSeconds() const override { return 0; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } constant;

    QNNullAudioDevice device;
    // The value 3 sets bits 0 and 1, which selects two output channels; the empty set selects no
    // inputs.
    device.open ({}, juce::BigInteger (3), 44100.0, 256);
    player.audioDeviceAboutToStart (&device);
    player.setProcessor (&constant);
    // Room for one second, far more than the two blocks of 256 frames played below.
    player.recorder.config (44100.0, 44100);
    player.recorder.start();
    player.setVolume (0.5f);

    juce::AudioBuffer<float> out (2, 256);
    player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 256, {});
    // 0.8 from the processor times the volume 0.5 gives 0.4.
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.4f);
    EXPECT_FLOAT_EQ (out.getSample (1, 255), 0.4f);
    EXPECT_FLOAT_EQ (player.recorder.getBuffer().getSample (1, 10), 0.4f) << "the recording holds what is played";

    player.setVolume (0.0f);
    player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 256, {});
    // The buffer still held 0.4 from the previous call, so silence proves the callback overwrote
    // it.
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    // Two blocks of 256: a muted block is recorded as silence, not skipped.
    EXPECT_EQ (player.recorder.getWritePosition(), 512);

    // The processor and device are declared after the player and so are destroyed before it;
    // detaching them here keeps the player from holding dangling pointers.
    player.setProcessor (nullptr);
    player.audioDeviceStopped();
}
