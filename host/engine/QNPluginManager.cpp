/*
 * Finds the installed plug-ins on a background thread and publishes them, sorted and grouped
 * against the product catalogue, as one immutable snapshot. The constructor restores the known
 * plug-ins and settles the search path; startScan() then runs scanFolders(), and its result
 * replaces the shared lists under listsLock before listeners are told. A new scan or the
 * destructor raises stopScan and joins the thread, and a stopped scan publishes nothing. The
 * search path has a lock of its own because the scan thread reads it.
 */
#include "QNPluginManager.h"

#include "QNBundleInfo.h"
#include "QNBundleVSTFormat.h"
#include "QNCatalogueData.h"
#include "QNPropertyV3.h"

#include "params/QNProperty.h"
#include "params/QNSystemFolders.h"
#include "QNFolderEntries.h"

#include <algorithm>

namespace quadrel
{
namespace
{
const char* const productName = "Quadrel";

juce::String escapeXmlText (const juce::String& s)
{
    // The ampersand goes first: replaced last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    return s.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
}

/** Writes the first product settings file, holding only the plug-ins folder.
    The file is written beside its place and renamed over it, so a failed
    write leaves nothing half-written. */
void writeFirstProductSettings (const juce::File& file, const juce::String& folder)
{
    const juce::String content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
        "<plist version=\"1.0\"><dict><key>PluginsPath</key><string>"
        + escapeXmlText (folder) + "</string></dict></plist>";

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk() || ! out.writeText (content, false, false, nullptr))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    // The inner scope has closed the stream by now, so a complete file is renamed. On the early
    // returns the destructor of temp removes the temporary file.
    temp.overwriteTargetFileWithTemporary();
}

bool namesEqualIgnoringCase (const juce::PluginDescription& d, const juce::String& name)
{
    return d.name.equalsIgnoreCase (name);
}

/** The group of a plug-in class, appended at the end when there is none yet. */
template <class Group>
Group& groupOfClass (std::vector<Group>& groups, int pluginClass)
{
    auto group = std::find_if (groups.begin(), groups.end(), [&] (const auto& g) { return g.pluginClass == pluginClass; });
    if (group != groups.end())
        return *group;
    // The returned reference points into the vector, and a later append may move the elements, so
    // callers use it at once and do not keep it.
    groups.push_back ({});
    groups.back().pluginClass = pluginClass;
    return groups.back();
}
} // namespace

void ensureDirectoryExist (const juce::File& folder)
{
    if (folder.exists())
        return;

    const auto parent = folder.getParentDirectory();
    // A root folder is its own parent in JUCE, so the first test ends the recursion there.
    if (parent != folder && ! parent.exists())
        ensureDirectoryExist (parent);

    folder.createDirectory();
}

const juce::StringArray& QNPluginManager::getFamilyPrefixes()
{
    // Built on the first call. C++ makes the initialisation of a local static thread-safe, which
    // matters because the scan thread comes here through passesFileNameRule().
    static const juce::StringArray prefixes = []
    {
        juce::StringArray result;
        for (auto* p : catalogue::familyPrefixes)
            result.add (p);
        return result;
    }();
    return prefixes;
}

// Accepts a stem of at most five characters that starts with a family prefix, in matching case.
// The extension does not count towards the length.
bool QNPluginManager::passesFileNameRule (const juce::File& bundle)
{
    const auto stem = bundle.getFileNameWithoutExtension();
    if (stem.length() > 5)
        return false;

    for (const auto& prefix : getFamilyPrefixes())
        if (stem.startsWith (prefix))
            return true;

    return false;
}

// Compares the whole stem, case included, and returns an empty string when no catalogue entry has
// it, which scanFolders() takes as no known product.
juce::String QNPluginManager::productOfBundleName (const juce::File& bundle)
{
    const auto stem = bundle.getFileNameWithoutExtension();
    for (const auto& entry : catalogue::entries)
        if (stem == entry.bundleStem)
            return entry.productName;
    return {};
}

QNPluginManager::QNPluginManager (juce::ApplicationProperties& settings)
    : hostSettings (settings),
      lists (std::make_shared<const Lists>())
{
    formatManager.addFormat (new QNBundleVSTFormat());

    if (auto* user = hostSettings.getUserSettings())
        if (auto xml = user->getXmlValue ("pluginList"))
            knownPluginList.recreateFromXml (*xml);

    // The restoration is not a change: drop its pending message before listening.
    knownPluginList.dispatchPendingMessages();
    knownPluginList.addChangeListener (this);

    const auto stored = QNPropertyV3().readKey ("info", productName, "PluginsPath").toString();
    // A stored path that is relative, or whose folder no longer exists, is passed over in favour
    // of the default folder below.
    if (stored.containsChar ('/') && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
    {
        pluginsPath = stored;
        return;
    }

    pluginsPath = QNSystemFolders::getDefaultVst2Folder().getFullPathName();

    const auto file = ::QNProperty::getSettingsFile ("info", productName);
    if (file == juce::File())
        return;

    ensureDirectoryExist (file.getParentDirectory());
    // Only a missing file is written. One that exists stays as it is, even when its stored path
    // was just passed over.
    if (! file.existsAsFile() && ! file.isDirectory())
        writeFirstProductSettings (file, pluginsPath);
}

QNPluginManager::~QNPluginManager()
{
    knownPluginList.removeChangeListener (this);
    // The scan thread works on members of this object, so it has to end before they are destroyed.
    // The flag comes before the join so that scanFolders() leaves at its next check instead of
    // finishing the scan.
    stopScan = true;
    if (scanThread.joinable())
        scanThread.join();
}

// Writes the whole known list back to the user settings after each change, and does nothing when
// there is no user settings file object.
void QNPluginManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* user = hostSettings.getUserSettings();
    if (user == nullptr)
        return;

    if (auto xml = knownPluginList.createXml())
        user->setValue ("pluginList", xml.get());

    hostSettings.saveIfNeeded();
}

juce::String QNPluginManager::getPluginsPath() const
{
    std::lock_guard<std::mutex> guard (pathLock);
    return pluginsPath;
}

// Starts no scan by itself: a scan reads the path once at its beginning, so the lists follow with
// the next startScan().
void QNPluginManager::setPluginsPath (const juce::String& newPath)
{
    std::lock_guard<std::mutex> guard (pathLock);
    pluginsPath = newPath;
}

// The caller's pointer keeps its snapshot alive and unchanged while a scan publishes another. An
// index found in pluginPaths therefore stays valid for installedPlugins as long as both come from
// the same snapshot.
std::shared_ptr<const QNPluginManager::Lists> QNPluginManager::getLists() const
{
    std::lock_guard<std::mutex> guard (listsLock);
    return lists;
}

void QNPluginManager::startScan()
{
    // The order matters: the flag is cleared only after the old thread is joined, or that thread
    // could miss the request and run to its end. The caller blocks until it has left.
    stopScan = true;
    if (scanThread.joinable())
        scanThread.join();

    stopScan = false;
    scanThread = std::thread ([this] { getVstPluginsInfo(); });
}

// Leaves stopScan alone, so the running scan completes and publishes its lists. Returns at once
// when no scan was started.
void QNPluginManager::waitForScan()
{
    if (scanThread.joinable())
        scanThread.join();
}

void QNPluginManager::getVstPluginsInfo()
{
    auto result = std::make_shared<Lists> (scanFolders (getPluginsPath(), &stopScan));

    // A scan that was told to stop has incomplete lists: keep the previous ones.
    if (stopScan)
        return;

    for (const auto& problem : result->problems)
        juce::Logger::writeToLog ("Quadrel: skipped plug-in " + problem);

    {
        // The slow work is done before the lock is taken; only the pointer changes under it, so
        // getLists() hardly ever waits for a scan.
        std::lock_guard<std::mutex> guard (listsLock);
        lists = std::move (result);
    }

    // Sent after the exchange, so a listener that calls getLists() finds the new lists. JUCE
    // delivers the message asynchronously on the message thread.
    sendChangeMessage();
}

// Lists the bundles, filters them to one description per product, then sorts the remaining
// catalogue into unusable and not installed. With a null stopFlag it cannot be interrupted; when
// stopped it returns incomplete lists, which the caller has to discard.
QNPluginManager::Lists QNPluginManager::scanFolders (const juce::String& searchPath, const std::atomic<bool>* stopFlag)
{
    Lists result;
    auto stopped = [stopFlag] { return stopFlag != nullptr && stopFlag->load(); };

    // Listing: direct entries named *.vst (any case) of every folder of the path.
    juce::StringArray folders;
    // Semicolons inside quotes do not split: "/a;b";/c gives two folders. The quotes stay on the
    // token, hence unquoted() in the loop.
    folders.addTokens (searchPath, ";", "\"");
    folders.trim();
    folders.removeEmptyStrings();

    juce::Array<juce::File> bundles;
    for (auto folderPath : folders)
    {
        folderPath = folderPath.unquoted().trim();
        if (! juce::File::isAbsolutePath (folderPath))
            continue;

        const juce::File folder (folderPath);
        if (! folder.isDirectory())
            continue;

        for (const auto& f : QNFolderEntries::list (folder, QNFolderEntries::filesAndFolders))
        {
            if (stopped())
                return result;
            if (f.getFileExtension().equalsIgnoreCase (".vst"))
                bundles.add (f);
        }
    }

    std::vector<juce::PluginDescription> installed;
    // Products met as broken bundles: the first reason of each.
    std::map<juce::String, juce::String> broken;

    for (const auto& bundle : bundles)
    {
        if (stopped())
            return result;

        // The name is checked before the property list is read, so bundles outside the families
        // cost little and leave no entry in problems.
        if (! passesFileNameRule (bundle))
            continue;

        juce::PluginDescription d;
        d.fileOrIdentifier = bundle.getFullPathName();
        d.lastFileModTime = bundle.getLastModificationTime();
        d.pluginFormatName = "VST";
        d.category = "Synth";
        d.isInstrument = true;

        const auto info = QNBundleInfo::read (bundle);
        if (! info.ok())
        {
            // Without its property list the bundle names no product; the
            // maker's file name for it still does.
            result.problems.add (bundle.getFullPathName() + ": " + info.getError());
            if (const auto product = productOfBundleName (bundle); product.isNotEmpty())
                broken.emplace (product, result.problems[result.problems.size() - 1]);
            continue;
        }

        d.name = info.name;
        d.version = info.version;
        if (info.namesMaker)
            d.manufacturerName = "Norvik";

        // manufacturerName is still empty unless the property list names the maker, so bundles of
        // others drop out here without being reported. exists() catches a bundle removed since the
        // listing.
        if (! bundle.exists() || ! d.manufacturerName.equalsIgnoreCase ("Norvik"))
            continue;

        // Later steps look up d.name with at(), which throws for an unknown key; this test is what
        // guarantees the key.
        if (pluginProperties_.find (d.name) == pluginProperties_.end())
            continue;

        if (bundle.getFileNameWithoutExtension().contains ("x86"))
            continue;

        if (! QNBundleInfo::getBinary (bundle).existsAsFile())
        {
            result.problems.add (bundle.getFullPathName() + ": the bundle holds no "
                                 + QNBundleInfo::getBinary (bundle).getFileName()
                                 + " for this platform");
            broken.emplace (d.name, result.problems[result.problems.size() - 1]);
            continue;
        }

        // One entry is kept per product name, the most recently modified. Of two copies with times
        // 100 and 200 the second wins in either order; with equal times the one met first stays.
        auto existing = std::find_if (installed.begin(), installed.end(),
                                      [&] (const auto& e) { return namesEqualIgnoringCase (e, d.name); });

        if (existing == installed.end())
        {
            installed.push_back (d);
        }
        else if (existing->lastFileModTime < d.lastFileModTime)
        {
            installed.erase (existing);
            installed.push_back (d);
        }
    }

    // Catalogue products without an installed plug-in, in key order; those
    // found only as broken bundles are unusable rather than not installed.
    for (const auto& [key, record] : pluginProperties_)
    {
        // Installed is tested before broken, so a product with one working copy and one broken
        // copy counts as installed, and the broken copy shows up only in problems.
        const bool isInstalled = std::any_of (installed.begin(), installed.end(),
                                              [&] (const auto& e) { return namesEqualIgnoringCase (e, key); });
        if (isInstalled)
            continue;
        if (const auto reason = broken.find (key); reason != broken.end())
        {
            result.unusableReasons[key] = reason->second;
            groupOfClass (result.unusableGroups, record.pluginClass).plugins.emplace_back (key, record);
        }
        else
        {
            result.notInstalledPlugins.emplace_back (key, record);
        }
    }

    // Installed groups, in order of first appearance; sorted below.
    for (const auto& d : installed)
        groupOfClass (result.installedGroups, pluginProperties_.at (d.name).pluginClass).descriptions.push_back (d);

    for (const auto& pair : result.notInstalledPlugins)
        groupOfClass (result.notInstalledGroups, pair.second.pluginClass).plugins.push_back (pair);

    // Final order: groups by class, names by character code within a group.
    std::stable_sort (result.installedGroups.begin(), result.installedGroups.end(),
                      [] (const auto& a, const auto& b) { return a.pluginClass < b.pluginClass; });

    for (auto& group : result.installedGroups)
    {
        std::stable_sort (group.descriptions.begin(), group.descriptions.end(),
                          [] (const auto& a, const auto& b) { return a.name.compare (b.name) < 0; });

        group.properties.clear();
        for (const auto& d : group.descriptions)
        {
            // Both lists grow together after the sort, so index i means the same plug-in in each;
            // insertPlugin() looks up a path in one and startLoad() reads the description from the
            // other. properties likewise runs parallel to descriptions.
            result.installedPlugins.push_back (d);
            result.pluginPaths.add (d.fileOrIdentifier);
            group.properties.push_back (pluginProperties_.at (d.name));
        }
    }

    // The braces hold pointers because a list of the vectors themselves would hold copies, and the
    // sorting would not reach result.
    for (auto* missing : { &result.notInstalledGroups, &result.unusableGroups })
    {
        std::stable_sort (missing->begin(), missing->end(),
                          [] (const auto& a, const auto& b) { return a.pluginClass < b.pluginClass; });

        for (auto& group : *missing)
            std::stable_sort (group.plugins.begin(), group.plugins.end(),
                              [] (const auto& a, const auto& b) { return a.first.compare (b.first) < 0; });
    }

    return result;
}
} // namespace quadrel
