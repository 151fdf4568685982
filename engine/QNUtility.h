#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** Process-wide helpers shared by every plug-in instance: the display name of
    a MIDI note, the pseudo-random generator that every humaniser draws from,
    the pitch-ratio table and the count of live processors.

    Threading:
    - getNoteName() allocates its result; message thread (or any non-audio thread).
    - nextRandom() and randomOffset() may be called from any thread, including the
      audio threads of several instances at once. The generator's three words sit
      behind a spin lock that is held only for the few instructions of one step
      (never while anything else happens), so a draw waits at most for another draw.
    - fillPowerOf2Table() is called by the processor constructor (message thread);
      getPitchRatio() may be called from any thread and never allocates or locks.
    - instanceCount and hasInited are atomics.
*/
class QNUtility
{
public:
    /** The display name of a MIDI note: the sharp note name, the octave (key 24 is
        octave 0, so 60 is "C3(60)") and the note number in parentheses. */
    static juce::String getNoteName (int note);

    //==============================================================================
    /** The three words of the shared generator. */
    struct RandomState
    {
        uint64_t x, y, z;
    };

    /** The state the generator starts from when the process starts. */
    static constexpr RandomState initialRandomState { 123456789u, 362436069u, 521288629u };

    /** Advances the shared generator by one step and returns the draw (the new third word).
        Consecutive calls from one thread see the xorshift sequence exactly; calls from
        several threads each get a distinct step of that one sequence. */
    static uint64_t nextRandom() noexcept;

    /** A humanisation offset in -range..range: (draw mod (2 range + 1)) - range, using one
        draw. A range of 0 (or less) gives 0 and still uses a draw. */
    static int randomOffset (int range) noexcept;

    /** A copy of the generator state, read atomically with respect to draws. */
    static RandomState getRandomState() noexcept;

    /** Replaces the generator state (for reproducible runs and tests). */
    static void setRandomState (RandomState newState) noexcept;

    //==============================================================================
    /** Number of entries in PowerOf2_: -2400..+2400 cents in 1-cent steps. */
    static constexpr int powerOf2Size = 4801;

    /** Pitch ratios in 1-cent steps: entry i = 2^((i - 2400) / 1200), entry 4800 = 4.
        Filled once by fillPowerOf2Table(); read it through getPitchRatio(). */
    static std::array<float, powerOf2Size> PowerOf2_;

    /** True once PowerOf2_ has been filled. */
    static std::atomic<bool> hasInited;

    /** Fills PowerOf2_ unless it is already filled; safe to call from several threads. */
    static void fillPowerOf2Table();

    /** The pitch ratio of s semitones: for -24 <= s <= 24 the PowerOf2_ entry of the whole
        cents of s (truncated toward zero), otherwise 2^(s / 12). Before the table is filled
        the same entry value is computed directly. */
    static float getPitchRatio (float semitones) noexcept;

    /** x[i] = x[i] * gain for i < n, four values at a time where the processor
        allows; the results equal those of the plain loop. */
    static void multiply (float* x, float gain, int n) noexcept;
    /** x[i] = x[i] * gain / divisor (rounded as written) for i < n, four values
        at a time where the processor allows. */
    static void multiplyDivide (float* x, float gain, float divisor, int n) noexcept;
    /** True where the processor runs AVX2 (read once when the library loads; any thread). */
    static bool hasAvx2() noexcept;

    //==============================================================================
    /** Number of live processors: raised at the end of each processor constructor,
        lowered by its destructor. */
    static std::atomic<int> instanceCount;

private:
    static float powerOf2Entry (int index) noexcept;

    /** Holds the generator lock for one scope; constant-initialised so that draws
        made by static initialisers elsewhere are safe too. */
    struct RandomLock
    {
        RandomLock() noexcept;
        ~RandomLock() noexcept;
    };

    static constinit std::atomic<bool> randomBusy;
    static constinit uint64_t mx_, my_, mz_;
};
