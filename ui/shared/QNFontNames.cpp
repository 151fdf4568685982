/*
 * Maps family and style names to embedded face indices and back through one table, and lists
 * installed families separately. The notation face has an index but no table row, so only the
 * lookup by name knows it.
 */
#include "QNFontNames.h"

namespace
{
struct Face
{
    const char* family;
    const char* style;
};

constexpr Face namedFaces[] = { { "DINPro", "Regular" },    { "DINPro", "Medium" },
                                { "DINPro", "Bold" },       { "Helvetica", "Regular" },
                                { "Helvetica", "Bold" },    { "HelveticaNeue LT 67 MdCn", "Regular" },
                                { "FZHei-B01T", "Regular" }, { "FZDaHei-B02T", "Regular" } };

// Follows the last table index, 7; adding a row to the table means moving this too.
constexpr int notationFace = 8;
} // namespace

int QNFontNames::findEmbeddedFace (const juce::String& family, const juce::String& style)
{
    // The row position is the index, so reordering rows renumbers faces: Helvetica Bold is found
    // at 4.
    for (int i = 0; i < (int) std::size (namedFaces); ++i)
        if (family == namedFaces[i].family && style == namedFaces[i].style)
            return i;
    if (family == "NorvikTab")
        return notationFace;
    return -1;
}

const char* QNFontNames::embeddedFamily (int face)
{
    // Index 8 has no row here, so callers must keep to 0 to 7.
    jassert (face >= 0 && face < (int) std::size (namedFaces));
    return namedFaces[face].family;
}

const char* QNFontNames::embeddedStyle (int face)
{
    jassert (face >= 0 && face < (int) std::size (namedFaces));
    return namedFaces[face].style;
}

juce::StringArray QNFontNames::installedFamilies()
{
    juce::StringArray names;
    for (const auto& name : juce::Font::findAllTypefaceNames())
        if (! name.startsWithChar ('.'))
            names.addIfNotAlreadyThere (name);
    names.sort (false);
    return names;
}
