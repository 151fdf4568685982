#pragma once

// Under the thread checker: the suppressions of reports from inside the
// OpenGL and X libraries (support/thread-check-drivers.supp, which says why
// each is false), for this test program and for every program it starts.
// Included once, by a test program's main file.

#if defined(__SANITIZE_THREAD__) && defined(ORVO_DRIVER_SUPPRESSIONS)
 #include <cstdlib>
 #include <string>

extern "C" __attribute__ ((visibility ("default"), used)) const char* __tsan_default_options()
{
    return "suppressions=" ORVO_DRIVER_SUPPRESSIONS;
}

/** Adds the suppressions to the options the programs this one starts read. */
inline void passDriverSuppressionsToChildren()
{
    const char* options = std::getenv ("TSAN_OPTIONS");
    std::string value = options != nullptr ? options : "";
    value += (value.empty() ? "" : " ") + std::string ("suppressions=" ORVO_DRIVER_SUPPRESSIONS);
    setenv ("TSAN_OPTIONS", value.c_str(), 1);
}
#else
inline void passDriverSuppressionsToChildren() {}
#endif
