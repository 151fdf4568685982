/*
 * Builds a fixed table of parameters that controls can bind to with no audio processor behind
 * them. The constructor sizes the base class's params table, hands it to assignParam for each
 * member with that member's row, range and default, then walks the table to set each entry's flags
 * and starting value. After that, setParameter and getParameter find an entry by row through
 * getParam and store or read its value directly; the initialisation and gesture hooks do nothing.
 */
#pragma once

#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamInt.h"
#include "QNParameterList.h"

/** The rows of GalleryParameters. */
enum class GalleryRow : int
{
    gainIndex,      // 0..1
    tuningIndex,    // -2..0
    faderIndex,     // 0..10
    barIndex,       // 0..100
    delayIndex,     // 0..500 ms
    switchIndex,    // toggle
    modeIndex,      // 0..1
    rateIndex,      // 0..2
    envStartIndex,  // envelope: start, attack, decay, sustain (dB), release
    envAttackIndex,
    envDecayIndex,
    envSustainIndex,
    envReleaseIndex,
    modStartIndex,  // modulation envelope: start, attack, hold, decay, sustain (%)
    modAttackIndex,
    modHoldIndex,
    modDecayIndex,
    modSustainIndex,
};

template <>
struct QNParamRowNames<GalleryRow> : std::true_type
{
};

/** The parameters the gallery's bound controls show: a small table of its own,
    with no processor behind it; a control's change is stored as is.
    Threading: message thread. */
class GalleryParameters : public QNParameterList
{
public:
    using enum GalleryRow;
    // Has to match the number of enumerators in GalleryRow, which run from 0 to 17. A new row
    // needs this count raised, a member of its own and an assignParam call in the constructor.
    static constexpr int numParams = 18;

    GalleryParameters() : QNParameterList (nullptr, nullptr)
    {
        // The table gets its full size before its address is taken, because a later resize could
        // move the storage and leave t dangling. The loop at the end dereferences each entry
        // without a null test, so no row may be left unassigned.
        params.assign (numParams, nullptr);
        auto* t = params.data();
        gain.assignParam ("Gain", gainIndex, 0.0f, 1.0f, 0.5f, "Gain", t, true);
        tuning.assignParam ("Tuning", tuningIndex, -2.0f, 0.0f, 0.0f, "String tuning", t, true);
        fader.assignParam ("Fader", faderIndex, 0.0f, 10.0f, 5.0f, "Mix", t, true);
        bar.assignParam ("Bar", barIndex, 0.0f, 100.0f, 50.0f, "Velocity curve", t, true);
        delay.assignParam ("Delay", delayIndex, 0.0f, 500.0f, 250.0f, "Strum delay", t, true);
        toggle.assignParam ("Switch", switchIndex, -1.0f, -1.0f, 1.0f, "Effect on", t, true);
        mode.assignParam ("Mode", modeIndex, 0.0f, 1.0f, 0.0f, "Playing mode", t, true);
        rate.assignParam ("Rate", rateIndex, 0.0f, 2.0f, 1.0f, "Rate", t, true);
        envStart.assignParam ("Env Start", envStartIndex, 0.0f, 1000.0f, 35.0f, "EnvStart", t, true);
        envAttack.assignParam ("Env Attack", envAttackIndex, 1.0f, 9000.0f, 60.0f, "EnvAtt", t, true);
        envDecay.assignParam ("Env Decay", envDecayIndex, 1.0f, 9000.0f, 500.0f, "EnvDec", t, true);
        envSustain.assignParam ("Env Sustain", envSustainIndex, -99.0f, 0.0f, -6.0f, "EnvSus", t, true);
        envRelease.assignParam ("Env Release", envReleaseIndex, 50.0f, 9000.0f, 800.0f, "EnvRel", t, true);
        modStart.assignParam ("Mod Start", modStartIndex, 0.0f, 1000.0f, 260.0f, "Mod Wheel Start Time", t, true);
        modAttack.assignParam ("Mod Attack", modAttackIndex, 10.0f, 1000.0f, 750.0f, "Mod Wheel Attack Time", t, true);
        modHold.assignParam ("Mod Hold", modHoldIndex, 10.0f, 1000.0f, 500.0f, "Mod Wheel Hold Time", t, true);
        modDecay.assignParam ("Mod Decay", modDecayIndex, 10.0f, 5000.0f, 500.0f, "Mod Wheel Decay Time", t, true);
        modSustain.assignParam ("Mod Sustain", modSustainIndex, 0.0f, 100.0f, 40.0f, "Mod Wheel Sustain", t, true);
        for (auto* p : params)
        {
            p->owner = this;
            p->automatable = true;
            // Starts each control at the default from its assignParam call, so envSustain opens at
            // -6 in its range of -99 to 0.
            p->storeValue (p->defaultValue);
        }
    }

    // A row for which getParam returns null is ignored here, and reads as 0 in getParameter.
    void setParameter (QNParamRow row, float value) override { if (auto* p = getParam (row)) p->storeValue (value); }
    float getParameter (QNParamRow row) override { auto* p = getParam (row); return p != nullptr ? p->getValueAsFloat() : 0.0f; }
    void initParams (juce::AudioProcessor&) override {}
    void initParamsThatNeedSR() override {}
    void beginParameterChangeGesture (QNParamRow) override {}
    void endParameterChangeGesture (QNParamRow) override {}

    QNParamFloat gain, tuning, fader, bar, delay, mode, rate, envStart, envAttack, envDecay, envSustain, envRelease;
    QNParamFloat modStart, modAttack, modHold, modDecay, modSustain;
    QNParamBool toggle;
};
