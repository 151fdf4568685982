#pragma once

#include "QNWaveHistory.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** One point of a spectrum handed to the equaliser view. */
struct EQHistoryData
{
    float frequency = 0.0f;
    float amplitude = 0.0f;
};

/** A lock-free single-writer, single-reader queue of spectra: 32 slots of
    `frameLength` doubles (at most 31 waiting), every value 1e-12 at first.
    Threading: push() on one thread, the read side on one other. */
class FFTBuffer
{
public:
    explicit FFTBuffer (int frameLength);

    /** Copies a frame in; false (frame dropped) when the queue is full. */
    bool push (const double* frame) noexcept;
    /** Frames ready to read. */
    int getNumReady() const noexcept;
    /** Free slots (one always stays free). */
    int getFreeSpace() const noexcept;
    /** The oldest ready frame, or null. */
    const double* peek() const noexcept;
    /** Releases the oldest frame. */
    void pop() noexcept;

    static constexpr int numSlots = 32;

private:
    int frameLength;
    std::vector<double> slots;
    std::atomic<int> readPosition { 0 }, writePosition { 0 };
};

/** Collects the samples of one side into frames: of every period of `hop`
    samples the last fftSize samples form a frame. The frame is built where
    the caller says: frameStart() gives the place of the frame under way
    (fftSize floats that must keep what was written there until the frame
    ends), and frameDone() is called as each frame is complete.
    Threading: one thread (the audio thread). */
class FFTFrameCollector
{
public:
    FFTFrameCollector (int fftSize, int hop);

    /** Feeds n samples. */
    template <class FrameStart, class FrameDone>
    void collect (const float* samples, int n, FrameStart&& frameStart, FrameDone&& frameDone) noexcept
    {
        const int windowStart = hop - fftSize;
        int offset = 0;
        while (n > 0)
        {
            const int p = fill + n;
            if (p <= windowStart)
            {
                fill = p;
                return;
            }
            const int take = std::min (n, hop - fill); // samples up to the period's end
            const int from = std::max (fill, windowStart); // the first period position inside the window
            if (fill + take > from)
                std::copy (samples + offset + (from - fill), samples + offset + take, frameStart() + (from - windowStart));
            if (fill + take >= hop)
            {
                fill = 0;
                frameDone();
            }
            else
            {
                fill += take;
            }
            offset += take;
            n -= take;
        }
    }

    int fftSize;
    int hop;
    int fill = 0;
};

/** The FFT, window and frequency grid of the spectrum analysis. */
class FFTResultInterpolator
{
public:
    FFTResultInterpolator (float rate, int points);

    /** Recomputes everything from the rate and the point count (allocates). The
        transform of a new size is left to its first use (transform()). */
    void reInit();
    /** fftSize for a rate. */
    static int fftSizeFor (float rate) noexcept;

    /** The transform of fftSize points, planned on the first call after a change
        of size (allocates then): a spectrum nobody looks at costs no plan. The
        thread of the analysis. */
    juce::dsp::FFT& transform();

    float sampleRate;
    int numPoints;
    int fftSize = 2048;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    std::vector<float> pointFrequencies;
    std::vector<int> pointBins;
    int splitFrequency = 5000;
    int splitBin = 0;
    float binWidth = 0.0f, inverseBinWidth = 0.0f;
};

/** The analysis side of the equaliser: smoothed magnitude spectra of the
    block before and after the filters on 501 log-spaced points from 20 Hz to
    20 kHz, 15 per second per side, and output peak levels 50 times a second.

    The audio thread only collects samples: each frame is built in place in a
    preallocated ring and the analysis (window, FFT, spline, smoothing) runs
    on a worker (analysePending), which pushes the spectra into the two queues
    the view reads. The view asks for the analysis at its tick
    (requestAnalysis), so the audio thread wakes no other thread. Frames with
    non-finite magnitudes are skipped.

    Threading: updateHistory on the audio thread; analysePending on one
    worker thread (onAnalysisWanted tells it that frames wait);
    requestAnalysis and getHistoryData on the view's thread;
    setHistorySampleRate while no audio runs. */
class QNEQHistory
{
public:
    QNEQHistory();
    virtual ~QNEQHistory() = default;

    /** Feeds a block: before the filters (isInput) or after them. Audio thread. */
    void updateHistory (const juce::dsp::AudioBlock<float>& block, bool isInput) noexcept;
    /** The output's last step: multiplies the first two channels by gain and,
        when `meter` is set and the levels are on, feeds the output levels
        from the products in the same pass. Audio thread. */
    void scaleOutput (const juce::dsp::AudioBlock<float>& block, float gain, bool meter) noexcept;
    /** Feeds the spectrum collection alone (the levels of a block scaleOutput metered). Audio thread. */
    void collectSpectrum (const juce::dsp::AudioBlock<float>& block, bool isInput) noexcept;
    /** Takes the oldest spectrum of each side that has one; false when none. */
    bool getHistoryData (std::vector<EQHistoryData>& input, std::vector<EQHistoryData>& output);
    /** Analyses the frames waiting in the rings. Worker thread. */
    void analysePending();
    /** Re-prepares for a rate (collectors emptied, smoothing coefficients). Preparation only. */
    void setHistorySampleRate (float rate);

    /** Tells the worker, through onAnalysisWanted, when frames wait for the
        analysis. View's thread. */
    void requestAnalysis();
    /** True while frames wait for the analysis. Any thread. */
    bool framesWaiting() const noexcept { return rawInput.hasFrames() || rawOutput.hasFrames(); }

    /** Asks for analysePending on the worker (requestAnalysis calls it). */
    std::function<void()> onAnalysisWanted;

    /** Asks the analysis to start its smoothing afresh: the next frame it
        analyses forgets the magnitudes carried from earlier frames, and the
        frames waiting when it next runs are dropped. Any thread. */
    void requestSmoothingReset() noexcept { smoothingResetPending.store (true); }

    float levelRate = 50.0f;
    /** Switches of the output level rings and of the spectrum collection; the
        audio thread reads them at every block, a view may write them at any time. */
    std::atomic<bool> levelsEnabled { true };
    std::atomic<bool> spectrumEnabled { true };
    float framesPerSecond = 15.0f;
    int numPoints = 501;
    FFTResultInterpolator interpolator;
    std::unique_ptr<FFTFrameCollector> inputCollector, outputCollector;
    std::vector<double> inputSpectrum, outputSpectrum;
    FFTBuffer inputFrames, outputFrames;
    QNWaveHistory leftLevels, rightLevels;
    double riseCoefficient = 0.0, fallCoefficient = 0.0;
    std::atomic<int> skippedFrames { 0 };

private:
    std::atomic<bool> smoothingResetPending { false };
    /** Raw frames waiting for the analysis, per side: eight slots, at most
        seven frames waiting and one under way. Slots go round through two
        single-producer, single-consumer queues of slot numbers: the waiting
        frames (in order) and the slots the consumer has let go of. The
        producer builds its next frame in the slot let go of last, so while
        the analysis keeps up two slots take turns and stay in the cache,
        instead of the frames walking through all eight. */
    struct RawRing
    {
        static constexpr int numSlots = 8;
        std::vector<float> slots;
        int frameSize = 0;
        void prepare (int size);
        /** The slot the producer builds its next frame in: never one the
            consumer may read, even while the ring is full. Producer side. */
        float* freeSlot() noexcept { return slots.data() + (size_t) building * (size_t) frameSize; }
        /** Hands the free slot's frame to the consumer; false (the frame
            dropped, the slot still free) when seven wait. Producer side. */
        bool publish() noexcept;
        const float* peek() const noexcept;
        void pop() noexcept;
        bool hasFrames() const noexcept { return readCount.load() != writeCount.load(); }

    private:
        // Counters run on; an entry is at count % numSlots.
        std::array<std::atomic<int>, numSlots> waiting {}, letGo {};
        std::atomic<std::uint32_t> readCount { 0 }, writeCount { 0 }, letGoCount { 0 };
        // The producer's own: the slot under way and the free slots, the last one let go of on top.
        int building = 0;
        std::array<int, numSlots> freeSlots {};
        int numFree = 0;
        std::uint32_t letGoTaken = 0;
    };

    void analyse (const float* frame, bool isInput);
    /** Feeds the output levels; with a gain, scales the samples first, in the same pass. */
    void feedLevels (const juce::dsp::AudioBlock<float>& block, const float* gain) noexcept;

    RawRing rawInput, rawOutput;
    std::vector<float> work;
    std::vector<double> magnitudes, points;
    int levelCounter = 0;
};
