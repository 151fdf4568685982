#pragma once

#include "ui/shared/QNFontNames.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The nine embedded faces, by face index:
      0 DINPro Regular, 1 DINPro Medium, 2 DINPro Bold, 3 Helvetica Regular,
      4 Helvetica Bold, 5 HelveticaNeue LT 67 MdCn Regular, 6 FZHei-B01T Regular,
      7 FZDaHei-B02T Regular, 8 NorvikTab (notation glyphs).
    Each face is parsed from its embedded font file the first time it is asked
    for, and all of them are released with JUCE's shut-down objects (see
    QNSharedInstance), so a host that unloads the plug-in keeps no typeface of
    it. The Chinese faces share one embedded file and one typeface.
    Threading: message thread. */
class QNFontFaces
{
public:
    static constexpr int numFaces = QNFontNames::numEmbeddedFaces;

    QNFontFaces();

    /** The face at an index 0 to 8, parsed on first use, at JUCE's default
        height; a face whose data cannot be parsed gives JUCE's default font. */
    const juce::Font& getFace (int index);

    /** True once the face at the index has been parsed. */
    bool isBuilt (int index) const;

    /** The process-wide table (built on first use). */
    static QNFontFaces& getInstance();

    /** The embedded file of a face: data and size (null and 0 for a bad index). */
    static std::pair<const char*, int> getFaceData (int index);

private:
    std::array<std::unique_ptr<juce::Font>, numFaces> faces;
};
