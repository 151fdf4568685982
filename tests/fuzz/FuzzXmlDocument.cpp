// libFuzzer target; what it does with an input is fuzzing::xmlDocument.

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::xmlDocument (data, size);
    return 0;
}
