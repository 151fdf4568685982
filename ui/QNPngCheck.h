#pragma once

#include <cstddef>

/** Checks that memory holds a whole, undamaged PNG before the decoder sees it:
    the signature, every chunk inside the data with a matching checksum, a
    sane header first, the end chunk, and image data that inflates completely
    to the size the header promises. The decoder in use cannot recover from
    damaged image data, so nothing that fails here may reach it.
    Threading: any thread. */
class QNPngCheck
{
public:
    static bool isIntact (const void* data, size_t size);

private:
    QNPngCheck() = delete;
};
