// libFuzzer target: the body of a version 3 file. A load error is the
// expected outcome for most inputs; anything else (a crash, a sanitizer
// report, an allocation failure escaping as std::bad_alloc) is a finding.

#include "tab/QNGP3Reader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    QNGP3Reader reader ("FICHIER ZUVAZA PRO v3.00");
    QNTabSong song;
    QNTabByteReader in (data, size);

    try
    {
        reader.readSong (in, song);
    }
    catch (const QNTabLoadError&)
    {
    }

    return 0;
}
