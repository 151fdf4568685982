/*
 * Finds the description of a VST3 bundle's first plug-in, from an XML file where possible and by
 * scanning otherwise. A lookup needs an entry with both the bundle's full path and its present
 * stamp; failing that, it ends in a scan, which rewrites the bundle's entry. Both paths build the
 * stamp with the same function, so a change to its format makes old entries miss and be scanned
 * anew.
 */
#include "PluginScanCache.h"

#include "QNFolderEntries.h"
#include "QNSystemFolders.h"

namespace
{
const juce::Identifier rootTag ("ORVOHOSTSCANS"), bundleTag ("BUNDLE"), pathAttribute ("path"), stampAttribute ("stamp");
}

juce::File PluginScanCache::cacheFile()
{
    return QNSystemFolders::getUserCacheFolder().getChildFile ("Norvik/orvo-host/scanned.xml");
}

juce::String PluginScanCache::stampOf (const juce::File& bundle)
{
    // A bundle is a folder; a plain file (a bare binary) stamps itself. The
    // folder's own reader passes over names JUCE's iterator would overrun on.
    juce::Array<juce::File> files;
    if (bundle.isDirectory())
        files = QNFolderEntries::list (bundle, QNFolderEntries::files, "*", true);
    else
        files.add (bundle);
    // The stamp is compared as text, so the same files must be joined in the same order on each
    // run.
    files.sort();
    juce::String stamp;
    for (const auto& f : files)
        stamp << f.getRelativePathFrom (bundle) << ':' << f.getSize() << ':'
              << f.getLastModificationTime().toMilliseconds() << ';';
    return stamp;
}

std::optional<juce::PluginDescription> PluginScanCache::describe (juce::VST3PluginFormat& format, const juce::File& bundle)
{
    if (auto xml = juce::parseXMLIfTagMatches (cacheFile(), rootTag))
    {
        const auto stamp = stampOf (bundle);
        for (auto* entry : xml->getChildWithTagNameIterator (bundleTag.toString()))
        {
            if (entry->getStringAttribute (pathAttribute) != bundle.getFullPathName()
                || entry->getStringAttribute (stampAttribute) != stamp)
                continue;
            juce::PluginDescription description;
            // An entry whose description does not load is passed over, which ends in a scan.
            if (auto* stored = entry->getFirstChildElement(); stored != nullptr && description.loadFromXml (*stored))
                return description;
        }
    }
    return scan (format, bundle);
}

std::optional<juce::PluginDescription> PluginScanCache::scan (juce::VST3PluginFormat& format, const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        return std::nullopt;
    const auto description = *types[0];

    // The entry of this bundle replaces the old one; a cache that cannot be
    // written only costs the next run a scan.
    std::unique_ptr<juce::XmlElement> xml = juce::parseXMLIfTagMatches (cacheFile(), rootTag);
    // Starts an empty list when the file is absent, unreadable as XML or has another root tag.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (rootTag);
    for (auto* entry = xml->getFirstChildElement(); entry != nullptr;)
    {
        // Read before the removal, which deletes the entry and its link to the next.
        auto* next = entry->getNextElement();
        if (entry->getStringAttribute (pathAttribute) == bundle.getFullPathName())
            xml->removeChildElement (entry, true);
        entry = next;
    }
    auto* entry = xml->createNewChildElement (bundleTag);
    entry->setAttribute (pathAttribute, bundle.getFullPathName());
    entry->setAttribute (stampAttribute, stampOf (bundle));
    entry->addChildElement (description.createXml().release());

    const auto target = cacheFile();
    // The temporary file is made in the target's own folder, so that folder has to exist first.
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (target);
    if (xml->writeTo (temporary.getFile()))
        temporary.overwriteTargetFileWithTemporary();
    return description;
}
