// libFuzzer target; what it does with an input is fuzzing::gpxContainer.

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::gpxContainer (data, size);
    return 0;
}
