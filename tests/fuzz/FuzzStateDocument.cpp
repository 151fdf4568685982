// libFuzzer target; what it does with an input is fuzzing::stateDocument.

#include "FuzzStateDocument.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::stateDocument (data, size);
    return 0;
}
