/*
 * Builds the Deluxe pedal: a fixed three-section EQ, an oversampled drive and a level stage. The
 * EQ hands its biquads straight to runChains when they fit and otherwise runs its children in
 * turn; both paths share the same filters and their state.
 */
#include "PedalDeluxe5E3.h"
#include "QNAmpFilterSetup.h"

namespace GPedalDeluxe
{
    PreEQ::PreEQ()
    {
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 50.0f, 0.75f, -36.0f);
        QNAmpFilterSetup::biquad (peak, QNAmpFilter::peak, 300.0f, 0.2f, 15.0f);
        QNAmpFilterSetup::biquad (highShelf, QNAmpFilter::highShelf, 12000.0f, 0.6f, -9.0f);
        for (auto* f : { &lowShelf, &peak, &highShelf })
            addSubProcessor (f);
    }

    void PreEQ::process (int numSamples, float* samples)
    {
        runSections (numSamples, &samples, 1);
    }

    void PreEQ::process (int numSamples, float* const* channels)
    {
        runSections (numSamples, channels, 2);
    }

    void PreEQ::runSections (int numSamples, float* const* channels, int numChannels)
    {
        BiquadFilter* sections[3] = {};
        int k = 0;
        for (auto* f : { &lowShelf, &peak, &highShelf })
        {
            // Needed here because the fast path goes round QNAmpFilter::process, which would
            // otherwise take up a waiting design.
            f->applyPendingDesign();
            BiquadFilter* biquad = f->getBiquad();
            if (biquad == nullptr || biquad->getNumChannels() < numChannels)
            {
                // Up to here designs were installed but no samples run, so the fallback does not
                // filter anything twice.
                processChildren (numSamples, channels, numChannels);
                return;
            }
            sections[k++] = biquad;
        }
        if (numSamples <= 0)
            return;
        BiquadFilter::runChains (sections, 3, channels, numChannels, numSamples);
    }

    DriveControl::DriveControl() : SingleValueControl (5.0f), drive (this, { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f })
    {
        addSubProcessor (&drive);
        addSubProcessor (&clipper);
    }
} // namespace GPedalDeluxe

PedalDeluxe5E3::PedalDeluxe5E3() : level ({ 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f }, 5.0f)
{
    addSubProcessor (&preEQ);
    addSubProcessor (&oversampler);
    addSubProcessor (&level);
}
