#pragma once

namespace BinaryDataFont
{
/** One embedded font file: its bytes and their count. */
struct FontFile
{
    const char* data;
    int size;
};

/** The font file behind slot 0 to 8 of the host's font table; an empty file
    for any other index. The files are Debian's free faces, linked into the
    program at build time:
    0 DINPro Regular   DejaVu Sans           5 Helvetica condensed  Liberation Sans Narrow Bold
    1 DINPro Medium    DejaVu Sans Bold      6, 7 Hei faces        Droid Sans Fallback
    2 DINPro Bold      DejaVu Sans Bold      8 tab symbols          DejaVu Sans (music signs)
    3 Helvetica        Liberation Sans
    4 Helvetica Bold   Liberation Sans Bold */
FontFile getFontFile (int slot) noexcept;
} // namespace BinaryDataFont
