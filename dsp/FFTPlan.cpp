#include "FFTPlan.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <new>
#include <mutex>

namespace
{
std::mutex& plansLock()
{
    static std::mutex lock;
    return lock;
}

/** Makes FFTW's planner serialise every planning call of the process (once). */
bool makePlannerThreadSafe()
{
    static const bool done = []
    {
        fftwf_make_planner_thread_safe();
        return true;
    }();
    return done;
}

// From the moment the library is loaded, before any thread (JUCE's spectrum
// among them) plans; plans made while other libraries load come here first.
[[maybe_unused]] const bool plannerIsThreadSafe = makePlannerThreadSafe();
} // namespace

const FFTPlan& FFTPlan::get (int n)
{
    makePlannerThreadSafe();
    // Plans live as long as the process: a handful of sizes, shared by every instance.
    static std::map<int, std::unique_ptr<FFTPlan>> plans;
    const std::lock_guard<std::mutex> g (plansLock());
    auto& plan = plans[n];
    if (plan == nullptr)
        plan.reset (new FFTPlan (n));
    return *plan;
}

void FFTPlan::FreeFloats::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

FFTPlan::Floats FFTPlan::allocate (size_t count)
{
    auto* p = fftwf_alloc_real (std::max<size_t> (count, 1));
    if (p == nullptr)
        throw std::bad_alloc();
    std::fill (p, p + std::max<size_t> (count, 1), 0.0f);
    return Floats (p);
}

FFTPlan::FFTPlan (int size) : n (size)
{
    // Planned on buffers of the alignment allocate() gives, with FFTW's estimate
    // (the same plan, and so the same rounding, on every run).
    auto time = allocate ((size_t) n), work = allocate ((size_t) workSize());
    auto* bins = reinterpret_cast<fftwf_complex*> (work.get());
    r2c = fftwf_plan_dft_r2c_1d (n, time.get(), bins, FFTW_ESTIMATE);
    c2r = fftwf_plan_dft_c2r_1d (n, bins, time.get(), FFTW_ESTIMATE);
    if (r2c == nullptr || c2r == nullptr)
        throw std::bad_alloc();
}

FFTPlan::~FFTPlan()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (r2c));
    fftwf_destroy_plan (static_cast<fftwf_plan> (c2r));
}

void FFTPlan::forward (const float* time, float* re, float* im, float* work) const noexcept
{
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (r2c), const_cast<float*> (time), reinterpret_cast<fftwf_complex*> (work));
    const int b = bins();
    for (int k = 0; k < b; ++k)
    {
        re[k] = work[2 * k];
        im[k] = work[2 * k + 1];
    }
}

void FFTPlan::inverse (const float* re, const float* im, float* time, float* work) const noexcept
{
    const int b = bins();
    for (int k = 0; k < b; ++k)
    {
        work[2 * k] = re[k];
        work[2 * k + 1] = im[k];
    }
    // The complex-to-real transform overwrites its input: the work buffer.
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (c2r), reinterpret_cast<fftwf_complex*> (work), time);
}
