#include "QNPolyphaseOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace
{
/** The four lanes: direct left, delayed left, direct right, delayed right. */
typedef float PolyLanes __attribute__ ((vector_size (16)));

PolyLanes loadLanes (const float* p) noexcept
{
    PolyLanes v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

void storeLanes (float* p, PolyLanes v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

/** The sections' coefficients and states; a mono call runs its right-hand
    lanes from silence (their stored states are kept, see storeStates). */
void loadSections (const QNPolyphaseOversampler::Paths& p, PolyLanes* a, PolyLanes* v, int sections, bool stereo) noexcept
{
    for (int j = 0; j < sections; ++j)
    {
        a[j] = loadLanes (p.alpha[j]);
        float lanes[4] = { p.state[j][0], p.state[j][1], stereo ? p.state[j][2] : 0.0f, stereo ? p.state[j][3] : 0.0f };
        v[j] = loadLanes (lanes);
    }
}

/** States inside +-1e-8 become 0 (what JUCE does after every call); a mono
    call keeps the right-hand lanes as they were. */
void storeStates (QNPolyphaseOversampler::Paths& p, const PolyLanes* v, int sections, bool stereo) noexcept
{
    for (int j = 0; j < sections; ++j)
    {
        float lanes[4];
        storeLanes (lanes, v[j]);
        for (int k = 0; k < (stereo ? 4 : 2); ++k)
            p.state[j][k] = (lanes[k] < -1.0e-8f || lanes[k] > 1.0e-8f) ? lanes[k] : 0.0f;
    }
}

/** D sections on the direct path, E (D or D - 1) on the delayed one: the
    delayed lanes' output is taken after E sections, the direct lanes' after D. */
template <int D, int E>
void upPass (QNPolyphaseOversampler::Paths& p, const float* l, const float* r, float* outL, float* outR, int n,
             bool stereo) noexcept
{
    PolyLanes a[D], v[D];
    loadSections (p, a, v, D, stereo);
    for (int i = 0; i < n; ++i)
    {
        const float right = stereo ? r[i] : 0.0f;
        PolyLanes x { l[i], l[i], right, right };
#pragma GCC unroll 16
        for (int j = 0; j < E; ++j)
        {
            const PolyLanes y = a[j] * x + v[j];
            v[j] = x - a[j] * y;
            x = y;
        }
        const PolyLanes delayed = x;
#pragma GCC unroll 16
        for (int j = E; j < D; ++j)
        {
            const PolyLanes y = a[j] * x + v[j];
            v[j] = x - a[j] * y;
            x = y;
        }
        outL[2 * i] = x[0];
        outL[2 * i + 1] = delayed[1];
        if (stereo)
        {
            outR[2 * i] = x[2];
            outR[2 * i + 1] = delayed[3];
        }
    }
    storeStates (p, v, D, stereo);
}

template <int D, int E>
void downPass (QNPolyphaseOversampler::Paths& p, float* delay, const float* inL, const float* inR, float* outL,
               float* outR, int n, bool stereo) noexcept
{
    PolyLanes a[D], v[D];
    loadSections (p, a, v, D, stereo);
    float delayL = delay[0], delayR = delay[1];
    for (int i = 0; i < n; ++i)
    {
        PolyLanes x { inL[2 * i], inL[2 * i + 1], stereo ? inR[2 * i] : 0.0f, stereo ? inR[2 * i + 1] : 0.0f };
#pragma GCC unroll 16
        for (int j = 0; j < E; ++j)
        {
            const PolyLanes y = a[j] * x + v[j];
            v[j] = x - a[j] * y;
            x = y;
        }
        const PolyLanes delayed = x;
#pragma GCC unroll 16
        for (int j = E; j < D; ++j)
        {
            const PolyLanes y = a[j] * x + v[j];
            v[j] = x - a[j] * y;
            x = y;
        }
        outL[i] = (delayL + x[0]) * 0.5f;
        delayL = delayed[1];
        if (stereo)
        {
            outR[i] = (delayR + x[2]) * 0.5f;
            delayR = delayed[3];
        }
    }
    delay[0] = delayL;
    if (stereo)
        delay[1] = delayR;
    storeStates (p, v, D, stereo);
}

/** Calls f.template operator()<D, E>() for the section counts of a design. */
template <typename F>
void withSections (const QNPolyphaseOversampler::Paths& p, F&& f) noexcept
{
    switch (p.direct * 2 + (p.direct - p.delayed))
    {
        case 2: f.template operator()<1, 1>(); break;
        case 3: f.template operator()<1, 0>(); break;
        case 4: f.template operator()<2, 2>(); break;
        case 5: f.template operator()<2, 1>(); break;
        case 6: f.template operator()<3, 3>(); break;
        case 7: f.template operator()<3, 2>(); break;
        case 8: f.template operator()<4, 4>(); break;
        case 9: f.template operator()<4, 3>(); break;
        case 10: f.template operator()<5, 5>(); break;
        case 11: f.template operator()<5, 4>(); break;
        case 12: f.template operator()<6, 6>(); break;
        case 13: f.template operator()<6, 5>(); break;
        case 14: f.template operator()<7, 7>(); break;
        case 15: f.template operator()<7, 6>(); break;
        case 16: f.template operator()<8, 8>(); break;
        case 17: f.template operator()<8, 7>(); break;
        default: jassertfalse; break;
    }
}
} // namespace

void QNPolyphaseOversampler::Paths::design (float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    direct = std::min (structure.directPath.size(), 8);
    delayed = std::min (structure.delayedPath.size() - 1, direct);
    for (int j = 0; j < maxSections; ++j)
        for (int k = 0; k < 4; ++k)
            alpha[j][k] = state[j][k] = 0.0f;
    for (int j = 0; j < direct; ++j)
        alpha[j][0] = alpha[j][2] = structure.directPath.getObjectPointer (j)->coefficients[0];
    for (int j = 0; j < delayed; ++j)
        alpha[j][1] = alpha[j][3] = structure.delayedPath.getObjectPointer (j + 1)->coefficients[0];
}

QNPolyphaseOversampler::Design QNPolyphaseOversampler::Design::maximumQuality (int count) noexcept
{
    // JUCE's maximum quality: transition widths 0.05 up and 0.06 down in the
    // first stage, twice that further on; stop bands at -90 / -75 dB, 10 dB
    // higher with every stage.
    Design d;
    d.numStages = count < 1 ? 1 : (count > maxStages ? maxStages : count);
    for (int s = 0; s < d.numStages; ++s)
    {
        const float scale = s == 0 ? 0.5f : 1.0f;
        d.stages[s] = { 0.10f * scale, -90.0f + 10.0f * (float) s, 0.12f * scale, -75.0f + 10.0f * (float) s };
    }
    return d;
}

QNPolyphaseOversampler::Design QNPolyphaseOversampler::Design::then (StageDesign next) const noexcept
{
    Design d = *this;
    if (d.numStages < maxStages)
        d.stages[d.numStages++] = next;
    return d;
}

QNPolyphaseOversampler::QNPolyphaseOversampler (int maxBlockSize, const Design& wanted)
    : maxBlock (std::max (1, maxBlockSize))
{
    const Design design = wanted.numStages < 1 ? Design::maximumQuality (1) : wanted;
    numStages = std::min (design.numStages, (int) maxStages);
    factor = 1 << numStages;
    for (int s = 0; s < numStages; ++s)
    {
        const auto& d = design.stages[s];
        stages[s].up.design (d.widthUp, d.stopbandUp);
        stages[s].down.design (d.widthDown, d.stopbandDown);
        for (auto& b : stages[s].buffer)
            b.assign ((size_t) maxBlock << (s + 1), 0.0f);
    }
    highRate[0] = stages[numStages - 1].buffer[0].data();
    highRate[1] = stages[numStages - 1].buffer[1].data();
}

void QNPolyphaseOversampler::reset() noexcept
{
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[i];
        for (auto* p : { &s.up, &s.down })
            for (auto& lanes : p->state)
                std::fill (std::begin (lanes), std::end (lanes), 0.0f);
        s.delayDown[0] = s.delayDown[1] = 0.0f;
        for (auto& b : s.buffer)
            std::fill (b.begin(), b.end(), 0.0f);
    }
}

float* const* QNPolyphaseOversampler::processUp (const float* const* channels, int numChannels, int n) noexcept
{
    n = std::min (n, maxBlock);
    const bool stereo = numChannels > 1;
    const float* in[2] = { channels[0], stereo ? channels[1] : nullptr };
    int length = n;
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[i];
        float* out[2] = { s.buffer[0].data(), s.buffer[1].data() };
        withSections (s.up, [&]<int D, int E>() { upPass<D, E> (s.up, in[0], in[1], out[0], out[1], length, stereo); });
        in[0] = out[0];
        in[1] = out[1];
        length *= 2;
    }
    return highRate;
}

void QNPolyphaseOversampler::processDown (float* const* channels, int numChannels, int n) noexcept
{
    n = std::min (n, maxBlock);
    const bool stereo = numChannels > 1;
    // From the highest rate down: each stage reads its own buffer and writes
    // the buffer of the stage below it, the first stage writes the channels.
    for (int i = numStages - 1; i >= 0; --i)
    {
        auto& s = stages[i];
        float* out[2] = { channels[0], stereo ? channels[1] : nullptr };
        if (i > 0)
        {
            out[0] = stages[i - 1].buffer[0].data();
            out[1] = stages[i - 1].buffer[1].data();
        }
        const int m = n << i;
        withSections (s.down, [&]<int D, int E>() {
            downPass<D, E> (s.down, s.delayDown, s.buffer[0].data(), s.buffer[1].data(), out[0], out[1], m, stereo);
        });
    }
}
