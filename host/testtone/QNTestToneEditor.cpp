/*
 * Shows the tempo and note count that the processor publishes as atomics. A timer polls them ten
 * times a second and repaints when either differs from what paint last drew, so an idle instrument
 * causes no redraws.
 */
#include "QNTestToneEditor.h"

#include "QNTestToneProcessor.h"

#include <cstdlib>

juce::Point<int> QNTestToneEditor::requestedSize()
{
    const juce::String choice (std::getenv ("QUADREL_TONE_EDITOR"));
    if (choice == "none")
        return {};
    if (choice == "large")
        return { 1400, 700 };
    // An unset variable or an unlisted value ends up here.
    return { 900, 500 };
}

QNTestToneEditor::QNTestToneEditor (QNTestToneProcessor& p) : juce::AudioProcessorEditor (p), tone (p)
{
    const auto size = requestedSize();
    // "none" gives 0 x 0, which is raised to 1 x 1 if an editor is constructed all the same.
    setSize (juce::jmax (1, size.x), juce::jmax (1, size.y));
    startTimerHz (10);
}

QNTestToneEditor::~QNTestToneEditor()
{
    stopTimer();
}

void QNTestToneEditor::timerCallback()
{
    // The shown values start at -1, which the processor's initial zeros differ from, so the first
    // tick asks for a repaint unless paint has already run.
    if (tone.getLastBpm() != shownBpm || tone.getNotesStarted() != shownNotes)
        repaint();
}

void QNTestToneEditor::paint (juce::Graphics& g)
{
    // Kept before drawing, so the timer compares against the values on screen.
    shownBpm = tone.getLastBpm();
    shownNotes = tone.getNotesStarted();

    const auto area = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c3e50), 0.0f, 0.0f, juce::Colour (0xff101820), 0.0f,
                                             area.getHeight(), false));
    g.fillAll();

    // A sine across the panel.
    juce::Path wave;
    for (int x = 0; x <= getWidth(); x += 4)
    {
        const float y = area.getCentreY() + std::sin ((float) x * 0.02f) * area.getHeight() * 0.2f;
        if (x == 0)
            wave.startNewSubPath (0.0f, y);
        else
            wave.lineTo ((float) x, y);
    }
    g.setColour (juce::Colour (0xff00b0ec).withAlpha (0.7f));
    g.strokePath (wave, juce::PathStrokeType (3.0f));

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (36.0f, juce::Font::bold));
    g.drawText ("QuadrelTestTone", getLocalBounds().removeFromTop (90), juce::Justification::centred);
    g.setFont (juce::Font (22.0f));
    // A tempo of 0 means no block has carried one yet and shows as "--".
    g.drawText ("Tempo " + (shownBpm > 0.0 ? juce::String (shownBpm, 1) + " BPM" : juce::String ("--")) + "    Notes "
                    + juce::String (shownNotes),
                getLocalBounds().removeFromBottom (70), juce::Justification::centred);
}
