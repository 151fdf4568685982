#pragma once

#include "ui/shared/QNFontNames.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quadrel
{
/** One font of the host: a family, a style and a height, resolved to one of
    the nine embedded faces when the pair names one of them (case counts), else
    to an installed family of that name (ignoring case) that has the style,
    else to the embedded default face at height 13.

    Threading: message thread. The face table is built on first use and only
    read afterwards; getFont returns copies. */
class QNHostFontInfo
{
public:
    /** The number of embedded faces. */
    static constexpr int numFaces = QNFontNames::numEmbeddedFaces;

    /** Resolves the face of this family and style. */
    QNHostFontInfo (const juce::String& family, const juce::String& style, float size);

    /** The font: a copy of the embedded face with the height set to size
        (clamped to 0.1 ... 10000), or a font made by name. */
    juce::Font getFont() const;

    /** The nine embedded faces, decoded once, at JUCE's default height 14. */
    static const std::array<juce::Font, numFaces>& fts_();

    /** The family, style and height after resolution. */
    juce::String family, style;
    /** See family. */
    float size = 12.0f;
    /** The index into fts_(), or -1 for a font made by name. */
    int face = -1;
};
} // namespace quadrel
