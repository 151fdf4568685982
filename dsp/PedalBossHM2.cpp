/*
 * Wires the HM2 pedal together: five fixed filters, a three-band drive and a level stage. The
 * order of the addSubProcessor calls is the signal path, as children run one after another in
 * place. The drive is not added directly, since the oversampler runs it.
 */
#include "PedalBossHM2.h"
#include "QNAmpFilterSetup.h"
#include "QNVectorOps.h"

namespace GPedalBossHM2
{
    PreEQ::PreEQ()
    {
        highPass.createHPF (44100.0f, 60.0f, 1.0f, 4);
        QNAmpFilterSetup::biquad (peak, QNAmpFilter::peak, 120.0f, 2.0f, 5.0f);
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 500.0f, 0.6f, -20.0f);
        QNAmpFilterSetup::biquad (highShelf, QNAmpFilter::highShelf, 2000.0f, 2.0f, -22.0f);
        lowPass.createLPF (44100.0f, 4000.0f, 1.0f, 3);
        for (auto* f : { &highPass, &peak, &lowShelf, &highShelf, &lowPass })
            addSubProcessor (f);
    }

    // Sets the base values along with the targets, because a wrap recomputes its targets from the
    // bases on an update; a target set alone would be lost then.
    static void fixGains (QNAmpCompressorBasic& model, float inDb, float outDb)
    {
        model.inputBaseDb = inDb;
        model.outputBaseDb = outDb;
        model.inputGain.setTargetValue (QNVectorOps::dbToGain (inDb));
        model.outputGain.setTargetValue (QNVectorOps::dbToGain (outDb));
    }

    DistControl::DistControl()
        : VolumeControl (5.0f),
          pre (this, { 0.0f, 5.0f, 10.0f, 9.0f, 18.0f, 27.0f }),
          lowBand (std::make_unique<CMHKModel> (-18.0f)),
          midBand (std::make_unique<CMHKModel> (-18.0f)),
          highBand (std::make_unique<CMHKModel> (-18.0f))
    {
        fixGains (*midBand.model, 9.0f, -9.0f);
        fixGains (*highBand.model, 18.0f, -18.0f);
        // The bands meet at 500 and 2000 Hz. multiBand gets plain pointers, so the wraps must keep
        // the models alive.
        multiBand.addBandCompressor (lowBand.model.get(), 20.0f, 500.0f);
        multiBand.addBandCompressor (midBand.model.get(), 500.0f, 2000.0f);
        multiBand.addBandCompressor (highBand.model.get(), 2000.0f, 20000.0f);
        addGainStages (&pre, nullptr);
    }

    DistControl::~DistControl() = default;
} // namespace GPedalBossHM2

PedalBossHM2::PedalBossHM2() : level ({ 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 9.0f }, 5.0f)
{
    addSubProcessor (&preEQ);
    addSubProcessor (&oversampler);
    addSubProcessor (&level);
}
