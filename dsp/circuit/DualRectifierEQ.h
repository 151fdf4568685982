#pragma once

#include "QNAmpModule.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace MesaDouble3CH
{
    /** A fixed chain of two-channel tone filters (shelves, peaks, a second-order
        Butterworth low-pass), processed in order, optionally followed by a
        fixed gain.
        Threading: as QNAmpFilter. */
    class DualRectifierEQ : public AmpProcessor
    {
    public:
        struct Filter
        {
            int kind; ///< QNAmpFilter::Kind: lowShelf, peak, highShelf or butterworthLowPass
            float hz, q, db;
        };

        DualRectifierEQ (float rate, std::initializer_list<Filter> filters, float extraGainDb = 0.0f);

        QNAmpFilter& operator[] (size_t i) noexcept { return *filters[i]; }
        size_t size() const noexcept { return filters.size(); }

        /** Jumps the fixed gain to its level. */
        void settleGain() noexcept;

        /** The filters in order, consecutive shelves and peaks sharing one pass
            over the samples (each as its own pass gives it), then the fixed gain. */
        void process (int numSamples, float* samples) override;
        void process (int numSamples, float* const* channels) override;

        std::vector<std::unique_ptr<QNAmpFilter>> filters;
        /** Fixed gain after the filters, unity unless asked for. */
        QNAmpGain extraGain;

    private:
        void run (int numSamples, float* const* channels, int numChannels) noexcept;
        /** The filters as two to four biquads then a settled one-section low-pass, in one
            loop (each filter's arithmetic its own pass's) where AVX2 runs: false, and
            nothing done, for any other set. */
        bool runChainThenLowPass (int numSamples, float* const* channels, int numChannels) noexcept;

        bool hasExtraGain = false;
    };
} // namespace MesaDouble3CH
