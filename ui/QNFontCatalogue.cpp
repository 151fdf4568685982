#include "QNFontCatalogue.h"

namespace
{
class SystemFontCatalogue : public QNFontCatalogue
{
public:
    juce::StringArray getFamilyNames() override
    {
        juce::StringArray names;
        for (const auto& name : juce::Font::findAllTypefaceNames())
            if (! name.startsWithChar ('.'))
                names.addIfNotAlreadyThere (name);
        names.sort (true);
        return names;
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
