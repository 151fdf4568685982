/*
 * Defines two pre-EQ and three post-EQ filter sets, ties the pre-EQ bands to the gain knob, and
 * adds a tail of tone stack, master stage and DC blocker to the core. The tail's mono process()
 * tries one combined loop over all three and otherwise takes the general route through the base
 * class. Both routes work on the same stage objects, so either must leave their state complete for
 * the next block.
 */
#include "DualRectifierCh2.h"

namespace MesaDouble3CH
{
    DualRectifierCh2::DualRectifierCh2 (float rate, QNTriodeTableCache* cache)
        : DualRectifierHighGainChannel (rate, { 0.0f, 5.0f, 10.0f, -73.0f, -55.0f, -46.0f }), toneStack (rate),
          masterStage (rate), dcBlocker (rate)
    {
        tail.sampleRate = rate;
        // This is the signal order, and runCascade in Tail::process takes the same three in the
        // same sequence; a change here needs one there.
        tail.addSubProcessor (&toneStack);
        tail.addSubProcessor (&masterStage);
        tail.addSubProcessor (&dcBlocker);
        core.addSubProcessor (&tail);
        if (cache != nullptr)
            common->requestTables (*cache);

        constexpr int LS = QNAmpFilter::lowShelf, PK = QNAmpFilter::peak, HS = QNAmpFilter::highShelf,
                      LP = QNAmpFilter::butterworthLowPass;
        preEQ[0].reset (new DualRectifierEQ (rate, { { LS, 80, 1.25f, -21 }, { PK, 150, 0.6f, 1.5f }, { PK, 500, 0.75f, -3.5f },
                                                     { PK, 1500, 0.55f, 6.5f }, { LP, 1800, 1, 0 } }));
        preEQ[1].reset (new DualRectifierEQ (rate, { { LS, 80, 1.1f, -20 }, { PK, 120, 0.7f, 3 }, { PK, 500, 0.75f, -3.5f },
                                                     { PK, 1500, 0.55f, 6.5f }, { LP, 1800, 1, 0 } }));
        // The last four bands of each post-EQ set start at zero gain. The bands ahead of them
        // number 4, 3 and 2, so the same position among those four has a different index in each
        // set.
        postEQ[0].reset (new DualRectifierEQ (rate, { { HS, 1800, 1, 7.5f }, { PK, 75, 1, 3 }, { PK, 150, 0.75f, 3 },
                                                      { PK, 600, 1, -3 }, { PK, 150, 0.6f, 0 }, { PK, 1100, 0.75f, 0 },
                                                      { PK, 3300, 0.55f, 0 }, { HS, 1300, 1, 0 } }));
        postEQ[1].reset (new DualRectifierEQ (rate, { { HS, 2000, 1, 7.5f }, { PK, 120, 1, 3 }, { PK, 750, 1, -3 },
                                                      { PK, 170, 0.7f, 0 }, { PK, 1100, 0.75f, 0 }, { PK, 3300, 0.55f, 0 },
                                                      { HS, 1300, 1, 0 } }));
        postEQ[2].reset (new DualRectifierEQ (rate, { { HS, 1500, 1, 6 }, { PK, 500, 1, -3 }, { PK, 150, 1, 0 },
                                                      { PK, 800, 0.75f, 0 }, { PK, 2400, 0.55f, 0 }, { HS, 960, 1, 0 } },
                                              1.0f));

        // The breakpoints are knob 0, 1.5 and 10. The calls below give the first two the same
        // value, equal to the band's own figure in its table above, so a knob at either point
        // leaves the band as built. The first low shelf, for example, has -21 at 0 and 1.5 and
        // reaches -15 at 10.
        auto curve = [] (float y0, float y1, float y2) { return GainHelperV2 { 0.0f, 1.5f, 10.0f, y0, y1, y2 }; };
        auto& mod = *preEQ[0];
        mod[0].addGainControl (&gain, curve (-21, -21, -15));
        mod[1].addGainControl (&gain, curve (1.5f, 1.5f, 5.5f));
        mod[2].addGainControl (&gain, curve (-3.5f, -3.5f, -3));
        mod[2].addFreqControl (&gain, curve (500, 500, 600));
        mod[3].addFreqControl (&gain, curve (1500, 1500, 1100));
        mod[4].addFreqControl (&gain, curve (1800, 1800, 1300));
        auto& vin = *preEQ[1];
        vin[0].addGainControl (&gain, curve (-20, -20, -13));
        vin[1].addGainControl (&gain, curve (3, 3, 5.5f));
        vin[1].addFreqControl (&gain, curve (120, 120, 170));
        vin[2].addGainControl (&gain, curve (-3.5f, -3.5f, -3));
        vin[2].addFreqControl (&gain, curve (500, 500, 600));
        vin[3].addGainControl (&gain, curve (6.5f, 6.5f, 4.8f));
        vin[3].addFreqControl (&gain, curve (1500, 1500, 1100));
        vin[4].addFreqControl (&gain, curve (1800, 1800, 1300));

        const GainHelperV2 six { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f };
        // Differs from the other three only at knob 0, where it cuts to -9 instead of -6.
        const GainHelperV2 midCurve { 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 6.0f };
        finishBuild ({ six, midCurve, six, six }, { 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 9.0f });
    }

    void DualRectifierCh2::Tail::process (int n, float* samples)
    {
        if (n <= 0)
            return;
        if (WDFAffineBlock::available())
        {
            auto& stack = ch.toneStack.left;
            auto& network = ch.masterStage.left;
            auto& blocker = ch.dcBlocker.left;
            Ch3ToneStack<true>::MonoBlock first;
            Ch3MasterModern::MonoBlock second;
            stack.beginMono (first);
            network.beginMono (second);
            WDFAffineBlock::Part a, b;
            a.maps = &stack.monoMaps().wide;
            a.offset = Ch3ToneStack<true>::inputRest;
            b.maps = &network.monoMaps().wide;
            first.toLanes (a.x, a.before);
            second.toLanes (b.x, b.before);
            // The networks run on the copies held in a and b, while the blocker's own x1 and y1
            // are passed directly. A false result falls through to the base route, which starts
            // again from samples and the stage objects, so it relies on samples and the blocker's
            // state being unchanged in that case.
            if (WDFAffineBlock::runCascade (a, b, blocker.r, blocker.x1, blocker.y1, samples, n))
            {
                // The networks' new states return to their stages only through these four calls;
                // without them the next block would start from the old state. The blocker needs no
                // such step.
                first.fromLanes (a.x, a.before, a.input);
                second.fromLanes (b.x, b.before, b.input);
                stack.finishMono (first);
                network.finishMono (second);
                return;
            }
        }
        AmpProcessor::process (n, samples);
    }
} // namespace MesaDouble3CH
