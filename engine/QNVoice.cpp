#include "QNVoice.h"

#include "QNConfigurator.h"
#include "QNInstrument.h"
#include "QNSample.h"
#include "QNUtility.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE2__)
 #include <immintrin.h>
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
    envelopeLevels.start (envelope);
    pickAttackRamp = {};
    loopGain = 1.0f;
    loopStep = s->info.useLoop != 0 && s->info.loopDecayDb > 0.0f && s->info.loopEndPos > s->info.loopStartPos
                 ? (float) std::pow (10.0, -(double) s->info.loopDecayDb / (20.0 * r))
                 : 1.0f;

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
    const double x = b * (double) instrument->modWheelRatio.load (std::memory_order_relaxed)
                   * (double) instrument->octaveRatio.load (std::memory_order_relaxed) * (double) modState.pitchOut
                   * (double) tuneRatio * rateRatio;
    // In whole 2^-32 frames (a pitch change below 10^-9): the play position then stays a whole number
    // of them and steps without rounding below 2^21 frames, so a run's positions can be counted in
    // integers and equal the frame-by-frame sums.
    if (! (x > 0.0 && x < 2147483648.0))
        return x;
    return (double) (int64_t) (x * 4294967296.0 + 0.5) * (1.0 / 4294967296.0);
}

bool QNVoice::mayEndWithin (int frames) const noexcept
{
    if (! active || sample == nullptr || pendingRestart || modState.enabled)
        return true;
    const double horizon = (double) frames + 1.0;
    if (sample->info.useLoop == 0)
    {
        // Four times the faster step: the pitch ratios may still rise (a bend written meanwhile).
        const double step = 4.0 * std::max (increment, currentIncrement());
        if (! (step >= 0.0 && position + horizon * step + 4.0 < (double) config.endFrame))
            return true;
    }
    if (releasing)
    {
        // The release falls from the level reached toward releaseGoal; the ramp's float rounding
        // stays far inside the margin.
        const double c = envelope.releaseCoef, goal = QNVoiceEnvelope::releaseGoal;
        if (! (c > 0.0 && c < 1.0))
            return true;
        const double from = envelopeLevels.level();
        return ! (goal + (from - goal) * std::pow (1.0 - c, horizon) > 1.0e-3);
    }
    // A decaying loop may fade out.
    if (loopStep < 1.0f && ! ((double) loopGain * std::pow ((double) loopStep, horizon) > 1.01 * (double) loopEndGain))
        return true;
    // The attack rises; the decay stays above a sustain gain above 0.
    return ! (envelope.sustainGain > 0.0f);
}

bool QNVoice::planFixedWalk (int64_t first, int64_t end, double switchAt, int maxFrames, FixedWalk& walk) const noexcept
{
    constexpr double unit = 4294967296.0, limit = 9007199254740992.0;
    const double p = position * unit, a = increment * unit, b = runIncrement * unit;
    if (! (p >= 0.0 && a > 0.0 && b > 0.0 && p + a + (double) maxFrames * b < limit))
        return false;
    const auto p0 = (int64_t) p, i0 = (int64_t) a, i1 = (int64_t) b;
    if ((double) p0 != p || (double) i0 != a || (double) i1 != b)
        return false;
    walk = {};
    walk.start = (uint64_t) p0;
    walk.firstStep = (uint64_t) i0;
    walk.step = (uint64_t) i1;
    // The four frames i - 1 .. i + 2 must lie inside the buffer; positions only rise.
    const int64_t frame0 = p0 >> 32;
    if (frame0 <= first || frame0 + 2 >= end)
        return true;

    constexpr int64_t never = (int64_t) 1 << 62;
    const auto fixed = [] (double frames) noexcept
    {
        const double x = std::ceil (frames * unit);
        return x >= (double) never ? never : (x <= -(double) never ? -never : (int64_t) x);
    };
    const int64_t p1 = p0 + i0;
    // Frames 1, 2, ... whose position lies below x.
    const auto laterBelow = [p1, i1] (int64_t x) noexcept { return p1 >= x ? (int64_t) 0 : (x - p1 + i1 - 1) / i1; };
    const int64_t bufferLimit = end - 2 >= (never >> 32) ? never : (end - 2) << 32;
    const int64_t inBuffer = 1 + laterBelow (bufferLimit);
    const int64_t switchPos = fixed (switchAt);
    const bool stopsAtEnd = sample->info.useLoop == 0;
    const int64_t endPos = stopsAtEnd ? fixed ((double) config.endFrame) : never;
    // As frame by frame: the walk stops after the frame whose advance reaches the switch or the end.
    const int64_t untilStop = 1 + laterBelow (std::min (switchPos, endPos));
    const int n = (int) std::min<int64_t> ({ (int64_t) maxFrames, inBuffer, untilStop });
    const int64_t last = n <= 0 ? p0 : p1 + (int64_t) (n - 1) * i1;
    walk.frames = std::max (0, n);
    walk.switched = n > 0 && last >= switchPos;
    walk.ended = n > 0 && stopsAtEnd && last >= endPos;
    return true;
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

    envelopeLevels.follow (releasing, envelope);
    bool ended = false;
    envelopeLevels.levels (&level, 1, ended);
    attacking = envelopeLevels.attacking();
    if (ended)
    {
        *left = *right = 0.0f;
        reset();
        return false;
    }

    const float gain = level * config.velocity * sample->info.gain;
    *left = l * gain;
    *right = r * gain;
    const double at = position;
    const bool fadedOut = loopStep < 1.0f && applyLoopDecay (left, right, &at, 1) == 0;

    updateVoicePos();
    updateIncrement();

    if ((position >= (double) config.endFrame && sample != nullptr && sample->info.useLoop == 0) || fadedOut)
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

int QNVoice::applyLoopDecay (float* left, float* right, const double* positions, int n) noexcept
{
    const auto loopStart = (double) sample->info.loopStartPos;
    // The gain in a register: stored through the member, every frame's step would wait for the
    // store before it (the compiler cannot tell that the samples do not overlap the voice).
    const float step = loopStep;
    float gain = loopGain;
    for (int i = 0; i < n; ++i)
    {
        if (positions[i] < loopStart)
            continue;
        gain *= step;
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
        if (gain < loopEndGain)
        {
            // The frame that crossed the end is silent, as the envelope's last frame is.
            left[i] = 0.0f;
            if (right != nullptr)
                right[i] = 0.0f;
            loopGain = gain;
            return i;
        }
    }
    loopGain = gain;
    return n;
}

namespace
{
/** A frame's value as the voice reads it: floats as they are, 16-bit values scaled by 2^-15 (exact). */
inline float valueOf (float x) noexcept { return x; }
inline float valueOf (int16_t x) noexcept { return (float) x * QNSampleFrames::pcm16Scale; }

#if defined(__SSE2__)
/** Four consecutive values from p as floats. */
inline __m128 loadFour (const float* p) noexcept { return _mm_loadu_ps (p); }
inline __m128 loadFour (const int16_t* p) noexcept
{
    const __m128i x = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p));
    // Sign-extended to 32 bits, converted and scaled: the same floats as valueOf.
    const __m128i wide = _mm_srai_epi32 (_mm_unpacklo_epi16 (x, x), 16);
    return _mm_mul_ps (_mm_cvtepi32_ps (wide), _mm_set1_ps (QNSampleFrames::pcm16Scale));
}

/** interpolate() on four lanes, a whole position taking its frame x0 as it is. */
inline __m128 interpolateFour (__m128 xm1, __m128 x0, __m128 x1, __m128 x2, __m128 f) noexcept
{
    __m128 y;
    QNVoice::interpolateLanes (xm1, x0, x1, x2, f, y);
    const __m128 whole = _mm_cmple_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), f), _mm_set1_ps (2.220446e-16f));
    return _mm_or_ps (_mm_and_ps (whole, x0), _mm_andnot_ps (whole, y));
}

/** interpolateFour on eight lanes. */
__attribute__ ((target ("avx2"))) inline __m256 interpolateEight (__m256 xm1, __m256 x0, __m256 x1, __m256 x2,
                                                                   __m256 f) noexcept
{
    __m256 y;
    QNVoice::interpolateLanes (xm1, x0, x1, x2, f, y);
    const __m256 whole = _mm256_cmp_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), f), _mm256_set1_ps (2.220446e-16f), _CMP_LE_OS);
    return _mm256_blendv_ps (y, x0, whole);
}

/** The four frames' windows from base + offsets, transposed and interpolated. */
template <typename Value>
inline __m128 fetchFour (const Value* base, const int32_t* offsets, __m128 f) noexcept
{
    __m128 xm1 = loadFour (base + offsets[0]);
    __m128 x0 = loadFour (base + offsets[1]);
    __m128 x1 = loadFour (base + offsets[2]);
    __m128 x2 = loadFour (base + offsets[3]);
    _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);
    return interpolateFour (xm1, x0, x1, x2, f);
}
#endif

/** fetchFour's eight-frame form: two groups of four windows transposed, then interpolated together. */
template <typename Value>
__attribute__ ((target ("avx2"))) inline __m256 fetchEight (const Value* base, const int32_t* offsets, __m256 f) noexcept
{
    __m128 am1 = loadFour (base + offsets[0]), a0 = loadFour (base + offsets[1]);
    __m128 a1 = loadFour (base + offsets[2]), a2 = loadFour (base + offsets[3]);
    __m128 bm1 = loadFour (base + offsets[4]), b0 = loadFour (base + offsets[5]);
    __m128 b1 = loadFour (base + offsets[6]), b2 = loadFour (base + offsets[7]);
    _MM_TRANSPOSE4_PS (am1, a0, a1, a2);
    _MM_TRANSPOSE4_PS (bm1, b0, b1, b2);
    return interpolateEight (_mm256_set_m128 (bm1, am1), _mm256_set_m128 (b0, a0), _mm256_set_m128 (b1, a1),
                             _mm256_set_m128 (b2, a2), f);
}

/** The fixed walk's position of frame j + 1: start for j = -1 (the first frame alone steps by the
    first increment), else pos1 + j step. */
inline double walkPosition (double start, double pos1, double step, int j) noexcept
{
    return j < 0 ? start : j == 0 ? pos1 : pos1 + (double) j * step;
}

/** The fixed walk's lanes four frames at a time, in SSE2 registers: each half of
    the frames' positions in a pair of doubles. */
struct FourFrames
{
    static constexpr int width = 4;
    typedef __m128d Half;
    typedef __m128i Offsets;
    typedef __m128 Values;

    static Half add (Half a, Half b) noexcept { return _mm_add_pd (a, b); }
    static Half splat (double v) noexcept { return _mm_set1_pd (v); }
    /** The half of the frames from j + 1 on: their walkPosition lane by lane. */
    static Half positions (double start, double pos1, double step, int j) noexcept
    {
        return _mm_set_pd (walkPosition (start, pos1, step, j + 1), walkPosition (start, pos1, step, j));
    }
    static Offsets splatOffset (int32_t v) noexcept { return _mm_set1_epi32 (v); }
    static void store (double* p, Half v) noexcept { _mm_storeu_pd (p, v); }
    static void store (float* p, Values v) noexcept { _mm_storeu_ps (p, v); }

    /** The frames' offsets (their whole positions less shift) into offsets, and their fractions. */
    static Values split (Half pa, Half pb, Offsets shift, int32_t* offsets) noexcept
    {
        const __m128i ia = _mm_cvttpd_epi32 (pa), ib = _mm_cvttpd_epi32 (pb);
        const __m128 fa = _mm_cvtpd_ps (_mm_sub_pd (pa, _mm_cvtepi32_pd (ia)));
        const __m128 fb = _mm_cvtpd_ps (_mm_sub_pd (pb, _mm_cvtepi32_pd (ib)));
        _mm_store_si128 (reinterpret_cast<__m128i*> (offsets), _mm_sub_epi32 (_mm_unpacklo_epi64 (ia, ib), shift));
        return _mm_movelh_ps (fa, fb);
    }

    template <typename Value>
    static Values fetch (const Value* base, const int32_t* offsets, Values f) noexcept
    {
        return fetchFour (base, offsets, f);
    }
};

/** FourFrames's eight-frame form, in AVX2 registers: each half in four doubles. fetchWalk, built
    without AVX, hands these registers from one of the functions below to the next (all of them
    inlined into fetchWalkEight): they travel wrapped in structs, as a bare AVX vector may not be
    passed to or from code built without AVX. */
struct EightFrames
{
    static constexpr int width = 8;
    struct Half
    {
        __m256d v;
    };
    struct Offsets
    {
        __m256i v;
    };
    struct Values
    {
        __m256 v;
    };

    __attribute__ ((target ("avx2"))) static Half add (Half a, Half b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
    __attribute__ ((target ("avx2"))) static Half splat (double v) noexcept { return { _mm256_set1_pd (v) }; }
    __attribute__ ((target ("avx2"))) static Half positions (double start, double pos1, double step, int j) noexcept
    {
        return { _mm256_set_pd (walkPosition (start, pos1, step, j + 3), walkPosition (start, pos1, step, j + 2),
                                walkPosition (start, pos1, step, j + 1), walkPosition (start, pos1, step, j)) };
    }
    __attribute__ ((target ("avx2"))) static Offsets splatOffset (int32_t v) noexcept { return { _mm256_set1_epi32 (v) }; }
    __attribute__ ((target ("avx2"))) static void store (double* p, Half h) noexcept { _mm256_storeu_pd (p, h.v); }
    __attribute__ ((target ("avx2"))) static void store (float* p, Values x) noexcept { _mm256_storeu_ps (p, x.v); }

    __attribute__ ((target ("avx2"))) static Values split (Half pa, Half pb, Offsets shift, int32_t* offsets) noexcept
    {
        const __m128i ia = _mm256_cvttpd_epi32 (pa.v), ib = _mm256_cvttpd_epi32 (pb.v);
        const __m128 fa = _mm256_cvtpd_ps (_mm256_sub_pd (pa.v, _mm256_cvtepi32_pd (ia)));
        const __m128 fb = _mm256_cvtpd_ps (_mm256_sub_pd (pb.v, _mm256_cvtepi32_pd (ib)));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (offsets), _mm256_sub_epi32 (_mm256_set_m128i (ib, ia), shift.v));
        return { _mm256_set_m128 (fb, fa) };
    }

    template <typename Value>
    __attribute__ ((target ("avx2"))) static Values fetch (const Value* base, const int32_t* offsets, Values f) noexcept
    {
        return { fetchEight (base, offsets, f.v) };
    }
};

// The walk below is built without AVX; for EightFrames it only ever runs
// inlined into fetchWalkEight, which is built with it.
/** The fixed walk's frames [0, n), Frames::width at a time: positions (exact sums of whole 2^-32
    frames, so the same values however they are summed), offsets from base and the fetches, every
    width giving the frame-by-frame walk's values (the frame at k is at walkPosition (k - 1)). */
template <typename Frames, typename Value>
inline void fetchWalk (const Value* base, int64_t first, double start, double pos1, double step, int n, float* left,
                       float* right, double* positions) noexcept
{
    constexpr int width = Frames::width, half = width / 2;
    // The frames k .. k + half - 1 in pa, the rest of the group in pb; the second group of pa starts from pos1.
    typename Frames::Half pa = Frames::positions (start, pos1, step, -1);
    typename Frames::Half pb = Frames::positions (start, pos1, step, half - 1);
    const typename Frames::Half secondA = Frames::positions (start, pos1, step, width - 1);
    const typename Frames::Half advance = Frames::splat ((double) width * step);
    const typename Frames::Offsets shift = Frames::splatOffset ((int32_t) (first + 1));
    alignas (32) int32_t offsets[width];
    for (int k = 0; k < n; k += width)
    {
        const typename Frames::Values fractions = Frames::split (pa, pb, shift, offsets);
        const int take = std::min (width, n - k);
        // Lanes past the walk's end read the last frame's window again and are dropped.
        for (int j = take; j < width; ++j)
            offsets[j] = offsets[take - 1];
        // Many voices read at once, more streams than the hardware follows: ask for the lines ahead.
        _mm_prefetch (reinterpret_cast<const char*> (base + offsets[width - 1]) + 256, _MM_HINT_T0);
        const typename Frames::Values out = Frames::fetch (base, offsets, fractions);
        if (take == width)
        {
            Frames::store (positions + k, pa);
            Frames::store (positions + k + half, pb);
            Frames::store (left + k, out);
            if (right != nullptr)
                Frames::store (right + k, out);
        }
        else
        {
            double pos[width];
            float values[width];
            Frames::store (pos, pa);
            Frames::store (pos + half, pb);
            Frames::store (values, out);
            std::copy (pos, pos + take, positions + k);
            std::copy (values, values + take, left + k);
            if (right != nullptr)
                std::copy (values, values + take, right + k);
        }
        pa = k == 0 ? secondA : Frames::add (pa, advance);
        pb = Frames::add (pb, advance);
    }
}

/** fetchWalk eight frames at a time, built for AVX2 (everything it calls inlined). */
template <typename Value>
__attribute__ ((target ("avx2"), flatten)) void fetchWalkEight (const Value* base, int64_t first, double start,
                                                                 double pos1, double step, int n, float* left,
                                                                 float* right, double* positions) noexcept
{
    fetchWalk<EightFrames> (base, first, start, pos1, step, n, left, right, positions);
}

/** One frame's fetch: the frame itself at a whole position, else the interpolation of its window. */
template <typename Value>
inline float fetchOne (const Value* p, float f) noexcept
{
    return std::abs (f) <= 2.220446e-16f
             ? valueOf (p[1])
             : QNVoice::interpolate (valueOf (p[0]), valueOf (p[1]), valueOf (p[2]), valueOf (p[3]), f);
}
} // namespace

template <typename Value>
int QNVoice::fetchMonoFromBuffer (const Value* base, int64_t first, int64_t end, double switchAt, float* left,
                                  float* right, double* positions, int maxFrames, bool& reachedSwitch) noexcept
{
    constexpr int maxSpan = QNInstrument::chunkFrames;
    maxFrames = std::min (maxFrames, maxSpan);
    FixedWalk walk;
    if (! planFixedWalk (first, end, switchAt, maxFrames, walk))
    {
        // Positions the integer walk cannot count: the walk in double precision, then the fetches.
        int32_t offsets[maxSpan];
        float fractions[maxSpan];
        const int n = walkInDouble (first, end, switchAt, positions, maxFrames, reachedSwitch,
                                    [&offsets, &fractions] (int k, int64_t offset, float f) noexcept
                                    {
                                        offsets[k] = (int32_t) offset;
                                        fractions[k] = f;
                                    });
        for (int k = 0; k < n; ++k)
            left[k] = fetchOne (base + offsets[k], fractions[k]);
        if (right != nullptr)
            std::copy (left, left + n, right);
        return n;
    }

    // Positions below 2^21 frames in whole 2^-32 frames, each exact in double precision, and so are
    // their sums, the frames (truncated) and the fractions: the frame-by-frame walk's values.
    constexpr double unit = 1.0 / 4294967296.0;
    const int n = walk.frames;
    const uint64_t p1 = walk.start + walk.firstStep;
    const auto at = [&walk, p1] (int k) noexcept { return k == 0 ? walk.start : p1 + (uint64_t) (k - 1) * walk.step; };
    int k = 0;
#if defined(__SSE2__)
    if (n > 0)
    {
        const double start = (double) walk.start * unit, pos1 = (double) p1 * unit, step = (double) walk.step * unit;
        if (QNUtility::hasAvx2())
            fetchWalkEight (base, first, start, pos1, step, n, left, right, positions);
        else
            fetchWalk<FourFrames> (base, first, start, pos1, step, n, left, right, positions);
        k = n;
    }
#endif
    for (; k < n; ++k)
    {
        const uint64_t p = at (k);
        const auto i = (int64_t) (p >> 32);
        const double fraction = (double) (uint32_t) p * unit;
        positions[k] = (double) i + fraction;
        left[k] = fetchOne (base + (i - 1 - first), (float) fraction);
        if (right != nullptr)
            right[k] = left[k];
    }
    position = (double) at (n) * unit;
    if (n > 0)
        increment = runIncrement;
    reachedSwitch = walk.switched;
    spanEnded = walk.ended;
    return n;
}

template int QNVoice::fetchMonoFromBuffer<float> (const float*, int64_t, int64_t, double, float*, float*, double*, int,
                                                  bool&) noexcept;
template int QNVoice::fetchMonoFromBuffer<int16_t> (const int16_t*, int64_t, int64_t, double, float*, float*, double*,
                                                    int, bool&) noexcept;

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

        // The envelope and the gain, with the levels processFrame gives frame by frame.
        const float velocityGain = config.velocity, sampleGain = sample->info.gain;
        envelopeLevels.follow (releasing, envelope);
        int sounding = m, consumed = m;
        bool ended = false;
        if (envelopeLevels.holds())
        {
            // The level has settled: the whole stretch takes one gain.
            const float g = level * velocityGain * sampleGain;
            QNUtility::multiply (l, g, m);
            if (! mono)
                QNUtility::multiply (r, g, m);
        }
        else
        {
            float gains[QNInstrument::chunkFrames];
            consumed = envelopeLevels.levels (gains, m, ended);
            level = gains[consumed - 1];
            attacking = envelopeLevels.attacking();
            // Without the frame in which the level reached 0: that frame is silent.
            sounding = ended ? consumed - 1 : consumed;
            juce::FloatVectorOperations::multiply (gains, velocityGain, sounding);
            juce::FloatVectorOperations::multiply (gains, sampleGain, sounding);
            juce::FloatVectorOperations::multiply (l, gains, sounding);
            if (! mono)
                juce::FloatVectorOperations::multiply (r, gains, sounding);
        }
        if (loopStep < 1.0f)
        {
            if (const int heard = applyLoopDecay (l, r, positions + k, sounding); heard < sounding)
            {
                // Faded out in the loop: the frame after the last one heard is silent; a pending
                // restart plays from the frame after it.
                reset();
                k += heard + 1;
                continue;
            }
        }
        if (ended)
        {
            // A pending restart plays from the next frame.
            l[consumed - 1] = 0.0f;
            if (! mono)
                r[consumed - 1] = 0.0f;
            reset();
            k += consumed;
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
