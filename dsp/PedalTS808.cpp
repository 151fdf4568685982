#include "PedalTS808.h"
#include "QNAmpFilterSetup.h"
#include "QNRBJBiquad.h"
#include "QNVectorOps.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <immintrin.h>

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
    float as between two blocks. Past the first two samples of a call each
    recursion runs in the form that takes its output from the ones two and
    four samples back (see below): even and odd samples side by side in one
    vector, one fused operation between a pair of outputs and the next pair.
    The same filters within double rounding, not bit for bit.

    The parts that use no output of their own filter (the shelf's inputs'
    part and its extra terms, the low-pass's numerator) run over a chunk of
    samples before and after the two recursions, four samples a vector: only
    the feedback stays in the sample loop, two samples a round so that the
    tiny value's sign is a constant. */
__attribute__ ((target ("fma"))) void runShelfThenLowPass (RBJBiquad& shelf, const Dsp::Stage& st, Dsp::DirectFormII& state,
                                                          double& tiny, float* x, int n) noexcept
{
    constexpr int chunk = 128;
    const double b0 = shelf.b0, b1 = shelf.b1, b2 = shelf.b2, a1 = shelf.a1, a2 = shelf.a2;
    double y1 = shelf.y1, y2 = shelf.y2;
    const double la1 = st.a1, la2 = st.a2, lb0 = st.b0, lb1 = st.b1, lb2 = st.b2;
    const ToneQuad qb0 { b0, b0, b0, b0 }, qb1 { b1, b1, b1, b1 }, qb2 { b2, b2, b2, b2 };
    const ToneQuad ql0 { lb0, lb0, lb0, lb0 }, ql1 { lb1, lb1, lb1, lb1 }, ql2 { lb2, lb2, lb2, lb2 };
    const ToneQuad qa1 { a1, a1, a1, a1 }, qa2 { a2, a2, a2, a2 };
    double t = tiny;
    // in: the chunk's inputs behind the two before it, with room for a last
    // vector past the chunk's end; w: the low-pass's states behind the two
    // before the chunk.
    alignas (32) double in[chunk + 8], feedStore[chunk + 8], ahead[chunk + 4], w[chunk + 2];
    // feed: the shelf's inputs' part, behind the two of the chunk before it.
    double* const feed = feedStore + 4;
    feed[-2] = feed[-1] = 0.0;
    in[0] = shelf.x2;
    in[1] = shelf.x1;
    w[0] = state.s2;
    w[1] = state.s1;
    // Each recursion r[n] = e[n] - c1 r[n-1] - c2 r[n-2] in the equivalent
    // form r[n] = (e[n] - c1 e[n-1] + c2 e[n-2]) - (2 c2 - c1^2) r[n-2]
    // - c2^2 r[n-4] (its denominator times the one with -c1): the even and
    // odd samples are two recursions of their own, run side by side in one
    // vector, so a pair of samples waits on one fused operation. The first
    // two samples of a call take the plain form from the stored states.
    typedef double Pair __attribute__ ((vector_size (16)));
    typedef float PairFloats __attribute__ ((vector_size (8)));
    const double sa = 2.0 * a2 - a1 * a1, sb = a2 * a2, la = 2.0 * la2 - la1 * la1, lb = la2 * la2;
    const Pair psa { sa, sa }, psb { sb, sb };
    const Pair pla1 { la1, la1 }, pla2 { la2, la2 }, pla { la, la }, plb { lb, lb };
    // The shelf's outputs, the low-pass's inputs and states of the last four
    // (two) samples, as pairs: [0] the older one.
    Pair y12 {}, y34 {}, u12 {}, v12 {}, v34 {};
    for (int done = 0; done < n; done += chunk)
    {
        float* const xs = x + done;
        const int m = std::min (chunk, n - done);
        int i = 0;
        for (; i + 4 <= m; i += 4)
            _mm256_storeu_pd (in + i + 2, _mm256_cvtps_pd (_mm_loadu_ps (xs + i)));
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
        for (int k = 0; k < m; k += 4)
            *(ToneQuad*) (ahead + k) = (loadQuad (feed + k) - qa1 * loadQuad (feed + k - 1)) + qa2 * loadQuad (feed + k - 2);
        i = 0;
        if (done == 0 && m >= 2)
        {
            y34 = Pair { y2, y1 };
            v34 = Pair { s2, s1 };
            step (0, t);
            step (1, -t);
            y12 = Pair { y2, y1 };
            v12 = Pair { s2, s1 };
            u12 = Pair { (double) (float) y2 - t, (double) (float) y1 + t };
            i = 2;
        }
        if (m >= 2)
        {
            const Pair signs { t, -t };
            for (; i + 1 < m; i += 2)
            {
                Pair e;
                __builtin_memcpy (&e, ahead + i, sizeof e);
                const Pair y = (e - psb * y34) - psa * y12;
                const Pair u = __builtin_convertvector (__builtin_convertvector (y, PairFloats), Pair) - signs;
                const Pair lowIn = (u - pla1 * __builtin_shufflevector (u12, u, 1, 2)) + pla2 * u12;
                const Pair v = (lowIn - plb * v34) - pla * v12;
                __builtin_memcpy (w + i + 2, &v, sizeof v);
                y34 = y12;
                y12 = y;
                u12 = u;
                v34 = v12;
                v12 = v;
            }
            y2 = y12[0];
            y1 = y12[1];
            s2 = v12[0];
            s1 = v12[1];
        }
        if (i < m)
        {
            step (i, t);
            t = -t;
        }
        feed[-2] = feed[m - 2];
        feed[-1] = feed[m - 1];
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
