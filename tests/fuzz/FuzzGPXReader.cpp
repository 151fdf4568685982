// libFuzzer target: a whole GPX file (container, decompression, sector walk,
// score document). The reader never throws.

#include "tab/QNGPXReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    QNGPXReader reader (data, size);
    QNTabSong song;
    reader.readSong (song);
    return 0;
}
