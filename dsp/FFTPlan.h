#pragma once

#include <cstddef>
#include <memory>

/** Real FFTs of one power-of-two size through FFTW (single precision), the
    spectrum in split form: bins 0 to n/2 as an array of real parts and an
    array of imaginary parts, the form the convolutions multiply in. The
    transforms run interleaved (FFTW's vectorised kernels need the real and
    imaginary parts side by side: a third faster than its split-form plans)
    through a work buffer of the caller's, and are split or merged on the way.

    The plans of a size are made once per process and shared; FFTW's planner
    is made thread-safe first, as JUCE's FFT plans through the same library.
    The transforms run on any buffers made by allocate() (FFTW's alignment)
    and never allocate.

    Threading: get() and allocate() on any thread but the audio thread (they
    may allocate and take a lock); forward() and inverse() on any thread, at
    once on several. */
class FFTPlan
{
public:
    /** The plans of size n (a power of two, at least 2). */
    static const FFTPlan& get (int n);

    /** Floats aligned for the transforms, freed with the object. */
    struct FreeFloats
    {
        void operator() (float* p) const noexcept;
    };
    using Floats = std::unique_ptr<float[], FreeFloats>;
    /** count zeroed floats aligned for the transforms (count >= 1). */
    static Floats allocate (size_t count);

    int size() const noexcept { return n; }
    /** Bins of the spectrum: n / 2 + 1. */
    int bins() const noexcept { return n / 2 + 1; }

    /** Floats a work buffer of these transforms holds: 2 bins(). */
    int workSize() const noexcept { return 2 * bins(); }

    /** time (n samples, left as it was) to re and im; work: workSize() floats
        from allocate(), the caller's own. */
    void forward (const float* time, float* re, float* im, float* work) const noexcept;
    /** re and im (left as they were) to time, unscaled: n times the signal. */
    void inverse (const float* re, const float* im, float* time, float* work) const noexcept;

    ~FFTPlan();

private:
    explicit FFTPlan (int size);
    int n = 0;
    void* r2c = nullptr;
    void* c2r = nullptr;
};
