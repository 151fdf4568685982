#include "DualRectifierEQ.h"

#include "QNAmpFilterSetup.h"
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
        }
        extraGain.sampleRate = rate;
        settleGain();
    }

    void DualRectifierEQ::settleGain() noexcept
    {
        extraGain.setSampleRate (sampleRate);
    }
} // namespace MesaDouble3CH
