#pragma once

#include "params/QNReplaceable.h"

#include <juce_graphics/juce_graphics.h>

/** The installed font families and their styles, as the font records consult
    them for a face that is not embedded. The system catalogue asks JUCE
    (fontconfig); tests install a catalogue of their own so that fallbacks do
    not depend on the machine's fonts.
    Threading: message thread. */
class QNFontCatalogue : public QNReplaceable<QNFontCatalogue>
{
public:
    virtual ~QNFontCatalogue() = default;

    /** Installed family names: names beginning with "." left out, duplicates
        dropped, sorted. */
    virtual juce::StringArray getFamilyNames() = 0;

    /** The styles of one installed family. */
    virtual juce::StringArray getStyles (const juce::String& family) = 0;

    /** The system's catalogue: the one in use (getCurrent) unless another is
        installed with setCurrent. */
    static QNFontCatalogue& getDefault();
};
