#pragma once

#include "QNAmpModule.h"
#include "TarelCurveTable.h"

#include <atomic>

/** Power-law soft clipper: the block is multiplied by the drive gain, then
    y = x / (1 + |x|^2.505)^0.40096232, held within +-0.9999, four samples at
    a time through the vector log2 and exp2 of QNFastMath.
    The drive gain follows the drive amount d as 1.035395^(150 d) x 0.988592.
    A model may read the curve from TarelCurveTable instead (useCurveTable):
    closer to the exact curve and several times cheaper, not bit for bit the
    series form.

    Threading: setDist() from any thread (two atomics read once per block);
    process() on the audio thread. */
class TarelModel : public QNAmpCompressorBasic
{
public:
    TarelModel() noexcept = default;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Stores d and sets the drive gain from it; NaN is ignored, d is held within -10..10. */
    void setDist (float d) override;
    /** Sets amount and gain directly (the owners' starting values). */
    void setDrive (float amount, float gain) noexcept;
    /** From now on the curve comes from the shared TarelCurveTable (built
        here if it is not yet). Build time. */
    void useCurveTable();

    /** Drive gain of an amount. */
    static float driveGainFor (float d) noexcept;
    /** The curve alone (no drive gain). */
    static float shape (float x) noexcept;

    float getDriveAmount() const noexcept { return driveAmount.load (std::memory_order_relaxed); }
    float getDriveGain() const noexcept { return driveGain.load (std::memory_order_relaxed); }

private:
    void processChannel (int numSamples, float* samples, float gain) const noexcept;

    std::atomic<float> driveAmount { 0.0f };
    std::atomic<float> driveGain { 0.988592f };
    const TarelCurveTable* curveTable = nullptr;
};
