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
        constexpr int mostTogether = 4;
        const int numFilters = (int) filters.size();
        for (int k = 0; k < numFilters;)
        {
            // The longest run of biquads from k (each holding the channels), up to four.
            BiquadFilter* together[mostTogether];
            int count = 0;
            for (; count < mostTogether && k + count < numFilters; ++count)
            {
                auto& f = *filters[(size_t) (k + count)];
                f.applyPendingDesign();
                auto* biquad = dynamic_cast<BiquadFilter*> (f.getFilter());
                if (biquad == nullptr || biquad->getNumChannels() < numChannels)
                    break;
                together[count] = biquad;
            }
            if (count == 0)
            {
                auto& f = *filters[(size_t) k++];
                if (numChannels == 1)
                    f.process (n, channels[0]);
                else
                    f.process (n, channels);
                continue;
            }
            if (n > 0)
                for (int c = 0; c < numChannels; ++c)
                    BiquadFilter::runChain (together, count, c, channels[c], n);
            k += count;
        }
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
