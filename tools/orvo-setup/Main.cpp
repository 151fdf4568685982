// Installs the product files of a fresh installation: the folders, the
// settings files with their installer-owned keys, and the translation file.
// The plug-in itself never creates these.

#include <juce_core/juce_core.h>

#include "LocalAppInfo.h"
#include "QNLocalisedStrings.h"
#include "QNProperty.h"

#include <iostream>

namespace
{
const char* const emptyPropertyList = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                      "<plist version=\"1.0\">\r\n  <dict/>\r\n</plist>\r\n";

bool ensureSettingsFile (const juce::String& group, const juce::String& appCode)
{
    auto file = QNProperty::getSettingsFile (group, appCode);
    if (file.existsAsFile())
        return true;
    if (! file.getParentDirectory().createDirectory())
        return false;
    return file.replaceWithText (emptyPropertyList, false, false, nullptr);
}

void setIfMissing (const juce::String& group, const juce::String& appCode, const juce::String& key,
                   const juce::String& value)
{
    if (QNProperty::isMarker (QNProperty::readKey (group, appCode, key)))
        QNProperty::setKey (group, appCode, key, value);
}
} // namespace

int main (int argc, char** argv)
{
    juce::File resources = juce::File::getCurrentWorkingDirectory().getChildFile ("resources");
    for (int i = 1; i < argc; ++i)
    {
        juce::String arg (argv[i]);
        if (arg == "--resources" && i + 1 < argc)
            resources = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[++i]));
        else
        {
            std::cerr << "usage: orvo-setup [--resources FOLDER]" << std::endl;
            return 2;
        }
    }

    auto* info = LocalAppInfo::getInstance();
    const juce::String app (info->getAppName());

    for (auto folder : { info->getRootPath(), info->getPresetsPath(), info->getTunePath(),
                         info->getLocalisationPath(), info->getRiffPath(), info->getPatternPath(),
                         info->getChordPath(), info->getTabPath() })
        if (! juce::File (folder).createDirectory())
        {
            std::cerr << "error: cannot create " << folder << std::endl;
            return 1;
        }

    for (auto group : { "info", "inst" })
        if (! ensureSettingsFile (group, app))
        {
            std::cerr << "error: cannot create the settings file of group " << group << std::endl;
            return 1;
        }

    setIfMissing ("info", app, "BufSize", "16384");

    auto translation = resources.getChildFile (QNLocalisedStrings::englishTranslationFileName);
    auto target = juce::File (info->getLocalisationPath()).getChildFile (QNLocalisedStrings::englishTranslationFileName);
    if (! translation.existsAsFile() || ! translation.copyFileTo (target))
    {
        std::cerr << "error: cannot install " << translation.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << "installed product files in " << info->getRootPath() << std::endl;
    return 0;
}
