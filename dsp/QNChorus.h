#pragma once

#include "QNAmpModule.h"

#include <atomic>
#include <memory>
#include <mutex>

/** Stereo chorus over the toolkit's chorus (base delay 6000 samples, wet
    output only, mixed in at half level): the left input feeds both delay
    lines, whose outputs go to the left and right channels.

    The toolkit keeps one sample rate for the whole process; this block never
    sets it. Each chorus tunes its own modulators from the rate it was given
    (and has them ignore the toolkit's rate notices), so instances at
    different rates do not mis-tune each other. Toolkit objects are created,
    destroyed and re-rated under one process-wide lock (stkLock()).

    Threading: construction, destruction and setSampleRate() off the audio
    thread; setModFrequency() / setModDepth() from any thread (atomics, taken
    over at the next block); process() and reset() on the audio thread. */
class QNChorus : public AmpProcessor
{
public:
    QNChorus();
    ~QNChorus() override;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Retunes the modulators for this rate (rates at or below 0 are ignored). */
    void setSampleRate (float rate) override;
    /** Clears both delay lines and the last outputs. */
    void reset() override;

    /** Modulation frequency in Hz (the second modulator runs 1.1111 times faster); NaN ignored. */
    void setModFrequency (float hz);
    /** Modulation depth, held within 0..0.3 so the delays stay inside their lines; NaN ignored. */
    void setModDepth (float depth);

    float getModFrequency() const noexcept { return frequency.load(); }
    float getModDepth() const noexcept { return depth.load(); }

    /** The lock around every creation, destruction and re-rating of toolkit objects in the process. */
    static std::mutex& stkLock();

    /** Delay of the first line in samples for the last processed sample (for checks). */
    double getFirstDelay() const noexcept;

private:
    struct Engine;
    void applySettings() noexcept;

    std::unique_ptr<Engine> engine;
    std::atomic<float> frequency { 0.1f };
    std::atomic<float> depth { 0.05f };
    std::atomic<bool> dirty { true };
};
