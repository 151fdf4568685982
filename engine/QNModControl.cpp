/*
 * Copies the modulation parameters into the modState of the voices being modulated and keeps the
 * list of those voices. turnOn loads a complete set for one voice, while applyPendingChanges
 * refreshes only the values whose flag was raised. Both derive the steady gain, pitch and rate
 * from the sustain amount, so a change to one formula must be made in both.
 */
#include "QNModControl.h"

#include "QNInstrument.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNVoice.h"

#include <algorithm>

QNModControl::QNModControl (QNInstrument* inst, QNParameterList* params, const QNEngineRows& engineRows)
    : instrument (inst), paramList (params), rows (engineRows)
{
    // add refuses voices beyond this capacity, so push_back never reallocates on the audio thread.
    voices.reserve (QNAudioModule::maxVoices);
}

float QNModControl::param (const QNEngineRows::Row& row) const
{
    if (paramList == nullptr || paramList->getParam (row.row) == nullptr)
        return row.startValue;
    return paramList->getParameter (row.row);
}

void QNModControl::add (QNVoice* voice)
{
    if (std::find (voices.begin(), voices.end(), voice) == voices.end() && voices.size() < voices.capacity())
        voices.push_back (voice);
}

void QNModControl::remove (QNVoice* voice)
{
    voices.erase (std::remove (voices.begin(), voices.end(), voice), voices.end());
}

void QNModControl::turnOn (QNVoice* voice)
{
    auto& m = voice->modState;
    const float period = std::max (1.0f, param (rows.modTime));
    m.pitchDepth = param (rows.modPitchRange) * 0.01f;
    m.gainDepth = param (rows.modVolumeRange);
    m.rateHz = 1000.0f / period;
    m.pitchDepthSmoother.setTarget (m.pitchDepth);
    m.gainDepthSmoother.setTarget (m.gainDepth);
    m.rateSmoother.setTarget (m.rateHz);
    m.delayMs = param (rows.modStartTime);
    m.attackMs = param (rows.modAttackTime);
    m.holdMs = param (rows.modHoldTime);
    m.decayMs = param (rows.modDecayTime);
    m.sustainAmount = param (rows.modSustain) * 0.01f;
    m.steadyGain = m.gainDepth * m.sustainAmount;
    m.steadyPitch = m.pitchDepth * m.sustainAmount;
    // Less sustain gives a slower steady rate: a 200 ms period is 5 Hz, which stays 5 at full
    // sustain and becomes 4 at half (5 / 1.25).
    m.steadyRate = m.rateHz / (m.sustainAmount * -0.5f + 1.5f);
    m.wheelTarget = param (rows.vibratoWheel);
    m.autoMode = param (rows.autoModToggle) > 0.5f;

    // Only a voice not yet enabled starts from the beginning; resetting the phase and counters of
    // a running one would make its modulation jump.
    if (! m.enabled)
    {
        m.enabled = true;
        const double r = instrument->sampleRate;
        // Stage ends are cumulative frame counts: at 44100 Hz, 100 ms delay, 200 ms attack and 50
        // ms hold give 4410, 13230 and 15435.
        m.delayFrames = (int) (m.delayMs * 0.001 * r);
        m.fadeEnd = (int) (r * m.attackMs * 0.001 + m.delayFrames);
        m.holdEnd = (int) (m.holdMs * 0.001 * r + m.fadeEnd);
        m.frameCount = 0;
        m.gainAmount = m.pitchAmount = 0.0f;
        m.gainOut = m.pitchOut = 1.0f;
        m.fade = 0.0;
        m.fadeFrames = (int) ((int) r * m.attackMs * 0.001);
        m.phase = 0.0;
        m.currentRate = m.rateHz * 0.98f;
        m.lfoHz = m.currentRate;
        m.phaseInc = m.twoPi * m.lfoHz / m.sampleRate;
    }
}

void QNModControl::applyPendingChanges()
{
    auto recomputeSteady = [] (QNVoice::VoiceModState& m)
    {
        m.steadyGain = m.sustainAmount * m.gainDepth;
        m.steadyPitch = m.sustainAmount * m.pitchDepth;
    };

    // The flag is cleared before the parameter is read, so a change landing in between raises it
    // again and is picked up at the next call.
    if (wheelChanged.exchange (false))
    {
        const float wheel = param (rows.vibratoWheel);
        if (wheel > 0.001f)
        {
            // Rebuilds the list when modulation starts or the list is empty; clear keeps the
            // reserved capacity.
            if (! active || voices.empty())
            {
                voices.clear();
                for (auto* v : instrument->audioModule.activeVoices)
                    if (v->config.followsMod)
                        add (v);
                for (auto* v : voices)
                    turnOn (v);
            }
            active = true;
        }
        else
            active = false;
        // With the wheel at or below 0.001 the voices stay listed, so they still receive the
        // lowered target here.
        for (auto* v : voices)
        {
            v->modState.wheelTarget = wheel;
            recomputeSteady (v->modState);
        }
    }
    if (rateChanged.exchange (false))
    {
        const float rate = 1000.0f / std::max (1.0f, param (rows.modTime));
        for (auto* v : voices)
        {
            auto& m = v->modState;
            m.rateHz = rate;
            m.rateSmoother.setTarget (rate);
            // recomputeSteady leaves the rate out, so turnOn's formula is repeated here.
            m.steadyRate = rate / (m.sustainAmount * -0.5f + 1.5f);
        }
    }
    if (volumeRangeChanged.exchange (false))
        for (auto* v : voices)
        {
            v->modState.gainDepth = param (rows.modVolumeRange);
            v->modState.gainDepthSmoother.setTarget (v->modState.gainDepth);
            recomputeSteady (v->modState);
        }
    if (pitchRangeChanged.exchange (false))
        for (auto* v : voices)
        {
            v->modState.pitchDepth = param (rows.modPitchRange) * 0.01f;
            v->modState.pitchDepthSmoother.setTarget (v->modState.pitchDepth);
            recomputeSteady (v->modState);
        }
}
