#include "PedalTS808.h"
#include "QNAmpFilterSetup.h"
#include "QNRBJBiquad.h"
#include "QNVectorOps.h"
#include "QNCpuFeatures.h"

#include <algorithm>

namespace
{
/** Four doubles. */
typedef double ToneQuad __attribute__ ((vector_size (32)));

__attribute__ ((target ("fma"), always_inline)) inline ToneQuad loadQuad (const double* p) noexcept
{
    ToneQuad v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

/** The shelf (direct form I) then the first-order low-pass (direct form II,
    its tiny value first) over one channel, the shelf's output rounded to
    float as between two blocks. Each recursion's sum is reordered: the
    inputs' part first, then the output before last, then the last output,
    so that one fused operation lies between an output and the next and two
    between the output before last and the next: a step waits on neither
    for more than one operation's latency on average.

    The parts that use no output of their own filter (the shelf's inputs'
    part, the low-pass's numerator) run over a chunk of samples before and
    after the two recursions, four samples a vector, with the same
    operations in the same order: only the feedback stays in the sample
    loop, two samples a round so that the tiny value's sign is a constant. */
__attribute__ ((target ("fma"))) void runShelfThenLowPass (RBJBiquad& shelf, const Dsp::Stage& st, Dsp::DirectFormII& state,
                                                          double& tiny, float* x, int n) noexcept
{
    constexpr int chunk = 128;
    const double b0 = shelf.b0, b1 = shelf.b1, b2 = shelf.b2, a1 = shelf.a1, a2 = shelf.a2;
    double y1 = shelf.y1, y2 = shelf.y2;
    const double la1 = st.a1, la2 = st.a2, lb0 = st.b0, lb1 = st.b1, lb2 = st.b2;
    const ToneQuad qb0 { b0, b0, b0, b0 }, qb1 { b1, b1, b1, b1 }, qb2 { b2, b2, b2, b2 };
    const ToneQuad ql0 { lb0, lb0, lb0, lb0 }, ql1 { lb1, lb1, lb1, lb1 }, ql2 { lb2, lb2, lb2, lb2 };
    double t = tiny;
    // in: the chunk's inputs behind the two before it, with room for a last
    // vector past the chunk's end; w: the low-pass's states behind the two
    // before the chunk.
    alignas (32) double in[chunk + 8], feed[chunk + 4], w[chunk + 2];
    in[0] = shelf.x2;
    in[1] = shelf.x1;
    w[0] = state.s2;
    w[1] = state.s1;
    for (int done = 0; done < n; done += chunk)
    {
        float* const xs = x + done;
        const int m = std::min (chunk, n - done);
        int i = 0;
        for (; i + 4 <= m; i += 4)
        {
            typedef float Floats __attribute__ ((vector_size (16)));
            Floats f;
            __builtin_memcpy (&f, xs + i, sizeof f);
            const ToneQuad d = __builtin_convertvector (f, ToneQuad);
            __builtin_memcpy (in + i + 2, &d, sizeof d);
        }
        for (; i < m; ++i)
            in[i + 2] = (double) xs[i];
        for (int k = m; k < m + 4; ++k)
            in[k + 2] = 0.0;
        for (int k = 0; k < m; k += 4)
            *(ToneQuad*) (feed + k) = qb0 * loadQuad (in + k + 2) + (qb1 * loadQuad (in + k + 1) + qb2 * loadQuad (in + k));
        double s1 = w[1], s2 = w[0];
        auto step = [&] (int i, double sign) __attribute__ ((always_inline)) {
            const double y = (feed[i] - a2 * y2) - a1 * y1;
            y2 = y1;
            y1 = y;
            const double v = (((double) (float) y - sign) - la2 * s2) - la1 * s1;
            w[i + 2] = v;
            s2 = s1;
            s1 = v;
        };
        i = 0;
        for (; i + 1 < m; i += 2)
        {
            step (i, t);
            step (i + 1, -t);
        }
        if (i < m)
        {
            step (i, t);
            t = -t;
        }
        int k = 0;
        for (; k + 4 <= m; k += 4)
        {
            const ToneQuad out = (ql1 * loadQuad (w + k + 1) + ql2 * loadQuad (w + k)) + ql0 * loadQuad (w + k + 2);
            xs[k] = (float) out[0];
            xs[k + 1] = (float) out[1];
            xs[k + 2] = (float) out[2];
            xs[k + 3] = (float) out[3];
        }
        for (; k < m; ++k)
            xs[k] = (float) ((lb1 * w[k + 1] + lb2 * w[k]) + lb0 * w[k + 2]);
        in[0] = in[m];
        in[1] = in[m + 1];
        w[0] = w[m];
        w[1] = w[m + 1];
    }
    shelf.x1 = in[1];
    shelf.x2 = in[0];
    shelf.y1 = y1;
    shelf.y2 = y2;
    state.s1 = w[1];
    state.s2 = w[0];
    tiny = t;
}
} // namespace

namespace GPedalTS808
{
    bool PreEQ::runInOnePass (int n, float* const* channels, int numChannels) noexcept
    {
        lowShelf.applyPendingDesign();
        lowPass.applyPendingDesign();
        BiquadFilter* shelf = lowShelf.getBiquad();
        auto* lpf = lowPass.getLowPass();
        if (! QNCpuFeatures::hasFma() || shelf == nullptr || lpf == nullptr || shelf->getNumChannels() < numChannels)
            return false;
        auto& design = lpf->getLowPassDesign();
        const auto& cascade = design.getDesign().getCascade();
        if (design.getRemainingSamples() != 0 || cascade.getNumStages() != 1)
            return false;
        for (int c = 0; c < numChannels; ++c)
        {
            // A 0 dB shelf that passes its input takes its own path.
            const RBJBiquad& s = shelf->getSection (c);
            if (s.b0 == 1.0 && s.b1 == s.a1 && s.b2 == s.a2 && s.x1 == s.y1 && s.x2 == s.y2)
                return false;
        }
        for (int c = 0; c < numChannels; ++c)
        {
            auto& state = design.getChannelState (c);
            double tiny = state.getTiny();
            runShelfThenLowPass (shelf->getSection (c), cascade.getStages()[0], state.getStageStates()[0], tiny, channels[c], n);
            state.setTiny (tiny);
        }
        return true;
    }

    void PreEQ::process (int n, float* samples)
    {
        if (n > 0 && ! runInOnePass (n, &samples, 1))
            SingleValueControl::process (n, samples);
    }

    void PreEQ::process (int n, float* const* channels)
    {
        if (n > 0 && ! runInOnePass (n, channels, 2))
            SingleValueControl::process (n, channels);
    }

    PreEQ::PreEQ() : SingleValueControl (5.0f)
    {
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 50.0f, 0.4f, -33.0f);
        lowShelf.addFreqControl (this, { 0.0f, 5.0f, 10.0f, 50.0f, 50.0f, 100.0f });
        lowPass.createLPF (44100.0f, 750.0f, 1.0f, 1);
        lowPass.addFreqControl (this, { 0.0f, 5.0f, 10.0f, 300.0f, 750.0f, 3000.0f });
        addSubProcessor (&lowShelf);
        addSubProcessor (&lowPass);
    }

    PedalGain::PedalGain()
        : VolumeControl (5.0f),
          pre (this, { 0.0f, 5.0f, 10.0f, 6.0f, 12.0f, 18.0f }),
          lowBand (std::make_unique<CMHKModel> (-15.0f)),
          highBand (std::make_unique<CMHKModel> (-15.0f))
    {
        lowBand.model->inputBaseDb = 3.0f;
        lowBand.model->inputGain.setTargetValue (QNVectorOps::dbToGain (3.0f));
        multiBand.addBandCompressor (lowBand.model.get(), 20.0f, 700.0f);
        multiBand.addBandCompressor (highBand.model.get(), 700.0f, 20000.0f);
        multiBand.useFusedBands();
        addGainStages (&pre, nullptr);
    }

    PedalGain::~PedalGain() = default;

    void PedalGain::process (int n, float* samples)
    {
        if (! multiBand.processAfterGain (pre.gain, n, samples))
            VolumeControl::process (n, samples);
    }
} // namespace GPedalTS808

PedalTS808::PedalTS808() : level ({ 0.0f, 5.0f, 10.0f, -15.0f, -3.0f, 9.0f }, 5.0f)
{
    addSubProcessor (&tone);
    addSubProcessor (&oversampler);
    addSubProcessor (&level);
}
