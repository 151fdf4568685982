#include "QNGAmpDoubleHandlers.h"

#include "LocalParameters.h"
#include "QNGAmpPedalHandlers.h"
#include "QNGRowHandler.h"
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

namespace
{
using Knob = QNZuvazaAmpDouble::Knob;

bool modelChosen (QNGParameterList& params)
{
    return (int) params.getParameter (QNGRow::ampTypeIndex) == QNGAmpDoubleHandlers::modelIndex;
}

// While this model is chosen, its channel and mode rows also run its pedal rule.
void pedalRule (QNGAmpRows& a)
{
    if (modelChosen (a.params))
        QNGAmpPedalHandlers::doubleChannelChanged (a.params, a.stage);
}

/** The knob of place p in a run of three channels' knobs from channel 3 down
    (three knobs each, in the order given). */
template <Knob first, Knob second, Knob third>
void setKnob (QNGAmpRows& a, QNGRow r, int p)
{
    static constexpr Knob knobs[] = { first, second, third };
    a.stage.ampDouble.setKnob (2 - p / 3, knobs[p % 3], a.params.getParameter (r));
}
} // namespace

std::span<const QNGRowHandler<QNGAmpRows>> QNGAmpDoubleHandlers::handlerTable()
{
    using H = QNGRowHandler<QNGAmpRows>;
    using R = QNGRow;
    using U = QNGRowUse;
    using K = QNZuvazaAmpDouble::Knob;
    constexpr int channels = QNZuvazaAmpDouble::numChannels;

    static constexpr H table[] = {
        { R::ampDoubleChannelIndex, U::choice (channels),
          [] (QNGAmpRows& a, QNGRow r, int)
          {
              a.stage.ampDouble.setChannelIndex (a.params.getParameter (r));
              pedalRule (a);
          } },
        // Presence, master and gain of channels 3, 2, 1, then their bass, mid and treble.
        H::run (R::ampDoubleCh3Presence, 3 * channels, U::numberIn (0, 10), &setKnob<K::presenceKnob, K::masterKnob, K::gainKnob>),
        H::run (R::ampDoubleCh3Bass, 3 * channels, U::numberIn (0, 10), &setKnob<K::bassKnob, K::midKnob, K::trebleKnob>),
        // Modes of channels 3, 2, 1 (channel 1 has two).
        H::run (R::ampDoubleCh3Mode, channels, U::choice (3),
                [] (QNGAmpRows& a, QNGRow r, int p)
                {
                    a.stage.ampDouble.setMode (channels - 1 - p, a.params.getParameter (r));
                    pedalRule (a);
                }),
        { R::ampDoublePreODEnabled, U::onOff(),
          [] (QNGAmpRows& a, QNGRow r, int)
          {
              if (modelChosen (a.params))
                  a.stage.pedalModule.setEnabled (a.params.getParameter (r) > 0.5f);
          } },
        { R::ampDoublePreODType, U::wholeIn (2, 3),
          [] (QNGAmpRows& a, QNGRow r, int)
          {
              if (modelChosen (a.params))
                  a.stage.pedalModule.selectPedal ((int) juce::jlimit (2.0f, 3.0f, a.params.getParameter (r)));
          } },
    };
    return table;
}

void QNGAmpDoubleHandlers::registerHandlers (QNGAmpRows& rows)
{
    registerRowHandlers (rows.params, rows, handlerTable());
}
