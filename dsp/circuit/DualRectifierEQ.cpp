/*
 * Builds a row of tone filters from a short list and runs them in place over one or two channels.
 * Both process() overloads meet in run(), which first offers the block to a combined AVX2 loop for
 * biquads followed by a low-pass and, if that declines, runs the filters in order. The combined
 * loop makes its checks before it touches a sample, so declining leaves the block intact for the
 * other path. The optional fixed gain comes last on either path.
 */
#include "DualRectifierEQ.h"

#include "QNAmpFilterSetup.h"
#include "QNCpuFeatures.h"
#include "QNRBJBiquad.h"
#include "QNVectorOps.h"

// The chain and the low-pass in one loop: compiled for AVX2 with no operation
// fused, so that every section does its own arithmetic (QNBiquadSpread.h).
#pragma GCC push_options
#pragma GCC target ("avx2")
#pragma GCC optimize ("fp-contract=off")
#include "QNBiquadSpread.h"
namespace
{
    /** Biquads s[c][0 .. count - 1] of C channels (in channels[0], and channels[1]
        for two), then the settled one-section low-pass, in one loop. */
    template <int C>
    void runSpreadThenSection (RBJBiquad* const (&s)[2][4], int count, int n, float* const* channels,
                               QNAmpLPF& lowPass) noexcept
    {
        QNAmpLPF::SectionSteps<C> section (lowPass);
        RBJBiquad* const* const chains[2] = { s[0], s[1] };
        // With C = 1 both entries point to channel 0, so channels[1] is not read.
        float* io[2] = { channels[0], channels[C - 1] };
        auto tail = [&] (int i) __attribute__ ((always_inline)) { section.step (io, i); };
        switch (count)
        {
            case 2: QNBiquadSpread::spreadChain<2, C> (chains, io, n, tail); break;
            case 3: QNBiquadSpread::spreadChain<3, C> (chains, io, n, tail); break;
            // The caller lets only counts of 2 to 4 through, so this is 4.
            default: QNBiquadSpread::spreadChain<4, C> (chains, io, n, tail); break;
        }
        section.keep();
    }
} // namespace
#pragma GCC pop_options

namespace MesaDouble3CH
{
    DualRectifierEQ::DualRectifierEQ (float rate, std::initializer_list<Filter> list, float extraGainDb)
    {
        sampleRate = rate;
        for (const auto& f : list)
        {
            // The low-pass ignores the list's q and db.
            auto made = std::make_unique<QNAmpFilter>();
            if (f.kind == QNAmpFilter::butterworthLowPass)
                made->createLPF (rate, f.hz, 1.0f, 2);
            else
                QNAmpFilterSetup::biquad (*made, f.kind, f.hz, f.q, f.db, rate);
            // The child is a plain pointer; filters owns the object, whose address stays put when
            // the vector grows.
            addSubProcessor (made.get());
            filters.push_back (std::move (made));
        }
        if (extraGainDb != 0.0f)
        {
            extraGain.setTargetValue (QNVectorOps::dbToGain (extraGainDb));
            addSubProcessor (&extraGain);
            hasExtraGain = true;
        }
        extraGain.sampleRate = rate;
        settleGain();
    }

    void DualRectifierEQ::process (int n, float* samples)
    {
        run (n, &samples, 1);
    }

    void DualRectifierEQ::process (int n, float* const* channels)
    {
        run (n, channels, 2);
    }

    void DualRectifierEQ::run (int n, float* const* channels, int numChannels) noexcept
    {
        if (! runChainThenLowPass (n, channels, numChannels))
            runFiltersInOrder ((int) filters.size(), [this] (int k) -> QNAmpFilter& { return *filters[(size_t) k]; }, n,
                               channels, numChannels);
        if (hasExtraGain)
        {
            if (numChannels == 1)
                extraGain.process (n, channels[0]);
            else
                extraGain.process (n, channels);
        }
    }

    void DualRectifierEQ::settleGain() noexcept
    {
        extraGain.setSampleRate (sampleRate);
    }

    bool DualRectifierEQ::runChainThenLowPass (int n, float* const* channels, int numChannels) noexcept
    {
        // Biquads before the closing low-pass: a five-filter chain gives 4, an empty one -1, which
        // is turned down.
        const int count = (int) filters.size() - 1;
        if (count < 2 || count > 4 || n <= 0 || ! QNCpuFeatures::hasAvx2())
            return false;
        // The two channels advance together in one loop; sharing one buffer, each would overwrite
        // the other's samples.
        if (numChannels > 1 && channels[0] == channels[1])
            return false;
        RBJBiquad* s[2][4] {};
        // Pending designs go in first, so that the checks and sections below belong to the current
        // settings.
        for (int k = 0; k <= count; ++k)
            filters[(size_t) k]->applyPendingDesign();
        for (int k = 0; k < count; ++k)
        {
            BiquadFilter* biquad = filters[(size_t) k]->getBiquad();
            if (biquad == nullptr || biquad->getNumChannels() < numChannels)
                return false;
            for (int c = 0; c < numChannels; ++c)
            {
                s[c][k] = &biquad->getSection (c);
                // A section that passes its input through takes its own path.
                if (s[c][k]->passesThrough())
                    return false;
            }
        }
        // A low-pass that has not settled, or is not a single section, is left to the ordinary
        // path.
        QNAmpLPF* lowPass = filters[(size_t) count]->getLowPass();
        if (lowPass == nullptr || ! lowPass->isOneSettledSection())
            return false;
        if (numChannels == 1)
            runSpreadThenSection<1> (s, count, n, channels, *lowPass);
        else
            runSpreadThenSection<2> (s, count, n, channels, *lowPass);
        return true;
    }
} // namespace MesaDouble3CH
