#include "QNPeakMeterV1.h"

#include "QNInstrument.h"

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
    startTimer (20);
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

void QNPeakMeterV1::paint (juce::Graphics& g)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    for (int c = 0; c < 2; ++c)
    {
        const float level = levels[c] != nullptr ? levels[c]->load (std::memory_order_relaxed) : 0.0f;
        const int n = barLength (level);
        const int lit = imageHeight + juce::jmin (n, 0);
        const int skip = juce::jmax (-n, 0);
        const int x = c == 0 ? 0 : getWidth() - imageWidth;
        if (lit > 0)
            g.drawImage (barImage, x, skip, imageWidth, lit, 0, skip, imageWidth, lit);
    }
}

void QNPeakMeterV1::timerCallback()
{
    repaint();
}
