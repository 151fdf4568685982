#pragma once

#include <ctime>

/** CPU time of the calling thread in seconds: blind to preemption by other
    processes and to waits. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}
