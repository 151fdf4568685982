/*
 * Draws random numbers from one xorshift generator shared by the process, turns semitones into
 * pitch ratios through a table in cents, and scales float buffers in place. Drawing, saving and
 * restoring the generator state take the same spin lock, so a saved state cannot mix words from
 * two steps. Pitch lookups work before the table is filled, because they then compute the entry
 * the table would hold. The scaling loops take the widest blocks first and leave the remainder to
 * a plain loop.
 */
#include "QNUtility.h"
#include "QNCpuFeatures.h"

#if defined(__SSE2__)
 #include <immintrin.h>
#endif

#include "QNSharedTables.h"

#include <cmath>
#include <mutex>

constinit uint64_t QNUtility::mx_ = QNUtility::initialRandomState.x;
constinit uint64_t QNUtility::my_ = QNUtility::initialRandomState.y;
constinit uint64_t QNUtility::mz_ = QNUtility::initialRandomState.z;
constinit std::atomic<bool> QNUtility::randomBusy { false };

std::array<float, QNUtility::powerOf2Size> QNUtility::PowerOf2_ {};
std::atomic<bool> QNUtility::hasInited { false };
std::atomic<int> QNUtility::instanceCount { 0 };

//==============================================================================
juce::String QNUtility::getNoteName (int note)
{
    // Floor division and non-negative remainder, so that notes below 24 get negative octaves.
    const int shifted = note - 24;
    // Adding 11 before dividing rounds negative octaves down: note 23 gives -(12 / 12) = -1 and
    // note 11 gives -(24 / 12) = -2, where plain division would give 0 and -1.
    const int octave = shifted >= 0 ? shifted / 12 : -((-shifted + 11) / 12);
    const int pitchClass = ((note % 12) + 12) % 12;

    return NOTE_NAMES()[pitchClass] + juce::String (octave) + "(" + juce::String (note) + ")";
}

//==============================================================================
QNUtility::RandomLock::RandomLock() noexcept
{
    // The lock is only ever held for a handful of instructions, so spinning
    // (without yielding) is cheaper than anything that could put the audio
    // thread to sleep.
    while (randomBusy.exchange (true, std::memory_order_acquire))
        while (randomBusy.load (std::memory_order_relaxed))
        {
        }
}

QNUtility::RandomLock::~RandomLock() noexcept
{
    randomBusy.store (false, std::memory_order_release);
}

uint64_t QNUtility::nextRandom() noexcept
{
    const RandomLock lock;

    uint64_t t = mx_ ^ (mx_ << 16);
    t ^= t >> 5;
    t ^= t << 1;

    mx_ = my_;
    my_ = mz_;
    // The two moves above must come first: mx_ and my_ now hold the former second and third words,
    // which this step mixes in.
    mz_ = t ^ mx_ ^ my_;
    return mz_;
}

int QNUtility::randomOffset (int range) noexcept
{
    // Drawn before the range check, so setting a range to 0 does not shift the sequence for later
    // draws.
    const auto draw = nextRandom();

    // A negative range would turn the modulus into a huge unsigned number.
    if (range <= 0)
        return 0;

    // Widened before doubling, so a large range cannot overflow int. A range of 10 gives a span of
    // 21, remainders 0..20 and offsets -10..10.
    const auto span = 2 * (uint64_t) range + 1;
    return (int) ((int64_t) (draw % span) - (int64_t) range);
}

QNUtility::RandomState QNUtility::getRandomState() noexcept
{
    const RandomLock lock;
    return { mx_, my_, mz_ };
}

void QNUtility::setRandomState (RandomState newState) noexcept
{
    const RandomLock lock;
    mx_ = newState.x;
    my_ = newState.y;
    mz_ = newState.z;
}

//==============================================================================
float QNUtility::powerOf2Entry (int index) noexcept
{
    if (index == powerOf2Size - 1)
        return 4.0f;

    return std::pow (2.0f, (float) (index - 2400) / 1200.0f);
}

void QNUtility::fillPowerOf2Table()
{
    static std::once_flag once;

    std::call_once (once, []
    {
        for (int i = 0; i < powerOf2Size; ++i)
            PowerOf2_[(size_t) i] = powerOf2Entry (i);

        // Stored after the loop with release order, so a reader that sees true also sees the
        // filled entries.
        hasInited.store (true, std::memory_order_release);
    });
}

float QNUtility::getPitchRatio (float semitones) noexcept
{
    // NaN fails this test and so does not reach the integer conversion or the table index.
    if (semitones >= -24.0f && semitones <= 24.0f)
    {
        const int index = 2400 + (int) (semitones * 100.0f);

        if (hasInited.load (std::memory_order_acquire))
            return PowerOf2_[(size_t) index];

        return powerOf2Entry (index);
    }

    return (float) std::exp2 ((double) semitones / 12.0);
}

//==============================================================================
void QNUtility::multiply (float* x, float gain, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps (gain);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, _mm_mul_ps (_mm_loadu_ps (x + i), g));
#endif
    for (; i < n; ++i)
        x[i] *= gain;
}

#if defined(__SSE2__)
namespace
{
/** multiplyDivide's frames eight at a time (the same operations on each value); returns how many it did. */
__attribute__ ((target ("avx2"))) int multiplyDivideEight (float* x, float gain, float divisor, int n) noexcept
{
    const __m256 g = _mm256_set1_ps (gain), d = _mm256_set1_ps (divisor);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, _mm256_div_ps (_mm256_mul_ps (_mm256_loadu_ps (x + i), g), d));
    return i;
}
} // namespace
#endif

bool QNUtility::hasAvx2() noexcept
{
    return QNCpuFeatures::hasAvx2();
}

void QNUtility::multiplyDivide (float* x, float gain, float divisor, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // The AVX2 routine may run only behind this check. With n = 15 it handles 8 values, the
    // four-wide loop 4 more and the plain loop the last 3.
    if (hasAvx2())
        i = multiplyDivideEight (x, gain, divisor, n);
    const __m128 g = _mm_set1_ps (gain), d = _mm_set1_ps (divisor);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, _mm_div_ps (_mm_mul_ps (_mm_loadu_ps (x + i), g), d));
#endif
    for (; i < n; ++i)
        x[i] = x[i] * gain / divisor;
}
