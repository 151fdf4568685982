// libFuzzer target; what it does with an input is fuzzing::stateChunk.

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::stateChunk (data, size);
    return 0;
}
