#pragma once

#include <cstddef>
#include <cstdint>

/** A read-only view of a sample's preloaded interleaved values, held in its
    database's arena (QNSampleArena) either as the packed file's own 16-bit PCM
    or as floats (24-bit files, heads crossed by a loop's crossfade, whole
    samples in memory mode). Reading converts 16-bit values to exactly the float
    that the packed-file reader gives for them (v / 32768).

    The view owns nothing: the pool points it at the arena while the database
    loads; it stays valid until the database is unloaded.

    Threading: read on any thread that may read the sample; set only by the
    sample-loading thread while audio processing is suspended. */
class QNSampleFrames
{
public:
    /** Scale of 16-bit values: 2^-15. */
    static constexpr float pcm16Scale = 3.0517578125e-05f;

    QNSampleFrames() = default;

    /** A view of count 16-bit values. */
    static QNSampleFrames ofPcm16 (const int16_t* values, size_t count) noexcept
    {
        QNSampleFrames f;
        f.values = values;
        f.count = values != nullptr ? count : 0;
        f.isPcm = values != nullptr ? 1 : 0;
        return f;
    }
    /** A view of count float values. */
    static QNSampleFrames ofFloats (const float* values, size_t count) noexcept
    {
        QNSampleFrames f;
        f.values = values;
        f.count = values != nullptr ? count : 0;
        return f;
    }

    /** Number of values (frames x channels). */
    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    /** Value i as float. */
    float operator[] (size_t i) const noexcept { return isPcm ? (float) pcm16()[i] * pcm16Scale : data()[i]; }

    /** The values when they are held as floats, else null (read them through operator[] or copyTo). */
    const float* data() const noexcept { return isPcm ? nullptr : static_cast<const float*> (values); }
    /** The values when they are held as 16-bit PCM, else null. */
    const int16_t* pcm16() const noexcept { return isPcm ? static_cast<const int16_t*> (values) : nullptr; }

    /** Writes values [first, first + n) as floats to out; the range must lie inside the view. */
    void copyTo (size_t first, size_t n, float* out) const noexcept
    {
        if (isPcm)
        {
            const int16_t* in = pcm16() + first;
            for (size_t i = 0; i < n; ++i)
                out[i] = (float) in[i] * pcm16Scale;
        }
        else
        {
            const float* in = data() + first;
            for (size_t i = 0; i < n; ++i)
                out[i] = in[i];
        }
    }

    /** Same values (compared as floats), whatever form each is held in. */
    bool operator== (const QNSampleFrames& other) const noexcept
    {
        if (count != other.count)
            return false;
        for (size_t i = 0; i < count; ++i)
            if ((*this)[i] != other[i])
                return false;
        return true;
    }

private:
    // A sample holds one of these: the form rides in the count's top bit, so the view is two words.
    const void* values = nullptr;
    size_t count : 63 = 0;
    size_t isPcm : 1 = 0;
};
