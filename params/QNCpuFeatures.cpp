#include "QNCpuFeatures.h"

QNCpuFeatures::Flags QNCpuFeatures::read() noexcept
{
    Flags f {};
#if defined(__x86_64__) || defined(__i386__)
    // Called before the run-time's own constructors may have asked the processor.
    __builtin_cpu_init();
    f.avx = __builtin_cpu_supports ("avx");
    f.avx2 = __builtin_cpu_supports ("avx2");
    f.fma = __builtin_cpu_supports ("fma");
    f.avx2Fma = f.avx2 && f.fma;
    f.avx512 = f.avx2Fma && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
               && __builtin_cpu_supports ("avx512vl");
#endif
    return f;
}

// The first priority a program may give: constructed before every static
// object without one, so that none of those reads the flags still zero.
const QNCpuFeatures::Flags QNCpuFeatures::flags __attribute__ ((init_priority (101))) = QNCpuFeatures::read();
