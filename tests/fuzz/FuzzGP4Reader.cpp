// libFuzzer target; what it does with an input is fuzzing::gp4Body.

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::gp4Body (data, size);
    return 0;
}
