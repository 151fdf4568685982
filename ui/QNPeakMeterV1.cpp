#include "QNPeakMeterV1.h"

#include "QNInstrument.h"
#include "QNTimeBase.h"

QNPeakMeterV1::QNPeakMeterV1 (const QNInstrument* inst, juce::Image image)
    : QNPeakMeterV1 (inst != nullptr ? &inst->outputLevel[0].level : nullptr,
                     inst != nullptr ? &inst->outputLevel[1].level : nullptr, std::move (image))
{
    instrument = inst;
}

QNPeakMeterV1::QNPeakMeterV1 (const std::atomic<float>* left, const std::atomic<float>* right, juce::Image image)
    : barImage (std::move (image)),
      imageWidth (barImage.isValid() ? barImage.getWidth() : 0),
      imageHeight (barImage.isValid() ? barImage.getHeight() : 0),
      levels { left, right }
{
    startTimer (activePollMs);
}

QNPeakMeterV1::~QNPeakMeterV1()
{
    stopTimer();
}

int QNPeakMeterV1::barLength (float magnitude) const
{
    const float m = std::abs (magnitude);
    if (! std::isfinite (m) || m <= 0.0005623413f)
        return -imageHeight;
    const float v = juce::jmax (-100.0f, 20.0f * std::log10 (m));
    return (int) ((float) imageHeight * ((v - top) * scale));
}

int QNPeakMeterV1::shownBar (int channel) const
{
    const float level = levels[channel] != nullptr ? levels[channel]->load (std::memory_order_relaxed) : 0.0f;
    // Every length at or past an end of the image draws the same.
    return juce::jlimit (-imageHeight, 0, barLength (level));
}

void QNPeakMeterV1::paint (juce::Graphics& g)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    // A paint of part of the meter leaves the rest as it was: the next refresh
    // paints it all.
    const bool whole = g.getClipBounds().contains (getLocalBounds());
    for (int c = 0; c < 2; ++c)
    {
        const int n = shownBar (c);
        paintedBars[c] = whole ? n : 1;
        const int lit = imageHeight + juce::jmin (n, 0);
        const int skip = juce::jmax (-n, 0);
        const int x = c == 0 ? 0 : getWidth() - imageWidth;
        if (lit > 0)
            g.drawImage (barImage, x, skip, imageWidth, lit, 0, skip, imageWidth, lit);
    }
}

bool QNPeakMeterV1::refresh()
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return false;
    if (shownBar (0) == paintedBars[0] && shownBar (1) == paintedBars[1])
        return false;
    repaint();
    return true;
}

int QNPeakMeterV1::wantedPollMs() const
{
    const bool dark = shownBar (0) <= -imageHeight && shownBar (1) <= -imageHeight;
    return dark ? darkPollMs : activePollMs;
}

void QNPeakMeterV1::timerCallback()
{
    refresh();
    const int wanted = wantedPollMs();
    if (getTimerInterval() != wanted)
        startTimer (wanted);
}

void QNPeakMeterV1::displayFrame()
{
    stopTimer();
    const double now = QNTimeBase::nowMs();
    // Half a frame early still reads: at 60 frames a second a bar that shows
    // is read at every frame and a dark meter at every sixth.
    if (now - lastReadMs < (double) (wantedPollMs() - 8))
        return;
    lastReadMs = now;
    refresh();
}
