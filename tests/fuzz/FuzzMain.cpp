// libFuzzer target; the build names the target of FuzzTargets.h (ORVO_FUZZ_TARGET).

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::targets::ORVO_FUZZ_TARGET (data, size);
    return 0;
}
