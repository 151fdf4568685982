/*
 * Lets JUCE's VST2 hosting, which is handed a binary, work with plug-ins identified by their
 * bundle folder. Searching lists candidate folders, describing loads a bundle's binary and puts
 * the bundle path back into the results, and creation swaps in the binary's path again.
 * Descriptions produced here therefore carry the bundle path, and fileMightContainThisPluginType
 * is the gate for searching, describing and creating alike.
 */
#include "QNBundleVSTFormat.h"

#include "QNBundleInfo.h"

#include "params/QNSystemFolders.h"
#include "QNFolderEntries.h"

namespace quadrel
{
juce::String QNBundleVSTFormat::getName() const
{
    return juce::VSTPluginFormat::getFormatName();
}

juce::PluginDescription QNBundleVSTFormat::toBinaryDescription (const juce::PluginDescription& bundleDescription)
{
    // Works on a copy, so the caller's description keeps the bundle path.
    auto d = bundleDescription;
    d.fileOrIdentifier = QNBundleInfo::getBinary (juce::File (bundleDescription.fileOrIdentifier)).getFullPathName();
    return d;
}

bool QNBundleVSTFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    // Tested before a juce::File is built, because that constructor expects an absolute path.
    if (! juce::File::isAbsolutePath (fileOrIdentifier))
        return false;

    const juce::File bundle (fileOrIdentifier);
    return bundle.isDirectory() && bundle.getFileExtension().equalsIgnoreCase (".vst")
        && QNBundleInfo::getBinary (bundle).existsAsFile();
}

void QNBundleVSTFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                                             const juce::String& fileOrIdentifier)
{
    if (! fileMightContainThisPluginType (fileOrIdentifier))
        return;

    // The caller's array may already hold entries; only those added from here on are rewritten.
    // With 3 present and 1 found, just index 3 changes.
    const int first = results.size();
    vst2.findAllTypesForFile (results, QNBundleInfo::getBinary (juce::File (fileOrIdentifier)).getFullPathName());

    for (int i = first; i < results.size(); ++i)
        results[i]->fileOrIdentifier = fileOrIdentifier;
}

juce::String QNBundleVSTFormat::getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier)
{
    // The identifier need not be an absolute path here, so the checking constructor is avoided.
    return juce::File::createFileWithoutCheckingPath (fileOrIdentifier).getFileNameWithoutExtension();
}

bool QNBundleVSTFormat::pluginNeedsRescanning (const juce::PluginDescription& d)
{
    return juce::File (d.fileOrIdentifier).getLastModificationTime() != d.lastFileModTime;
}

bool QNBundleVSTFormat::doesPluginStillExist (const juce::PluginDescription& d)
{
    return juce::File::isAbsolutePath (d.fileOrIdentifier) && juce::File (d.fileOrIdentifier).exists();
}

juce::StringArray QNBundleVSTFormat::searchPathsForPlugins (const juce::FileSearchPath& path, bool recursive, bool)
{
    juce::StringArray results;

    for (int i = 0; i < path.getNumPaths(); ++i)
        for (const auto& folder : QNFolderEntries::list (path[i], QNFolderEntries::folders, "*", recursive))
            if (fileMightContainThisPluginType (folder.getFullPathName()))
                results.add (folder.getFullPathName());

    return results;
}

juce::FileSearchPath QNBundleVSTFormat::getDefaultLocationsToSearch()
{
    return juce::FileSearchPath (QNSystemFolders::getDefaultVst2Folder().getFullPathName());
}

void QNBundleVSTFormat::createPluginInstance (const juce::PluginDescription& desc, double sampleRate,
                                              int blockSize, PluginCreationCallback callback)
{
    if (! fileMightContainThisPluginType (desc.fileOrIdentifier))
    {
        // The identifier may have been refused for not being an absolute path, hence the unchecked
        // construction for the message.
        callback (nullptr, "\"" + desc.fileOrIdentifier + "\" is not a plug-in bundle with a "
                               + QNBundleInfo::getBinary (juce::File::createFileWithoutCheckingPath (desc.fileOrIdentifier)).getFileName());
        return;
    }

    // On the message thread JUCE's VST2 hosting creates the instance at once.
    juce::String error;
    auto instance = vst2.createInstanceFromDescription (toBinaryDescription (desc), sampleRate, blockSize, error);

    // Guarantees a message whenever no instance came back, so the callback never receives null
    // with an empty error.
    if (instance == nullptr && error.isEmpty())
        error = "Unable to load the VST2 plug-in " + desc.fileOrIdentifier;

    callback (std::move (instance), error);
}
} // namespace quadrel
