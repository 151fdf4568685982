#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one table from the system font names that the drawing code names
    ("Helvetica", "Arial", "Verdana", "STHeiTi", JUCE's default sans-serif) to
    embedded faces, so that text looks the same on every machine. Sizes are
    kept; a bold request takes the bold face where one is embedded. Names not
    in the table are left to the system.
    Threading: message thread. */
class QNFontAlias
{
public:
    /** The embedded face index for a system family name and style, or -1. */
    static int faceFor (const juce::String& family, const juce::String& style);

    /** A font of the family and style at the height (kept within 0.1 ... 10000):
        the aliased embedded face, else a system font. */
    static juce::Font font (const juce::String& family, const juce::String& style, float height);

    /** The same with JUCE's style flags (juce::Font::bold ...). */
    static juce::Font font (const juce::String& family, float height, int styleFlags);

private:
    QNFontAlias() = delete;
};
