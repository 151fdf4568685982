// libFuzzer target for one of the file readers in FuzzFileReaders.h; the
// build names the reader (ORVO_FUZZ_READER).

#include "FuzzFileReaders.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::ORVO_FUZZ_READER (data, size);
    return 0;
}
