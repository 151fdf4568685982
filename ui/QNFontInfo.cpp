/*
 * Settles a font request once, in the constructor, as an embedded face, an installed family or a
 * fixed fallback; getFont then builds the font from that result.
 */
#include "QNFontInfo.h"

#include "QNFontAlias.h"
#include "QNFontCatalogue.h"
#include "QNFontFaces.h"
#include "ui/shared/QNFontNames.h"

int QNFontInfo::findEmbeddedFace (const juce::String& family, const juce::String& style)
{
    return QNFontNames::findEmbeddedFace (family, style);
}

QNFontInfo::QNFontInfo (const juce::String& familyToUse, const juce::String& styleToUse, float sizeToUse)
    : family (familyToUse), style (styleToUse), size (sizeToUse)
{
    faceIndex = findEmbeddedFace (family, style);
    if (faceIndex >= 0)
        return;

    auto& catalogue = QNFontCatalogue::getCurrent();
    const auto families = catalogue.getFamilyNames();
    const int found = families.indexOf (family, true);
    if (found >= 0 && catalogue.getStyles (families[found]).contains (style, true))
        return;

    // faceIndex stays -1, so getFont hands this name to QNFontAlias, which has an embedded face
    // for it.
    family = "STHeiTi";
    style = "Light";
    size = 13.0f;
}

juce::Font QNFontInfo::getFont() const
{
    // Only the returned font is limited; the stored size is left as it is.
    const float height = juce::jlimit (minHeight, maxHeight, size);
    if (faceIndex >= 0 && faceIndex < QNFontFaces::numFaces)
        return QNFontFaces::getInstance().getFace (faceIndex).withHeight (height);
    return QNFontAlias::font (family, style, height);
}
