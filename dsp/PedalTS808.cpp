#include "PedalTS808.h"
#include "QNAmpFilterSetup.h"
#include "QNVectorOps.h"

namespace GPedalTS808
{
    PreEQ::PreEQ() : SingleValueControl (5.0f)
    {
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 50.0f, 0.4f, -33.0f);
        lowShelf.addFreqControl (this, { 0.0f, 5.0f, 10.0f, 50.0f, 50.0f, 100.0f });
        lowPass.createLPF (44100.0f, 750.0f, 1.0f, 1);
        lowPass.addFreqControl (this, { 0.0f, 5.0f, 10.0f, 300.0f, 750.0f, 3000.0f });
        addSubProcessor (&lowShelf);
        addSubProcessor (&lowPass);
    }

    PedalGain::PedalGain()
        : VolumeControl (5.0f),
          pre (this, { 0.0f, 5.0f, 10.0f, 6.0f, 12.0f, 18.0f }),
          lowBand (std::make_unique<CMHKModel> (-15.0f)),
          highBand (std::make_unique<CMHKModel> (-15.0f))
    {
        lowBand.model->inputBaseDb = 3.0f;
        lowBand.model->inputGain.setTargetValue (QNVectorOps::dbToGain (3.0f));
        multiBand.addBandCompressor (lowBand.model.get(), 20.0f, 700.0f);
        multiBand.addBandCompressor (highBand.model.get(), 700.0f, 20000.0f);
        multiBand.useFusedBands();
        preGain = &pre;
        addSubProcessor (&pre);
        addSubProcessor (&multiBand);
    }

    PedalGain::~PedalGain() = default;
} // namespace GPedalTS808

PedalTS808::PedalTS808() : level ({ 0.0f, 5.0f, 10.0f, -15.0f, -3.0f, 9.0f }, 5.0f)
{
    addSubProcessor (&tone);
    addSubProcessor (&oversampler);
    addSubProcessor (&level);
}
