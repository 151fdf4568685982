/*
 * Resolves each folder from environment variables, with a fixed path below the home folder as the
 * fallback. The home folder itself comes from HOME first, so changing HOME moves every fallback
 * too.
 */
#include "QNSystemFolders.h"

#include <cstdlib>

juce::File QNSystemFolders::fromEnvironment (const char* name, const juce::String& fallbackBelowHome)
{
    if (const char* value = std::getenv (name))
    {
        const juce::String path = juce::String::fromUTF8 (value);
        // A relative or empty value counts as unset; taken as it is, it would depend on the
        // working directory.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return getUserHomeFolder().getChildFile (fallbackBelowHome);
}

juce::File QNSystemFolders::getUserHomeFolder()
{
    if (const char* home = std::getenv ("HOME"))
    {
        const juce::String path = juce::String::fromUTF8 (home);
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File QNSystemFolders::getApplicationsFolder()
{
    // This variable wins over XDG_DATA_HOME; when it is unset or not absolute, the usual lookup
    // below decides.
    if (const char* value = std::getenv ("NORVIK_APPS_DIR"))
    {
        const juce::String path = juce::String::fromUTF8 (value);
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return fromEnvironment ("XDG_DATA_HOME", ".local/share");
}

juce::File QNSystemFolders::getUserConfigFolder() { return fromEnvironment ("XDG_CONFIG_HOME", ".config"); }
juce::File QNSystemFolders::getUserCacheFolder()  { return fromEnvironment ("XDG_CACHE_HOME", ".cache"); }
juce::File QNSystemFolders::getDefaultVst2Folder() { return getUserHomeFolder().getChildFile (".vst"); }
juce::File QNSystemFolders::getDefaultVst3Folder() { return getUserHomeFolder().getChildFile (".vst3"); }

juce::String cacheDirPath()
{
    // With neither XDG_CACHE_HOME nor a special HOME set, this gives "~/.cache/Norvik/Table", with
    // the home folder written out.
    return QNSystemFolders::getUserCacheFolder().getFullPathName() + "/Norvik/Table";
}
