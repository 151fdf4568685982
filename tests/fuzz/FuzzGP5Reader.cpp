// libFuzzer target: the body of a version 5 file. The first byte picks the
// 5.00 or the 5.10 layout.

#include "tab/QNGP5Reader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    QNGP5Reader reader ((data[0] & 1) != 0 ? "FICHIER ZUVAZA PRO v5.00" : "FICHIER ZUVAZA PRO v5.10");
    QNTabSong song;
    QNTabByteReader in (data + 1, size - 1);

    try
    {
        reader.readSong (in, song);
    }
    catch (const QNTabLoadError&)
    {
    }

    return 0;
}
