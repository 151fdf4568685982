#include "QNGFxRackHandlers.h"

#include "LocalParameters.h"
#include "QNFxModuleV1.h"
#include "QNInstrument.h"
#include "QNVoice.h"

#include <mutex>

QNGFxRackHandlers::QNGFxRackHandlers (QNGParameterList& p, QNFxModuleV1& r, QNInstrument& i)
    : params (p), rack (r), instrument (i)
{
}

float QNGFxRackHandlers::value (int row) const
{
    return params.getParameter (row);
}

bool QNGFxRackHandlers::flag (int row) const
{
    return params.getParameter (row) > 0.5f;
}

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
        if (rack.eq.isOn.load())
            rack.eq.startFadeOut();
        if (rack.reverb.isOn())
            rack.reverb.startFade();
    }
}

void QNGFxRackHandlers::registerHandlers()
{
    using List = QNGParameterList;
    auto audio = [this] (int row, auto&& work) { params.setEngineHandler (row, work, List::gateNone); };
    auto calling = [this] (int row, auto&& work) { params.setEngineHandler (row, work, List::gateNone, true); };

    // Doubling width: the voices are released, then the line takes the new delay.
    // The voices are touched only under the engine's own gates: before the first
    // preparation, or while a state is applied, the loading thread may be
    // rebuilding them.
    audio (8,
           [this] (int r)
           {
               if (params.prepared.load() == 1 && ! params.loadingState.load())
                   for (auto& voice : instrument.audioModule.voices)
                       if (voice != nullptr && voice->active)
                           instrument.audioModule.releaseVoice (voice.get());
               rack.setDoublingWidthMs (value (r));
           });

    audio (60, [this] (int r) { effectsSwitch (flag (r)); });

    // Compressor.
    auto& comp = rack.compressor;
    audio (62, [this, &comp] (int r) { comp.setAttack (value (r)); });
    audio (63, [this, &comp] (int r) { comp.setRelease (value (r)); });
    audio (64, [this] (int r) { rack.requestSoftKnee (flag (r)); });
    audio (65, [this] (int r) { rack.requestThreshold (value (r)); });
    audio (66, [this] (int r) { rack.requestRatio (value (r)); });
    audio (67, [this, &comp] (int r) { comp.rmsDetection = flag (r); });
    audio (68, [this, &comp] (int r) { comp.autoGain = flag (r); });
    audio (69, [this, &comp] (int r) { comp.autoReleaseOn = flag (r); });
    audio (70, [this, &comp] (int r) { comp.setMakeupDb (value (r)); });
    audio (71, [this, &comp] (int r) { comp.setDetectorAttack (value (r)); });
    audio (72, [this, &comp] (int r) { comp.setDetectorRelease (value (r)); });

    // Equaliser.
    auto& eq = rack.eq;
    audio (73,
           [this, &eq] (int r)
           {
               const bool on = flag (r);
               if (eq.isOn.exchange (on) == on)
                   return;
               if (on)
                   eq.fadeInWorkingInstances();
               else
                   eq.startFadeOut();
           });
    audio (74, [this, &eq] (int r) { eq.setMakeupDb (value (r)); });
    struct Family
    {
        int first;
        int type;
        bool builds;
    };
    for (const auto& family : { Family { 75, eqType, true }, Family { 83, eqFrequency, false }, Family { 91, eqQ, false },
                                Family { 99, eqGain, false }, Family { 107, eqOrder, true },
                                Family { 115, eqActivated, true }, Family { 123, eqEnabled, true } })
        for (int b = 0; b < QNEQV1::numBands; ++b)
        {
            auto work = [this, &eq, b, type = family.type] (int r) { eq.setParam (b, type, value (r)); };
            if (family.builds)
                calling (family.first + b, work);
            else
                audio (family.first + b, work);
        }

    // Delay.
    auto& delay = rack.delay;
    audio (131,
           [this, &delay] (int r)
           {
               const bool on = flag (r);
               if (on && ! delayOn)
                   delay.clearLines();
               delayOn = on;
           });
    calling (132, [this, &delay] (int r) { delay.setNoteValue ((int) value (r)); });
    audio (133, [this, &delay] (int r) { delay.setOutputLevel (value (r)); });
    audio (134, [this, &delay] (int r) { delay.setSendLevel (value (r)); });
    for (int n = 0; n < QNDelayV1::numLines; ++n)
    {
        auto& line = delay.lines[(size_t) n];
        audio (135 + n,
               [this, &delay, &line] (int r)
               {
                   line.activated = flag (r);
                   delay.updateInstanceNumber_();
               });
        audio (141 + n,
               [this, &delay, &line] (int r)
               {
                   line.enabled = flag (r);
                   delay.updateInstanceNumber_();
               });
        calling (147 + n, [this, &delay, n] (int r) { delay.setTimeFactor (n, (int) value (r)); });
        audio (153 + n, [this, &line] (int r) { line.setFeedbackPercent (value (r)); });
        audio (159 + n, [this, &line] (int r) { line.setPan (value (r)); });
        audio (165 + n, [this, &line] (int r) { line.setVolumeDb (value (r)); });
        audio (171 + n, [this, &line] (int r) { line.highCutOn = flag (r); });
        audio (177 + n, [this, &line] (int r) { line.lowCutOn = flag (r); });
        audio (183 + n,
               [this, &line] (int r)
               {
                   line.highCutFrequency = value (r);
                   line.initHighCutFilter();
               });
        audio (189 + n,
               [this, &line] (int r)
               {
                   line.lowCutFrequency = value (r);
                   line.initLowCutFilter();
               });
    }

    // Reverb.
    auto& reverb = rack.reverb;
    audio (195, [this, &reverb] (int r) { reverb.setOn (flag (r)); });
    calling (196, [this, &reverb] (int r) { reverb.setBassOn (flag (r)); });
    calling (197, [this, &reverb] (int r) { reverb.setTrebleOn (flag (r)); });
    calling (198, [this, &reverb] (int r) { reverb.setResponseIndex ((int) value (r)); });
    calling (199, [this, &reverb] (int r) { reverb.setRoomSize ((int) value (r)); });
    calling (200, [this, &reverb] (int r) { reverb.setPreDelayMs ((int) value (r)); });
    calling (201, [this, &reverb] (int r) { reverb.setBassGain (value (r)); });
    calling (202, [this, &reverb] (int r) { reverb.setTrebleGain (value (r)); });
    audio (203, [this, &reverb] (int r) { reverb.setVolumeDb (value (r)); });
    audio (204, [this, &reverb] (int r) { reverb.setSendDb (value (r)); });
}
