#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <limits>

class QNInstrument;

/** The output meter of the main page: every 20 ms it reads the instrument's
    two output levels (linear magnitudes written by the audio thread) with
    relaxed atomic loads and repaints when a bar would be drawn otherwise than
    it was last painted; -60..0 dB from the bottom, nothing at or below -65 dB.
    While both bars are dark it reads only every 100 ms (a silent instrument
    has nothing to show, and a bar that lights up may wait that long).
    Levels that are not finite draw as the floor.
    On screen the meter reads at its window's display frames instead (the
    first frame at least a period minus half a frame after the last read),
    in the wake-up that flushes the window's repaints, and its timer stops;
    the timer reads only for a meter that is not on screen.
    Threading: message thread; the levels are written on the audio thread. */
class QNPeakMeterV1 : public juce::Component,
                      private juce::Timer
{
public:
    QNPeakMeterV1 (const QNInstrument* instrument, juce::Image barImage);
    /** A meter over any two level cells (tests, other sources). */
    QNPeakMeterV1 (const std::atomic<float>* left, const std::atomic<float>* right, juce::Image barImage);
    ~QNPeakMeterV1() override;

    void paint (juce::Graphics&) override;

    /** The bar length n for a linear magnitude (see FXMeter::barLength). */
    int barLength (float magnitude) const;

    /** The timer's work: repaints when the levels now give other bars than the
        ones last painted. True when it asked for a repaint. */
    bool refresh();

    const QNInstrument* instrument = nullptr;
    juce::Image barImage;
    int imageWidth = 0;
    int imageHeight = 0;
    bool fromBottom = true;
    float floor = -60.0f;
    float top = 0.0f;
    float scale = 1.0f / 60.0f;

    /** The poll while a bar shows, and while both are dark. */
    static constexpr int activePollMs = 20;
    static constexpr int darkPollMs = 100;

    /** A display frame of the meter's window: reads the levels when a poll
        period has passed, and stops the timer. */
    void displayFrame();
    /** True while the meter's own timer reads the levels (off screen). */
    bool readsOnTimer() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    /** The poll period the levels now ask for. */
    int wantedPollMs() const;
    /** The bar of a channel as painted: the length clamped to the image. */
    int shownBar (int channel) const;

    const std::atomic<float>* levels[2] {};
    int paintedBars[2] { 1, 1 }; // no bar is painted before the first paint
    double lastReadMs = -std::numeric_limits<double>::infinity(); // never read yet
    juce::VBlankAttachment frames { this, [this] { displayFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPeakMeterV1)
};
