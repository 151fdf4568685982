#include "PedalTS808.h"
#include "QNAmpFilterSetup.h"
#include "QNRBJBiquad.h"
#include "QNVectorOps.h"

namespace
{
/** The shelf (direct form I) then the first-order low-pass (direct form II,
    its tiny value first) over one channel, the shelf's output rounded to
    float as between two blocks. Each recursion's sum is reordered: the
    inputs' part first, then the output before last, then the last output,
    so that one fused operation lies between an output and the next and two
    between the output before last and the next: a step waits on neither
    for more than one operation's latency on average. */
__attribute__ ((target ("fma"))) void runShelfThenLowPass (RBJBiquad& shelf, const Dsp::Stage& st, Dsp::DirectFormII& state,
                                                          double& tiny, float* x, int n) noexcept
{
    const double b0 = shelf.b0, b1 = shelf.b1, b2 = shelf.b2, a1 = shelf.a1, a2 = shelf.a2;
    double x1 = shelf.x1, x2 = shelf.x2, y1 = shelf.y1, y2 = shelf.y2;
    const double la1 = st.a1, la2 = st.a2, lb0 = st.b0, lb1 = st.b1, lb2 = st.b2;
    double s1 = state.s1, s2 = state.s2, t = tiny;
    for (int i = 0; i < n; ++i)
    {
        const double in = (double) x[i];
        const double y = ((b0 * in + (b1 * x1 + b2 * x2)) - a2 * y2) - a1 * y1;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        const double w = (((double) (float) y - t) - la2 * s2) - la1 * s1;
        t = -t;
        x[i] = (float) ((lb1 * s1 + lb2 * s2) + lb0 * w);
        s2 = s1;
        s1 = w;
    }
    shelf.x1 = x1;
    shelf.x2 = x2;
    shelf.y1 = y1;
    shelf.y2 = y2;
    state.s1 = s1;
    state.s2 = s2;
    tiny = t;
}
} // namespace

namespace GPedalTS808
{
    bool PreEQ::runInOnePass (int n, float* const* channels, int numChannels) noexcept
    {
        lowShelf.applyPendingDesign();
        lowPass.applyPendingDesign();
        auto* shelf = dynamic_cast<BiquadFilter*> (lowShelf.getFilter());
        auto* lpf = dynamic_cast<QNAmpLPF*> (lowPass.getFilter());
        if (! hasFma || shelf == nullptr || lpf == nullptr || shelf->getNumChannels() < numChannels)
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

    PreEQ::PreEQ() : SingleValueControl (5.0f), hasFma (__builtin_cpu_supports ("fma"))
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
        preGain = &pre;
        addSubProcessor (&pre);
        addSubProcessor (&multiBand);
    }

    PedalGain::~PedalGain() = default;
} // namespace GPedalTS808

PedalTS808::PedalTS808() : level ({ 0.0f, 5.0f, 10.0f, -15.0f, -3.0f, 9.0f }, 5.0f)
{
    addSubProcessor (&tone);
    addSubProcessor (&oversampler);
    addSubProcessor (&level);
}
