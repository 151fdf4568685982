#pragma once

#include "PedalBossHM2.h"
#include "PedalChamp.h"
#include "PedalDeluxe5E3.h"
#include "PedalTS808.h"

#include <atomic>
#include <memory>

/** The pedal slot in front of the amplifier: four pedals behind a settled
    switch (0 Deluxe 5E3, 1 Champ, 2 TS808, 3 Boss HM2), the whole slot
    switched on and off with a 0.1 s crossfade. Starts off, pedal 0.

    Threading: the entry points (setEnabled, selectPedal, setParam) may run on
    any one control thread at a time: the on/off state and the pedal choice
    are requests the audio thread takes over at its next block, knob changes
    go through ramps and posted filter designs. process() and reset() on the
    audio thread; setSampleRate() at preparation time. */
class QNZuvazaPedalModule : public SwitchableAmpProcessor
{
public:
    /** The pedal names in node order ("delux", "champ", "ts808", "bossHm2"). */
    static const juce::StringArray pedalTypeStrings_;

    enum ParamIndex
    {
        Enabled = 0,
        PedalType,
        DeluxDrive,
        DeluxLevel,
        ChampDrive,
        ChampLevel,
        TS808Tone,
        TS808Drive,
        TS808Level,
        HM2Dist,
        HM2Level,
        HM2Bass,
        HM2Treble,
        numParams
    };

    QNZuvazaPedalModule();
    ~QNZuvazaPedalModule() override;

    /** Chooses the pedal: clamped to 0..3, crossfaded when it changes. */
    void selectPedal (int index);
    /** The chosen pedal. */
    int getSelectedPedal() const noexcept { return selected.load(); }
    /** Applies one value: Enabled on above 0.5, PedalType truncated and
        clamped, the knobs held within 0..10; NaN and unknown indices ignored. */
    void setParam (ParamIndex index, float value);

    PedalDeluxe5E3 deluxe;
    PedalChamp champ;
    PedalTS808 ts808;
    PedalBossHM2 hm2;
    std::unique_ptr<SwitchableNodes> pedalSwitch;

private:
    std::atomic<int> selected { 0 };
};
