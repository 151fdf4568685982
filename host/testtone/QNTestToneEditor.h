#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QNTestToneProcessor;

/** The test instrument's page: a fixed-size panel that shows the tempo the
    instrument last saw and the notes it started. Its size is 900 x 500, or
    1400 x 700 when QUADREL_TONE_EDITOR is "large" (an editor larger than the
    host's plug-in page); with "none" the instrument has no editor.
    Threading: message thread. */
class QNTestToneEditor : public juce::AudioProcessorEditor,
                         private juce::Timer
{
public:
    explicit QNTestToneEditor (QNTestToneProcessor&);
    ~QNTestToneEditor() override;

    void paint (juce::Graphics&) override;

    /** The editor size the environment asks for; zero when no editor is wanted. */
    static juce::Point<int> requestedSize();

private:
    void timerCallback() override;

    QNTestToneProcessor& tone;
    double shownBpm = -1.0;
    int shownNotes = -1;
};
