// libFuzzer target: the body of a version 4 file. The first byte picks the
// version text, which changes how slide bytes are read.

#include "tab/QNGP4Reader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    QNGP4Reader reader ((data[0] & 1) != 0 ? "FICHIER ZUVAZA PRO v4.00" : "FICHIER ZUVAZA PRO v4.07");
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
