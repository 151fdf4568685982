#pragma once

#include "QNAmpModule.h"

#include <memory>
#include <vector>

class CMHKModelARSmooth;
class CMModelARSmooth;

/** Splits the signal into Butterworth band-passes (order 6), distorts each
    band with its own clipper between the clipper's input and output gains
    and sums the bands. A single band is not filtered at all. Blocks of at
    most 1024 samples (a 256-sample host block at four times the rate).

    The clippers are owned by their QNAmpCompressorWrap (built by the model),
    the band filters by this block.

    While no band filter glides, the band filters run side by side over the
    whole block (two cascades per vector), with the same arithmetic per
    sample as one filter alone.

    Threading: bands are added while the model is built; process() and
    reset() on the audio thread; setSampleRate() at preparation time. */
class MultiBandDist : public AmpProcessor
{
public:
    /** Longest block process() accepts. */
    static constexpr int maxBlockSize = 1024;

    MultiBandDist() = default;
    ~MultiBandDist() override;

    /** Appends a band between two edges (Hz), designed at this block's current rate. Build time. */
    void addBandCompressor (QNAmpCompressorBasic* model, float lowHz, float highHz);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** gain's process() then process() over a mono block, bit for bit, with
        a settled gain's product taken as the band filters read their input
        where they can (else in a pass of its own); false (nothing run)
        while the gain ramps. */
    bool processAfterGain (QNAmpGain& gain, int numSamples, float* samples);

    /** The band filters, in band order. */
    std::vector<std::unique_ptr<QNAmpFilter>> bandFilters;
    /** The band clippers, in band order (not owned). */
    std::vector<QNAmpCompressorBasic*> bandModels;
    /** From now on the band cascades run in pairs, each cascade's halves
        side by side, with fused multiply-adds, each section's feedback
        reordered to one operation between a state and the next, and so do
        the clippers' smoothing low-passes: faster, equal to the exact
        arithmetic within double rounding rather than bit for bit. Only
        where AVX2 and FMA run (else nothing changes). In halves, a low-pass
        and a high-pass section of each half run as one section of fourth
        order where the poles stay far enough from z = 1. Where AVX-512 runs
        too (and `thirds` allows), band-pass pairs run in thirds in vectors
        of eight, every section on its own: the same outputs as in halves
        within double rounding (bit for bit where the halves keep every
        section on its own). Build time. */
    void useFusedBands (bool thirds = true) noexcept;

private:
    /** Most bands the one pass of hard clippers takes. */
    static constexpr int mostHardClippedBands = 4;
    /** The settled gains and thresholds of hard-clipped bands, in band order. */
    struct HardClips
    {
        int bands = 0;
        float inGain[mostHardClippedBands], limit[mostHardClippedBands], outGain[mostHardClippedBands];
    };

    /** Runs the band filters over one block: band 0 in channels, band k > 0
        from a copy of the channel in its scratch buffers (or read from the
        channel itself where its cascade runs beside band 0's). Side by side
        when no band glides, else one filter after the other. With `clips`,
        true where the filters' results went straight through the clippers
        and into the sum in channels (nothing left to do). */
    bool filterBands (int numSamples, float* const* channels, int numChannels, const HardClips* clips,
                      float inputGain) noexcept;
    /** With inputGain: the channels times it first (exactly, where it rides into the filters' input). */
    void processBands (int numSamples, float* const* channels, int numChannels, float inputGain = 1.0f);
    float* bandBuffer (size_t band, int channel, float* const* channels) noexcept;
    /** False (nothing run, nothing copied) while a band glides; `summed` as filterBands returns. */
    bool filterBandsSideBySide (int numSamples, float* const* channels, int numChannels, const HardClips* clips,
                                float inputGain, bool& summed) noexcept;
    /** Runs every clipper's smoothing low-pass over its band, side by side;
        false (nothing run) while one glides or has another design. */
    bool smoothBandsSideBySide (int numSamples, float* const* channels, int numChannels) noexcept;
    /** Where every clipper is a plain hard clip and no gain or threshold
        ramps (the ramps' targets taken over first), their settings for one
        pass of clippers, gains and sum over each channel, bit for bit as
        band by band; false elsewhere. */
    bool settledHardClips (HardClips& clips) noexcept;
    void clipAndSumInOnePass (const HardClips& clips, int numSamples, float* const* channels, int numChannels) noexcept;
    static void addBand (QNAmpGain& outputGain, float* const* sum, float* const* band, int numChannels, int n) noexcept;

    /** The band clippers that are smoothed curve clippers (null for the others). */
    std::vector<CMModelARSmooth*> curveClippers;
    /** The band clippers that are smoothed limiters (null for the others). */
    std::vector<CMHKModelARSmooth*> limiters;
    std::vector<std::vector<float>> scratchLeft, scratchRight;
    bool fusedBands = false;
    /** Fused band-pass pairs run in thirds (AVX-512). */
    bool bandThirds = false;
    /** Every band's clipper is a CMHKModel (no smoothing low-pass). */
    bool hardClipsOnly = true;
    /** The band filters' designs, in band order (owned by bandFilters). */
    std::vector<QNAmpBPF*> bandPasses;
};
