#include "QNGEngineParameterHandlers.h"

#include "ORVOConfigurator.h"
#include "QNCtrlMsg.h"
#include "QNDSHelper.h"
#include "QNInstrument.h"
#include "QNModControl.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNPluginExtAPI.h"
#include "QNSamplePool.h"
#include "QNUtility.h"

#include <cmath>

QNGEngineParameterHandlers::QNGEngineParameterHandlers (QNInstrument& inst, ORVOConfigurator& config,
                                                        QNModControl& mod, QNPluginExtAPI& pluginApi,
                                                        QNParameterList* params)
    : instrument (inst), configurator (config), modControl (mod), api (pluginApi), paramList (params)
{
}

float QNGEngineParameterHandlers::read (QNGRow row) const
{
    if (paramList != nullptr && paramList->getParam (row) != nullptr)
        return paramList->getParameter (row);
    return hasValue (row) ? value (row) : QNGParameterRows::startValue (row);
}

void QNGEngineParameterHandlers::playNoise (int group)
{
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::noteOn;
    msg.ext.group = group;
    msg.ext.note = 0;
    msg.ext.velocity = 80;
    msg.ext.midiVelocity = -1;
    msg.ext.capoOffset = 0;
    msg.ext.string = -1;
    msg.processed = true;
    instrument.deliver (msg);
}

void QNGEngineParameterHandlers::releaseAllVoices()
{
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::releaseAll;
    msg.processed = true;
    instrument.deliver (msg);
}

bool QNGEngineParameterHandlers::handle (QNGRow row, float v, bool quiet)
{
    if (! QNGRows::isRow (row) || ! std::isfinite (v))
        return false;
    // A change in the middle of a chunk reaches voices that render behind the events: they sound
    // up to this frame first.
    instrument.catchUpAllVoices();
    // The value this row had when it was last handled.
    const float old = known[slot (row)].load (std::memory_order_relaxed) ? values[slot (row)].load (std::memory_order_relaxed)
                                                                           : QNGParameterRows::startValue (row);
    values[slot (row)].store (v, std::memory_order_relaxed);
    known[slot (row)].store (true, std::memory_order_relaxed);

    switch (row)
    {
        case QNGRow::mPan: // pan
        {
            const float pan = juce::jlimit (-100.0f, 100.0f, v);
            configurator.panLeft = pan <= 0.0f ? 1.0f : 1.0f - pan / 100.0f;
            configurator.panRight = pan <= 0.0f ? 1.0f + pan / 100.0f : 1.0f;
            return true;
        }
        case QNGRow::mDoublingTog: // doubling
            // Switching doubling off ends the doubled voices; the voice limit stays as the user set it.
            if (! quiet && old > 0.5f && v <= 0.5f)
                releaseAllVoices();
            instrument.doubling = v > 0.5f;
            return true;
        case QNGRow::mPitchBend: // pitch bend wheel
        case QNGRow::bendRange: // bend range
        {
            // A wheel crossing +-0.75 makes its noise: group 83 when it leaves the top, 84 otherwise.
            if (row == QNGRow::mPitchBend && ! quiet
                && ((v > 0.75f && old <= 0.75f) || (v > -0.75f && old <= -0.75f) || (v < 0.75f && old >= 0.75f)
                    || (v < -0.75f && old >= -0.75f)))
                playNoise (old > 0.75f ? wheelNoiseDownGroup : wheelNoiseUpGroup);
            const float wheel = juce::jlimit (-1.0f, 1.0f, row == QNGRow::mPitchBend ? v : read (QNGRow::mPitchBend));
            const float range = juce::jlimit (1.0f, 12.0f, row == QNGRow::bendRange ? v : read (QNGRow::bendRange));
            instrument.bendRatio = QNUtility::getPitchRatio (wheel * range);
            return true;
        }
        case QNGRow::mVibrato: // vibrato wheel
            if (! quiet && ((v > 0.75f && old <= 0.75f) || (v < 0.75f && old >= 0.75f)))
                playNoise (old > 0.75f ? wheelNoiseDownGroup : wheelNoiseUpGroup);
            modControl.wheelChanged = true;
            return true;
        case QNGRow::holdPedalTog: // hold pedal: every sounding voice takes the new release at once
            // Letting the pedal up makes its noise when the pedal noise is on.
            if (! quiet && old > 0.5f && v <= 0.5f && read (QNGRow::pedalNoiseTog) > 0.5f)
                playNoise (pedalReleaseNoiseGroup);
            for (auto* voice : instrument.audioModule.activeVoices)
                if (voice->active)
                    configurator.configLiveVoiceEnvelope (voice, QNEnvelopeConfig::release, v, 0, 0);
            return true;
        case QNGRow::sModPitchRange:
            modControl.pitchRangeChanged = true;
            return true;
        case QNGRow::sModVolumeRange:
            modControl.volumeRangeChanged = true;
            return true;
        case QNGRow::sModTime:
            values[slot (row)].store ((float) (int) v, std::memory_order_relaxed);
            modControl.rateChanged = true;
            return true;
        case QNGRow::cycleModeSwitch: // cycle mode
            instrument.cycleMode = juce::jlimit (0, 2, (int) v);
            // Every round robin starts again.
            if (! quiet)
            {
                instrument.audioModule.cycleCounter = 0;
                QNSamplePool::getInstance()->resetCycle();
            }
            return true;
        case QNGRow::masterTune: // master tune
            instrument.tuningA4 = (int) v;
            return true;
        case QNGRow::maxVoices: // maximum voices: the owner of the voice set rebuilds them
            if (voiceLimitChanged)
                voiceLimitChanged();
            return true;
        case QNGRow::velSensitivity: // velocity sensitivity
        {
            const float s = juce::jlimit (0.0f, 1.0f, v / 100.0f);
            instrument.velocityGain[0] = 0.0f;
            for (int i = 1; i < 128; ++i)
                instrument.velocityGain[(size_t) i] = s * (float) i / 127.0f + (1.0f - s);
            return true;
        }
        default:
            return false;
    }
}
