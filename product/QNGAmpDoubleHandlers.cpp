#include "QNGAmpDoubleHandlers.h"

#include "LocalParameters.h"
#include "QNGAmpPedalHandlers.h"
#include "QNGParameterRowNames.h"
#include "QNZuvazaAmpModule.h"

int QNGAmpDoubleHandlers::knobRow (int channel, int knob) noexcept
{
    // Rows 260 .. 268 hold presence, master, gain of channels 3, 2, 1; rows
    // 269 .. 277 bass, mid, treble of channels 3, 2, 1.
    using K = QNZuvazaAmpDouble::Knob;
    const int fromChannel3 = 2 - channel;
    switch (knob)
    {
        case K::presenceKnob: return 260 + 3 * fromChannel3;
        case K::masterKnob:   return 261 + 3 * fromChannel3;
        case K::gainKnob:     return 262 + 3 * fromChannel3;
        case K::bassKnob:     return 269 + 3 * fromChannel3;
        case K::midKnob:      return 270 + 3 * fromChannel3;
        case K::trebleKnob:   return 271 + 3 * fromChannel3;
        default:              return -1;
    }
}

void QNGAmpDoubleHandlers::registerHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage)
{
    using List = QNGParameterList;
    auto& model = stage.ampDouble;
    auto* list = &params;

    // While this model is chosen, its channel and mode rows also run its pedal rule.
    auto* amp = &stage;
    auto active = [list] { return (int) list->getParameter (QNGRow::ampTypeIndex) == modelIndex; };
    auto pedalRule = [list, amp, active]
    {
        if (active())
            QNGAmpPedalHandlers::doubleChannelChanged (*list, *amp);
    };

    params.setEngineHandler (
        rowChannelIndex,
        [&model, list, pedalRule] (int r)
        {
            model.setChannelIndex (list->getParameter (r));
            pedalRule();
        },
        List::gateNone);

    for (int c = 0; c < QNZuvazaAmpDouble::numChannels; ++c)
    {
        for (int k = 0; k < MesaDouble3CH::DualRectifierChannel::numKnobs; ++k)
            params.setEngineHandler (
                knobRow (c, k),
                [&model, list, c, k] (int r) { model.setKnob (c, (QNZuvazaAmpDouble::Knob) k, list->getParameter (r)); },
                List::gateNone);
        params.setEngineHandler (
            rowCh1Mode - c,
            [&model, list, c, pedalRule] (int r)
            {
                model.setMode (c, list->getParameter (r));
                pedalRule();
            },
            List::gateNone);
    }

    params.setEngineHandler (
        rowPedalEnabled,
        [&stage, list, active] (int r)
        {
            if (active())
                stage.pedalModule.setEnabled (list->getParameter (r) > 0.5f);
        },
        List::gateNone);
    params.setEngineHandler (
        rowPedalType,
        [&stage, list, active] (int r)
        {
            if (active())
                stage.pedalModule.selectPedal ((int) juce::jlimit (2.0f, 3.0f, list->getParameter (r)));
        },
        List::gateNone);
}
