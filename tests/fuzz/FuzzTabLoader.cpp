// libFuzzer target: the loader's choice of reader by version header, with
// every reader behind it. The first byte picks a ".gpx" or a ".gp5" name.

#include "tab/QNTabLoader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto result = QNTabLoader::loadFromMemory (data + 1, size - 1, (data[0] & 1) != 0 ? "f.gpx" : "f.gp5");

    if (result.wasOk() && (result.trackIndex < 0 || ! result.song->tracks[(size_t) result.trackIndex].isPlayable()))
        __builtin_trap();

    return 0;
}
