/*
 * Sets up four knob-driven filters and a fixed shelf behind a switch, and adds them as children in
 * the order bass, mid, treble, presence, switch. The filters are set up before the knobs are
 * attached.
 */
#include "Ch1PostEQ.h"

#include "QNAmpFilterSetup.h"

namespace MesaDouble3CH
{
    Ch1PostEQ::Ch1PostEQ (float rate, SingleValueControl& bass, SingleValueControl& mid, SingleValueControl& treble,
                          SingleValueControl& presence)
    {
        sampleRate = rate;
        using F = QNAmpFilter;
        QNAmpFilterSetup::biquad (bassFilter, F::peak, 150.0f, 0.5f, 0.0f, rate);
        QNAmpFilterSetup::biquad (midFilter, F::peak, 1000.0f, 0.5f, 0.0f, rate);
        QNAmpFilterSetup::biquad (trebleFilter, F::peak, 4200.0f, 0.75f, 0.0f, rate);
        QNAmpFilterSetup::biquad (presenceFilter, F::highShelf, 4500.0f, 1.0f, 0.0f, rate);
        QNAmpFilterSetup::biquad (pushShelf, F::highShelf, 2000.0f, 1.0f, 3.0f, rate);
        for (auto* f : { &bassFilter, &midFilter, &trebleFilter, &presenceFilter, &pushShelf })
            f->order = 2;
        // The shelf belongs to the switch, so the list below adds pushSwitch and not pushShelf;
        // adding both would give the shelf two parents.
        pushSwitch.addSubProcessor (&pushShelf);
        pushSwitch.setSampleRate (rate);
        for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &bassFilter, &midFilter, &trebleFilter,
                                                                          &presenceFilter, &pushSwitch })
            addSubProcessor (child);

        // Three knob positions, then their gains in dB: 0 gives -6, 5 gives 0 and 10 gives +6.
        const GainHelperV2 knob { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f };
        bassFilter.addGainControl (&bass, knob);
        midFilter.addGainControl (&mid, knob);
        trebleFilter.addGainControl (&treble, knob);
        presenceFilter.addGainControl (&presence, knob);
    }
} // namespace MesaDouble3CH
