#pragma once

#include <juce_core/juce_core.h>

/** The one place that knows where the system keeps things on this platform.

    Every path below the applications folder, the user's configuration and
    cache folders and the plug-in folders is built from these roots, so that a
    test can point them at a temporary folder through the environment:

    - applications root: $NORVIK_APPS_DIR, else $XDG_DATA_HOME, else ~/.local/share
    - configuration root: $XDG_CONFIG_HOME, else ~/.config
    - cache root: $XDG_CACHE_HOME, else ~/.cache

    The variables are read on every call. Threading: safe on any thread. */
class QNSystemFolders
{
public:
    /** The folder that holds the maker folder "Norvik" (the global applications folder). */
    static juce::File getApplicationsFolder();
    /** The folder for settings files of JUCE PropertiesFiles ("~/Library/Application Support" elsewhere). */
    static juce::File getUserConfigFolder();
    /** The user's cache folder ("~/Library/Caches" elsewhere). */
    static juce::File getUserCacheFolder();
    /** The user's home folder. */
    static juce::File getUserHomeFolder();
    /** Default folder of VST2 plug-ins (~/.vst). */
    static juce::File getDefaultVst2Folder();
    /** Default folder of VST3 plug-ins (~/.vst3). */
    static juce::File getDefaultVst3Folder();

private:
    static juce::File fromEnvironment (const char* name, const juce::String& fallbackBelowHome);
};

/** The folder of the lookup-table cache files: the user's cache folder, then "Norvik" and
    "Table", without a trailing separator. Read from the environment on every call; allocates,
    so not for the audio thread. */
juce::String cacheDirPath();
