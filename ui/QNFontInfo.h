#pragma once

#include <juce_graphics/juce_graphics.h>

/** A font description: family, style and size, and the embedded face it names
    (face index 0 to 8, see QNFontFaces) or -1 for none.

    Construction matches family and style exactly against the embedded faces
    ("DINPro" Regular/Medium/Bold, "Helvetica" Regular/Bold,
    "HelveticaNeue LT 67 MdCn" Regular, "FZHei-B01T" Regular, "FZDaHei-B02T"
    Regular, "NorvikTab" with any style). Any other face is looked up among the
    installed families (QNFontCatalogue), ignoring case; a family that is not
    installed, or lacks the style, becomes "STHeiTi" Light 13.

    Plain value type. Threading: message thread (construction of a record that
    names no embedded face consults the font catalogue). */
class QNFontInfo
{
public:
    QNFontInfo (const juce::String& family, const juce::String& style, float size);

    /** The font to paint with: the embedded face at the stored size, or a font
        of the stored family and style (system names go through QNFontAlias).
        The height is kept within 0.1 ... 10000. */
    juce::Font getFont() const;

    const juce::String& getFamily() const noexcept { return family; }
    const juce::String& getStyle() const noexcept { return style; }
    float getSize() const noexcept { return size; }
    int getFaceIndex() const noexcept { return faceIndex; }

    /** The embedded face index of a family and style, or -1. */
    static int findEmbeddedFace (const juce::String& family, const juce::String& style);

    /** Font heights are kept within these limits. */
    static constexpr float minHeight = 0.1f;
    static constexpr float maxHeight = 10000.0f;

private:
    juce::String family;
    juce::String style;
    float size = 0.0f;
    int faceIndex = -1;
};
