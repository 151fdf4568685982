/*
 * Runs four pedals behind one switch, inside a slot that can itself be turned off. setParam()
 * sorts a value into the slot's on/off state, the pedal choice or a knob, and a knob reaches its
 * pedal even while another one is chosen.
 */
#include "QNZuvazaPedalModule.h"

#include <algorithm>
#include <cmath>

const juce::StringArray QNZuvazaPedalModule::pedalTypeStrings_ { "delux", "champ", "ts808", "bossHm2" };

QNZuvazaPedalModule::QNZuvazaPedalModule() : SwitchableAmpProcessor (false)
{
    pedalSwitch = std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> { &deluxe, &champ, &ts808, &hm2 });
    pedalSwitch->selectNode (0);
    // No audio runs during construction, so pedal 0 is settled here instead of waiting for a
    // block.
    pedalSwitch->applyPendingSelection();
    addSubProcessor (pedalSwitch.get());
}

QNZuvazaPedalModule::~QNZuvazaPedalModule()
{
    // The list holds a plain pointer to the switch, so it is emptied before the switch is freed.
    children.clear();
    pedalSwitch.reset();
}

void QNZuvazaPedalModule::selectPedal (int index)
{
    index = std::clamp (index, 0, 3);
    selected.store (index);
    pedalSwitch->selectNode (index);
}

void QNZuvazaPedalModule::setParam (ParamIndex index, float v)
{
    if (std::isnan (v))
        return;
    switch (index)
    {
        case Enabled: setEnabled (v > 0.5f); return;
        // Clamped before the cast, since converting a float outside int's range is undefined: 2.9
        // gives 2, while infinity gives 4 and then 3 in selectPedal().
        case PedalType: selectPedal ((int) std::clamp (std::trunc (v), -1.0f, 4.0f)); return;
        default: break;
    }
    v = std::clamp (v, 0.0f, 10.0f);
    switch (index)
    {
        case DeluxDrive: deluxe.drive.setValue (v); break;
        case DeluxLevel: deluxe.level.setValue (v); break;
        case ChampDrive: champ.drive.setValue (v); break;
        case ChampLevel: champ.level.setValue (v); break;
        case TS808Tone: ts808.tone.setValue (v); break;
        case TS808Drive: ts808.drive.setValue (v); break;
        case TS808Level: ts808.level.setValue (v); break;
        case HM2Dist: hm2.distortion.setValue (v); break;
        case HM2Level: hm2.level.setValue (v); break;
        case HM2Bass: hm2.bass.setValue (v); break;
        case HM2Treble: hm2.treble.setValue (v); break;
        default: break;
    }
}
