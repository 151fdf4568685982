#pragma once

#include "FFTPlan.h"

#include <vector>

/** Uniformly partitioned convolution of one channel with one response:
    overlap-save over FFTs of twice the partition, the spectra of past input
    partitions kept in a frequency-domain delay line.

    Two ways to run:
    - without latency: every call's output includes that call's own input. The
      part of the response beyond its first partition acts on past partitions
      only and is summed once per partition; the first partition is applied to
      the partition being filled at every call (a call that fills a whole
      partition costs one transform each way).
    - delayed by one partition (the tail of a longer response that starts one
      partition in): the output of a partition of input plays during the next
      one, computed once when the partition is complete.

    Everything is made by the constructor; process() and reset() never
    allocate and take no lock.

    Threading: construction off the audio thread; then one thread at a time. */
class PartitionedConvolver
{
public:
    /** response: length samples (at least 1), scaled by gain; partition: a power
        of two of at least 16 samples. */
    PartitionedConvolver (const float* response, int length, int partition, bool delayed, float gain = 1.0f);

    /** Clears the input history and the output still to come. */
    void reset() noexcept;

    /** Convolves n samples of in into out (which may be in). twin: null, or a
        convolver of the same partitioning that has just convolved the same n
        samples with the same input since its reset or for at least the last
        two partitions: its input spectrum (the same bits) is taken instead of
        transforming the input again. */
    void process (const float* in, float* out, int n, const PartitionedConvolver* twin = nullptr) noexcept;

    int getPartition() const noexcept { return partition; }

private:
    /** Complex multiply-adds over the bins: (accRe, accIm) += (xRe, xIm) * (hRe, hIm). */
    void multiplyAdd (float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe,
                      const float* hIm) const noexcept;
    /** The spectrum slot of the input partition `age` partitions before the one in slot base. */
    int slotOf (int base, int age) const noexcept;
    void processNow (const float* in, float* out, int n, const PartitionedConvolver* twin) noexcept;
    void processDelayed (const float* in, float* out, int n, const PartitionedConvolver* twin) noexcept;
    /** The input spectrum of slot from the twin, or transformed from the current input. */
    void transformInput (int slot, const PartitionedConvolver* twin) noexcept;
    /** Ends a partition: the next slot becomes the newest, the input moves back by one partition. */
    void completePartition() noexcept;

    const FFTPlan& fft;
    const int partition, bins, partitions;
    const bool delayed;
    /** Whether the products run eight bins a step (AVX), chosen once when built. */
    const bool wide;
    /** The response's spectra (partitions x bins, real then imaginary), scaled by 1 / FFT size. */
    FFTPlan::Floats responseRe, responseIm;
    /** The input spectra, one slot per partition; newest: the last complete partition. */
    FFTPlan::Floats inputRe, inputIm;
    int newest = 0;
    /** The previous and the current input partition, in that order. */
    FFTPlan::Floats time;
    /** Fill position in the current partition. */
    int position = 0;
    /** Without latency: the past partitions' sum for the current partition. */
    FFTPlan::Floats pastRe, pastIm;
    /** Transform scratch: the sum to invert and its result. */
    FFTPlan::Floats sumRe, sumIm, result;
    /** Delayed: the output of the last complete partition, played during the current one. */
    FFTPlan::Floats pending;
    /** The transforms' work buffer. */
    FFTPlan::Floats work;
};
