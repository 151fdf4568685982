/*
 * Convolves a stream with a fixed response by multiplying spectra. The constructor cuts the
 * response into partitions and transforms each once; process() then gathers input in the second
 * half of time, turns it into a spectrum in a ring of slots, sums the products of slots and
 * response partitions and transforms the sum back. Both ways of running share position, newest and
 * the ring, and step them in completePartition() once a partition is full. They differ in when the
 * sum is made: at every call, or once per partition for playback during the next.
 */
#include "PartitionedConvolver.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace
{
/** The products of one bin range in one pass: each bin gets the same four roundings, in the same order, as
    four passes of multiply-adds over the whole range would give it (no fused multiply-add). */
template <typename Lanes>
__attribute__ ((always_inline)) inline int multiplyAddLanes (int from, int bins, float* accRe, float* accIm,
                                                            const float* xRe, const float* xIm, const float* hRe,
                                                            const float* hIm) noexcept
{
    // Four or eight for the vector types and one for plain float, so the same body also finishes
    // the bins left over by a wide pass.
    constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
    int k = from;
    for (; k + width <= bins; k += width)
    {
        Lanes xr, xi, hr, hi, re, im;
        // Copying through memcpy puts no alignment demand on the pointers. Spectra start at
        // multiples of bins, an odd number, so those after the first are not aligned to a vector.
        std::memcpy (&xr, xRe + k, sizeof (Lanes));
        std::memcpy (&xi, xIm + k, sizeof (Lanes));
        std::memcpy (&hr, hRe + k, sizeof (Lanes));
        std::memcpy (&hi, hIm + k, sizeof (Lanes));
        std::memcpy (&re, accRe + k, sizeof (Lanes));
        std::memcpy (&im, accIm + k, sizeof (Lanes));
        re = re + xr * hr;
        re = re - xi * hi;
        im = im + xr * hi;
        im = im + xi * hr;
        std::memcpy (accRe + k, &re, sizeof (Lanes));
        std::memcpy (accIm + k, &im, sizeof (Lanes));
    }
    return k;
}

using Lanes4 = float __attribute__ ((vector_size (16)));
using Lanes8 = float __attribute__ ((vector_size (32)));

void multiplyAddNarrow (int bins, float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe,
                        const float* hIm) noexcept
{
    // The bin count is one more than a power of two, so a rest always remains: with 17 bins, four
    // steps cover bins 0 to 15, k comes back as 16 and the float pass does the last bin.
    const int k = multiplyAddLanes<Lanes4> (0, bins, accRe, accIm, xRe, xIm, hRe, hIm);
    multiplyAddLanes<float> (k, bins, accRe, accIm, xRe, xIm, hRe, hIm);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX without FMA: eight bins a step, the same arithmetic.
__attribute__ ((target ("avx"))) void multiplyAddWide (int bins, float* accRe, float* accIm, const float* xRe,
                                                       const float* xIm, const float* hRe, const float* hIm) noexcept
{
    const int k = multiplyAddLanes<Lanes8> (0, bins, accRe, accIm, xRe, xIm, hRe, hIm);
    multiplyAddLanes<float> (k, bins, accRe, accIm, xRe, xIm, hRe, hIm);
}

bool hasWideLanes() noexcept { return QNCpuFeatures::hasAvx(); }
#else
void multiplyAddWide (int bins, float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe,
                      const float* hIm) noexcept
{
    multiplyAddNarrow (bins, accRe, accIm, xRe, xIm, hRe, hIm);
}

bool hasWideLanes() noexcept { return false; }
#endif
} // namespace

PartitionedConvolver::PartitionedConvolver (const float* response, int length, int partitionSize, bool isDelayed,
                                            float gain)
    : fft (FFTPlan::get (2 * partitionSize)),
      partition (partitionSize),
      bins (partitionSize + 1),
      partitions (std::max (1, (length + partitionSize - 1) / partitionSize)),
      delayed (isDelayed),
      wide (hasWideLanes())
{
    // The partition count is rounded up: a response of 100 samples in partitions of 16 gives 115 /
    // 16 = 7 partitions of 17 bins, so 119 floats in each array.
    const auto spectra = (size_t) partitions * (size_t) bins;
    responseRe = FFTPlan::allocate (spectra);
    responseIm = FFTPlan::allocate (spectra);
    inputRe = FFTPlan::allocate (spectra);
    inputIm = FFTPlan::allocate (spectra);
    time = FFTPlan::allocate ((size_t) (2 * partition));
    pastRe = FFTPlan::allocate ((size_t) bins);
    pastIm = FFTPlan::allocate ((size_t) bins);
    sumRe = FFTPlan::allocate ((size_t) bins);
    sumIm = FFTPlan::allocate ((size_t) bins);
    result = FFTPlan::allocate ((size_t) (2 * partition));
    pending = FFTPlan::allocate ((size_t) partition);
    work = FFTPlan::allocate ((size_t) fft.workSize());

    // Each partition of the response, zero-padded to the transform size; the inverse
    // transform's factor of 2 * partition is taken out here once.
    const float scale = gain / (float) (2 * partition);
    for (int p = 0; p < partitions; ++p)
    {
        // Cleared for each partition, since a short last one would otherwise keep samples of the
        // partition before it. With 100 samples in partitions of 16, the last starts at 96 and
        // copies only 4.
        std::fill (time.get(), time.get() + 2 * partition, 0.0f);
        const int start = p * partition, count = std::min (partition, length - start);
        for (int i = 0; i < count; ++i)
            time[(size_t) i] = response[start + i] * scale;
        fft.forward (time.get(), responseRe.get() + (size_t) p * (size_t) bins, responseIm.get() + (size_t) p * (size_t) bins,
                     work.get());
    }
    // Has to come after the loop, which used time as scratch and left the last response partition
    // in it; the input history must start as silence.
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    const auto spectra = (size_t) partitions * (size_t) bins;
    std::fill (inputRe.get(), inputRe.get() + spectra, 0.0f);
    std::fill (inputIm.get(), inputIm.get() + spectra, 0.0f);
    std::fill (time.get(), time.get() + 2 * partition, 0.0f);
    std::fill (pending.get(), pending.get() + partition, 0.0f);
    newest = 0;
    // Position 0 also makes processNow() rebuild the past partitions' sum before reading it, so
    // that sum needs no clearing here.
    position = 0;
}

int PartitionedConvolver::slotOf (int base, int age) const noexcept
{
    // One correction is enough because callers keep age below the number of partitions. With 7
    // partitions, base 1 and age 3 give -2, which wraps to slot 5.
    const int slot = base - age;
    return slot < 0 ? slot + partitions : slot;
}


void PartitionedConvolver::multiplyAdd (float* accRe, float* accIm, const float* xRe, const float* xIm,
                                        const float* hRe, const float* hIm) const noexcept
{
    (wide ? multiplyAddWide : multiplyAddNarrow) (bins, accRe, accIm, xRe, xIm, hRe, hIm);
}

void PartitionedConvolver::completePartition() noexcept
{
    newest = newest + 1 == partitions ? 0 : newest + 1;
    std::memcpy (time.get(), time.get() + partition, sizeof (float) * (size_t) partition);
    // processNow() transforms the partition while it is still filling, so samples not yet received
    // must read as zero rather than as old input.
    std::fill (time.get() + partition, time.get() + 2 * partition, 0.0f);
    position = 0;
}

void PartitionedConvolver::process (const float* in, float* out, int n, const PartitionedConvolver* twin) noexcept
{
    if (delayed)
        processDelayed (in, out, n, twin);
    else
        processNow (in, out, n, twin);
}

void PartitionedConvolver::transformInput (int slot, const PartitionedConvolver* twin) noexcept
{
    const auto at = (size_t) slot * (size_t) bins;
    if (twin != nullptr)
    {
        // The same slot index is used in both objects, so the twin must have stepped its ring
        // equally often and must already have run for this input.
        std::memcpy (inputRe.get() + at, twin->inputRe.get() + at, sizeof (float) * (size_t) bins);
        std::memcpy (inputIm.get() + at, twin->inputIm.get() + at, sizeof (float) * (size_t) bins);
    }
    else
        fft.forward (time.get(), inputRe.get() + at, inputIm.get() + at, work.get());
}

void PartitionedConvolver::processNow (const float* in, float* out, int n, const PartitionedConvolver* twin) noexcept
{
    const auto b = (size_t) bins;
    for (int done = 0; done < n;)
    {
        // A piece never crosses the end of a partition: with a partition of 16 and position 12, a
        // call of 10 samples runs as 4 and then 6.
        const int m = std::min (n - done, partition - position);
        if (position == 0)
        {
            // The partitions of the response beyond the first act on complete past input.
            std::fill (pastRe.get(), pastRe.get() + bins, 0.0f);
            std::fill (pastIm.get(), pastIm.get() + bins, 0.0f);
            for (int p = 1; p < partitions; ++p)
            {
                // Response partition p acts on input p partitions before the current one. newest
                // is already one partition back, hence the age p - 1.
                const auto slot = (size_t) slotOf (newest, p - 1) * b, h = (size_t) p * b;
                multiplyAdd (pastRe.get(), pastIm.get(), inputRe.get() + slot, inputIm.get() + slot,
                             responseRe.get() + h, responseIm.get() + h);
            }
        }
        // The input is stored before the same stretch of out is written, which lets in and out be
        // one buffer.
        std::memcpy (time.get() + partition + position, in + done, sizeof (float) * (size_t) m);

        // The partition being filled (zero beyond what came so far) goes into the oldest
        // slot, which no sum needs any more; it becomes the newest once complete.
        const int next = newest + 1 == partitions ? 0 : newest + 1;
        float* xRe = inputRe.get() + (size_t) next * b;
        float* xIm = inputIm.get() + (size_t) next * b;
        // The twin's spectrum of this slot is this call's only while the call is one piece.
        transformInput (next, m == n ? twin : nullptr);
        // The current partition's product is added to a copy, because later calls within this
        // partition need the past sum unchanged.
        std::memcpy (sumRe.get(), pastRe.get(), sizeof (float) * b);
        std::memcpy (sumIm.get(), pastIm.get(), sizeof (float) * b);
        multiplyAdd (sumRe.get(), sumIm.get(), xRe, xIm, responseRe.get(), responseIm.get());
        fft.inverse (sumRe.get(), sumIm.get(), result.get(), work.get());
        // The first half of the result holds wrapped-around products and is dropped. From the
        // second half only these m samples are taken, as later ones still lack their input.
        std::memcpy (out + done, result.get() + partition + position, sizeof (float) * (size_t) m);

        position += m;
        done += m;
        if (position == partition)
            completePartition();
    }
}

void PartitionedConvolver::processDelayed (const float* in, float* out, int n, const PartitionedConvolver* twin) noexcept
{
    const auto b = (size_t) bins;
    for (int done = 0; done < n;)
    {
        const int m = std::min (n - done, partition - position);
        std::memcpy (time.get() + partition + position, in + done, sizeof (float) * (size_t) m);
        // Reads what the previous partition's end left in pending, or silence during the first
        // partition after a reset.
        std::memcpy (out + done, pending.get() + position, sizeof (float) * (size_t) m);
        position += m;
        done += m;
        if (position < partition)
            continue;

        // A complete partition: its output, with every older partition's, plays during the next one.
        const int next = newest + 1 == partitions ? 0 : newest + 1;
        transformInput (next, m == n ? twin : nullptr);
        std::fill (sumRe.get(), sumRe.get() + bins, 0.0f);
        std::fill (sumIm.get(), sumIm.get() + bins, 0.0f);
        for (int p = 0; p < partitions; ++p)
        {
            // Here the partition just completed is itself part of the sum, so ages count from next
            // and p = 0 reads the slot written above.
            const auto slot = (size_t) slotOf (next, p) * b, h = (size_t) p * b;
            multiplyAdd (sumRe.get(), sumIm.get(), inputRe.get() + slot, inputIm.get() + slot, responseRe.get() + h,
                         responseIm.get() + h);
        }
        fft.inverse (sumRe.get(), sumIm.get(), result.get(), work.get());
        // Overwriting pending is possible only now: position has reached the end, so its last
        // sample has already gone to out.
        std::memcpy (pending.get(), result.get() + partition, sizeof (float) * (size_t) partition);
        completePartition();
    }
}
