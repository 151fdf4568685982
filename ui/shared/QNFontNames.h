#pragma once

#include <juce_graphics/juce_graphics.h>

/** The names behind the fonts of the plug-in and the host: the nine embedded
    faces by family and style, and the installed families the font records fall
    back to.
    Threading: any thread for the face names; the installed families ask
    fontconfig, so the message thread. */
namespace QNFontNames
{
/** The number of embedded faces. */
constexpr int numEmbeddedFaces = 9;

/** The index of the embedded face of this family and style (case counts):
      0 DINPro Regular, 1 DINPro Medium, 2 DINPro Bold, 3 Helvetica Regular,
      4 Helvetica Bold, 5 HelveticaNeue LT 67 MdCn Regular, 6 FZHei-B01T Regular,
      7 FZDaHei-B02T Regular, 8 NorvikTab (any style); -1 for none. */
int findEmbeddedFace (const juce::String& family, const juce::String& style);

/** The family and style of an embedded face 0 to 7. */
const char* embeddedFamily (int face);
const char* embeddedStyle (int face);

/** The installed family names: names beginning with "." left out, each once,
    sorted with case counting, so that of two names differing only in case the
    same one comes first (and is the one a lookup ignoring case finds) on every
    run. */
juce::StringArray installedFamilies();
} // namespace QNFontNames
