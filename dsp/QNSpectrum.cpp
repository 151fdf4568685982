/*
 * Turns the signal before and after the equaliser's filters into smoothed spectra for drawing, and
 * meters output peaks on the way. As blocks arrive, updateHistory, scaleOutput and collectSpectrum
 * feed the level histories and let the collectors fill raw frames in the rings. analysePending
 * later drains the rings through analyse, which transforms a frame, resamples it to a logarithmic
 * frequency grid, smooths it and queues it for getHistoryData. Both sides share the interpolator
 * and scratch buffers, so only one analysis may run at a time, and setHistorySampleRate, which
 * resizes them, must not overlap it.
 */
#include "QNSpectrum.h"

#include "BlockExtrema.h"
#include "RingSlots.h"

// Must stand before the include: it silences Boost's notice that this spline header is deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS 1
#include <boost/math/interpolators/cubic_b_spline.hpp>

#include <algorithm>
#include <cmath>

FFTBuffer::FFTBuffer (int length) : frameLength (length), slots ((size_t) (numSlots * length), 1.0e-12) {}

int FFTBuffer::getNumReady() const noexcept
{
    return RingSlots::ready (writePosition.load(), readPosition.load(), numSlots);
}

int FFTBuffer::getFreeSpace() const noexcept
{
    return RingSlots::space (writePosition.load(), readPosition.load(), numSlots);
}

// The copy ends before writePosition moves on, so the reader cannot meet a half-written frame. A
// full queue refuses the new frame and keeps the older ones, since only the reader moves
// readPosition.
bool FFTBuffer::push (const double* frame) noexcept
{
    if (getFreeSpace() <= 0)
        return false;
    const int w = writePosition.load();
    std::copy (frame, frame + frameLength, slots.begin() + (long) w * frameLength);
    writePosition.store ((w + 1) % numSlots);
    return true;
}

const double* FFTBuffer::peek() const noexcept
{
    return getNumReady() > 0 ? slots.data() + (size_t) readPosition.load() * (size_t) frameLength : nullptr;
}

void FFTBuffer::pop() noexcept
{
    if (getNumReady() > 0)
        readPosition.store ((readPosition.load() + 1) % numSlots);
}

//==============================================================================
FFTFrameCollector::FFTFrameCollector (int size, int hopSamples) : fftSize (size), hop (std::max (hopSamples, size)) {}

//==============================================================================
namespace
{
// Log10 of 20 and of 20000, the grid's ends in Hz: three decades, which 501 points divide into
// steps of 0.006, a factor of about 1.014 between neighbours.
constexpr float spectrumMinFreqLog10 = 1.30103f;
constexpr float spectrumMaxFreqLog10 = 4.30103f;
} // namespace

FFTResultInterpolator::FFTResultInterpolator (float rate, int points) : sampleRate (rate), numPoints (points)
{
    reInit();
}

// Larger sizes at higher rates keep a bin near 22 Hz wide: 44100 / 2048 is 21.5 Hz, 96000 / 4096
// and 192000 / 8192 are 23.4 Hz. A rate above 44100 Hz that is not within 0.1 Hz of a listed one,
// such as 50000, takes 8192.
int FFTResultInterpolator::fftSizeFor (float rate) noexcept
{
    if (rate < 44100.0f)
        return 1024;
    if (std::abs (rate - 44100.0f) < 0.1f || std::abs (rate - 48000.0f) < 0.1f)
        return 2048;
    if (std::abs (rate - 88200.0f) < 0.1f || std::abs (rate - 96000.0f) < 0.1f)
        return 4096;
    return 8192;
}

juce::dsp::FFT& FFTResultInterpolator::transform()
{
    if (fft == nullptr)
    {
        int order = 0;
        while ((1 << order) < fftSize)
            ++order;
        fft = std::make_unique<juce::dsp::FFT> (order);
    }
    return *fft;
}

void FFTResultInterpolator::reInit()
{
    fftSize = fftSizeFor (sampleRate);
    // The plan depends on the size alone: going from 44100 to 48000 Hz keeps it, going on to 96000
    // drops it.
    if (fft != nullptr && fft->getSize() != fftSize)
        fft.reset();
    window = std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize,
                                                                    juce::dsp::WindowingFunction<float>::blackmanHarris, true);
    binWidth = sampleRate / (float) fftSize;
    inverseBinWidth = 1.0f / binWidth;
    pointFrequencies.resize ((size_t) numPoints);
    pointBins.resize ((size_t) numPoints);
    const float step = numPoints > 1 ? (spectrumMaxFreqLog10 - spectrumMinFreqLog10) / (float) (numPoints - 1) : 0.0f;
    for (int k = 0; k < numPoints; ++k)
    {
        pointFrequencies[(size_t) k] = std::pow (10.0f, spectrumMinFreqLog10 + (float) k * step);
        // Points above half the rate are held at the last valid bin: at 32000 Hz a bin is 31.25
        // Hz, so 20 kHz would fall near bin 640 and becomes 512.
        pointBins[(size_t) k] = std::min (fftSize / 2, (int) std::floor (pointFrequencies[(size_t) k] / binWidth));
    }
    splitBin = std::min (fftSize / 2, (int) ((float) splitFrequency / binWidth));
}

//==============================================================================
void QNEQHistory::RawRing::prepare (int size)
{
    frameSize = size;
    slots.assign ((size_t) (numSlots * size), 0.0f);
    readCount = 0;
    writeCount = 0;
    letGoCount = 0;
    letGoTaken = 0;
    building = 0;
    // Slot 0 is under way and 1 to 7 are free, stacked so that 1 comes off first.
    numFree = numSlots - 1;
    for (int k = 0; k < numFree; ++k)
        freeSlots[(size_t) k] = numSlots - 1 - k;
}

bool QNEQHistory::RawRing::publish() noexcept
{
    const std::uint32_t w = writeCount.load (std::memory_order_relaxed);
    // The unsigned difference stays right when the counters wrap, and the slot index does too,
    // because 2^32 is a multiple of eight.
    if (w - readCount.load (std::memory_order_acquire) >= (std::uint32_t) numSlots - 1)
        return false;
    waiting[w % numSlots].store (building, std::memory_order_relaxed);
    // Release pairs with the acquire in peek(): a consumer that sees the new count also sees the
    // slot number and the frame's samples.
    writeCount.store (w + 1, std::memory_order_release);
    // The slots let go of since the last frame go on top of the free ones. One
    // is free now: eight slots, at most seven waiting, and a slot is let go of
    // before the read count passes it.
    const std::uint32_t g = letGoCount.load (std::memory_order_acquire);
    for (; letGoTaken != g; ++letGoTaken)
        freeSlots[(size_t) numFree++] = letGo[letGoTaken % numSlots].load (std::memory_order_relaxed);
    // While the analysis keeps up, slot 0 is published and 1 is built next; 0, popped meanwhile,
    // lands on top of the stack and is taken after 1.
    building = freeSlots[(size_t) --numFree];
    return true;
}

const float* QNEQHistory::RawRing::peek() const noexcept
{
    const std::uint32_t r = readCount.load (std::memory_order_relaxed);
    if (r == writeCount.load (std::memory_order_acquire))
        return nullptr;
    return slots.data() + (size_t) waiting[r % numSlots].load (std::memory_order_relaxed) * (size_t) frameSize;
}

// Call only after peek() gave a frame, as an empty ring is not checked for. If readCount moved
// before letGoCount, publish() could find room in the ring but no free slot to take.
void QNEQHistory::RawRing::pop() noexcept
{
    const std::uint32_t r = readCount.load (std::memory_order_relaxed);
    const std::uint32_t g = letGoCount.load (std::memory_order_relaxed);
    letGo[g % numSlots].store (waiting[r % numSlots].load (std::memory_order_relaxed), std::memory_order_relaxed);
    letGoCount.store (g + 1, std::memory_order_release);
    readCount.store (r + 1, std::memory_order_release);
}

QNEQHistory::QNEQHistory()
    : interpolator (44100.0f, 501),
      inputSpectrum (501, 0.0),
      outputSpectrum (501, 0.0),
      inputFrames (501),
      outputFrames (501),
      leftLevels (44100.0f, -70.0f, 50.0f, -70.0f, 4),
      rightLevels (44100.0f, -70.0f, 50.0f, -70.0f, 4)
{
    setHistorySampleRate (44100.0f);
}

// At an unchanged rate the grid is kept, but partial and waiting frames are still discarded. The
// smoothed spectra carry over; requestSmoothingReset() is what clears them.
void QNEQHistory::setHistorySampleRate (float rate)
{
    if (rate != interpolator.sampleRate || inputCollector == nullptr)
    {
        interpolator.sampleRate = rate;
        interpolator.reInit();
    }
    const int size = interpolator.fftSize;
    // At 44100 Hz this is 2940 samples against a frame of 2048, so the first 892 of a period are
    // passed over. The collector raises a hop shorter than the frame to the frame's length.
    const int hop = (int) (rate / framesPerSecond);
    inputCollector = std::make_unique<FFTFrameCollector> (size, hop);
    outputCollector = std::make_unique<FFTFrameCollector> (size, hop);
    rawInput.prepare (size);
    rawOutput.prepare (size);
    // Twice the frame, because the real transform works in place and writes its bins as pairs of
    // real and imaginary parts.
    work.assign ((size_t) (2 * size), 0.0f);
    magnitudes.assign ((size_t) interpolator.splitBin + 1, 0.0);
    points.assign ((size_t) numPoints, 0.0);
    // Applied once per analysed frame. At 44100 Hz the rise is about 0.993 and the fall about
    // 0.221, so a peak shows almost at once and then sinks over several frames.
    riseCoefficient = 1.0 - std::exp (-2200.0 / (0.01 * (double) rate));
    fallCoefficient = 1.0 - std::exp (-2200.0 / (0.2 * (double) rate));
}

// A block that scaleOutput has metered goes to collectSpectrum instead; here its samples would
// count towards the levels twice.
void QNEQHistory::updateHistory (const juce::dsp::AudioBlock<float>& block, bool isInput) noexcept
{
    if (! isInput && levelsEnabled.load (std::memory_order_relaxed))
        feedLevels (block, nullptr);
    collectSpectrum (block, isInput);
}

void QNEQHistory::scaleOutput (const juce::dsp::AudioBlock<float>& block, float gain, bool meter) noexcept
{
    if (meter && levelsEnabled.load (std::memory_order_relaxed))
        return feedLevels (block, &gain);
    const int n = (int) block.getNumSamples();
    for (int c = 0; c < std::min (2, (int) block.getNumChannels()); ++c)
        juce::FloatVectorOperations::multiply (block.getChannelPointer ((size_t) c), gain, n);
}

void QNEQHistory::feedLevels (const juce::dsp::AudioBlock<float>& block, const float* gain) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    if (n <= 0 || channels <= 0)
        return;
    float* l = block.getChannelPointer (0);
    float* r = channels > 1 ? block.getChannelPointer (1) : nullptr;
    const int perValue = std::max (1, (int) (44100.0f / levelRate));
    // A value falls due every perValue samples; it takes the peak up to
    // and including that sample.
    for (int i = 0; i < n;)
    {
        // With levelRate 50 a value spans 882 samples. If 800 are already counted, a block of 512
        // gives 82 to finish that value and 430 to start the next; the histories' running peak
        // bridges the blocks.
        const int take = std::min (n - i, perValue - levelCounter);
        if (gain != nullptr)
        {
            leftLevels.feed (blockextrema::scaleAndFindLargest (l + i, take, *gain));
            if (r != nullptr)
                rightLevels.feed (blockextrema::scaleAndFindLargest (r + i, take, *gain));
        }
        else if (r != nullptr)
        {
            const float* runs[2] = { l + i, r + i };
            float peaks[2];
            blockextrema::scan<2, 0> (runs, take, peaks);
            leftLevels.feed (peaks[0]);
            rightLevels.feed (peaks[1]);
        }
        else
        {
            const float* runs[1] = { l + i };
            float peak;
            blockextrema::scan<1, 0> (runs, take, &peak);
            leftLevels.feed (peak);
        }
        i += take;
        levelCounter += take;
        if (levelCounter >= perValue)
        {
            levelCounter = 0;
            leftLevels.insert();
            if (r != nullptr)
                rightLevels.insert();
        }
    }
}

// Only the first channel is analysed. While the collection is switched off the collector keeps its
// position, so the frame under way later continues with the new samples.
void QNEQHistory::collectSpectrum (const juce::dsp::AudioBlock<float>& block, bool isInput) noexcept
{
    const int n = (int) block.getNumSamples();
    if (n <= 0 || block.getNumChannels() == 0 || ! spectrumEnabled.load (std::memory_order_relaxed))
        return;
    auto& collector = isInput ? *inputCollector : *outputCollector;
    auto& ring = isInput ? rawInput : rawOutput;
    // Frames are built in place in the ring's free slot. A full ring drops
    // the frame (nobody has asked for the analysis lately): the slot stays
    // free and the next frame is built over it.
    collector.collect (block.getChannelPointer (0), n, [&ring] { return ring.freeSlot(); }, [&ring] { ring.publish(); });
}

void QNEQHistory::requestAnalysis()
{
    if (framesWaiting() && onAnalysisWanted)
        onAnalysisWanted();
}

void QNEQHistory::analysePending()
{
    // The smoothing memory belongs to this thread: a reset asked for elsewhere
    // happens here, before the next frame. Frames collected before it (the
    // view asked for none since) go with it.
    if (smoothingResetPending.exchange (false))
    {
        std::fill (inputSpectrum.begin(), inputSpectrum.end(), 0.0);
        std::fill (outputSpectrum.begin(), outputSpectrum.end(), 0.0);
        for (auto* ring : { &rawInput, &rawOutput })
            while (ring->peek() != nullptr)
                ring->pop();
    }
    for (int side = 0; side < 2; ++side)
    {
        auto& ring = side == 0 ? rawInput : rawOutput;
        while (const float* frame = ring.peek())
        {
            analyse (frame, side == 0);
            // Popped only after the analysis, since the frame lies in the ring's slot and the
            // producer may reuse it from here on.
            ring.pop();
        }
    }
}

void QNEQHistory::analyse (const float* frame, bool isInput)
{
    auto& ip = interpolator;
    const int size = ip.fftSize;
    std::copy (frame, frame + size, work.begin());
    std::fill (work.begin() + size, work.end(), 0.0f);
    ip.window->multiplyWithWindowingTable (work.data(), (size_t) size);
    ip.transform().performRealOnlyForwardTransform (work.data(), true);
    // Replaces the DC bin with almost nothing, so a constant offset in the signal does not lift
    // the low end of the curve.
    work[0] = 1.0e-14f;
    work[1] = 0.0f;

    auto magnitudeOf = [this] (int bin) { return std::hypot (work[(size_t) (2 * bin)], work[(size_t) (2 * bin + 1)]); };
    for (int i = 0; i <= ip.splitBin; ++i)
    {
        const float m = magnitudeOf (i);
        if (! std::isfinite (m))
        {
            skippedFrames.fetch_add (1);
            return;
        }
        magnitudes[(size_t) i] = (double) m;
    }

    // Up to 5 kHz the grid is mostly finer than the bins (about 0.3 Hz between points at 20 Hz),
    // so a spline through the magnitudes fills the gaps. Above it points lie some 70 Hz or more
    // apart and each reads a single bin.
    try
    {
        const boost::math::cubic_b_spline<double> spline (magnitudes.begin(), magnitudes.end(), 0.0, (double) ip.binWidth);
        for (int k = 0; k < numPoints; ++k)
        {
            const float f = ip.pointFrequencies[(size_t) k];
            if (f <= 5000.0f)
                points[(size_t) k] = (double) (float) spline (f);
            else
                points[(size_t) k] = (double) magnitudeOf (ip.pointBins[(size_t) k]);
        }
    }
    catch (const std::exception&)
    {
        skippedFrames.fetch_add (1);
        return;
    }

    auto& spectrum = isInput ? inputSpectrum : outputSpectrum;
    // Checked in full before any smoothing: one non-finite value would stay in the running
    // spectrum through every later frame.
    for (int k = 0; k < numPoints; ++k)
    {
        if (! std::isfinite (points[(size_t) k]))
        {
            skippedFrames.fetch_add (1);
            return;
        }
    }
    for (int k = 0; k < numPoints; ++k)
    {
        // A fall coefficient of 0.221 takes a stored 1.0 to 0.779 and then 0.607 when the input
        // drops to zero. The memory advances even if the full queue then drops this spectrum.
        const double c = points[(size_t) k] > spectrum[(size_t) k] ? riseCoefficient : fallCoefficient;
        spectrum[(size_t) k] = points[(size_t) k] * c + spectrum[(size_t) k] * (1.0 - c);
    }
    (isInput ? inputFrames : outputFrames).push (spectrum.data());
}

// Takes at most one spectrum per side, so a slow caller builds up a backlog. Only amplitudes are
// written; frequencies, points beyond the target's size and a side without a new frame keep what
// they had.
bool QNEQHistory::getHistoryData (std::vector<EQHistoryData>& input, std::vector<EQHistoryData>& output)
{
    bool any = false;
    for (int side = 0; side < 2; ++side)
    {
        auto& queue = side == 0 ? inputFrames : outputFrames;
        auto& target = side == 0 ? input : output;
        if (const double* frame = queue.peek())
        {
            const int count = std::min (numPoints, (int) target.size());
            for (int k = 0; k < count; ++k)
                target[(size_t) k].amplitude = (float) frame[k];
            queue.pop();
            any = true;
        }
    }
    return any;
}
