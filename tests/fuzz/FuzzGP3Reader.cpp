// libFuzzer target; what it does with an input is fuzzing::gp3Body.

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::gp3Body (data, size);
    return 0;
}
