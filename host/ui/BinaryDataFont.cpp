/*
 * Maps a font slot number to the bytes of a font held in the program's read-only data. Each
 * QN_EMBED_FONT line sets a begin and an end label around one file, and getFontFile picks a pair
 * and passes it to a helper that turns the distance into a size. Slots that share a face return
 * the same pointer. The bytes last as long as the program, so callers must not free them.
 */
#include "BinaryDataFont.h"

// The font files are linked in as they are, byte for byte: the assembler
// includes each file once and the table below points at the copies. The
// build passes the file paths as QN_FONT_* definitions.

#define QN_EMBED_FONT(symbol, path)                                              \
    __asm__ (".section .rodata.qnfont_" #symbol ",\"a\",@progbits\n"            \
             ".balign 16\n"                                                     \
             "qnfont_" #symbol ":\n"                                            \
             ".incbin \"" path "\"\n"                                           \
             "qnfont_" #symbol "_end:\n"                                        \
             ".byte 0\n"                                                        \
             ".previous\n");                                                    \
    extern "C" const char qnfont_##symbol[] __asm__ ("qnfont_" #symbol);       \
    extern "C" const char qnfont_##symbol##_end[] __asm__ ("qnfont_" #symbol "_end");

// The symbol becomes part of a section name and two labels, so each must be used once only.
QN_EMBED_FONT (dejavuSans, QN_FONT_DEJAVU_SANS)
QN_EMBED_FONT (dejavuSansBold, QN_FONT_DEJAVU_SANS_BOLD)
QN_EMBED_FONT (liberationSans, QN_FONT_LIBERATION_SANS)
QN_EMBED_FONT (liberationSansBold, QN_FONT_LIBERATION_SANS_BOLD)
QN_EMBED_FONT (liberationNarrowBold, QN_FONT_LIBERATION_NARROW_BOLD)
QN_EMBED_FONT (droidFallback, QN_FONT_DROID_FALLBACK)

namespace BinaryDataFont
{
namespace
{
FontFile file (const char* begin, const char* end) noexcept
{
    // The end label stands before the added zero byte, so the size is the exact file length.
    return { begin, (int) (end - begin) };
}
} // namespace

FontFile getFontFile (int slot) noexcept
{
    switch (slot)
    {
        case 0: return file (qnfont_dejavuSans, qnfont_dejavuSans_end);
        case 1:
        case 2: return file (qnfont_dejavuSansBold, qnfont_dejavuSansBold_end);
        case 3: return file (qnfont_liberationSans, qnfont_liberationSans_end);
        case 4: return file (qnfont_liberationSansBold, qnfont_liberationSansBold_end);
        case 5: return file (qnfont_liberationNarrowBold, qnfont_liberationNarrowBold_end);
        case 6:
        case 7: return file (qnfont_droidFallback, qnfont_droidFallback_end);
        case 8: return file (qnfont_dejavuSans, qnfont_dejavuSans_end);
        default: return { nullptr, 0 };
    }
}
} // namespace BinaryDataFont
