/*
 * Maps a family name and style to an embedded face index and builds the font from that face, or
 * from the system when the index is -1. The version with flags goes through the one with a style
 * name, so both use the same table.
 */
#include "QNFontAlias.h"

#include "QNFontFaces.h"
#include "QNFontInfo.h"

int QNFontAlias::faceFor (const juce::String& family, const juce::String& style)
{
    const bool bold = style.containsIgnoreCase ("bold");
    // JUCE's default sans-serif name is a placeholder, so it is replaced before the name
    // comparisons.
    const auto name = family == juce::Font::getDefaultSansSerifFontName() ? juce::String ("Helvetica") : family;
    if (name.equalsIgnoreCase ("Helvetica") || name.equalsIgnoreCase ("Arial"))
        return bold ? 4 : 3;
    if (name.equalsIgnoreCase ("Verdana"))
        return bold ? 2 : 0;
    if (name.equalsIgnoreCase ("STHeiTi"))
        return 6;
    return -1;
}

juce::Font QNFontAlias::font (const juce::String& family, const juce::String& style, float height)
{
    height = juce::jlimit (QNFontInfo::minHeight, QNFontInfo::maxHeight, height);
    const int face = faceFor (family, style);
    if (face >= 0)
        return QNFontFaces::getInstance().getFace (face).withHeight (height);
    return juce::Font (family, style, height);
}

juce::Font QNFontAlias::font (const juce::String& family, float height, int styleFlags)
{
    // Only bold affects which face is picked.
    auto f = font (family, (styleFlags & juce::Font::bold) != 0 ? "Bold" : "Regular", height);
    if ((styleFlags & juce::Font::italic) != 0)
        f.setItalic (true);
    if ((styleFlags & juce::Font::underlined) != 0)
        f.setUnderline (true);
    return f;
}
