#include "MultiBandDist.h"
#include "QNVectorOps.h"

#include <algorithm>

MultiBandDist::~MultiBandDist()
{
    while (! bandFilters.empty())
        bandFilters.pop_back();
}

void MultiBandDist::addBandCompressor (QNAmpCompressorBasic* model, float lowHz, float highHz)
{
    if (model == nullptr)
        return;
    bandModels.push_back (model);
    if (bandModels.size() > 1)
    {
        scratchLeft.emplace_back ((size_t) maxBlockSize, 0.0f);
        scratchRight.emplace_back ((size_t) maxBlockSize, 0.0f);
    }
    auto filter = std::make_unique<QNAmpFilter>();
    filter->createBPF (sampleRate, lowHz, highHz);
    addSubProcessor (filter.get());
    addSubProcessor (model);
    if (model->sampleRate != sampleRate)
        model->setSampleRate (sampleRate);
    bandFilters.push_back (std::move (filter));
}

void MultiBandDist::addBand (QNAmpGain& outputGain, float* sum, float* band, int n) noexcept
{
    outputGain.syncTarget();
    if (outputGain.isSmoothing())
    {
        outputGain.process (n, band);
        QNVectorOps::add (sum, band, n);
        return;
    }
    const float g = outputGain.getAppliedTarget();
    if (g != 1.0f)
        for (int i = 0; i < n; ++i)
            sum[i] += g * band[i];
    else
        QNVectorOps::add (sum, band, n);
}

void MultiBandDist::process (int n, float* x)
{
    const size_t bands = bandModels.size();
    if (bands == 0 || n <= 0)
        return;
    n = std::min (n, maxBlockSize);
    for (size_t k = 1; k < bands; ++k)
        QNVectorOps::copy (scratchLeft[k - 1].data(), x, n);

    auto* first = bandModels[0];
    if (bands > 1)
        bandFilters[0]->process (n, x);
    first->inputGain.process (n, x);
    first->process (n, x);
    first->outputGain.process (n, x);

    for (size_t k = 1; k < bands; ++k)
    {
        float* buffer = scratchLeft[k - 1].data();
        auto* model = bandModels[k];
        bandFilters[k]->process (n, buffer);
        model->inputGain.process (n, buffer);
        model->process (n, buffer);
        addBand (model->outputGain, x, buffer, n);
    }
}

void MultiBandDist::process (int n, float* const* channels)
{
    const size_t bands = bandModels.size();
    if (bands == 0 || n <= 0)
        return;
    n = std::min (n, maxBlockSize);
    for (size_t k = 1; k < bands; ++k)
    {
        QNVectorOps::copy (scratchLeft[k - 1].data(), channels[0], n);
        QNVectorOps::copy (scratchRight[k - 1].data(), channels[1], n);
    }

    auto* first = bandModels[0];
    if (bands > 1)
        bandFilters[0]->process (n, channels);
    first->inputGain.process (n, channels);
    first->process (n, channels);
    first->outputGain.process (n, channels);

    for (size_t k = 1; k < bands; ++k)
    {
        float* buffer[2] = { scratchLeft[k - 1].data(), scratchRight[k - 1].data() };
        auto* model = bandModels[k];
        bandFilters[k]->process (n, buffer);
        model->inputGain.process (n, buffer);
        model->process (n, buffer);
        auto& out = model->outputGain;
        out.syncTarget();
        if (out.isSmoothing())
        {
            out.process (n, buffer);
            QNVectorOps::add (channels[0], buffer[0], n);
            QNVectorOps::add (channels[1], buffer[1], n);
            continue;
        }
        const float g = out.getAppliedTarget();
        for (int c = 0; c < 2; ++c)
        {
            if (g != 1.0f)
                for (int i = 0; i < n; ++i)
                    channels[c][i] += g * buffer[c][i];
            else
                QNVectorOps::add (channels[c], buffer[c], n);
        }
    }
}
