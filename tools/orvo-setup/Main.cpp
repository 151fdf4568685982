// Installs the product files of a fresh installation: the folders, the
// settings files with their installer-owned keys, the translation file, the
// sample databases (synthesised into the sample folder unless they are there
// already) and the default whole-instrument preset. The plug-in itself never
// creates these.

#include <juce_core/juce_core.h>

#include <juce_events/juce_events.h>

#include "LocalAppInfo.h"
#include "PluginProcessor.h"
#include "QNGStrumFiles.h"
#include "ORVODatabaseGenerator.h"
#include "ORVOWelcomeTab.h"
#include "QNLocalisedStrings.h"
#include "QNProperty.h"

#include <iostream>
#include <malloc.h>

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
    // The sample generation's takes are a few megabytes of fresh buffers each: kept in the heap
    // and reused, rather than mapped and faulted in anew for every take.
    mallopt (M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt (M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    juce::File resources = juce::File::getCurrentWorkingDirectory().getChildFile ("resources");
    bool samples = true, regenerate = false;
    for (int i = 1; i < argc; ++i)
    {
        juce::String arg (argv[i]);
        if (arg == "--resources" && i + 1 < argc)
            resources = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[++i]));
        else if (arg == "--no-samples")
            samples = false;
        else if (arg == "--regenerate-samples")
            regenerate = true;
        else
        {
            std::cerr << "usage: orvo-setup [--resources FOLDER] [--no-samples] [--regenerate-samples]" << std::endl;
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

    // The chord bank and the strum patterns a new instance loads.
    juce::String contentError;
    if (! QNGStrumFiles::writeDefaultContent (juce::File (info->getChordPath()), juce::File (info->getPatternPath()), contentError))
    {
        std::cerr << "error: " << contentError << std::endl;
        return 1;
    }

    // The sample folder: the stored one, or "Samples" in the product folder.
    const auto stored = QNProperty::readKey ("inst", app, "InstDir");
    const juce::File sampleFolder = ! QNProperty::isMarker (stored) && juce::File::isAbsolutePath (stored.toString())
                                        ? juce::File (stored.toString())
                                        : juce::File (info->getRootPath()).getChildFile ("Samples");
    setIfMissing ("inst", app, "InstDir", sampleFolder.getFullPathName());
    setIfMissing ("info", app, "HasCmInst", "1");

    if (samples)
    {
        bool present = true;
        for (auto db : { info->getCommonDBName(), info->getSupportedDBName (0), info->getSupportedDBName (1) })
            present = present && sampleFolder.getChildFile (juce::String (db) + "_DBConfig.cf").existsAsFile();
        if (regenerate || ! present)
        {
            std::cout << "synthesising the sample databases into " << sampleFolder.getFullPathName() << std::endl;
            const auto error = ORVODatabaseGenerator::generate (sampleFolder, ORVODatabaseGenerator::defaultSet());
            if (error.isNotEmpty())
            {
                std::cerr << "error: " << error << std::endl;
                return 1;
            }
        }
    }

    auto translation = resources.getChildFile (QNLocalisedStrings::englishTranslationFileName);
    auto target = juce::File (info->getLocalisationPath()).getChildFile (QNLocalisedStrings::englishTranslationFileName);
    if (! translation.existsAsFile() || ! translation.copyFileTo (target))
    {
        std::cerr << "error: cannot install " << translation.getFullPathName() << std::endl;
        return 1;
    }

    // The tab a new instance opens; one the user replaced stays.
    auto welcome = juce::File (info->getTabPath()).getChildFile (ORVOWelcomeTab::fileName);
    if (! welcome.existsAsFile())
    {
        const auto bytes = ORVOWelcomeTab::makeFile();
        if (! welcome.replaceWithData (bytes.data(), bytes.size()))
        {
            std::cerr << "error: cannot write " << welcome.getFullPathName() << std::endl;
            return 1;
        }
    }

    // The whole-instrument preset a new instance starts with: the state of a
    // fresh instance of this installation.
    const auto defaultPreset = juce::File (info->getPresetsPath()).getChildFile ("Default.orvostate");
    if (regenerate || ! defaultPreset.existsAsFile())
    {
        const juce::ScopedJuceInitialiser_GUI messageThread;
        bool written = false;
        {
            OrvoAudioProcessor fresh;
            fresh.waitForLoad();
            written = fresh.saveStateToFile (defaultPreset.getFullPathName());
        }
        if (! written)
        {
            std::cerr << "error: cannot write " << defaultPreset.getFullPathName() << std::endl;
            return 1;
        }
    }

    std::cout << "installed product files in " << info->getRootPath() << std::endl;
    return 0;
}
