/*
 * Keeps the one-pole coefficient in step with its time and rate: each setter that accepts its
 * input stores it and recomputes the coefficient.
 */
#include "QNFXEnvelope.h"

#include <cmath>

EnvelopeDetectorV1::EnvelopeDetectorV1 (double ms, double rate) noexcept : sampleRate (rate), tc (ms)
{
    coeff = coefficientFor (tc, sampleRate);
}

double EnvelopeDetectorV1::coefficientFor (double ms, double rate) noexcept
{
    // Written as a negated test so that NaN also takes this branch.
    if (! (ms * rate > 0.0))
        return 1.0;
    return 1.0 - std::exp (-2200.0 / (ms * rate));
}

void EnvelopeDetectorV1::setTc (double ms) noexcept
{
    tc = ms;
    coeff = coefficientFor (tc, sampleRate);
}

void EnvelopeDetectorV1::setTcSamples (int n) noexcept
{
    if (n <= 0 || ! (sampleRate > 0.0))
        return;
    // At 44100 Hz, 441 samples are stored as 10 ms.
    tc = (double) (float) ((double) n * 1000.0 / sampleRate);
    coeff = 1.0 - std::exp (-2.2 / (double) n);
}

void EnvelopeDetectorV1::setSampleRate (double fs) noexcept
{
    sampleRate = fs;
    coeff = coefficientFor (tc, sampleRate);
}
