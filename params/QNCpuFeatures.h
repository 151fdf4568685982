#pragma once

/** The instruction sets the processor runs, each read once while the program
    (or the plug-in's library) loads, before any other static object of it is
    constructed. The kernels that have a wider form read one flag each: no
    audio thread waits on a first-use guard or asks the processor again.

    Threading: any thread; the flags never change. */
class QNCpuFeatures
{
public:
    /** AVX (eight floats in a vector). */
    static bool hasAvx() noexcept { return flags.avx; }
    /** AVX2. */
    static bool hasAvx2() noexcept { return flags.avx2; }
    /** FMA (fused multiply-adds on AVX vectors), whether or not AVX2 runs. */
    static bool hasFma() noexcept { return flags.fma; }
    /** AVX2 and FMA both. */
    static bool hasAvx2Fma() noexcept { return flags.avx2Fma; }
    /** AVX-512 foundation, double and quad words, and vector lengths, beside AVX2 and FMA. */
    static bool hasAvx512() noexcept { return flags.avx512; }

private:
    struct Flags
    {
        bool avx, avx2, fma, avx2Fma, avx512;
    };
    static const Flags flags;
    static Flags read() noexcept;
};
