#include "DualRectifierEQ.h"

#include "QNAmpFilterSetup.h"
#include "QNRBJBiquad.h"
#include "QNVectorOps.h"

namespace MesaDouble3CH
{
    DualRectifierEQ::DualRectifierEQ (float rate, std::initializer_list<Filter> list, float extraGainDb)
    {
        sampleRate = rate;
        for (const auto& f : list)
        {
            auto made = std::make_unique<QNAmpFilter>();
            if (f.kind == QNAmpFilter::butterworthLowPass)
                made->createLPF (rate, f.hz, 1.0f, 2);
            else
                QNAmpFilterSetup::biquad (*made, f.kind, f.hz, f.q, f.db, rate);
            addSubProcessor (made.get());
            filters.push_back (std::move (made));
        }
        if (extraGainDb != 0.0f)
        {
            extraGain.setTargetValue (QNVectorOps::dbToGain (extraGainDb));
            addSubProcessor (&extraGain);
            hasExtraGain = true;
        }
        extraGain.sampleRate = rate;
        settleGain();
    }

    void DualRectifierEQ::process (int n, float* samples)
    {
        run (n, &samples, 1);
    }

    void DualRectifierEQ::process (int n, float* const* channels)
    {
        run (n, channels, 2);
    }

    void DualRectifierEQ::run (int n, float* const* channels, int numChannels) noexcept
    {
        runFiltersInOrder ((int) filters.size(), [this] (int k) -> QNAmpFilter& { return *filters[(size_t) k]; }, n,
                           channels, numChannels);
        if (hasExtraGain)
        {
            if (numChannels == 1)
                extraGain.process (n, channels[0]);
            else
                extraGain.process (n, channels);
        }
    }

    void DualRectifierEQ::settleGain() noexcept
    {
        extraGain.setSampleRate (sampleRate);
    }
} // namespace MesaDouble3CH
