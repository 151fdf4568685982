/*
 * Connects the effect rows of the parameter table to the rack: registerHandlers installs a table
 * of small handlers, and a handler reads its row's stored value back from the parameters, then
 * passes it to the compressor, equaliser, delay or reverb. The on/off switches of the whole rack,
 * the equaliser and the delay compare with the state they last saw, so their fades and clearing
 * happen on a real change and not on a repeated value. The doubling width also reaches into the
 * instrument, whose sounding voices it releases.
 */
#include "QNGFxRackHandlers.h"

#include "QNFxModuleV1.h"
#include "QNGRowHandler.h"
#include "QNInstrument.h"
#include "QNVoice.h"

QNGFxRackHandlers::QNGFxRackHandlers (QNGParameterList& p, QNFxModuleV1& r, QNInstrument& i)
    : params (p), rack (r), instrument (i)
{
}

// The handlers get no value as an argument, so a row must be stored before its handler runs; a
// late handler then uses the newest value.
float QNGFxRackHandlers::value (QNGRow row) const
{
    return params.getParameter (row);
}

// The limit itself counts as off: 0.5 gives false, 0.51 gives true.
bool QNGFxRackHandlers::flag (QNGRow row) const
{
    return params.getParameter (row) > 0.5f;
}

// Switches the whole rack. The equaliser and the reverb are faded or reset only while their own
// switches are on, so a unit the user has off is left alone. With effectsOn false, a first call
// with true does the work and a second one returns at once.
void QNGFxRackHandlers::effectsSwitch (bool on)
{
    if (on == effectsOn)
        return;
    effectsOn = on;
    if (on)
    {
        if (rack.eq.isOn.load())
            rack.eq.fadeInWorkingInstances();
        if (rack.reverb.isOn())
            rack.reverb.resetEngines();
        // Echoes left in the lines when the effects went off do not come back.
        rack.delay.clearLines();
    }
    else
    {
        // Going off starts fades for these two units only. The delay needs no step here, since its
        // lines are cleared at the next switch on.
        if (rack.eq.isOn.load())
            rack.eq.startFadeOut();
        if (rack.reverb.isOn())
            rack.reverb.startFade();
    }
}

// A band is built from every row written before this one: the frequency, Q
// and gain of a burst reach the equaliser here, not only at the next block, so
// the new filter has all of them.
template <int type>
void QNGFxRackHandlers::buildBand (QNGFxRackHandlers& s, QNGRow r, int band)
{
    auto& eq = s.rack.eq;
    // Rows of one kind lie in band order, so the first row plus the band gives the band's own row:
    // band 2 reads fxEqFreq1 + 2, fxEqQ1 + 2 and fxEqGain1 + 2. This comes first because the
    // parameters set below build on the shape.
    eq.setBandShape (band, s.value (QNGRow::fxEqFreq1 + band), s.value (QNGRow::fxEqQ1 + band),
                     s.value (QNGRow::fxEqGain1 + band));
    // Type, activated and enabled changes bring the order up to date before their own value. For
    // an order change the last call already sets it, so this one would only repeat it.
    if constexpr (type != eqOrder)
        eq.setParam (band, eqOrder, s.value (QNGRow::fxEqOrder1 + band));
    // The changed row goes last, when shape and order are in place.
    eq.setParam (band, type, s.value (r));
}

// Describes the rows as data: the row or run of rows, the range it accepts, the work, and for some
// the gates and the calling flag. A run shares one handler, which receives the index within the
// run to pick its band or delay line.
std::span<const QNGRowHandler<QNGFxRackHandlers>> QNGFxRackHandlers::handlerTable()
{
    using Self = QNGFxRackHandlers;
    using H = QNGRowHandler<Self>;
    using R = QNGRow;
    using U = QNGRowUse;
    // The gates come before the calling flag in an entry, so rows that need the flag must name
    // their gates too, even when there are none.
    constexpr int none = QNGParameterList::gateNone;
    // Rows whose change builds something run on the thread that changes them.
    constexpr bool calling = true;

    // Static storage keeps the array alive after the return, as the span only points at it.
    static constexpr H table[] = {
        // Doubling width: the voices are released, then the line takes the new
        // delay. The voices are touched only under the engine's own gates: before
        // the first preparation, or while a state is applied, the loading thread
        // may be rebuilding them.
        { R::mDoublingWid, U::numberIn (10, 50),
          [] (Self& s, QNGRow r, int)
          {
              if (s.params.prepared.load() == 1 && ! s.params.loadingState.load())
                  for (auto& voice : s.instrument.audioModule.voices)
                      if (voice != nullptr && voice->active)
                          s.instrument.audioModule.releaseVoice (voice.get());
              // Outside the gates on purpose of order: the width is set even when no voice may be
              // touched, so a width loaded before the first preparation still arrives.
              s.rack.setDoublingWidthMs (s.value (r));
          } },

        { R::fxBypassed, U::onOff(), [] (Self& s, QNGRow r, int) { s.effectsSwitch (s.flag (r)); } },

        // Compressor.
        { R::fxCompAttackTime, U::numberIn (0.1f, 100), [] (Self& s, QNGRow r, int) { s.rack.compressor.setAttack (s.value (r)); } },
        { R::fxCompReleaseTime, U::numberIn (10, 1000), [] (Self& s, QNGRow r, int) { s.rack.compressor.setRelease (s.value (r)); } },
        { R::fxCompSoftKnee, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.requestSoftKnee (s.flag (r)); } },
        { R::fxCompThres, U::numberIn (-59.9f, 0), [] (Self& s, QNGRow r, int) { s.rack.requestThreshold (s.value (r)); } },
        { R::fxCompRatio, U::numberIn (1, 8), [] (Self& s, QNGRow r, int) { s.rack.requestRatio (s.value (r)); } },
        { R::fxCompRMSDetection, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.compressor.rmsDetection = s.flag (r); } },
        { R::fxCompAutoGain, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.compressor.autoGain = s.flag (r); } },
        { R::fxCompAutoRelease, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.compressor.autoReleaseOn = s.flag (r); } },
        { R::fxCompMakeupGain, U::numberIn (0, 24), [] (Self& s, QNGRow r, int) { s.rack.compressor.setMakeupDb (s.value (r)); } },
        { R::fxCompCFAttackTime, U::numberIn (0.01f, 10), [] (Self& s, QNGRow r, int) { s.rack.compressor.setDetectorAttack (s.value (r)); } },
        { R::fxCompCFReleaseTime, U::numberIn (0.1f, 500), [] (Self& s, QNGRow r, int) { s.rack.compressor.setDetectorRelease (s.value (r)); } },

        // Equaliser.
        { R::fxEqToggle, U::onOff(),
          [] (Self& s, QNGRow r, int)
          {
              auto& eq = s.rack.eq;
              const bool on = s.flag (r);
              // The exchange stores the new state and returns the previous one in a single step.
              // Equal values mean nothing changed, and a fade must not start again; otherwise isOn
              // already holds the new state when the fade begins.
              if (eq.isOn.exchange (on) == on)
                  return;
              if (on)
                  eq.fadeInWorkingInstances();
              else
                  eq.startFadeOut();
          } },
        { R::fxEqMakeupGain, U::numberIn (-18, 18), [] (Self& s, QNGRow r, int) { s.rack.eq.setMakeupDb (s.value (r)); } },
        H::run (R::fxEqFilterType1, QNEQV1::numBands, U::wholeIn (0, 4), &Self::buildBand<eqType>, none, calling),
        H::run (R::fxEqFreq1, QNEQV1::numBands, U::numberIn (20, 20000),
                [] (Self& s, QNGRow r, int band) { s.rack.eq.setParam (band, eqFrequency, s.value (r)); }),
        H::run (R::fxEqQ1, QNEQV1::numBands, U::numberIn (0.1f, 40),
                [] (Self& s, QNGRow r, int band) { s.rack.eq.setParam (band, eqQ, s.value (r)); }),
        H::run (R::fxEqGain1, QNEQV1::numBands, U::numberIn (-18, 18),
                [] (Self& s, QNGRow r, int band) { s.rack.eq.setParam (band, eqGain, s.value (r)); }),
        H::run (R::fxEqOrder1, QNEQV1::numBands, U::wholeIn (1, 6), &Self::buildBand<eqOrder>, none, calling),
        H::run (R::fxEqActivated1, QNEQV1::numBands, U::onOff(), &Self::buildBand<eqActivated>, none, calling),
        H::run (R::fxEqEnabled1, QNEQV1::numBands, U::onOff(), &Self::buildBand<eqEnabled>, none, calling),

        // Delay.
        { R::fxDelayToggle, U::onOff(),
          [] (Self& s, QNGRow r, int)
          {
              const bool on = s.flag (r);
              // Only the step from off to on clears the lines, so old echoes do not return, while
              // a repeated on leaves sounding echoes alone. Whether the delay runs is read from
              // the same row by QNGDspSettings::delayOn.
              if (on && ! s.delayOn)
                  s.rack.delay.clearLines();
              s.delayOn = on;
          } },
        { R::fxDelayGrid, U::wholeIn (0, 17), [] (Self& s, QNGRow r, int) { s.rack.delay.setNoteValue ((int) s.value (r)); }, none,
          calling },
        { R::fxDelaySend, U::numberIn (-60, 6), [] (Self& s, QNGRow r, int) { s.rack.delay.setOutputLevel (s.value (r)); } },
        { R::fxDelaySendReverb, U::numberIn (-60, 6), [] (Self& s, QNGRow r, int) { s.rack.delay.setSendLevel (s.value (r)); } },
        H::run (R::fxDelayActivated1, QNDelayV1::numLines, U::onOff(),
                [] (Self& s, QNGRow r, int n)
                {
                    auto& delay = s.rack.delay;
                    delay.lines[(size_t) n].activated = s.flag (r);
                    // Has to follow the write above, so that the update works from the new flag.
                    // The enabled rows below keep the same order.
                    delay.updateInstanceNumber_();
                }),
        H::run (R::fxDelayEnabled1, QNDelayV1::numLines, U::onOff(),
                [] (Self& s, QNGRow r, int n)
                {
                    auto& delay = s.rack.delay;
                    delay.lines[(size_t) n].enabled = s.flag (r);
                    delay.updateInstanceNumber_();
                }),
        H::run (R::fxDelayTime1, QNDelayV1::numLines, U::wholeIn (1, 8),
                [] (Self& s, QNGRow r, int n) { s.rack.delay.setTimeFactor (n, (int) s.value (r)); }, none, calling),
        H::run (R::fxDelayFeedback1, QNDelayV1::numLines, U::numberIn (0, 95),
                [] (Self& s, QNGRow r, int n) { s.rack.delay.lines[(size_t) n].setFeedbackPercent (s.value (r)); }),
        H::run (R::fxDelayPan1, QNDelayV1::numLines, U::numberIn (-100, 100),
                [] (Self& s, QNGRow r, int n) { s.rack.delay.lines[(size_t) n].setPan (s.value (r)); }),
        H::run (R::fxDelayVolumeGain1, QNDelayV1::numLines, U::numberIn (-60, 6),
                [] (Self& s, QNGRow r, int n) { s.rack.delay.lines[(size_t) n].setVolumeDb (s.value (r)); }),
        H::run (R::fxDelayHighcutEnabled1, QNDelayV1::numLines, U::onOff(),
                [] (Self& s, QNGRow r, int n) { s.rack.delay.lines[(size_t) n].highCutOn = s.flag (r); }),
        H::run (R::fxDelayLowcutEnabled1, QNDelayV1::numLines, U::onOff(),
                [] (Self& s, QNGRow r, int n) { s.rack.delay.lines[(size_t) n].lowCutOn = s.flag (r); }),
        H::run (R::fxDelayHighcutFreq1, QNDelayV1::numLines, U::numberIn (1200, 20000),
                [] (Self& s, QNGRow r, int n)
                {
                    auto& line = s.rack.delay.lines[(size_t) n];
                    line.highCutFrequency = s.value (r);
                    // Takes no frequency, so the line's field must be written first or the filter
                    // would be set up from the previous cutoff. This happens whether or not the
                    // high cut is switched on.
                    line.initHighCutFilter();
                }),
        H::run (R::fxDelayLowcutFreq1, QNDelayV1::numLines, U::numberIn (20, 800),
                [] (Self& s, QNGRow r, int n)
                {
                    auto& line = s.rack.delay.lines[(size_t) n];
                    line.lowCutFrequency = s.value (r);
                    // The same order as for the high cut: field first, then filter.
                    line.initLowCutFilter();
                }),

        // Reverb.
        { R::fxReverbToggle, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.reverb.setOn (s.flag (r)); } },
        { R::fxReverbBassGainEnabled, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.reverb.setBassOn (s.flag (r)); }, none,
          calling },
        { R::fxReverbTrebleGainEnabled, U::onOff(), [] (Self& s, QNGRow r, int) { s.rack.reverb.setTrebleOn (s.flag (r)); },
          none, calling },
        { R::fxReverbIRType, U::wholeIn (0, 3), [] (Self& s, QNGRow r, int) { s.rack.reverb.setResponseIndex ((int) s.value (r)); },
          none, calling },
        { R::fxReverbSize, U::wholeIn (1, 150), [] (Self& s, QNGRow r, int) { s.rack.reverb.setRoomSize ((int) s.value (r)); }, none,
          calling },
        { R::fxReverbPreDelay, U::wholeIn (0, 500), [] (Self& s, QNGRow r, int) { s.rack.reverb.setPreDelayMs ((int) s.value (r)); },
          none, calling },
        { R::fxReverbBassGain, U::numberIn (-18, 18), [] (Self& s, QNGRow r, int) { s.rack.reverb.setBassGain (s.value (r)); }, none,
          calling },
        { R::fxReverbTrebleGain, U::numberIn (-18, 18), [] (Self& s, QNGRow r, int) { s.rack.reverb.setTrebleGain (s.value (r)); },
          none, calling },
        { R::fxReverbVolumeGain, U::numberIn (-60, 20), [] (Self& s, QNGRow r, int) { s.rack.reverb.setVolumeDb (s.value (r)); } },
        { R::fxReverbSend, U::numberIn (-60, 6), [] (Self& s, QNGRow r, int) { s.rack.reverb.setSendDb (s.value (r)); } },
    };
    return table;
}

// The installed handlers work on this object, so it must outlive the parameter table's use of
// them.
void QNGFxRackHandlers::registerHandlers()
{
    registerRowHandlers (params, *this, handlerTable());
}
