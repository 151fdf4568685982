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

        std::vector<std::unique_ptr<QNAmpFilter>> filters;
        /** Fixed gain after the filters, unity unless asked for. */
        QNAmpGain extraGain;
    };
} // namespace MesaDouble3CH
