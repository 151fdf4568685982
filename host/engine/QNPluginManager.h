#pragma once

#include "NotInstalledPluginClassifier.h"
#include "PluginClassifier.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace quadrel
{
/** Finds the maker's VST2 instruments in the plug-ins folder, matches them
    against the product catalogue and keeps the lists the browser and the
    loader read; owns the plug-in format manager and the host's known plug-in
    list.

    A scan builds a complete new set of lists (Lists) on the scan thread and
    publishes it in one step; readers take the published set with getLists()
    and keep an immutable snapshot, so a running scan never changes what a
    reader holds. Starting a scan stops and joins the previous one, and the
    destructor joins a running scan, so no scan outlives the manager.

    Threading: construction, destruction, startScan, setPluginsPath and
    changeListenerCallback on the message thread; getLists and getPluginsPath
    on any thread; getVstPluginsInfo on the scan thread (or any one thread). */
class QNPluginManager : public juce::ChangeListener,
                        public juce::ChangeBroadcaster
{
public:
    /** The lists one scan produces. Index i of pluginPaths belongs to index i
        of installedPlugins. */
    struct Lists
    {
        /** The bundle path of each installed plug-in, in browser order. */
        juce::StringArray pluginPaths;
        /** The installed plug-ins: by ascending class, names ascending within a class. */
        std::vector<juce::PluginDescription> installedPlugins;
        /** One group per class with installed products, ascending class. */
        std::vector<PluginClassifier> installedGroups;
        /** One group per class with products that are not installed, ascending class. */
        std::vector<NotInstalledPluginClassifier> notInstalledGroups;
        /** Every catalogue record not installed, in catalogue key order. */
        std::vector<std::pair<juce::String, PluginProperties>> notInstalledPlugins;
        /** One line per bundle that was refused because it is broken (an
            unreadable or hostile Info.plist, a missing binary). */
        juce::StringArray problems;
        /** Catalogue products found only as broken bundles, by class like
            notInstalledGroups; they are in neither the installed nor the
            not-installed lists. */
        std::vector<NotInstalledPluginClassifier> unusableGroups;
        /** Why each product of unusableGroups cannot be used, by product name. */
        std::map<juce::String, juce::String> unusableReasons;
    };

    /** Restores the known plug-in list from the host settings ("pluginList")
        and sets the plug-ins folder from the product setting "PluginsPath",
        writing the product settings file with the default folder when there is none. */
    explicit QNPluginManager (juce::ApplicationProperties& hostSettings);

    /** Stops and joins a running scan. */
    ~QNPluginManager() override;

    /** The scan: lists the plug-ins folder, applies the discovery rules,
        publishes the new lists and sends a change message. */
    void getVstPluginsInfo();

    /** Starts a scan on a new thread, after stopping and joining a running one. */
    void startScan();

    /** Blocks until the running scan, if any, has finished. Must not be
        called from the scan thread. */
    void waitForScan();

    /** The lists of the last finished scan (empty before the first). */
    std::shared_ptr<const Lists> getLists() const;

    /** The plug-ins folder (a search path: folders separated by ";"). */
    juce::String getPluginsPath() const;
    /** Sets the plug-ins folder used by the next scan. */
    void setPluginsPath (const juce::String& newPath);

    /** Stores the known plug-in list in the host settings when it changes. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Builds the lists of one search path: the discovery rules without the
        publishing. stopFlag, when given, ends the listing early. */
    static Lists scanFolders (const juce::String& searchPath, const std::atomic<bool>* stopFlag = nullptr);

    /** The catalogue: every product of the maker, by full product name. */
    static const std::map<juce::String, PluginProperties> pluginProperties_;

    /** The maker's eight two-letter product-family prefixes. */
    static const juce::StringArray& getFamilyPrefixes();

    /** The catalogue product whose bundle the maker names like this one
        (Cedar for AZC.vst), or an empty string. */
    static juce::String productOfBundleName (const juce::File& bundle);

    /** True when a bundle's file name passes the file-name rule. */
    static bool passesFileNameRule (const juce::File& bundle);

    /** The plug-in formats: exactly one, the maker's VST2 bundles. */
    juce::AudioPluginFormatManager formatManager;
    /** The host's known plug-in list, kept in the host setting "pluginList". */
    juce::KnownPluginList knownPluginList;

private:
    juce::ApplicationProperties& hostSettings;

    mutable std::mutex listsLock;
    std::shared_ptr<const Lists> lists;

    mutable std::mutex pathLock;
    juce::String pluginsPath;

    std::atomic<bool> stopScan { false };
    std::thread scanThread;

    JUCE_DECLARE_NON_COPYABLE (QNPluginManager)
};

/** Makes sure that a folder exists, creating missing ancestors from the top down. */
void ensureDirectoryExist (const juce::File& folder);
} // namespace quadrel
