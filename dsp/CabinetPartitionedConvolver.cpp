/*
 * Turns a time response into scaled spectra and runs input through them by overlap-add, keeping
 * input spectra, the unfinished block and the sums owed to later samples between calls. process()
 * cuts a call at block boundaries and hands each piece to fullBlock() or partialBlock(); both
 * leave the same kind of overlap behind, so they can alternate. A finished block goes through
 * forwardBlock(), accumulate() and inverse(), which share the accumulators and timeBuffer, so a
 * result must be used before the next transform. prepare() has to come before process().
 */
#include "CabinetPartitionedConvolver.h"

#include <algorithm>
#include <cstring>

namespace
{
using FVO = juce::FloatVectorOperations;

// The transforms every engine runs, planned while the library loads, before
// any thread of ours plans.
[[maybe_unused]] const FFTPlan& plannedAtLoad = FFTPlan::get (CabinetPartitionedConvolver::fftSize);

/** Direct-form work (multiply-adds) below which a short call's head skips the transform pair. */
constexpr int directHeadLimit = 2048;

} // namespace

CabinetPartitionedConvolver::Response CabinetPartitionedConvolver::makeResponse (const juce::AudioBuffer<float>& source)
{
    juce::AudioBuffer<float> unit (1, 1);
    unit.setSample (0, 0, 1.0f);
    const auto& ir = (source.getNumChannels() > 0 && source.getNumSamples() > 0) ? source : unit;

    Response r;
    r.numChannels = std::min (2, ir.getNumChannels());
    const int length = ir.getNumSamples();
    // Rounds up so that a short last piece gets its own partition: 1000 frames give (1000 + 255) /
    // 256 = 4, and 257 give 2.
    r.numPartitions = (length + partition - 1) / partition;
    r.spectra.allocate ((size_t) r.numPartitions * (size_t) r.numChannels * 2 * binStride);
    // Zeros past a short response let the direct form read a full partition without checking the
    // length. These samples stay unscaled, since no transform touches them.
    r.head.assign ((size_t) r.numChannels * partition, 0.0f);

    const auto& fft = FFTPlan::get (fftSize);
    AlignedFloats time, work;
    time.allocate (fftSize);
    work.allocate ((size_t) fft.workSize());
    // A forward and inverse pair multiplies the signal by fftSize, so the factor 1/512 goes into
    // the response once here instead of into every block.
    const float scale = 1.0f / (float) fftSize;
    for (int ch = 0; ch < r.numChannels; ++ch)
    {
        const float* h = ir.getReadPointer (ch);
        std::copy (h, h + std::min (length, partition), r.head.begin() + (std::ptrdiff_t) ch * partition);
        for (int p = 0; p < r.numPartitions; ++p)
        {
            // Clears what the previous partition left, so that a shorter last one is followed by
            // zeros and not by old samples.
            time.clear();
            const int start = p * partition;
            std::copy (h + start, h + std::min (length, start + partition), time.data);
            // Partition comes first, then channel: each spectrum takes 2 * 264 = 528 floats, so
            // partition 3, channel 1 of a stereo response starts at (3 * 2 + 1) * 528 = 3696.
            float* re = r.spectra.data + ((size_t) p * (size_t) r.numChannels + (size_t) ch) * 2 * binStride;
            fft.forward (time.data, re, re + binStride, work.data);
            FVO::multiply (re, scale, numBins);
            FVO::multiply (re + binStride, scale, numBins);
        }
    }
    return r;
}

// Sizes the working buffers for two channels whatever process() gets later, then starts from
// silence. It replaces buffers that process() uses, so the two must not run at the same time.
void CabinetPartitionedConvolver::prepare (int partitions)
{
    // At least one slot, as history() takes a remainder by this count.
    maxPartitions = std::max (1, partitions);
    historySpectra.allocate ((size_t) maxPartitions * 2 * 2 * binStride);
    meets.assign ((size_t) maxPartitions, nullptr);
    for (int ch = 0; ch < 2; ++ch)
    {
        input[ch].assign (partition, 0.0f);
        overlap[ch].assign (partition, 0.0f);
        tail[ch].assign (partition, 0.0f);
        tailSpill[ch].assign (partition, 0.0f);
        accRe[ch].allocate (binStride);
        accIm[ch].allocate (binStride);
    }
    timeBuffer.allocate (fftSize);
    fft = &FFTPlan::get (fftSize);
    spectrumBuffer.allocate ((size_t) fft->workSize());
    reset();
}

void CabinetPartitionedConvolver::reset() noexcept
{
    historySpectra.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (input[ch].begin(), input[ch].end(), 0.0f);
        std::fill (overlap[ch].begin(), overlap[ch].end(), 0.0f);
    }
    newest = 0;
    position = 0;
    // tail and tailSpill keep their old contents: with this flag down, the next partial block
    // fills them before reading them.
    tailReady = false;
    // Both channels' state is silence now, hence equal, so the second can start as a mirror of the
    // first.
    mirrored = true;
    sameInput = sameSinceReset;
}

float* CabinetPartitionedConvolver::history (int age, int channel) noexcept
{
    // Adding maxPartitions keeps the remainder from going negative: with 4 slots and newest = 1,
    // age 2 gives (1 - 2 + 4) % 4 = 3.
    const int slot = (newest - age + maxPartitions) % maxPartitions;
    return historySpectra.data + ((size_t) slot * 2 + (size_t) channel) * 2 * binStride;
}

// Overwrites the channel's accumulators, so they need no clearing beforehand. The range may hold
// at most maxPartitions partitions: meets has no more room, and older ages would wrap round onto
// newer blocks.
void CabinetPartitionedConvolver::accumulate (const Response& response, int channel, int first, int last) noexcept
{
    // The first partition meets the newest block in the history when this runs
    // after the current block went in (first == 0), the block before it otherwise.
    const int shift = first;
    const int rc = std::min (channel, response.numChannels - 1);
    // For first = 1 and last = 4, partitions 1, 2 and 3 meet ages 0, 1 and 2, because the running
    // block has no slot yet.
    const int count = last - first;
    for (int p = first; p < last; ++p)
        meets[(size_t) (p - first)] = history (p - shift, channel);
    const float* h = response.re (first, rc);
    const size_t hStep = (size_t) response.numChannels * 2 * binStride;

    // Bins in registers, partitions inside: each sum is loaded and stored once.
    using V = juce::dsp::SIMDRegister<float>;
    constexpr int width = (int) V::SIMDNumElements;
    // The loop below has no scalar remainder, so whole registers must fill the stride: 264 / 4 =
    // 66 steps with registers of four floats.
    static_assert (binStride % width == 0);
    float* re = accRe[channel].data;
    float* im = accIm[channel].data;
    for (int k = 0; k < binStride; k += width)
    {
        V sumRe (0.0f), sumIm (0.0f);
        const float* hp = h + k;
        for (int j = 0; j < count; ++j, hp += hStep)
        {
            const float* x = meets[(size_t) j] + k;
            const V xr = V::fromRawArray (x), xi = V::fromRawArray (x + binStride);
            const V hr = V::fromRawArray (hp), hi = V::fromRawArray (hp + binStride);
            sumRe += xr * hr - xi * hi;
            sumIm += xr * hi + xi * hr;
        }
        sumRe.copyToRawArray (re + k);
        sumIm.copyToRawArray (im + k);
    }
}

void CabinetPartitionedConvolver::inverse (int channel) noexcept
{
    fft->inverse (accRe[channel].data, accIm[channel].data, timeBuffer.data, spectrumBuffer.data);
}

void CabinetPartitionedConvolver::forward (float* re, float* im) noexcept
{
    fft->forward (timeBuffer.data, re, im, spectrumBuffer.data);
}

// The caller advances newest first, since the result lands in the slot of age 0, and runs channel
// 0 before channel 1, whose shortcut reads the first one's finished spectrum.
void CabinetPartitionedConvolver::forwardBlock (int channel) noexcept
{
    float* re = history (0, channel);
    // The same block in both channels: the second takes the first one's spectrum (the same bits).
    if (channel == 1 && std::memcmp (input[0].data(), input[1].data(), sizeof (float) * partition) == 0)
    {
        std::memcpy (re, history (0, 0), sizeof (float) * 2 * binStride);
        return;
    }
    float* t = timeBuffer.data;
    std::memcpy (t, input[channel].data(), sizeof (float) * partition);
    // The padding makes the circular convolution a linear one: 256 samples through a partition of
    // 256 give 511, which fit in 512 without wrapping round.
    std::fill (t + partition, t + fftSize, 0.0f);
    forward (re, re + binStride);
}

// Runs only at a block boundary, where overlap holds everything that earlier blocks owe this one.
void CabinetPartitionedConvolver::fullBlock (const Response& response, const float* const* in, float* const* out, int offset,
                                      int numChannels) noexcept
{
    newest = (newest + 1) % maxPartitions;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The input is copied before out is written, which lets both be the same buffer.
        std::memcpy (input[ch].data(), in[ch] + offset, sizeof (float) * partition);
        forwardBlock (ch);
        accumulate (response, ch, 0, response.numPartitions);
        inverse (ch);
        float* o = out[ch] + offset;
        const float* y = timeBuffer.data;
        float* ov = overlap[ch].data();
        for (int t = 0; t < partition; ++t)
        {
            // overlap is read before it is replaced: the first half of the result completes this
            // block, the second waits for the next.
            o[t] = y[t] + ov[t];
            ov[t] = y[partition + t];
        }
    }
}

// Outputs count samples from position on as the sum of two parts: tail, worked out once per block,
// and the block's own samples so far through the first partition. The piece must not run past the
// end of the block.
void CabinetPartitionedConvolver::partialBlock (const Response& response, const float* const* in, float* const* out,
                                         int offset, int count, int numChannels) noexcept
{
    if (! tailReady)
    {
        // What the blocks before this one add to it, and to the next.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (response.numPartitions > 1)
            {
                accumulate (response, ch, 1, response.numPartitions);
                inverse (ch);
            }
            else
            {
                // A single partition has nothing behind the head, but timeBuffer may still hold an
                // old transform, which would be added below.
                timeBuffer.clear();
            }
            // The first half is due in this block together with the overlap. The second falls in
            // the next block and waits in tailSpill until this one is complete.
            FVO::add (tail[ch].data(), overlap[ch].data(), timeBuffer.data, partition);
            FVO::copy (tailSpill[ch].data(), timeBuffer.data + partition, partition);
        }
        tailReady = true;
    }

    const int end = position + count;
    // Estimates the direct form's multiply-adds, about position + count / 2 per output sample.
    // From position 0, 64 samples give 64 * 32 = 2048 and stay direct; 65 give 65 * 33 = 2145 and
    // take the transforms.
    const bool direct = count * (position + (count + 1) / 2) <= directHeadLimit;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = input[ch].data();
        // Stored before o is written, for calls in place. Past end, x may still hold samples of an
        // earlier block, which neither path below reads.
        std::memcpy (x + position, in[ch] + offset, sizeof (float) * (size_t) count);
        float* o = out[ch] + offset;
        const float* t0 = tail[ch].data();
        if (direct)
        {
            const float* h = response.head.data() + (size_t) std::min (ch, response.numChannels - 1) * partition;
            for (int t = position; t < end; ++t)
            {
                float sum = 0.0f;
                // Stopping at t keeps the sum inside this block, as older samples are already in
                // tail: sample 2 gets h[0] x[2] + h[1] x[1] + h[2] x[0].
                for (int i = 0; i <= t; ++i)
                    sum += h[i] * x[t - i];
                o[t - position] = t0[t] + sum;
            }
        }
        else
        {
            // The block so far, zero-padded, through the first partition.
            float* b = timeBuffer.data;
            std::memcpy (b, x, sizeof (float) * (size_t) end);
            std::fill (b + end, b + fftSize, 0.0f);
            // The accumulators serve as scratch here: they take the input's spectrum, then its
            // product with the response, which is where inverse() looks for it.
            float* re = accRe[ch].data;
            float* im = accIm[ch].data;
            forward (re, im);
            const int rc = std::min (ch, response.numChannels - 1);
            const float* hr = response.re (0, rc);
            const float* hi = response.im (0, rc);
            for (int k = 0; k < numBins; ++k)
            {
                // Both halves are saved first, because the next line overwrites re[k] while the
                // imaginary part still needs it.
                const float xr = re[k], xi = im[k];
                re[k] = xr * hr[k] - xi * hi[k];
                im[k] = xr * hi[k] + xi * hr[k];
            }
            inverse (ch);
            // b starts at the block's first sample, but those before position went out in earlier
            // calls.
            for (int t = position; t < end; ++t)
                o[t - position] = t0[t] + b[t];
        }
    }

    position = end;
    if (position < partition)
        return;

    // The block is complete: it joins the history, and its spill through the
    // first partition joins what the next block receives.
    newest = (newest + 1) % maxPartitions;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        forwardBlock (ch);
        // The other partitions' share is already in tailSpill, so only the first one is run. The
        // first half of its result is ignored, since those samples have gone out.
        accumulate (response, ch, 0, 1);
        inverse (ch);
        FVO::add (overlap[ch].data(), tailSpill[ch].data(), timeBuffer.data + partition, partition);
    }
    position = 0;
    tailReady = false;
}

// Has to run before the first channel takes in a piece that differs, as the copy is right only up
// to the last sample both channels shared.
void CabinetPartitionedConvolver::separate() noexcept
{
    if (! mirrored)
        return;
    // The second channel's state has been the first one's: it becomes its own again.
    for (int slot = 0; slot < maxPartitions; ++slot)
    {
        float* first = historySpectra.data + (size_t) slot * 2 * 2 * binStride;
        std::memcpy (first + 2 * binStride, first, sizeof (float) * 2 * binStride);
    }
    for (auto* state : { input, overlap, tail, tailSpill })
        std::copy (state[0].begin(), state[0].end(), state[1].begin());
    mirrored = false;
}

void CabinetPartitionedConvolver::process (const Response& response, int numSamples, const float* const* in,
                                    float* const* out, int numChannels) noexcept
{
    numChannels = juce::jlimit (1, 2, numChannels);
    // Both channels through the same response: while their inputs have been the same over all
    // the history the state holds, the second channel's state and output are the first one's.
    const bool canMirror = numChannels == 2 && response.numChannels == 1 && in[1] != out[0];
    // If the second input were the first output's buffer, writing one would change the other, so
    // that layout runs unmirrored, as do mono calls and stereo responses. Inputs are not compared
    // in these calls, so the run of equal samples starts again from zero.
    if (! canMirror)
    {
        separate();
        sameInput = 0;
    }
    for (int done = 0; done < numSamples;)
    {
        // No piece crosses a block boundary: from position 200, 300 samples run as 56, which
        // complete the block, and 244, which begin the next. From position 0, 600 run as 256, 256
        // and 88.
        const bool whole = position == 0 && numSamples - done >= partition;
        const int count = whole ? partition : std::min (numSamples - done, partition - position);
        if (canMirror)
        {
            // Bits are compared, not values, so 0.0 and -0.0 count as different. The counter stops
            // at sameSinceReset, so a long run of equal input cannot overflow it.
            if (std::memcmp (in[0] + done, in[1] + done, sizeof (float) * (size_t) count) == 0)
                sameInput = std::min (sameInput, sameSinceReset - count) + count;
            else
            {
                sameInput = 0;
                separate();
            }
        }
        const int own = mirrored ? 1 : numChannels;
        if (whole)
            fullBlock (response, in, out, done, own);
        else
            partialBlock (response, in, out, done, count, own);
        // mirrored can only be true here when canMirror is, as separate() has run otherwise, so a
        // second output exists.
        if (mirrored && out[1] != out[0])
            std::memcpy (out[1] + done, out[0] + done, sizeof (float) * (size_t) count);
        // position has already moved past this piece: with 4 partitions and position 100, the
        // check below asks for 4 * 256 + 100 = 1124 equal samples.
        done += count;
        // The history covers maxPartitions whole blocks and the current one so far.
        if (canMirror && ! mirrored && sameInput >= maxPartitions * partition + position)
            mirrored = true;
    }
}
