/*
 * Builds channel 3 on the shared high-gain channel. The base constructor has already put the
 * oversampled preamp into the core; the code here appends the tone stack, fills the voicings'
 * filter lists and lets the Gain knob bend the first two pre-EQs. The call to finishBuild comes
 * last, because it walks the finished lists and then runs the whole chain on silence.
 */
#include "DualRectifierCh3.h"

namespace MesaDouble3CH
{
    DualRectifierCh3::DualRectifierCh3 (float rate, QNTriodeTableCache* cache)
        : DualRectifierHighGainChannel (rate, { 0.0f, 5.0f, 10.0f, -68.0f, -50.0f, -41.0f }), toneStack (rate)
    {
        core.addSubProcessor (&toneStack);
        if (cache != nullptr)
            common->requestTables (*cache);

        constexpr int LS = QNAmpFilter::lowShelf, PK = QNAmpFilter::peak, HS = QNAmpFilter::highShelf,
                      LP = QNAmpFilter::butterworthLowPass;
        // Each entry is kind, frequency in Hz, Q and level in dB; for LP only the frequency is
        // used.
        preEQ[0].reset (new DualRectifierEQ (rate, { { LS, 60, 1.1f, -30 }, { PK, 150, 0.5f, 0 }, { PK, 500, 0.75f, -3 },
                                                     { PK, 1500, 0.55f, 6.5f }, { LP, 1900, 1, 0 } }));
        postEQ[0].reset (new DualRectifierEQ (rate, { { PK, 75, 1, 3 }, { PK, 150, 0.5f, 0 }, { PK, 1100, 0.75f, 0 },
                                                      { PK, 3300, 0.55f, 0 }, { HS, 1300, 1, 0 } }));
        preEQ[1].reset (new DualRectifierEQ (rate, { { LS, 90, 1.1f, -23 }, { PK, 150, 0.5f, 0 }, { PK, 500, 0.75f, -4.5f },
                                                     { PK, 1400, 0.55f, 4 }, { LP, 1700, 1, 0 } }));
        postEQ[1].reset (new DualRectifierEQ (rate, { { PK, 150, 0.5f, 0 }, { PK, 1000, 0.75f, 0 }, { PK, 3000, 0.55f, 0 },
                                                      { HS, 1250, 1, 0 } }));
        // No preEQ[2] is made: the pointer stays null and the base class skips that stage.
        postEQ[2].reset (new DualRectifierEQ (rate, { { PK, 150, 1, 0 }, { PK, 850, 0.75f, 0 }, { PK, 2600, 0.55f, 0 },
                                                      { HS, 1100, 1, 0 } }));

        // Values at Gain 0, 1.5 and 10. The first two are equal and repeat the value the filter
        // was built with: mod[0] stays at -30 dB up to 1.5 and reaches -27 dB at 10.
        auto curve = [] (float y0, float y1, float y2) { return GainHelperV2 { 0.0f, 1.5f, 10.0f, y0, y1, y2 }; };
        auto& mod = *preEQ[0];
        mod[0].addGainControl (&gain, curve (-30, -30, -27));
        mod[1].addGainControl (&gain, curve (0, 0, 4));
        mod[2].addGainControl (&gain, curve (-3, -3, -2.5f));
        mod[2].addFreqControl (&gain, curve (500, 500, 600));
        mod[3].addFreqControl (&gain, curve (1500, 1500, 1100));
        mod[4].addFreqControl (&gain, curve (1900, 1900, 1300));
        auto& vin = *preEQ[1];
        vin[0].addGainControl (&gain, curve (-23, -23, -18));
        vin[1].addGainControl (&gain, curve (0, 0, 4));
        vin[2].addGainControl (&gain, curve (-4.5f, -4.5f, -4));
        vin[2].addFreqControl (&gain, curve (500, 500, 600));
        vin[3].addGainControl (&gain, curve (4, 4, 5));
        vin[3].addFreqControl (&gain, curve (1400, 1400, 1000));
        vin[4].addFreqControl (&gain, curve (1700, 1700, 1250));

        const GainHelperV2 six { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f };
        const GainHelperV2 midCurve { 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 6.0f };
        // midCurve is passed twice, so Raw's Mid spans the same -9 to +6 dB as the other voicings.
        finishBuild ({ six, midCurve, six, six }, midCurve);
    }
} // namespace MesaDouble3CH
