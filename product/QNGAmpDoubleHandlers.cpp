#include "QNGAmpDoubleHandlers.h"

#include "LocalParameters.h"
#include "QNGAmpPedalHandlers.h"
#include "QNZuvazaAmpModule.h"

QNGRow QNGAmpDoubleHandlers::knobRow (int channel, int knob) noexcept
{
    // Presence, master and gain of channels 3, 2, 1 in a row, then bass, mid
    // and treble of channels 3, 2, 1.
    using K = QNZuvazaAmpDouble::Knob;
    using R = QNGRow;
    const int fromChannel3 = 2 - channel;
    if (fromChannel3 < 0 || fromChannel3 > 2)
        return R::none;
    switch (knob)
    {
        case K::presenceKnob: return R::ampDoubleCh3Presence + 3 * fromChannel3;
        case K::masterKnob:   return R::ampDoubleCh3Master + 3 * fromChannel3;
        case K::gainKnob:     return R::ampDoubleCh3Gain + 3 * fromChannel3;
        case K::bassKnob:     return R::ampDoubleCh3Bass + 3 * fromChannel3;
        case K::midKnob:      return R::ampDoubleCh3Mid + 3 * fromChannel3;
        case K::trebleKnob:   return R::ampDoubleCh3Treble + 3 * fromChannel3;
        default:              return R::none;
    }
}

void QNGAmpDoubleHandlers::registerHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage)
{
    using List = QNGParameterList;
    using R = QNGRow;
    auto& model = stage.ampDouble;
    auto* list = &params;

    // While this model is chosen, its channel and mode rows also run its pedal rule.
    auto* amp = &stage;
    auto active = [list] { return (int) list->getParameter (R::ampTypeIndex) == modelIndex; };
    auto pedalRule = [list, amp, active]
    {
        if (active())
            QNGAmpPedalHandlers::doubleChannelChanged (*list, *amp);
    };

    params.setEngineHandler (
        R::ampDoubleChannelIndex, QNGRowUse::anyWhole(),
        [&model, list, pedalRule] (QNGRow r)
        {
            model.setChannelIndex (list->getParameter (r));
            pedalRule();
        },
        List::gateNone);

    for (int c = 0; c < QNZuvazaAmpDouble::numChannels; ++c)
    {
        for (int k = 0; k < MesaDouble3CH::DualRectifierChannel::numKnobs; ++k)
            params.setEngineHandler (
                knobRow (c, k), QNGRowUse::anyNumber(),
                [&model, list, c, k] (QNGRow r) { model.setKnob (c, (QNZuvazaAmpDouble::Knob) k, list->getParameter (r)); },
                List::gateNone);
        // Modes are stored per channel from channel 1's row downwards.
        params.setEngineHandler (
            R::ampDoubleCh1Mode - c, QNGRowUse::anyWhole(),
            [&model, list, c, pedalRule] (QNGRow r)
            {
                model.setMode (c, list->getParameter (r));
                pedalRule();
            },
            List::gateNone);
    }

    params.setEngineHandler (
        R::ampDoublePreODEnabled, QNGRowUse::onOff(),
        [&stage, list, active] (QNGRow r)
        {
            if (active())
                stage.pedalModule.setEnabled (list->getParameter (r) > 0.5f);
        },
        List::gateNone);
    params.setEngineHandler (
        R::ampDoublePreODType, QNGRowUse::wholeIn (2, 3),
        [&stage, list, active] (QNGRow r)
        {
            if (active())
                stage.pedalModule.selectPedal ((int) juce::jlimit (2.0f, 3.0f, list->getParameter (r)));
        },
        List::gateNone);
}
