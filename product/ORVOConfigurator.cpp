/*
 * Turns parameter settings into a voice's start offset, envelope and gain, then shapes the summed
 * signal with microphone gains, doubling, effects and amplifier. Group ids steer most voice
 * decisions: configVoicePreparation picks the envelope by group, and groupGain picks the level
 * through gainKindOf. configVoiceStarted may then rescale the new voice's velocity against a note
 * already sounding on the same string, so it needs the voice's sample, position and
 * pickAttackRatio set beforehand. configVoiceSamplesBlock reads that state while rendering and
 * writes the gliding ratio and lead gain back into the voice. onVoiceStartRelease and onVoiceReset
 * keep releasingVoices in step with the voices' lives.
 */
#include "ORVOConfigurator.h"

#include "QNFxModuleV1.h"
#include "QNAmpModule.h"

#include "QNGGroupFamilies.h"
#include "QNGParameterRows.h"
#include "QNGroupIds.h"

#include "LocalAppInfo.h"
#include "QNAttackOffsetFile.h"
#include "QNCtrlExt.h"
#include "QNGEngineParameterHandlers.h"
#include "QNInstrument.h"
#include "QNModControl.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNSample.h"
#include "QNSamplePool.h"
#include "QNUtility.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
using G = QNGroupIds;

// Both ends are inclusive, so the ranges below can name their first and last group directly.
bool in (int g, int lo, int hi) noexcept { return g >= lo && g <= hi; }
} // namespace

// The tests run top to bottom and the first match wins, so a group that fits two tests takes the
// earlier kind. A group that fits none plays at unity.
ORVOConfigurator::GainKind ORVOConfigurator::gainKindOf (int g) noexcept
{
    // Group releaseNoise takes the kind fretRelease, scaled by mFrGain, while the groups in
    // G::fretRelease take releaseSound and mRelGain further down.
    if (g == G::releaseNoise)
        return GainKind::fretRelease;
    if (G::hammerOn.contains (g) || G::slideDown.contains (g) || G::slideOut.contains (g) || G::slideUp.contains (g))
        return GainKind::plus3dB;
    if (g == G::pickScrape)
        return GainKind::effectMainDb;
    if (G::fretRelease.contains (g))
        return GainKind::releaseSound;
    if (g == G::shiftNoiseB || g == G::shiftNoiseA)
        return GainKind::effectPlus6dB;
    if (g == G::holdNoise || g == G::stringHit || G::extraEffects.contains (g))
        return GainKind::effect;
    if (G::slideIn.contains (g))
        return GainKind::mainDbPlus3dB;
    if (G::strokeNoises.contains (g))
        return GainKind::stroke;
    return GainKind::unity;
}

// The main database name is read once here; groupGain later compares sample names with this stored
// copy.
ORVOConfigurator::ORVOConfigurator (QNInstrument* inst, QNParameterList* params, QNModControl* mod)
    : QNConfigurator (inst, params), mainDbName (LocalAppInfo::getInstance()->getSupportedDBName (0)), modControl (mod)
{
    // Reserving the full voice count up front lets onVoiceStartRelease append later without
    // allocating. That method also treats this capacity as its upper limit.
    releasingVoices.reserve (QNAudioModule::maxVoices);
}

// Looks in three places in turn: the parameter list if it has the row, then the handlers if they
// hold a value, then the row's start value. A caller therefore gets a usable number even before
// either source is set.
float ORVOConfigurator::param (QNGRow row) const
{
    if (paramList != nullptr && paramList->getParam (row) != nullptr)
        return paramList->getParameter (row);
    if (handlers != nullptr && handlers->hasValue (row))
        return handlers->value (row);
    return QNGParameterRows::startValue (row);
}

// Both lists hold plain voice pointers, so they are emptied together and no entry survives a
// reset.
void ORVOConfigurator::configuratorInitOrReset()
{
    releasingVoices.clear();
    if (modControl != nullptr)
        modControl->voices.clear();
}

// Fills config and envelope for a voice about to start. The order matters: group defaults come
// first, generated notes override them, and the extra attack is added last.
void ORVOConfigurator::configVoicePreparation (QNVoice::VoiceConfig& config, QNSample* sample,
                                               QNEnvelopeConfig& envelope, QNCtrlExt& note, QNVoice* voice, int) const
{
    const int g = sample->info.groupID;
    // The start offset is a position in the sample, so it counts the sample's own frames.
    const double rate = sample->file.sampleRate > 0 ? (double) sample->file.sampleRate : 44100.0;

    double x;
    // Hammer-ons and pull-offs skip the first 40 ms of the recording: at 44100 Hz, 0.04 * 44100 =
    // 1764 frames. Slides and the noise groups start at frame 0, and the rest follow mStartTime,
    // where 10 ms at 44100 Hz gives 441 frames.
    if (G::hammerOn.contains (g) || G::pullOff.contains (g))
        x = 0.04 * rate;
    else if (in (g, G::pickScrape, G::fretRelease.last) || G::slideDown.contains (g) || G::slideOut.contains (g) || G::slideUp.contains (g))
        x = 0.0;
    else
        x = param (QNGRow::mStartTime) * rate / 1000.0;
    // Adding 0.5 before the cast rounds a non-negative offset to the nearest whole frame; 441.6
    // becomes 442.
    config.startOffset = (double) (int) (x + 0.5);

    // Times arrive in milliseconds and are stored in seconds. The floors, 20 ms for decay and 1 ms
    // for release, keep a setting of zero from producing a stage of no length.
    const float decay = std::max (param (QNGRow::mDecayTime) / 1000.0f, 0.02f);
    const float sustain = param (QNGRow::mSustainDb);
    const float release = std::max (param (QNGRow::mReleaseTime) / 1000.0f, 0.001f);
    if (G::hammerOn.contains (g) || G::pullOff.contains (g) || G::slideDown.contains (g) || G::slideOut.contains (g) || G::slideUp.contains (g))
    {
        // These articulations ignore mAttackTime and use fixed attacks, but decay, sustain and
        // release still follow the settings.
        envelope.attackTime = G::hammerOn.contains (g) ? hammerOnAttackSeconds : 0.005f;
        envelope.decayTime = decay;
        envelope.sustainDb = sustain;
        envelope.releaseTime = release;
    }
    else if (in (g, G::pickScrape, G::shiftNoiseB) || g == G::shiftNoiseA || g == G::stringHit || G::strokeNoises.contains (g) || G::extraEffects.contains (g))
    {
        // Noises and effects ignore the envelope settings. Sustain at 0 dB leaves the decay
        // nothing to fall to, and the 10 second release lets the recording ring on after the note
        // ends.
        envelope.attackTime = 0.005f;
        envelope.decayTime = 0.5f;
        envelope.sustainDb = 0.0f;
        envelope.releaseTime = 10.0f;
    }
    else
    {
        envelope.attackTime = std::max (param (QNGRow::mAttackTime) / 1000.0f, 0.001f);
        envelope.decayTime = decay;
        envelope.sustainDb = sustain;
        envelope.releaseTime = release;
    }
    envelope.fastReleaseTime = 0.05f;
    // Noise and effect groups listed here keep their own release even while the hold pedal setting
    // is on.
    const bool pedalFree = g == G::releaseNoise || in (g, G::pickScrape, G::shiftNoiseA) || G::extraEffects.contains (g);
    envelope.longRelease = ! pedalFree && param (QNGRow::holdPedalTog) > 0.5f;

    if (note.generated)
    {
        // With the switch off, only the normal release changes. sBodyResponse is used as seconds,
        // without the division by 1000 that the other times get.
        if (param (QNGRow::sAdsrSwitch) < 0.5f)
            envelope.releaseTime = std::max (param (QNGRow::sBodyResponse), 0.001f);
        else
        {
            // With the switch on, the note falls toward -40 dB over a decay taken from sMuteDepth
            // in milliseconds. Long release is cleared here, overriding the pedal choice made
            // above.
            envelope.attackTime = std::max (envelope.attackTime, 0.001f);
            envelope.decayTime = std::max (param (QNGRow::sMuteDepth) / 1000.0f, 0.02f);
            envelope.sustainDb = -40.0f;
            envelope.longRelease = false;
            envelope.releaseTime = 0.25f;
        }
        // Applies to both switch positions and replaces the 50 ms set for other notes, so a
        // generated note is cut off more gently.
        envelope.fastReleaseTime = 0.25f;
    }
    // Added after all floors and fixed values, so the extra time lengthens whichever attack was
    // chosen instead of being replaced by it.
    envelope.attackTime += note.extraAttack;

    if (G::harmonic.contains (g) || G::palmMute.contains (g) || G::sustain.contains (g))
    {
        // For a non-negative random number this gives a whole step from -10 to 10, the spread of
        // the pick accent from note to note.
        const int r = (int) (QNUtility::nextRandom() % 21) - 10;
        const float p5 = param (QNGRow::mPickARatio);
        // With mPickARatio 2 and mPickAHum 0.5, a step of 10 gives 2.5 and a ratio of 2 / 2.5 =
        // 0.8; a step of -10 gives 1.5 and about 1.33. Rendering divides by the ratio, so 0.8 is
        // the louder accent. The lower limit of 1 also keeps the division below away from zero.
        const float xr = juce::jlimit (1.0f, 3.0f, (float) r * param (QNGRow::mPickAHum) / 10.0f + p5);
        config.pickAttackRatio = p5 / xr;
    }
    else
        config.pickAttackRatio = 1.0f;

    if (config.followsMod && modControl != nullptr && modControl->active)
    {
        // The voice joins the modulation list here; onVoiceReset takes it out again when its
        // modulation state is enabled.
        modControl->add (voice);
        modControl->turnOn (voice);
    }
}

// Returns a linear factor, not decibels. The fixed factors are amplitude ratios: 1.41254 is +3 dB
// and 1.99526 is +6 dB.
float ORVOConfigurator::groupGain (const QNSample& sample) const
{
    switch (gainKindOf (sample.info.groupID))
    {
        case GainKind::unity: return 1.0f;
        case GainKind::plus3dB: return 1.41254f;
        case GainKind::fretRelease: return param (QNGRow::mFrGain);
        case GainKind::releaseSound: return param (QNGRow::mRelGain);
        case GainKind::effect: return param (QNGRow::mFxGain);
        case GainKind::effectPlus6dB: return param (QNGRow::mFxGain) * 1.99526f;
        // The extra 6 dB goes only to samples of the main database; samples of another one play at
        // the plain effect gain.
        case GainKind::effectMainDb: return param (QNGRow::mFxGain) * (sample.info.dbName == mainDbName ? 1.99526f : 1.0f);
        case GainKind::mainDbPlus3dB: return sample.info.dbName == mainDbName ? 1.41254f : 1.0f;
        case GainKind::stroke: return param (QNGRow::sStrokeVol);
    }
    return 1.0f;
}

// Estimates the voice's gain without its envelope, for comparing two notes in configVoiceStarted.
// The divisor follows configVoiceSamplesBlock: a sample with no attack offset uses the target
// ratio, others the voice's current one. The sample must not be null.
float ORVOConfigurator::voiceGain (const QNVoice& v) const
{
    const float p5 = std::max (0.001f, param (QNGRow::mPickARatio));
    const float divisor = v.sample->info.attackOffset == 0 ? p5 : std::max (0.001f, v.config.pickAttackRatio);
    const float modulation = v.modState.enabled ? v.modState.gainOut : 1.0f;
    return v.config.velocity * v.sample->info.gain * groupGain (*v.sample) / divisor * modulation;
}

// Returns the RMS level of the voice's raw samples from frame from up to, but not including, to.
// Voice gains and envelope are left to the caller.
float ORVOConfigurator::frameLevel (QNVoice& v, int64_t from, int64_t to)
{
    from = std::max<int64_t> (0, from);
    // A looping sample plays on past its frame count (its reader repeats the loop).
    if (v.config.endFrame > 0 && v.sample->info.useLoop == 0)
        to = std::min (to, (int64_t) v.config.endFrame);
    // Every other frame is plenty for a level. Frames the voice cannot reach without the disk
    // read as exact zeros: they are left out. Each frame is weighted against the one before it
    // (loudnessPole), as the ear and the amplifier weigh a note: the low partials count less, so
    // that a brighter note is not matched louder than a darker one it continues.
    double energy = 0.0;
    int64_t counted = 0;
    // Starts at 1 at the earliest because each step also reads frame i - 1. A range of 0 to 6
    // measures frames 1, 3 and 5.
    for (auto i = std::max<int64_t> (1, from); i < to; i += 2)
    {
        float l = 0.0f, r = 0.0f, l0 = 0.0f, r0 = 0.0f;
        v.getAudioSamples ((uint64_t) (i - 1), &l0, &r0);
        v.getAudioSamples ((uint64_t) i, &l, &r);
        if ((l != 0.0f || r != 0.0f) && (l0 != 0.0f || r0 != 0.0f))
        {
            l -= loudnessPole * l0;
            r -= loudnessPole * r0;
            // The factor 0.5 averages the two channels, so a sample that is identical on both
            // sides measures the same as one side alone.
            energy += 0.5 * ((double) l * l + (double) r * r);
            ++counted;
        }
    }
    // Zero means nothing could be measured; configVoiceStarted takes it as a reason to leave the
    // new note's velocity alone.
    return counted > 0 ? (float) std::sqrt (energy / (double) counted) : 0.0f;
}

// Matches a note that continues another on the same string to the level the earlier one has
// reached. It returns without changing anything when the group has no string, does not continue
// notes, or no earlier voice is found.
void ORVOConfigurator::configVoiceStarted (QNVoice* voice)
{
    if (voice == nullptr || voice->sample == nullptr || instrument == nullptr)
        return;
    const int g = voice->sample->info.groupID;
    const int string = QNGGroupFamilies::stringOf (g);
    if (string < 0 || ! QNGGroupFamilies::continuesNote (g))
        return;

    // The note it continues: the newest other voice sounding the same string in the same layer.
    QNVoice* previous = nullptr;
    for (auto* v : instrument->audioModule.activeVoices)
        if (v != voice && v->active && v->sample != nullptr && v->layerKind == voice->layerKind
            && v->complementIndex == voice->complementIndex && QNGGroupFamilies::stringOf (v->sample->info.groupID) == string
            && (previous == nullptr || v->startStamp > previous->startStamp))
            previous = v;
    if (previous == nullptr)
        return;
    // Its level at this frame: it renders up to here first.
    instrument->catchUpVoice (previous);

    // Its level now: the frames around its position at its gains, a decaying loop's included (a
    // note still in its attack is heading for full level). The new note's: the frames it starts
    // with, at full envelope, past the first continuationSkipSeconds (where a hammer-on's finger
    // lands on the fret). RMS over a few periods.
    const auto span = [this] (const QNVoice& v)
    { return std::max<int64_t> (1, (int64_t) (continuationWindowSeconds * instrument->sampleRate * v.rateRatio)); };
    // Read after the catch-up, since rendering the earlier voice moves its position. The measured
    // window reaches one span to either side, as long as the two spans measured for the new note.
    const auto at = (int64_t) previous->position;
    const float envelope = previous->attacking ? 1.0f : std::max (0.0f, previous->level);
    const float now = frameLevel (*previous, at - span (*previous), at + span (*previous)) * envelope * voiceGain (*previous)
                      * previous->loopGain;
    const auto from = (int64_t) voice->position
                      + (int64_t) (continuationSkipSeconds * instrument->sampleRate * voice->rateRatio);
    const float start = frameLevel (*voice, from, from + 2 * span (*voice)) * voiceGain (*voice);
    // Written as negated comparisons so that a NaN level is turned away along with zero, before
    // the division below.
    if (! (now > 0.0f) || ! (start > 0.0f))
        return;
    const float lowest = juce::Decibels::decibelsToGain (continuationMinDb);
    const float highest = juce::Decibels::decibelsToGain (continuationMaxDb);
    // If the old note stands at 0.2 and the new one would start at 0.1, the match is 2, about +6
    // dB, unless the limits cut it back.
    const float match = juce::jlimit (lowest, highest, now / start);
    // Scaling velocity makes the match last for the whole note, and a later note continuing this
    // one will measure the matched level through voiceGain.
    voice->config.velocity *= match;
    if (G::hammerOn.contains (g))
    {
        // The tap keeps the level of the voice's own velocity.
        const double frames = instrument->sampleRate * voice->rateRatio;
        // Cancels the match while the tap sounds: with a match of 0.5 the lead gain is 2, and 0.5
        // * 2 restores the original velocity.
        voice->config.leadGain = 1.0f / match;
        voice->config.leadEnd = voice->position + continuationTapSeconds * frames;
        // At least one frame, because applyLeadGain divides by this length.
        voice->config.leadFade = std::max (1.0, continuationTapFadeSeconds * frames);
    }

    // The string is one: the replaced note fades as the new one rises, instead of doubling it.
    if (previous->releasing)
    {
        // Per-frame share of a one-pole fade with the crossfade time as its time constant. Taking
        // the larger coefficient means a release that is already faster is not slowed down.
        const auto crossfade = (float) (1.0 - std::exp (-1.0 / (instrument->sampleRate * continuationCrossfadeSeconds)));
        previous->envelope.releaseCoef = std::max (previous->envelope.releaseCoef, crossfade);
    }
}

// Returns the part of the remaining distance to the target kept per frame. The exponent leaves
// e^-2.2, about 11 percent, after 3 ms. At 44100 Hz the result is about 0.9835. It is recomputed
// only when the sample rate changes, which spares an exponential per block.
float ORVOConfigurator::attackSettleCoef() const
{
    if (settleRate != instrument->sampleRate)
    {
        settleRate = instrument->sampleRate;
        settleCoef = std::exp (-2.2f / (settleRate * 0.003f));
    }
    return settleCoef;
}

// Runs a single frame through the block version, so both paths share the same accent and lead gain
// state.
void ORVOConfigurator::configVoiceSamples1 (float& left, float& right, QNSample* sample, QNVoice* voice) const
{
    const double position = voice->position;
    configVoiceSamplesBlock (&left, &right, &position, 1, sample, voice);
}

// The signal is read from left only; right, when given, is overwritten with a copy of the result.
// Positions must rise within the block, since both the split at the attack offset and the end of
// the lead gain depend on it.
void ORVOConfigurator::configVoiceSamplesBlock (float* left, float* right, const double* positions, int numFrames,
                                                QNSample* sample, QNVoice* voice) const
{
    const float gain = groupGain (*sample);
    const float p5 = std::max (0.001f, param (QNGRow::mPickARatio));
    // Done before the branch below, so samples with and without an attack offset both get it.
    applyLeadGain (left, positions, numFrames, voice->config);
    if (sample->info.attackOffset == 0)
    {
        QNUtility::multiplyDivide (left, gain, p5, numFrames);
        if (right != nullptr)
            std::copy (left, left + numFrames, right);
        return;
    }

    // Past the attack offset the accent ratio glides toward "M-Pick A Ratio", a step per frame. The
    // positions rise, so the frames before the offset come first and share one ratio.
    const auto offset = (double) sample->info.attackOffset;
    auto& ratio = voice->config.pickAttackRatio;
    int i = 0;
    while (i < numFrames && positions[i] < offset)
        ++i;
    if (i > 0)
        QNUtility::multiplyDivide (left, gain, std::max (0.001f, ratio), i);
    if (i < numFrames)
    {
        auto& ramp = voice->pickAttackRamp;
        // The glide wants the share of the distance to cover per frame, which is one minus the
        // share that remains.
        settleShares.set (1.0f - attackSettleCoef());
        // A new note, a new target or a ratio set from outside starts the glide where the ratio stands.
        if (ramp.steps() != &settleShares || ramp.goal() != p5 || ramp.value() != ratio)
            ramp.start (ratio, p5, settleShares);
        // Once the glide has settled, a single ratio serves all remaining frames and the per-frame
        // buffer is not needed.
        if (ramp.holds())
            QNUtility::multiplyDivide (left + i, gain, std::max (0.001f, ratio), numFrames - i);
        else
        {
            // A fixed buffer on the stack avoids allocation while rendering; longer blocks are
            // worked through in pieces of this size.
            float ratios[QNInstrument::chunkFrames];
            for (int start = i; start < numFrames; start += QNInstrument::chunkFrames)
            {
                const int n = std::min (QNInstrument::chunkFrames, numFrames - start);
                ramp.next (ratios, n);
                scaleByRatios (left + start, gain, ratios, n);
            }
            // Stored back so that the next block finds the ratio equal to the ramp's value and
            // continues the glide. Without this the comparison above would restart it.
            ratio = ramp.value();
        }
    }
    if (right != nullptr)
        std::copy (left, left + numFrames, right);
}

// Scales the opening of a note by leadGain up to leadEnd, then moves linearly to 1 over leadFade
// frames.
void ORVOConfigurator::applyLeadGain (float* x, const double* positions, int n, QNVoice::VoiceConfig& config) noexcept
{
    // Exactly 1 marks the lead as absent or finished, which makes this call nearly free for the
    // rest of the note.
    if (config.leadGain == 1.0f)
        return;
    const double fadeEnd = config.leadEnd + config.leadFade;
    for (int i = 0; i < n; ++i)
    {
        const double p = positions[i];
        if (p >= fadeEnd)
        {
            // Positions only rise: this frame and every later one play at the voice's gain.
            config.leadGain = 1.0f;
            return;
        }
        const auto share = p <= config.leadEnd ? 0.0f : (float) ((p - config.leadEnd) / config.leadFade);
        // With a lead gain of 2, halfway through the fade the share is 0.5 and the factor is 2 +
        // (1 - 2) * 0.5 = 1.5.
        x[i] *= config.leadGain + (1.0f - config.leadGain) * share;
    }
}

// Multiplies by gain and divides each frame by its own ratio, held at 0.001 or more so that a
// ratio near zero cannot blow up the signal.
void ORVOConfigurator::scaleByRatios (float* x, float gain, const float* ratios, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four frames at a time, with unaligned loads because the caller may start at any frame of its
    // buffer. The scalar loop finishes the remaining frames, or does all of them without SSE2.
    const __m128 g = _mm_set1_ps (gain), least = _mm_set1_ps (0.001f);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, _mm_div_ps (_mm_mul_ps (_mm_loadu_ps (x + i), g), _mm_max_ps (least, _mm_loadu_ps (ratios + i))));
#endif
    for (; i < n; ++i)
        x[i] = x[i] * gain / std::max (0.001f, ratios[i]);
}

void ORVOConfigurator::configInstSamples1 (float& left, float& right) const
{
    const float master = param (QNGRow::mMasterVol);
    left *= panLeft * master;
    right *= panRight * master;
}

void ORVOConfigurator::configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp)
{
    // The stage is stereo; a host layout with fewer channels passes unchanged.
    if (amp != nullptr && numChannels >= 2 && numFrames > 0)
        amp->process (numFrames, channels);
}

// Works in place. Doubling comes before the rack, so the rack hears the delayed right channel, and
// it still runs when the rack is idle.
void ORVOConfigurator::configInstFX1 (float** channels, int numChannels, int numFrames, QNFxModuleV1* fx) const
{
    if (fx == nullptr || numFrames <= 0)
        return;

    // Doubling: the right channel is delayed by the rack's doubling line.
    if (numChannels >= 2 && param (QNGRow::mDoublingTog) > 0.5f)
    {
        auto& line = fx->doublingLine;
        // A pending size change is carried out before the first sample of the block goes through
        // the line.
        if (line.needsResize())
            line.resize();
        float* right = channels[1];
        for (int f = 0; f < numFrames; ++f)
            right[f] = line.processSample (right[f]);
    }

    // The rack, in pieces of at most its block size, unless it is idle. An
    // idle rack still takes the equaliser's new filters, so they never pile up.
    if (numChannels != 2 || ! fx->needsProcessing())
    {
        fx->eq.applyPendingChanges();
        return;
    }
    for (int start = 0; start < numFrames; start += fx->blockSize)
    {
        // The last piece may be shorter: 1200 frames with a block size of 512 run as 512, 512 and
        // 176.
        const int n = std::min (fx->blockSize, numFrames - start);
        float* piece[2] = { channels[0] + start, channels[1] + start };
        juce::dsp::AudioBlock<float> block (piece, 2, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        fx->processBlock (context);
    }
}

// Called once per block by configSoundMode, before it draws gain values frame by frame.
void ORVOConfigurator::updateMicGains()
{
    const float m1 = param (QNGRow::mMic1Vol), m2 = param (QNGRow::mMic2Vol);
    const float rate = instrument != nullptr ? instrument->sampleRate : 44100.0f;
    // A new sample rate changes the ramp length in frames, so the ramps are set up again and start
    // directly at the current settings. At an unchanged rate only the targets move, and volume
    // changes glide without a click.
    if (rate != micGainRate)
    {
        micGainRate = rate;
        for (auto* gain : { &mic1Gain, &mic2Gain })
            gain->reset ((double) rate, micGainRampSeconds);
        mic1Gain.setCurrentAndTargetValue (m1);
        mic2Gain.setCurrentAndTargetValue (m2);
        return;
    }
    mic1Gain.setTargetValue (m1);
    mic2Gain.setTargetValue (m2);
}

// Applies the microphone gains in place to the first layer; further layers are left as they are.
void ORVOConfigurator::configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames,
                                        QNFxModuleV1* fx, int)
{
    if (layers.empty() || numFrames <= 0)
        return;
    updateMicGains();
    auto& layer = layers[0];
    // The two-microphone sound needs doubling off and sound mode 0. Other settings, a missing rack
    // or a single channel fall back to the first microphone's gain alone.
    const bool twoMicrophones = param (QNGRow::mDoublingTog) <= 0.5f && (int) param (QNGRow::soundMode) == 0;
    if (! twoMicrophones || fx == nullptr || layer.size() < 2)
    {
        for (int f = 0; f < numFrames; ++f)
        {
            // Drawn once per frame and shared by the channels, so they stay balanced while the
            // gain is ramping.
            const float m1 = mic1Gain.getNextValue();
            for (auto& channel : layer)
                channel[(size_t) f] *= m1;
        }
        return;
    }

    // Two microphones: the second one hears the right channel filtered and
    // 2 ms later; it is added to the left signal on the right and taken from it on the left.
    float* left = layer[0].data();
    float* right = layer[1].data();
    fx->processSoundModeRight (right, numFrames);
    auto& line = fx->soundModeLine;
    if (line.needsResize())
        line.resize();
    for (int f = 0; f < numFrames; ++f)
    {
        // Both inputs are copied first because the outputs overwrite the same buffers.
        const float l = left[f], r = right[f];
        const float m1 = mic1Gain.getNextValue();
        const float m2 = mic2Gain.getNextValue();
        const float d = line.processSample (m2 * r * mic1Gain.getNextValue() * 0.5f);
        // The delayed signal enters the two sides with opposite signs, so it widens the stereo
        // image and cancels when left and right are summed to mono.
        left[f] = l * m1 - d;
        right[f] = l * m1 + d;
    }
}

void ORVOConfigurator::configLiveVoiceEnvelope (QNVoice* voice, QNEnvelopeConfig::EnvType, float, int, int)
{
    // Frames already due are rendered with the old release before the coefficient changes.
    if (instrument != nullptr)
        instrument->catchUpVoice (voice);
    voice->envelope.longRelease = param (QNGRow::holdPedalTog) > 0.5f;
    // Held notes fade with a 90 second time constant instead of their own release time.
    const double t = voice->envelope.longRelease ? 90.0 : (double) voice->envelope.releaseTime;
    // A release time of zero gives a coefficient of 1, a full step in one frame, and avoids
    // dividing by zero.
    voice->envelope.releaseCoef = t > 0.0 ? (float) (1.0 - std::exp (-1.0 / ((double) instrument->sampleRate * t))) : 1.0f;
}

// Records voices in the order their release began and chokes at most one old voice per call once
// the list is full. A voice already listed is ignored, so it appears once.
void ORVOConfigurator::onVoiceStartRelease (QNVoice* voice)
{
    if (std::find (releasingVoices.begin(), releasingVoices.end(), voice) != releasingVoices.end())
        return;
    if ((int) releasingVoices.size() >= maxReleasingVoices)
    {
        for (auto* v : releasingVoices)
        {
            // A choked voice stays in the list until it is reset; skipping it lets the next
            // release reach a later voice.
            if (v->choked)
                continue;
            if (v->active && v->config.chokable)
            {
                if (instrument != nullptr)
                    instrument->catchUpVoice (v);
                // The larger coefficient wins, so choking can speed up a fade but never slow it.
                v->envelope.releaseCoef = std::max (v->envelope.releaseCoef, v->envelope.fastReleaseCoef);
                v->choked = true;
            }
            break;
        }
    }
    // Stays within the capacity reserved in the constructor, so no memory is allocated here.
    if (releasingVoices.size() < releasingVoices.capacity())
        releasingVoices.push_back (voice);
}

// Drops the voice from releasingVoices so that a reused voice can be listed again on its next
// release.
void ORVOConfigurator::onVoiceReset (QNVoice* voice)
{
    releasingVoices.erase (std::remove (releasingVoices.begin(), releasingVoices.end(), voice), releasingVoices.end());
    auto& m = voice->modState;
    if (m.enabled)
    {
        m.enabled = false;
        m.autoMode = true;
        // Back to neutral, with gain and pitch factors at 1, so the next note on this voice does
        // not inherit the old modulation.
        m.wheel = m.wheelTarget = 0.0f;
        m.gainOut = m.pitchOut = 1.0f;
        m.fadeCount = 0;
        if (modControl != nullptr)
            modControl->remove (voice);
    }
}

void ORVOConfigurator::loadSampleHelper1 (std::string dbName)
{
    QNAttackOffsetFile::apply (*QNSamplePool::getInstance(), dbName, sampleFolder);
}
