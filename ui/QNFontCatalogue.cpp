/*
 * Answers queries for font families and styles from the fonts installed on the machine, through
 * one object built on the first getDefault call.
 */
#include "QNFontCatalogue.h"

#include "ui/shared/QNFontNames.h"

namespace
{
class SystemFontCatalogue : public QNFontCatalogue
{
public:
    juce::StringArray getFamilyNames() override
    {
        return QNFontNames::installedFamilies();
    }

    juce::StringArray getStyles (const juce::String& family) override
    {
        return juce::Font::findAllTypefaceStyles (family);
    }
};

} // namespace

QNFontCatalogue& QNFontCatalogue::getDefault()
{
    static SystemFontCatalogue system;
    return system;
}
