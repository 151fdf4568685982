/*
 * Resolves a requested family and style once, in the constructor, and makes the font from that
 * result on demand. Embedded faces are tried first, then the installed families, then the default
 * face. The face index records the outcome and tells getFont whether to copy from the shared table
 * or to create the font by name.
 */
#include "QNHostFontInfo.h"

#include "BinaryDataFont.h"
#include "ui/shared/QNFontNames.h"

namespace quadrel
{
namespace
{
constexpr int defaultFace = 3;

/** The installed families, looked up once. */
const juce::StringArray& installedFamilies()
{
    static const juce::StringArray families = QNFontNames::installedFamilies();
    return families;
}
} // namespace

const std::array<juce::Font, QNHostFontInfo::numFaces>& QNHostFontInfo::fts_()
{
    static const std::array<juce::Font, numFaces> faces = []
    {
        std::array<juce::Font, numFaces> made;
        for (int i = 0; i < numFaces; ++i)
        {
            const auto file = BinaryDataFont::getFontFile (i);
            // A face that fails to load leaves a default font in its slot, so the indexes of the
            // others do not shift.
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size))
                made[(size_t) i] = juce::Font (typeface);
        }
        return made;
    }();
    return faces;
}

QNHostFontInfo::QNHostFontInfo (const juce::String& familyName, const juce::String& styleName, float height)
    : family (familyName), style (styleName), size (height)
{
    face = QNFontNames::findEmbeddedFace (family, style);
    if (face >= 0)
        return;

    const auto& families = installedFamilies();
    const int found = families.indexOf (family, true);
    // The styles are asked for under the installed spelling, since the request may differ in case.
    // On a match face stays -1.
    if (found >= 0 && juce::Font::findAllTypefaceStyles (families[found]).contains (style, true))
        return;

    // Neither embedded nor installed: the embedded default face.
    family = QNFontNames::embeddedFamily (defaultFace);
    style = QNFontNames::embeddedStyle (defaultFace);
    // The requested height is dropped too: an unknown family at 20 ends up at 13.
    size = 13.0f;
    face = defaultFace;
}

juce::Font QNHostFontInfo::getFont() const
{
    // Limits only the font made here; a size of 0 gives height 0.1 while the field keeps 0.
    const float height = juce::jlimit (0.1f, 10000.0f, size);
    if (face >= 0 && face < numFaces)
        return fts_()[(size_t) face].withHeight (height);
    return juce::Font (family, style, height);
}
} // namespace quadrel
