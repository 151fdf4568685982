// libFuzzer target: a score document on its own, so that the fuzzer works on
// the XML tables without having to get through the container first.

#include "tab/QNGPXReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    QNTabSong song;
    const juce::MemoryBlock document (data, size);
    QNGPXReader::parseSong (song, document);
    return 0;
}
