// libFuzzer target; what it does with an input is fuzzing::gp5Body.

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::gp5Body (data, size);
    return 0;
}
