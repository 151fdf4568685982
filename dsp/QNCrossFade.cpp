/*
 * Computes fade tables and multiplies or mixes audio by them, from a position that runs up the
 * table and drops to -1 at the end. A rate or time change first settles the length and then
 * fetches the tables for it. Mixing takes the position as an argument, so both channels of a block
 * read the same table entries, and the position moves once after them.
 */
#include "QNCrossFade.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <cmath>

//==============================================================================
int QNFade::lengthFor (float rate, float seconds) noexcept
{
    const double samples = (double) rate * (double) seconds;
    if (! (samples >= (double) minimumLength)) // also catches NaN
        return minimumLength;
    // The limits are tested before the cast, since a double beyond the int range has no defined
    // conversion.
    if (samples >= (double) maximumLength)
        return maximumLength;
    return (int) samples;
}

void QNFade::fillFade (std::vector<float>& table, int n, FadeType kind, bool rising)
{
    if (kind != Linear && kind != Decibel)
        return;

    // Both formulas divide by n - 1, so n must be at least 2. Rising with n = 4, the linear table
    // is 0, 1/3, 2/3, 1 and the decibel table stands at -180, -120, -60 and 0 dB.
    table.resize ((size_t) n);
    if (kind == Linear)
    {
        for (int i = 0; i < n; ++i)
            table[(size_t) i] = (float) (rising ? i : n - 1 - i) / (float) (n - 1);
        return;
    }

    // In decibels: -180 dB to 0 dB rising, 0 dB to -180 dB falling, in equal steps.
    const float step = 180.0f / (float) (n - 1);
    const float move = rising ? step : -step;
    float level = rising ? -180.0f : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        table[(size_t) i] = std::pow (10.0f, 0.05f * level);
        level += move;
    }
}

void QNFade::updateLengthForRate (float rate) noexcept
{
    if (rate != sampleRate)
    {
        sampleRate = rate;
        length = lengthFor (rate, time);
    }
    length = std::clamp (length, minimumLength, maximumLength);
}

void QNFade::setTime (float seconds)
{
    time = seconds;
    // Set here because updateLengthForRate recomputes the length only when the rate differs, and
    // the next call passes the same rate.
    length = lengthFor (sampleRate, time);
    setSampleRate (sampleRate);
}

int QNFade::samplesLeftInFade (int n) const noexcept
{
    const int pos = position.load();
    if (pos < 0 || pos >= length)
        return 0;
    return std::max (0, std::min (length - pos, n));
}

void QNFade::applyTable (const FadeTable& table, juce::dsp::AudioBlock<float>& block, int n,
                         bool clearAfterEnd) noexcept
{
    n = std::min (n, (int) block.getNumSamples());
    if (n <= 0)
        return;
    const int from = position.load();
    // A table shorter than length counts as no fade, which keeps the read inside it. With length
    // 4410, position 4400 and n = 64, k is 10: ten samples are scaled, 54 cleared or left, and the
    // position becomes -1.
    const int k = (int) table.size() >= length ? samplesLeftInFade (n) : 0;
    const int channels = std::min (2, (int) block.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        auto* data = block.getChannelPointer ((size_t) c);
        if (k > 0)
            QNVectorOps::multiply (data, data, table.data() + from, k);
        if (clearAfterEnd)
            QNVectorOps::clear (data + k, n - k);
    }
    if (from >= 0)
        position.store (k > 0 && from + k < length ? from + k : -1);
}

//==============================================================================
QNCrossFade::QNCrossFade (float, FadeType fadeType) : QNFade (fadeType)
{
    fadeIn = FadeTable::make (true, length, type);
    fadeOut = FadeTable::make (false, length, type);
}

void QNCrossFade::setSampleRate (float rate)
{
    updateLengthForRate (rate);
    fadeIn = FadeTable::make (true, length, type);
    fadeOut = FadeTable::make (false, length, type);
}

int QNCrossFade::mixChannel (const float* in, float* out, int n, int from) const noexcept
{
    int k = 0;
    // Without a running fade, or with a short table, k stays 0 and the whole call becomes a plain
    // copy of the new signal.
    if (from >= 0 && from < length && (int) fadeIn.size() >= length && (int) fadeOut.size() >= length)
        k = std::max (0, std::min (length - from, n));

    if (k > 0)
        QNVectorOps::crossFade (out, in, fadeIn.data() + from, fadeOut.data() + from, k);
    if (n > k)
        QNVectorOps::copy (out + k, in + k, n - k);
    return k;
}

void QNCrossFade::advance (int k) noexcept
{
    const int pos = position.load();
    if (pos < 0)
        return;
    const int next = pos + k;
    position.store (next >= length ? -1 : next);
}

void QNCrossFade::process (int n, const float* const* in, float* const* out) noexcept
{
    if (n <= 0)
        return;
    const int from = position.load();
    int k = 0;
    for (int c = 0; c < 2; ++c)
        k = mixChannel (in[c], out[c], n, from);
    // Both channels start at the same position and return the same k, so one store moves the fade
    // for the pair.
    if (from >= 0)
        position.store (k > 0 && from + k < length ? from + k : -1);
}

void QNCrossFade::processMono (const juce::dsp::AudioBlock<float>& in, juce::dsp::AudioBlock<float>& out, int startSample) noexcept
{
    const int total = (int) in.getNumSamples();
    const int n = std::min (total, (int) out.getNumSamples()) - startSample;
    if (n <= 0 || startSample < 0)
        return;
    const int from = position.load();
    const int k = mixChannel (in.getChannelPointer (0) + startSample, out.getChannelPointer (0) + startSample, n, from);
    if (from >= 0)
        position.store (k > 0 && from + k < length ? from + k : -1);
}
