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

// FFTW's planner serialises every planning call of the process from the moment
// the library is loaded, before any thread (JUCE's spectrum among them) plans.
const bool plannerIsThreadSafe = []
{
    fftwf_make_planner_thread_safe();
    return true;
}();
} // namespace

const FFTPlan& FFTPlan::get (int n)
{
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
    auto time = allocate ((size_t) n), re = allocate ((size_t) bins()), im = allocate ((size_t) bins());
    fftwf_iodim dim { n, 1, 1 };
    r2c = fftwf_plan_guru_split_dft_r2c (1, &dim, 0, nullptr, time.get(), re.get(), im.get(), FFTW_ESTIMATE);
    c2r = fftwf_plan_guru_split_dft_c2r (1, &dim, 0, nullptr, re.get(), im.get(), time.get(),
                                         FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (r2c == nullptr || c2r == nullptr)
        throw std::bad_alloc();
}

FFTPlan::~FFTPlan()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (r2c));
    fftwf_destroy_plan (static_cast<fftwf_plan> (c2r));
}

void FFTPlan::forward (const float* time, float* re, float* im) const noexcept
{
    fftwf_execute_split_dft_r2c (static_cast<fftwf_plan> (r2c), const_cast<float*> (time), re, im);
}

void FFTPlan::inverse (float* re, float* im, float* time) const noexcept
{
    fftwf_execute_split_dft_c2r (static_cast<fftwf_plan> (c2r), re, im, time);
}
