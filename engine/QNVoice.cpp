#include "QNVoice.h"

#include "QNConfigurator.h"
#include "QNInstrument.h"
#include "QNSample.h"
#include "QNUtility.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
/** Cents of detune for each whole reference frequency from 420 Hz. */
int masterDetuneCents (int a4) noexcept
{
    return (int) std::lround (1200.0 * std::log2 ((double) a4 / 440.0));
}
} // namespace

//==============================================================================
void QNVoice::LinearSmoother::setTarget (float t) noexcept
{
    target = t;
    if (rampFrames <= 0)
    {
        current = t;
        remaining = 0;
        return;
    }
    remaining = rampFrames;
    step = (target - current) / (float) rampFrames;
}

float QNVoice::LinearSmoother::next() noexcept
{
    if (remaining > 0)
    {
        current += step;
        if (--remaining == 0)
            current = target;
    }
    return current;
}

void QNVoice::VoiceModState::setEngineRate (double r) noexcept
{
    rate = (int) r;
    sampleRate = r;
    decayCoef = (float) (1.0 - std::exp (-1.0 / (2.0 * r)));
    rateSmoother.rampFrames = (int) std::floor (0.1 * r);
    rateSmoother.current = rateSmoother.target = 6.6666665f;
    pitchDepthSmoother.current = pitchDepthSmoother.target = 1.0f;
    gainDepthSmoother.current = gainDepthSmoother.target = 6.0f;
    phaseInc = twoPi * lfoHz / sampleRate;
}

void QNVoice::VoiceModState::process() noexcept
{
    float s = 0.0f;
    auto advance = [this, &s]
    {
        wheel = 0.995f * wheel + 0.005f * wheelTarget;
        const double old = phase;
        phase += phaseInc;
        while (phase >= twoPi)
            phase -= twoPi;
        s = (float) ((std::sin (old) + 1.0) * 0.5);
    };
    auto outputs = [this, &s]
    {
        pitchOut = QNUtility::getPitchRatio (pitchAmount * s);
        const float db = s * gainAmount;
        gainOut = db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
    };

    if (! autoMode)
    {
        const float r = rateSmoother.next();
        if ((double) r != lfoHz)
        {
            lfoHz = r;
            phaseInc = twoPi * lfoHz / sampleRate;
        }
        advance();
        pitchAmount = pitchDepthSmoother.next() * wheel;
        gainAmount = gainDepthSmoother.next() * wheel;
        outputs();
        return;
    }

    if (frameCount < delayFrames)
    {
        ++frameCount;
        return;
    }
    if (frameCount < fadeEnd)
    {
        advance();
        if (fadeCount < fadeFrames)
            ++fadeCount;
        fade = fadeFrames > 0 ? (double) fadeCount / (double) fadeFrames : 1.0;
        pitchAmount = pitchDepth * wheel * (float) fade;
        gainAmount = gainDepth * wheel * (float) fade;
        outputs();
        ++frameCount;
        return;
    }
    if (frameCount < holdEnd)
    {
        advance();
        pitchAmount = pitchDepth * wheel * (float) fade;
        gainAmount = gainDepth * wheel * (float) fade;
        outputs();
        ++frameCount;
        return;
    }
    advance();
    gainAmount += (steadyGain - gainAmount) * decayCoef;
    pitchAmount += (steadyPitch - pitchAmount) * decayCoef;
    currentRate += (steadyRate - currentRate) * decayCoef;
    outputs();
    if ((double) currentRate != lfoHz)
    {
        lfoHz = currentRate;
        phaseInc = twoPi * lfoHz / sampleRate;
    }
    if (frameCount < 2147483646)
        ++frameCount;
}

//==============================================================================
uint64_t QNVoice::nextStamp() noexcept
{
    static std::atomic<uint64_t> stamp { 0 };
    return ++stamp;
}

QNVoice::QNVoice (QNInstrument* inst, Listener* l) : instrument (inst), listener (l)
{
    modState.instrument = inst;
    modState.setEngineRate (inst != nullptr ? (double) inst->sampleRate : 44100.0);
}

bool QNVoice::prepare (QNSample* s, VoiceConfig& cfg, QNEnvelopeConfig& env, int kind, int complement)
{
    if (s == nullptr || active)
        return false;

    sample = s;
    position = cfg.startOffset;
    const double r = instrument->sampleRate;
    if (modState.rate != (int) r && ! modState.enabled)
        modState.setEngineRate (r);
    rateRatio = (double) s->file.sampleRate / r;
    tuneRatio = QNUtility::getPitchRatio ((float) s->info.tune / 100.0f);

    config = cfg;
    envelope = env;
    level = 0.0f;
    releasing = false;
    attacking = true;

    auto coef = [r] (double seconds)
    {
        return seconds > 0.0 ? (float) (1.0 - std::exp (-1.0 / (r * seconds))) : 1.0f;
    };
    envelope.attackCoef = coef (envelope.attackTime);
    envelope.decayCoef = coef (envelope.decayTime);
    envelope.sustainGain = envelope.sustainDb < -97.0f ? 0.0f : std::pow (10.0f, envelope.sustainDb / 20.0f);
    envelope.releaseCoef = coef (envelope.longRelease ? 90.0 : (double) envelope.releaseTime);
    envelope.fastReleaseCoef = coef (envelope.fastReleaseTime);

    const int v = juce::jlimit (0, 127, (int) config.velocity);
    config.velocity = instrument->velocityGain[(size_t) v];

    config.endFrame = s->file.frames;
    config.headEnd = s->preloadEnd > s->info.startSamplePos ? (uint64_t) (s->preloadEnd - s->info.startSamplePos) : 0;

    const int a4 = instrument->tuningA4.load (std::memory_order_relaxed);
    if (a4 != 440 && a4 >= 430 && a4 <= 450)
        tuneRatio *= QNUtility::getPitchRatio ((float) masterDetuneCents (a4) / 100.0f);
    tuneRatio *= QNUtility::getPitchRatio ((float) config.capoOffset);

    layerKind = kind;
    complementIndex = complement;
    choked = false;
    active = true;
    startStamp = stealStamp = nextStamp();
    updateIncrement();
    return true;
}

double QNVoice::currentIncrement() const noexcept
{
    const double b = config.followsBend ? (double) instrument->bendRatio.load (std::memory_order_relaxed) : 1.0;
    return b * (double) instrument->modWheelRatio.load (std::memory_order_relaxed)
         * (double) instrument->octaveRatio.load (std::memory_order_relaxed) * (double) modState.pitchOut
         * (double) tuneRatio * rateRatio;
}

void QNVoice::processFrameHelper (double pos, float* left, float* right)
{
    const auto i = (uint64_t) pos;
    const float f = (float) (pos - (double) i);
    if (std::abs (f) <= wholeFrameEpsilon)
        getAudioSamples (i, left, right);
    else
        resample (i, f, left, right);
}

void QNVoice::updateVoicePos()
{
    position += increment;
}

bool QNVoice::processFrame (float* left, float* right)
{
    if (! active || sample == nullptr)
        return active;

    float l = 0.0f, r = 0.0f;
    processFrameHelper (position, &l, &r);
    if (instrument->configurator != nullptr)
        instrument->configurator->configVoiceSamples1 (l, r, sample, this);

    if (releasing)
        level += (-0.5873016f - level) * envelope.releaseCoef;
    else if (attacking)
    {
        level += (1.5873016f - level) * envelope.attackCoef;
        if (level > 1.0f)
        {
            level = 1.0f;
            attacking = false;
        }
    }
    else
        level += (envelope.sustainGain - level) * envelope.decayCoef;

    if (level <= 0.0f)
    {
        *left = *right = 0.0f;
        reset();
        return false;
    }

    const float gain = level * config.velocity * sample->info.gain;
    *left = l * gain;
    *right = r * gain;

    updateVoicePos();
    updateIncrement();

    if (position >= (double) config.endFrame && sample != nullptr && sample->info.useLoop == 0)
        reset();

    if (modState.enabled)
    {
        modState.process();
        *left *= modState.gainOut;
        *right *= modState.gainOut;
    }
    return active;
}

int QNVoice::fetchSpan (float*, float*, double*, int)
{
    return 0;
}

int QNVoice::fetchMonoFromBuffer (const float* base, int64_t first, int64_t end, double switchAt, float* left,
                                  float* right, double* positions, int maxFrames, bool& reachedSwitch) noexcept
{
    // The walk over the positions, stopping where the frame-by-frame walk changes buffers or ends.
    constexpr int maxSpan = QNInstrument::chunkFrames;
    int32_t offsets[maxSpan];
    float fractions[maxSpan];
    maxFrames = std::min (maxFrames, maxSpan);

    const int n = walkBuffer (first, end, switchAt, positions, maxFrames, reachedSwitch,
                              [&offsets, &fractions] (int k, int64_t offset, float f) noexcept
                              {
                                  offsets[k] = (int32_t) offset;
                                  fractions[k] = f;
                              });

    // The interpolation, lane by lane the same operations as interpolate().
    int k = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps (0.5f), epsilon = _mm_set1_ps (2.220446e-16f), sign = _mm_set1_ps (-0.0f);
    const __m128 k0 = _mm_set1_ps (0.45868970870461956f), k1 = _mm_set1_ps (0.04131401926395584f);
    const __m128 k2 = _mm_set1_ps (0.48068024766578432f), k3 = _mm_set1_ps (0.17577925564495955f);
    const __m128 k4 = _mm_set1_ps (-0.246185007019907091f), k5 = _mm_set1_ps (0.24614027139700284f);
    const __m128 k6 = _mm_set1_ps (-0.36030925263849456f), k7 = _mm_set1_ps (0.10174985775982505f);
    for (; k + 4 <= n; k += 4)
    {
        __m128 xm1 = _mm_loadu_ps (base + offsets[k]);
        __m128 x0 = _mm_loadu_ps (base + offsets[k + 1]);
        __m128 x1 = _mm_loadu_ps (base + offsets[k + 2]);
        __m128 x2 = _mm_loadu_ps (base + offsets[k + 3]);
        _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);
        const __m128 f = _mm_loadu_ps (fractions + k);
        const __m128 z = _mm_sub_ps (f, half);
        const __m128 even1 = _mm_add_ps (x1, x0), odd1 = _mm_sub_ps (x1, x0);
        const __m128 even2 = _mm_add_ps (x2, xm1), odd2 = _mm_sub_ps (x2, xm1);
        const __m128 c0 = _mm_add_ps (_mm_mul_ps (even1, k0), _mm_mul_ps (even2, k1));
        const __m128 c1 = _mm_add_ps (_mm_mul_ps (odd1, k2), _mm_mul_ps (odd2, k3));
        const __m128 c2 = _mm_add_ps (_mm_mul_ps (even1, k4), _mm_mul_ps (even2, k5));
        const __m128 c3 = _mm_add_ps (_mm_mul_ps (odd1, k6), _mm_mul_ps (odd2, k7));
        const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, z), c2), z), c1), z), c0);
        // A whole position takes its frame as it is.
        const __m128 whole = _mm_cmple_ps (_mm_andnot_ps (sign, f), epsilon);
        const __m128 out = _mm_or_ps (_mm_and_ps (whole, x0), _mm_andnot_ps (whole, y));
        _mm_storeu_ps (left + k, out);
        if (right != nullptr)
            _mm_storeu_ps (right + k, out);
    }
#endif
    for (; k < n; ++k)
    {
        const float* p = base + offsets[k];
        const float f = fractions[k];
        left[k] = std::abs (f) <= 2.220446e-16f ? p[1] : interpolate (p[0], p[1], p[2], p[3], f);
        if (right != nullptr)
            right[k] = left[k];
    }
    return n;
}

void QNVoice::renderRun (float* left, float* right, double* positions, int numFrames)
{
    // Without a right channel the voice renders left only (the configurator makes both equal).
    const bool mono = right == nullptr;
    int k = 0;
    while (k < numFrames)
    {
        if (! active || sample == nullptr)
        {
            std::fill (left + k, left + numFrames, 0.0f);
            if (right != nullptr)
                std::fill (right + k, right + numFrames, 0.0f);
            return;
        }

        // The pitch ratios hold for the whole run; a restarted voice reads the same ones.
        runIncrement = currentIncrement();
        spanEnded = false;
        const int m = modState.enabled ? 0 : fetchSpan (left + k, mono ? nullptr : right + k, positions + k, numFrames - k);
        if (m == 0)
        {
            float l = 0.0f, r = 0.0f;
            const bool sounds = processFrame (&l, &r);
            left[k] = sounds ? l : 0.0f;
            if (! mono)
                right[k] = sounds ? r : 0.0f;
            ++k;
            continue;
        }

        float* l = left + k;
        float* r = mono ? nullptr : right + k;
        if (instrument->configurator != nullptr)
            instrument->configurator->configVoiceSamplesBlock (l, r, positions + k, m, sample, this);

        // The envelope and the gain, frame by frame as processFrame steps them.
        const float velocityGain = config.velocity, sampleGain = sample->info.gain;
        float lv = level;
        int j = 0;
        bool died = false;
        // Scales frame j by the level; a level that reached 0 ends the voice in this frame.
        const auto applyLevel = [&] (int f) noexcept
        {
            if (lv <= 0.0f)
            {
                died = true;
                return false;
            }
            const float g = lv * velocityGain * sampleGain;
            l[f] *= g;
            if (! mono)
                r[f] *= g;
            return true;
        };
        if (releasing)
        {
            const float c = envelope.releaseCoef;
            for (; j < m; ++j)
            {
                lv += (-0.5873016f - lv) * c;
                if (! applyLevel (j))
                    break;
            }
        }
        else
        {
            const float attackCoef = envelope.attackCoef, decayCoef = envelope.decayCoef;
            const float sustain = envelope.sustainGain;
            for (; j < m; ++j)
            {
                if (attacking)
                {
                    lv += (1.5873016f - lv) * attackCoef;
                    if (lv > 1.0f)
                    {
                        lv = 1.0f;
                        attacking = false;
                    }
                }
                else
                {
                    const float next = lv + (sustain - lv) * decayCoef;
                    if (next == lv && lv > 0.0f)
                    {
                        // The level has settled: every further step gives the same value, so the
                        // rest of the stretch takes one gain.
                        const float g = lv * velocityGain * sampleGain;
                        QNUtility::multiply (l + j, g, m - j);
                        if (! mono)
                            QNUtility::multiply (r + j, g, m - j);
                        j = m;
                        break;
                    }
                    lv = next;
                }
                if (! applyLevel (j))
                    break;
            }
        }
        level = lv;

        if (died)
        {
            // The frame in which the level reached 0 is silent; a pending restart plays from the next.
            l[j] = 0.0f;
            if (! mono)
                r[j] = 0.0f;
            reset();
            k += j + 1;
            continue;
        }
        k += m;
        if (spanEnded)
        {
            reset();
            // A voice that ends without a restart drops its last frame, as processFrame does.
            if (! active)
            {
                left[k - 1] = 0.0f;
                if (! mono)
                    right[k - 1] = 0.0f;
            }
        }
    }
}

void QNVoice::reset()
{
    if (sample != nullptr)
        releaseSample();
    sample = nullptr;
    active = false;
    position = 0.0;
    increment = 0.0;
    if (listener != nullptr)
        listener->onVoiceReset (this);

    if (pendingRestart)
    {
        pendingRestart = false;
        prepare (pendingSample, pendingConfig, pendingEnvelope, pendingLayerKind, pendingComplementIndex);
    }
}
