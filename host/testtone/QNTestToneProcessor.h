#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The VST2 test instrument of the host's tests: a clean sine at each held
    note's pitch (equal temperament, A4 = 440 Hz), with a page that shows the
    tempo it sees (see QNTestToneEditor for its size).

    It also notes the tempo and time signature its host reports through the
    play head in every block. When the environment variable
    QUADREL_TONE_REPORT names a file, the instrument writes what it saw into
    that file when it is destroyed, as lines "key=value": blocks, blocksWithTempo,
    bpm, numerator, denominator, notes.

    Threading: as any JUCE processor; processBlock on the audio thread only
    touches atomics and fixed arrays. */
class QNTestToneProcessor : public juce::AudioProcessor
{
public:
    /** Stereo output, no input. */
    QNTestToneProcessor();
    /** Writes the report file when one is named. */
    ~QNTestToneProcessor() override;

    /** Resets the voices. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    /** Nothing to release. */
    void releaseResources() override {}
    /** Renders the held notes and records the host position. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** The page, or nullptr when QUADREL_TONE_EDITOR is "none". */
    juce::AudioProcessorEditor* createEditor() override;
    /** False when QUADREL_TONE_EDITOR is "none". */
    bool hasEditor() const override;

    /** The tempo of the last block that had one; 0 before. */
    double getLastBpm() const noexcept { return lastBpm.load(); }
    /** The number of notes started so far. */
    int getNotesStarted() const noexcept { return notesStarted.load(); }
    /** "QuadrelTestTone". */
    const juce::String getName() const override { return "QuadrelTestTone"; }
    /** True. */
    bool acceptsMidi() const override { return true; }
    /** False. */
    bool producesMidi() const override { return false; }
    /** No tail. */
    double getTailLengthSeconds() const override { return 0.0; }
    /** One program. */
    int getNumPrograms() override { return 1; }
    /** Program 0. */
    int getCurrentProgram() override { return 0; }
    /** Ignored. */
    void setCurrentProgram (int) override {}
    /** "Sine". */
    const juce::String getProgramName (int) override { return "Sine"; }
    /** Ignored. */
    void changeProgramName (int, const juce::String&) override {}
    /** No state. */
    void getStateInformation (juce::MemoryBlock&) override {}
    /** No state. */
    void setStateInformation (const void*, int) override {}

private:
    struct Voice
    {
        int note = -1;
        double phase = 0.0;
        double increment = 0.0;
    };

    std::array<Voice, 8> voices;
    double rate = 44100.0;

    std::atomic<int> blocks { 0 }, blocksWithTempo { 0 }, notesStarted { 0 };
    std::atomic<double> lastBpm { 0.0 };
    std::atomic<int> lastNumerator { 0 }, lastDenominator { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTestToneProcessor)
};
