/*
 * Keeps a tree of the preset files below one root folder, a flat list copied from it and the
 * current entry, and loads, moves and checks files against them. A change of the tree must be
 * followed by refreshPresetList, because currentIndex and findListed work on the flat copy. Loads
 * go by preset type to the parameter table; a success makes the file current, a failure is
 * remembered with the file's size and time. Listeners hear of changes through action messages that
 * begin with a digit. State saving reads copies behind stateLock, and changes from other threads
 * are passed to the message thread.
 */
#include "QNPresetManager.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNFxModuleV1.h"
#include "QNFolderEntries.h"
#include "QNGuardedXml.h"
#include "QNLeadingInteger.h"
#include "QNPresetRootTag.h"
#include "QNProperty.h"
#include "QNSafeFileWriter.h"
#include "QNSharedTables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Treats the two marker texts of QNProperty like an empty entry, so that the constructor falls
// back to the default folder instead of scanning a marker as if it were a path.
bool namesNoFolder (const juce::String& text)
{
    return text.isEmpty() || text.equalsIgnoreCase (QNProperty::fileNotFound)
        || text.equalsIgnoreCase (QNProperty::keyNotFound);
}

// "/r/A/Lead.gamp" gives "/r/A"; a text without a slash comes back whole.
juce::String folderOf (const juce::String& path) { return path.upToLastOccurrenceOf ("/", false, false); }

juce::String extensionOf (const juce::String& fileName)
{
    // The dot is looked for first because fromLastOccurrenceOf returns the whole text when it
    // finds none, which would make "Lead" its own extension.
    return fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", false, false) : juce::String();
}

/** The canonical form of a folder path, or empty when it has none. */
std::string canonical (const juce::String& path)
{
    // Given a null buffer, realpath allocates the result, so it has to be freed after the copy. A
    // missing folder or a dangling link gives null and ends as an empty string, which callers
    // treat as "no such folder".
    char* resolved = ::realpath (path.toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result (resolved);
    std::free (resolved);
    return result;
}

bool isRegularFile (const juce::String& path)
{
    struct stat info {};
    // stat follows links, so a link to a regular file counts as one.
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** True for the name of a file a writer is still writing, or left behind
    when it died: juce::TemporaryFile names it after the target, "_temp" and a
    hexadecimal number before the target's extension, hidden ("." first) for
    the preset writers, visible for the riff writers. */
bool isWritersTemporary (const juce::String& fileName)
{
    // A dot in first place only hides the file and does not start an extension, hence the test for
    // a position above 0.
    const auto stem = fileName.lastIndexOfChar ('.') > 0 ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    const int at = stem.lastIndexOf ("_temp");
    if (at <= 0)
        return false;
    // Five is the length of "_temp". ".Lead_temp1a2b.gamp" leaves "1a2b" and is a temporary;
    // "Lead_tempo.gamp" leaves "o", which is no hexadecimal digit, and stays a preset.
    const auto number = stem.substring (at + 5);
    return number.isNotEmpty() && number.length() <= 10 && number.containsOnly ("0123456789abcdef");
}

/** Orders the flat list for the lookup by path: the folder, then the name. */
int compareByFolderAndName (const PresetInfo& entry, const juce::String& folder, const juce::String& name)
{
    const int byFolder = comparePresetNames (folderOf (entry.path), folder);
    return byFolder != 0 ? byFolder : comparePresetNames (entry.name, name);
}
} // namespace

/** The budget and the folders seen of one scan. */
struct QNPresetManager::Scan
{
    std::set<std::string> visited;
    // Counted over the whole scan, not for one folder. The two flags below keep the notices about
    // the limits from being repeated in folder after folder.
    int entries = 0;
    bool entriesReported = false, depthReported = false;
    juce::StringArray notices;
};

// The settings key under which each kind's root folder is stored. presetFXChain has no entry, so
// getPathKey gives an empty text for it, which the constructor's assertion rejects.
const std::map<PresetType, juce::String> QNPresetManager::presetPathMap_ {
    { presetGlobal, "GlobalPath" }, { presetCompressor, "CompPath" }, { presetEcho, "EchoPath" },
    { presetEQ, "EQPath" },         { presetReverb, "ReverbPath" },   { presetTune, "TunePath" },
    { presetChordBank, "ChordPath" }, { presetPattern, "PatternPath" }, { presetRiff, "RiffPath" },
    { presetAmp, "AmpPath" }
};

// Takes the root folder from the settings, or the default one, which is then written back so that
// the settings name it too. The order matters: the extensions must be known before the scan and
// before the path of the first current preset is built, and the snapshot comes last because it
// copies that preset's name and the root path.
QNPresetManager::QNPresetManager (QNParameterList* listToUse, const juce::String& author, const juce::String& kindLabel,
                                  const juce::String& wildcardText, PresetType kind)
    : parameterList (listToUse), defaultAuthor (author), label (kindLabel),
      wildcard (wildcardText.isEmpty() ? juce::String ("*") : wildcardText), presetType (kind),
      alive (std::make_shared<Alive>())
{
    // Calls queued for the message thread hold this block instead of the manager and reach the
    // manager through it.
    alive->manager = this;
    jassert (getPathKey (kind).isNotEmpty());

    // "*.gamp" yields the extension "gamp"; several patterns are separated by semicolons.
    for (auto& pattern : juce::StringArray::fromTokens (wildcard, ";", ""))
        if (pattern.isNotEmpty())
            extensions.add (pattern.fromFirstOccurrenceOf (".", false, false));

    const auto key = getPathKey (kind);
    auto folder = QNProperty::readKey ("info", LocalAppInfo::getAppCode(), key).toString();
    if (namesNoFolder (folder))
    {
        folder = getDefaultRootPath (kind);
        QNProperty::updateKey ("info", LocalAppInfo::getAppCode(), key, folder);
    }

    root.path = folder;
    root.name = folder.fromLastOccurrenceOf ("/", false, false);
    if (folder.isNotEmpty())
    {
        fillTreeNode (root, folder, false);
        refreshPresetList();
    }

    // Describes an unsaved preset until one is chosen. No list entry stands behind it.
    current.name = "Preset";
    current.path = root.path + "/" + "Preset." + extensions[0];
    current.author = author;
    current.category = CATEGORIES()[0];
    current.type = "Lead";
    current.dist = "Clean";
    updateStateSnapshot();
}

QNPresetManager::~QNPresetManager()
{
    // Calls still queued keep the block alive through their shared pointer and do nothing once
    // they find null here. They test it on the message thread, so the manager has to be destroyed
    // on that thread as well.
    alive->manager = nullptr;
}

juce::String QNPresetManager::getPathKey (PresetType kind)
{
    const auto it = presetPathMap_.find (kind);
    return it != presetPathMap_.end() ? it->second : juce::String();
}

// The folder used when the settings hold none. A kind without a folder gives an empty text, and
// the constructor then skips the scan.
juce::String QNPresetManager::getDefaultRootPath (PresetType kind)
{
    auto* info = LocalAppInfo::getInstance();

    switch (kind)
    {
        case presetGlobal:     return info->getRootPath() + "/" + "Presets";
        case presetCompressor: return info->getQNPath() + "/" + "FX" + "/" + "Compressor";
        case presetEcho:       return info->getQNPath() + "/" + "FX" + "/" + "Echo";
        case presetEQ:         return info->getQNPath() + "/" + "FX" + "/" + "EQ";
        case presetReverb:     return info->getQNPath() + "/" + "FX" + "/" + "Reverb";
        case presetTune:       return info->getTunePath();
        case presetChordBank:  return info->getChordPath();
        case presetPattern:    return info->getPatternPath();
        case presetRiff:       return info->getRiffPath();
        case presetAmp:        return info->getQNPath() + "/" + "AMP" + "/" + "Zuvaza";
        case presetFXChain:
        default:               return {};
    }
}

juce::String QNPresetManager::getLabel (PresetType kind)
{
    switch (kind)
    {
        case presetGlobal:     return "Presets";
        case presetCompressor: return "FX-Comp";
        case presetEcho:       return "FX-Echo";
        case presetEQ:         return "FX-EQ";
        case presetReverb:     return "FX-Reverb";
        case presetTune:       return "Samples";
        case presetChordBank:  return "Strummer - Chord";
        case presetPattern:    return "Strummer - Pattern";
        case presetRiff:       return "Riffer";
        case presetAmp:        return "Amp";
        case presetFXChain:
        default:               return {};
    }
}

// The patterns scanFolder matches names against, and the source of the extensions. The global one
// is built from the application code, "ABC" giving "*.abcstate"; updatePresetInfo builds the same
// text to recognise such files, so the two have to change together. Samples take their extension
// from dbName.
juce::String QNPresetManager::getWildcard (PresetType kind, const juce::String& dbName)
{
    switch (kind)
    {
        case presetGlobal:     return "*." + LocalAppInfo::getAppCode().toLowerCase() + "state";
        case presetCompressor: return "*.fxcompstate";
        case presetEcho:       return "*.fxechostate";
        case presetEQ:         return "*.fxeqstate";
        case presetReverb:     return "*.fxreverbstate";
        case presetTune:       return "*." + dbName;
        case presetChordBank:  return "*.chords";
        case presetPattern:    return "*.strumseq";
        case presetRiff:       return "*.griff";
        case presetAmp:        return "*.gamp";
        case presetFXChain:
        default:               return {};
    }
}

//==============================================================================
size_t QNPresetManager::sizeLimit() const
{
    using Kind = QNGuardedXml::Kind;
    // The limit handed to the root tag reader. Global, effect and amplifier presets share the
    // limit for states.
    switch (presetType)
    {
        case presetTune:      return QNGuardedXml::getSizeLimit (Kind::tuning);
        case presetChordBank: return QNGuardedXml::getSizeLimit (Kind::chordBank);
        case presetPattern:   return QNGuardedXml::getSizeLimit (Kind::strumPattern);
        case presetRiff:      return QNGuardedXml::getSizeLimit (Kind::riff);
        default:              return QNGuardedXml::getSizeLimit (Kind::state);
    }
}

// The root element a file of this kind must have, compared without regard to case. An empty text
// switches that comparison off in updatePresetInfo and checkSaveTarget.
juce::String QNPresetManager::getRootTag (PresetType kind)
{
    switch (kind)
    {
        case presetGlobal:     return QNGParameterList::stateTag;
        case presetCompressor: return "Compressor";
        case presetEcho:       return "Delay";
        case presetEQ:         return "EQ";
        case presetReverb:     return "Reverb";
        case presetAmp:        return "amp";
        case presetTune:       return "Infos";
        case presetChordBank:  return "Chords";
        case presetPattern:    return "Pattern";
        case presetRiff:       return "Riff";
        default:               return {};
    }
}

bool QNPresetManager::isWantedFile (const juce::File& file) const
{
    // With no extensions every file is wanted. Otherwise the part after the last dot decides, so
    // "Lead.v2.gamp" counts as "gamp".
    if (extensions.isEmpty())
        return true;
    const auto extension = extensionOf (file.getFileName());
    for (auto& e : extensions)
        if (extension.equalsIgnoreCase (e))
            return true;
    return false;
}

bool QNPresetManager::isInRoot (const juce::String& path) const
{
    // The root counts as inside itself, and an empty root path contains nothing.
    return root.path.isNotEmpty() && (path.equalsIgnoreCase (root.path) || isDirectoryInDirectory (path, root.path));
}

// Fills a record from the file's time and the attributes of its root element. The early returns
// for a damaged or foreign file leave the other fields as they were, so callers pass a new record
// that holds just the name and path.
void QNPresetManager::updatePresetInfo (PresetInfo& info, const juce::File& file) const
{
    const auto path = file.getFullPathName();
    struct stat status {};
    // Milliseconds since the epoch: 5 s and 250000000 ns give 5250. A file that cannot be examined
    // gets 0.
    info.modified = path.isNotEmpty() && ::stat (path.toRawUTF8(), &status) == 0
                      ? (juce::int64) status.st_mtim.tv_sec * 1000 + status.st_mtim.tv_nsec / 1000000
                      : 0;
    info.modifiedText = juce::Time (info.modified).formatted ("%m/%d/%Y %H:%M");

    const auto tag = QNPresetRootTag::readFile (file, sizeLimit());
    if (! tag)
    {
        info.usable = false;
        info.damage = tag.error;
        return;
    }
    const auto& e = *tag.root;
    if (const auto expected = getRootTag (presetType); expected.isNotEmpty() && ! e.getTagName().equalsIgnoreCase (expected))
    {
        info.usable = false;
        info.damage = "not a preset of this kind: its root element is \"" + e.getTagName() + "\", not \"" + expected + "\"";
        return;
    }

    auto text = [&e] (const char* attribute) { return e.getStringAttribute (attribute); };
    // The fallback serves a missing attribute alone. One that is present goes through
    // QNLeadingInteger, whatever its text is.
    auto number = [&e] (const char* attribute, int absent) {
        return e.hasAttribute (attribute) ? QNLeadingInteger::parseInt (e.getStringAttribute (attribute)) : absent;
    };

    info.author = text ("Author");
    info.category = text ("Category");
    info.rating = (float) std::max (0, number ("Rating", 0));
    info.usable = true;
    info.damage.clear();

    // The extension of the file, not presetType, decides which further attributes are read. The
    // fallbacks, such as a tempo of 60, apply to files that lack the attribute.
    const auto extension = extensionOf (file.getFileName());
    if (extension.equalsIgnoreCase ("griff"))
    {
        info.key = text ("Key");
        info.type = text ("Type");
        info.tempo = number ("Tempo", 60);
        info.quantize = text ("Quantize");
        info.timeSignature = text ("Time-Signature");
        info.chord = text ("Chord");
        info.measures = number ("Measures", 1);
    }
    else if (extension.equalsIgnoreCase ("chords"))
        info.key = text ("Key");
    else if (extension.equalsIgnoreCase ("strumseq"))
    {
        info.tempo = number ("BPM", 60);
        info.quantize = text ("Quantize");
        info.timeSignature = text ("Time-Signature");
    }
    else if (extension.equalsIgnoreCase (LocalAppInfo::getAppCode().toLowerCase() + "state"))
    {
        info.lib = text ("Lib");
        info.dist = text ("Dist");
        info.type = text ("Type");
    }

    // A file the loader refused stays refused until it changes.
    if (const auto refused = refusals.find (path); refused != refusals.end() && refused->second.matches (status))
    {
        info.usable = false;
        info.damage = refused->second.reason;
    }
}

// Size and modification time, down to the nanosecond, identify the contents that were refused.
// Once the file is written again they differ, and the next scan judges it afresh.
bool QNPresetManager::Refusal::matches (const struct stat& status) const noexcept
{
    return size == (juce::int64) status.st_size && seconds == (juce::int64) status.st_mtim.tv_sec
           && nanoseconds == (juce::int64) status.st_mtim.tv_nsec;
}

// Scans a folder into the node with a new entry budget. A full scan of the root replaces the
// notices of earlier scans, while a scan of one folder adds to them. The flat list is not touched,
// so the caller has to call refreshPresetList afterwards.
void QNPresetManager::fillTreeNode (FileTreeNode& node, const juce::String& folder, bool noRecurse)
{
    Scan scan;
    // The folders above the node are not listed again below it.
    for (auto* p = node.parent; p != nullptr; p = p->parent)
        if (auto c = canonical (p->path); ! c.empty())
            scan.visited.insert (c);
    scanFolder (node, folder, noRecurse, scan, 0);
    if (&node == &root && ! noRecurse)
        scanNotices = scan.notices;
    else
        scanNotices.addArray (scan.notices);
}

// Reads the files of one folder into the node, then its sub-folders by recursion. The old files
// are dropped before the folder is examined, so a folder that has vanished or cannot be opened
// ends up empty instead of showing stale entries.
void QNPresetManager::scanFolder (FileTreeNode& node, const juce::String& folder, bool noRecurse, Scan& scan, int depth)
{
    node.name = folder.fromLastOccurrenceOf ("/", false, false);
    node.path = folder;
    node.files.clear();

    struct stat status {};
    const auto real = folder.isEmpty() ? std::string() : canonical (folder);
    if (real.empty() || ::stat (real.c_str(), &status) != 0 || ! S_ISDIR (status.st_mode))
    {
        node.children.clear();
        return;
    }
    // Recorded before a sub-folder is looked at, so that a link further down that leads back here
    // is passed over instead of being followed in a circle.
    scan.visited.insert (real);

    DIR* dir = ::opendir (real.c_str());
    if (dir == nullptr)
    {
        node.children.clear();
        scan.notices.add (folder + ": the folder cannot be read (" + juce::String (std::strerror (errno)) + ")");
        return;
    }

    const auto patterns = juce::StringArray::fromTokens (wildcard, ";", "");
    // Real sub-folders are entered before links to folders, so that a link
    // to a folder of the tree is the one passed over.
    juce::StringArray subFolders, linkedFolders;
    while (auto* entry = ::readdir (dir))
    {
        // A name JUCE could not copy safely is passed over (see QNFolderEntries).
        if (! QNFolderEntries::isPlainName (entry->d_name))
        {
            scan.notices.add (folder + ": a name that is not plain UTF-8 text is passed over");
            continue;
        }
        const juce::String entryName = juce::CharPointer_UTF8 (entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        // Files of other kinds count too. Because the count covers the whole scan, folders scanned
        // after the limit is reached list nothing.
        if (scan.entries >= entryLimit)
        {
            if (! scan.entriesReported)
                scan.notices.add (folder + ": more than " + juce::String (entryLimit)
                                  + " files and folders; the rest are not listed");
            scan.entriesReported = true;
            break;
        }
        ++scan.entries;

        const auto full = folder + "/" + entryName;
        // Some file systems report no type, and for a link the type says nothing about its target,
        // so both cases ask again: stat follows the link to see whether a folder lies behind it,
        // lstat looks at the link itself. A dangling link is not a folder and goes on to the file
        // test below.
        bool isFolder = entry->d_type == DT_DIR, isLink = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN || isLink)
        {
            struct stat target {}, link {};
            isFolder = ::stat (full.toRawUTF8(), &target) == 0 && S_ISDIR (target.st_mode);
            isLink = ::lstat (full.toRawUTF8(), &link) == 0 && S_ISLNK (link.st_mode);
        }
        if (isFolder)
        {
            (isLink ? linkedFolders : subFolders).add (entryName);
            continue;
        }
        // One matching pattern is enough, and case is ignored.
        bool matches = false;
        for (auto& p : patterns)
            matches = matches || entryName.matchesWildcard (p, true);
        if (! matches || isWritersTemporary (entryName))
            continue;
        PresetInfo info;
        info.path = full;
        info.name = entryName.containsChar ('.') ? entryName.upToLastOccurrenceOf (".", false, false) : entryName;
        updatePresetInfo (info, juce::File (full));
        // A damaged file stays in the list with its reason, which loadPreset returns when the file
        // is chosen. A record that is neither usable nor damaged is left out.
        if (info.usable || info.isDamaged())
            node.files.push_back (std::move (info));
    }
    ::closedir (dir);
    // fileCreated finds a name by binary search, which needs the files in this order.
    std::stable_sort (node.files.begin(), node.files.end(), compFiles);

    // Stops before the children are cleared, so moveFiles can read a folder's files again without
    // losing the tree below it.
    if (noRecurse)
        return;

    node.children.clear();
    // A folder at the greatest depth still lists its files; its sub-folders are left out. Depth
    // counts from the folder the scan began with.
    if (depth >= maxDepth)
    {
        if (! subFolders.isEmpty() && ! scan.depthReported)
            scan.notices.add (folder + ": folders deeper than " + juce::String (maxDepth) + " levels are not listed");
        scan.depthReported = true;
        return;
    }
    subFolders.addArray (linkedFolders);
    for (auto& sub : subFolders)
    {
        const auto full = folder + "/" + sub;
        const auto subReal = canonical (full);
        if (subReal.empty())
            continue;
        // Compares resolved paths, so the same folder reached by two names, directly and through a
        // link, is listed once.
        if (scan.visited.count (subReal) > 0)
        {
            scan.notices.add (full + ": passed over, it is a folder listed already (" + juce::String (subReal) + ")");
            continue;
        }
        // Adding or sorting children can move them in memory, which makes parent pointers to them
        // stale, so they are linked again after both. The recursion holds a reference to the last
        // child; nothing may be added to this node's children until it returns.
        node.children.emplace_back();
        node.relinkChildren();
        scanFolder (node.children.back(), full, false, scan, depth + 1);
    }
    std::stable_sort (node.children.begin(), node.children.end(), compDirectories);
    node.relinkChildren();
}

// Replaces all records of the flat list, so an index taken earlier may name another preset
// afterwards. refreshContent therefore finds its preset again by path.
void QNPresetManager::refreshPresetList()
{
    presets.clear();
    fillPresetList (root);
}

void QNPresetManager::fillPresetList (const FileTreeNode& node)
{
    // A folder's own files come before those of its sub-folders. This is the order in which
    // getNextPreset and getPrevPreset step through the presets.
    presets.insert (presets.end(), node.files.begin(), node.files.end());
    for (auto& child : node.children)
        fillPresetList (child);
}

//==============================================================================
void QNPresetManager::copyToCurrent (const PresetInfo& entry)
{
    current.author = entry.author;
    current.name = entry.name;
    current.path = entry.path;
    current.category = entry.category;
    // Only global presets carry these two fields; for the other kinds the values in current stay
    // untouched.
    if (presetType == presetGlobal)
    {
        current.dist = entry.dist;
        current.type = entry.type;
    }
    updateStateSnapshot();
}

// Choosing the index that is current already does nothing and sends nothing. An index past the end
// is stored but copies no entry, which is why the methods that read currentIndex compare it with
// the size of the list.
void QNPresetManager::usePreset (int index, bool)
{
    if (index < 0 || index == currentIndex)
        return;
    currentIndex = index;
    if (index >= (int) presets.size())
        return;
    copyToCurrent (presets[(size_t) index]);
    sendActionMessage ("0");
}

// Gives the position in the flat list, or -1. "/r/A/Lead.gamp" is searched as folder "/r/A" and
// name "Lead". The hit counts only if its full path agrees, since files of one name may differ in
// extension. The 0 given to lower_bound goes unused, because the lambda compares with the captured
// folder and name.
int QNPresetManager::findListed (const juce::String& path) const
{
    const auto folder = folderOf (path);
    const auto name = path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
    auto it = std::lower_bound (presets.begin(), presets.end(), 0, [&] (const PresetInfo& entry, int) {
        return compareByFolderAndName (entry, folder, name) < 0;
    });
    if (it != presets.end() && it->path.equalsIgnoreCase (path))
        return (int) (it - presets.begin());
    // The flat list is in tree order, which differs from the search's order
    // where a folder's name begins another's: look at every entry.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].path.equalsIgnoreCase (path))
            return (int) i;
    return -1;
}

// Unlike the choice by index, this copies the entry again even if it is current, so a preset that
// was reloaded or rewritten refreshes current. A path that is not listed changes nothing.
void QNPresetManager::usePreset (const juce::String& path, bool notify)
{
    const int i = findListed (path);
    if (i < 0)
        return;
    currentIndex = i;
    copyToCurrent (presets[(size_t) i]);
    if (notify)
        sendActionMessage ("0");
}

PresetInfo QNPresetManager::getCurrentPresetInfo() const
{
    if (currentIndex >= 0 && currentIndex < (int) presets.size())
        return presets[(size_t) currentIndex];
    return {};
}

void QNPresetManager::refreshContent()
{
    // The path has to be taken before the scan, which makes the index meaningless. If the file is
    // gone, currentIndex becomes -1 and current keeps its last contents.
    const auto path = currentIndex >= 0 && currentIndex < (int) presets.size() ? presets[(size_t) currentIndex].path
                                                                               : juce::String();
    fillTreeNode (root, root.path, false);
    refreshPresetList();
    const int i = path.isEmpty() ? -1 : findListed (path);
    currentIndex = i;
    if (i >= 0)
        copyToCurrent (presets[(size_t) i]);
}

// Finds the node of a folder, with 0 for the root and -1 and null for a folder outside it. The
// pointer leads into the tree itself, so it must not be kept across a scan or a sort of the
// children.
std::pair<int, FileTreeNode*> QNPresetManager::findTreeNode (const juce::String& folder)
{
    if (root.path.isEmpty())
        return { -1, nullptr };
    if (folder.equalsIgnoreCase (root.path))
        return { 0, &root };
    if (! isDirectoryInDirectory (folder, root.path))
        return { -1, nullptr };
    // Cuts off the root and its slash: with the root "/r", "/r/A/B" becomes "A/B". A root that
    // ends in a slash has none left to skip.
    const int skip = root.path.endsWithChar ('/') ? root.path.length() : root.path.length() + 1;
    return root.findNode (folder.substring (skip));
}

std::vector<PresetInfo> QNPresetManager::getPresets (const juce::String& folder)
{
    if (auto* node = findTreeNode (folder).second)
        return node->files;
    return {};
}

// Gives the tree's own record. The flat list holds a separate copy, so a change made here does not
// show there.
PresetInfo* QNPresetManager::findRecord (const juce::String& path)
{
    if (auto* node = findTreeNode (folderOf (path)).second)
        for (auto& f : node->files)
            if (f.path.equalsIgnoreCase (path))
                return &f;
    return nullptr;
}

// Brings a file that was just written into the tree without a full scan. A listed file is read
// again ("3:"), a new one in a known folder is added ("1:"), and for an unknown folder the topmost
// missing one is scanned with its contents ("5:"). Files of other kinds or outside the root are
// ignored.
void QNPresetManager::fileCreated (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (! isWantedFile (file) || ! isDirectoryInDirectory (path, root.path))
        return;
    const auto folder = folderOf (path);
    const auto name = file.getFileNameWithoutExtension();

    if (auto* node = findTreeNode (folder).second)
    {
        // Finds the first record of this name. Several may follow each other when the extensions
        // differ, so the loop below looks through them.
        auto it = std::lower_bound (node->files.begin(), node->files.end(), name, [] (const PresetInfo& entry, const juce::String& n) {
            return comparePresetNames (entry.name, n) < 0;
        });
        // Among records of this name, the one with this extension.
        for (; it != node->files.end() && it->name.equalsIgnoreCase (name); ++it)
            if (extensionOf (it->path).equalsIgnoreCase (file.getFileExtension().substring (1)))
            {
                // Starts from an empty record, since updatePresetInfo returns early for a damaged
                // file and would leave the old author and tempo standing. Name and path keep the
                // spelling of the list.
                PresetInfo fresh;
                fresh.name = it->name;
                fresh.path = it->path;
                updatePresetInfo (fresh, file);
                *it = fresh;
                refreshPresetList();
                sendActionMessage ("3:" + path);
                return;
            }
        PresetInfo info;
        info.path = path;
        info.name = name;
        updatePresetInfo (info, file);
        if (! info.usable && ! info.isDamaged())
            return;
        node->files.push_back (info);
        std::stable_sort (node->files.begin(), node->files.end(), compFiles);
        refreshPresetList();
        sendActionMessage ("1:" + path);
        return;
    }

    // The first folder of the path the tree does not know, with all below it.
    const int skip = root.path.endsWithChar ('/') ? root.path.length() : root.path.length() + 1;
    // With the root "/r", a file in "/r/A/B/C" and A known, rest begins as "A/B/C". The loop steps
    // into A, finds no B and stops with "B/C", so "/r/A/B" is scanned and C is found below it. An
    // empty head means that the whole path is known.
    auto rest = folder.substring (skip);
    FileTreeNode* node = &root;
    for (;;)
    {
        const auto head = rest.upToFirstOccurrenceOf ("/", false, false);
        const int i = node->findChild (head);
        if (i < 0 || head.isEmpty())
            break;
        node = &node->children[(size_t) i];
        rest = rest.fromFirstOccurrenceOf ("/", false, false);
    }
    const auto head = rest.upToFirstOccurrenceOf ("/", false, false);
    if (head.isEmpty())
        return;
    const auto newPath = node->path + "/" + head;
    node->children.emplace_back();
    // Needed before the scan, because fillTreeNode climbs the parent pointers to record the
    // folders above as visited.
    node->relinkChildren();
    fillTreeNode (node->children.back(), newPath, false);
    std::stable_sort (node->children.begin(), node->children.end(), compDirectories);
    node->relinkChildren();
    refreshPresetList();
    sendActionMessage ("5:" + newPath);
}

// Looks for the next usable preset, wrapping at the end, without choosing it. With 5 presets and
// index 2 the order tried is 3, 4, 0, 1, 2, so the current one comes last. Without a usable preset
// the answer is -1 and an empty path.
std::pair<int, juce::String> QNPresetManager::getNextPreset() const
{
    const int n = (int) presets.size();
    int index = currentIndex >= -1 && currentIndex + 1 < n ? currentIndex + 1 : 0;
    for (int tried = 0; tried < n; ++tried, index = (index + 1) % n)
        if (presets[(size_t) index].usable)
            return { index, presets[(size_t) index].path };
    return { -1, {} };
}

std::pair<int, juce::String> QNPresetManager::getPrevPreset() const
{
    const int n = (int) presets.size();
    if (n == 0)
        return { -1, {} };
    // With 5 presets, index 3 starts at 2, and 0 or -1 wraps to 4. An index beyond the size starts
    // at 0.
    int index = currentIndex > n ? 0 : (currentIndex <= 0 ? n : currentIndex) - 1;
    // Adding n before taking the remainder keeps the step below 0 from turning negative: from 0 it
    // gives n - 1.
    for (int tried = 0; tried < n; ++tried, index = (index + n - 1) % n)
        if (presets[(size_t) index].usable)
            return { index, presets[(size_t) index].path };
    return { -1, {} };
}

// Names the files that moveFiles would find at its destinations, without changing anything, so a
// caller can tell beforehand whether replaceExisting matters. A file that lies in the target
// folder already is not in its own way.
juce::StringArray QNPresetManager::filesInTheWay (const juce::StringArray& paths, const juce::String& target) const
{
    juce::StringArray inTheWay;
    for (auto& p : paths)
    {
        const juce::File source (p);
        const auto destination = target + "/" + source.getFileName();
        if (isWantedFile (source) && isRegularFile (p) && ! destination.equalsIgnoreCase (p)
            && juce::File (destination).exists())
            inTheWay.add (destination);
    }
    return inTheWay;
}

// Moves the files one by one. A failure adds a line to the answer and the rest go on; files of
// other kinds and paths that are no regular file are skipped without a line. An empty answer
// therefore does not mean that every path was moved.
juce::StringArray QNPresetManager::moveFiles (const juce::StringArray& paths, const juce::String& target, bool replaceExisting)
{
    juce::StringArray failures;
    if (findTreeNode (target).second == nullptr)
    {
        failures.add (target + ": not a folder of the " + label + " presets");
        return failures;
    }

    for (auto& p : paths)
    {
        const juce::File source (p);
        if (! isWantedFile (source) || ! isRegularFile (p))
            continue;
        const auto destinationPath = target + "/" + source.getFileName();
        if (destinationPath == p)
            continue;
        const juce::File destination (destinationPath);
        // exists() follows a link and reports a dangling one as missing, so links are asked for
        // separately.
        if (destination.exists() || destination.isSymbolicLink())
        {
            if (! replaceExisting)
            {
                failures.add (source.getFileName() + ": a file of that name is in the folder already");
                continue;
            }
            // Even with replaceExisting, a folder or a file of another kind is not overwritten.
            if (! isRegularFile (destinationPath) || ! isWantedFile (destination))
            {
                failures.add (source.getFileName() + ": something other than a preset of this kind is in the way");
                continue;
            }
        }
        // One rename replaces the old file or leaves it; across file
        // systems a copy beside it is renamed over it, then the source goes.
        if (std::rename (p.toRawUTF8(), destinationPath.toRawUTF8()) == 0)
            continue;
        // EXDEV means that the two folders lie on different file systems, where rename cannot
        // work. Any other error is final for this file.
        if (errno != EXDEV)
        {
            failures.add (source.getFileName() + ": " + juce::String (std::strerror (errno)));
            continue;
        }
        // The copy lies in the destination folder, hence on its file system, where the second
        // rename works. "Lead.gamp" is copied to ".Lead.gamp.moving", a name that a pattern such
        // as "*.gamp" does not match, so a scan in between does not list a half-written file.
        const auto temporary = destination.getSiblingFile ("." + destination.getFileName() + ".moving");
        temporary.deleteFile(); // a crashed move's leftover
        juce::String why;
        if (! QNSafeFileWriter::copyToNew (source, temporary, why))
        {
            failures.add (source.getFileName() + ": the file could not be copied into the folder (" + why + ")");
            continue;
        }
        if (std::rename (temporary.getFullPathName().toRawUTF8(), destinationPath.toRawUTF8()) != 0)
        {
            temporary.deleteFile();
            failures.add (source.getFileName() + ": the file could not be copied into the folder");
            continue;
        }
        // The source goes last, so a failure in an earlier step leaves it where it was.
        if (! source.deleteFile())
            failures.add (source.getFileName() + ": copied, but the original could not be removed");
    }

    // Files from one folder share an entry, so that folder is read again once and reported once.
    juce::StringArray sources;
    for (auto& p : paths)
        sources.addIfNotAlreadyThere (folderOf (p));
    std::sort (sources.begin(), sources.end(), [] (const juce::String& a, const juce::String& b) {
        return a.compare (b) < 0;
    });

    // The scans run even after failures, since some files may have moved. The flat list is rebuilt
    // once after all of them, and the messages follow when tree and list agree again.
    if (auto* node = findTreeNode (target).second)
        fillTreeNode (*node, node->path, true);
    for (auto& s : sources)
        if (auto* node = findTreeNode (s).second)
            fillTreeNode (*node, node->path, true);
    refreshPresetList();

    sendActionMessage ("4:" + target);
    for (auto& s : sources)
        sendActionMessage ("4:" + s);
    return failures;
}

// Marks a file that the loader refused in three places. The entry in refusals makes later scans
// refuse it too, even though its root tag reads well; the tree record and its copy in the flat
// list change at once. A file that no longer exists gets no entry in refusals.
void QNPresetManager::markDamaged (const juce::String& path, const juce::String& reason)
{
    auto mark = [&reason] (PresetInfo& r) {
        r.usable = false;
        r.damage = reason.isNotEmpty() ? reason : juce::String ("the file could not be loaded");
    };
    if (struct stat status {}; ::stat (path.toRawUTF8(), &status) == 0)
        refusals[path] = { (juce::int64) status.st_size, (juce::int64) status.st_mtim.tv_sec,
                           (juce::int64) status.st_mtim.tv_nsec, reason.isNotEmpty() ? reason : juce::String ("the file could not be loaded") };
    if (auto* record = findRecord (path))
        mark (*record);
    for (auto& p : presets)
        if (p.path.equalsIgnoreCase (path))
            mark (p);
}

// Loads a preset by kind, then makes it current or marks it damaged. For a reverb preset an ok
// result may mean just that the load has begun; finishReverbPreset then brings the outcome.
juce::Result QNPresetManager::loadPreset (const juce::String& path)
{
    lastNotice.clear();
    // Numbers the loads, so that an answer from the worker can be matched with the call it belongs
    // to.
    ++loads;
    waitingLoad = 0; // the latest load wins
    auto* table = dynamic_cast<QNGParameterList*> (parameterList);
    if (table == nullptr)
        return juce::Result::fail ("No parameter table to load presets into");

    // A listed file known to be damaged is refused without being read. After a repair it has to be
    // scanned again, by refreshContent or fileCreated, before it loads. A path that is not listed
    // is tried all the same.
    if (const int i = findListed (path); i >= 0 && presets[(size_t) i].isDamaged())
        return juce::Result::fail (juce::File (path).getFileName() + ": " + presets[(size_t) i].damage);

    auto result = juce::Result::ok();
    switch (presetType)
    {
        case presetGlobal:
        {
            if (! juce::File::isAbsolutePath (path))
            {
                result = juce::Result::fail ("The file is not a preset of the instrument: " + path);
                break;
            }
            const auto parsed = QNGuardedXml::parseFile (juce::File (path), QNGuardedXml::Kind::state);
            if (parsed.root == nullptr)
                result = juce::Result::fail (parsed.error.isNotEmpty() ? parsed.error : "The file cannot be read: " + path);
            else if (! table->loadState (*parsed.root, true))
                result = juce::Result::fail ("The file is not a preset of the instrument (its root element is \""
                                             + parsed.root->getTagName() + "\"): " + path);
            break;
        }
        case presetReverb:
            // True means that the worker is still reading, so neither step after the switch may
            // run yet.
            if (loadReverbPreset (path, result))
                return result;
            break;
        case presetCompressor:
        case presetEcho:
        case presetEQ:
            result = table->loadFXPreset (path, presetType, &lastNotice);
            break;
        case presetAmp:
            result = table->loadAmpPreset (path);
            break;
        default:
            // Returns directly instead of leaving the switch, so that a sound file of a kind not
            // handled here is not marked as damaged.
            return juce::Result::fail (label + " presets are not loaded here");
    }
    if (result.wasOk())
        makeLoadedCurrent (path);
    else
        markDamaged (path, result.getErrorMessage());
    return result;
}

void QNPresetManager::makeLoadedCurrent (const juce::String& path)
{
    // A state saved meanwhile names the loaded preset; the message thread
    // makes it current (at once when this is the message thread).
    if (findListed (path) >= 0)
    {
        // The lock must be released before onMessageThread: that may run usePreset at once, which
        // takes stateLock again in updateStateSnapshot, and a juce::SpinLock is not re-entrant.
        const juce::SpinLock::ScopedLockType lock (stateLock);
        nameForState = juce::File (path).getFileNameWithoutExtension();
    }
    onMessageThread ([path] (QNPresetManager& m) { m.usePreset (path, true); });
}

// Returns false when the load is over, with its outcome in result, and true when the worker has
// taken over the response file and finishReverbPreset will end the load.
bool QNPresetManager::loadReverbPreset (const juce::String& path, juce::Result& result)
{
    auto* table = dynamic_cast<QNGParameterList*> (parameterList);
    juce::String error;
    std::shared_ptr<juce::XmlElement> document = QNGPresetReader::readReverbPreset (path, error);
    if (document == nullptr)
    {
        result = juce::Result::fail (error);
        return false;
    }
    // The file is read on the rack's worker when a message loop will take the answer.
    const auto file = QNGPresetReader::responseFileToRead (*table, *document);
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Without a response file, an effect module or a message loop, or when called off the message
    // thread, everything is loaded here before the method returns.
    if (file.isEmpty() || table->fxModule == nullptr || mm == nullptr || ! mm->isThisTheMessageThread())
    {
        result = QNGPresetReader::loadXmlForReverb (*table, document->getFirstChildElement(), &lastNotice);
        return false;
    }
    // The number is copied into the callbacks. A later loadPreset resets waitingLoad, so the copy
    // no longer agrees with it.
    const int load = waitingLoad = loads;
    table->fxModule->readUserResponseOnWorker (
        juce::File (file), [token = alive, path, document, file, load] (std::unique_ptr<QNIRData> response, juce::Result read) {
            // Shared, because callAsync stores its callable in a std::function, which has to be
            // copyable, while the response arrives in a unique_ptr.
            auto answer = std::make_shared<QNGPresetReader::ResponseRead>();
            answer->path = file;
            answer->response = std::move (response);
            answer->problem = read.failed() ? read.getErrorMessage() : juce::String();
            // The worker's callback does not touch the manager. Only the queued call looks at the
            // token, on the message thread.
            juce::MessageManager::callAsync ([token, path, document, answer, load] {
                if (token->manager != nullptr)
                    token->manager->finishReverbPreset (path, *document, *answer, load);
            });
        });
    result = juce::Result::ok();
    return true;
}

void QNPresetManager::finishReverbPreset (const juce::String& path, const juce::XmlElement& document,
                                          QNGPresetReader::ResponseRead& read, int load)
{
    // If load 7 is waiting and load 8 begins, waitingLoad is no longer 7, and the late answer is
    // dropped without touching the parameters.
    if (load != waitingLoad)
        return; // a later load replaced it
    waitingLoad = 0;
    auto* table = dynamic_cast<QNGParameterList*> (parameterList);
    if (table == nullptr)
        return;
    lastNotice.clear();
    const auto result = QNGPresetReader::loadXmlForReverb (*table, document.getFirstChildElement(), &lastNotice, &read);
    if (result.wasOk())
    {
        usePreset (path, true);
        return;
    }
    // The caller of loadPreset was given an ok long before, so the failure is reported by
    // messages: "3:" for the changed entry, "6:" with the name and the reason.
    markDamaged (path, result.getErrorMessage());
    sendActionMessage ("3:" + path);
    sendActionMessage ("6:" + juce::File (path).getFileNameWithoutExtension() + ": " + result.getErrorMessage());
}

// Loads a state into the parameter table and nothing more: the current preset, the list and the
// refusals stay as they are. reason receives the parser's error; it is left alone when the table
// is missing or the path is not absolute, and it does not describe a refusal by loadState.
bool QNPresetManager::loadGlobalPreset (const juce::String& path, juce::String& reason)
{
    auto* table = dynamic_cast<QNGParameterList*> (parameterList);
    if (table == nullptr || ! juce::File::isAbsolutePath (path))
        return false;

    const auto result = QNGuardedXml::parseFile (juce::File (path), QNGuardedXml::Kind::state);
    reason = result.error;
    return result.root != nullptr && table->loadState (*result.root, true);
}

// Decides whether a preset may be written to this path, without writing. A free name in an
// existing folder inside the root passes, and so does a regular file whose root element fits this
// kind. Anything else fails with a text that gives the reason.
juce::Result QNPresetManager::checkSaveTarget (const juce::File& target) const
{
    const auto path = target.getFullPathName();
    const auto fileName = target.getFileName();
    for (auto c : fileName)
        if (c < 0x20 || c == 0x7f)
            return juce::Result::fail ("The name holds a control character.");
    if (! isWantedFile (target) || target.getFileNameWithoutExtension().isEmpty())
        return juce::Result::fail ("A " + label + " preset must end in ." + extensions[0] + ".");

    // Inside the root, as the file system resolves both.
    const auto rootReal = canonical (root.path);
    // Resolving the links shows where the folder really lies: a link inside the root that leads
    // elsewhere gives a path outside it. Both folders must exist for this, so a new sub-folder has
    // to be created before the check.
    const auto folderReal = canonical (target.getParentDirectory().getFullPathName());
    if (rootReal.empty())
        return juce::Result::fail ("The preset folder " + root.path + " does not exist.");
    if (folderReal.empty())
        return juce::Result::fail ("The folder " + target.getParentDirectory().getFullPathName() + " does not exist.");
    const juce::String rootText (rootReal), folderText (folderReal);
    // The slash is part of the comparison, otherwise "/r/Amp2" would pass as lying inside
    // "/r/Amp".
    if (folderText != rootText && ! folderText.startsWith (rootText.endsWithChar ('/') ? rootText : rootText + "/"))
        return juce::Result::fail ("Presets are saved inside the preset folder " + root.path + ".");

    struct stat status {};
    // lstat examines a link itself, so a link is refused below whatever it points to. When lstat
    // fails, the name is taken as free.
    if (::lstat (path.toRawUTF8(), &status) != 0)
        return juce::Result::ok();
    if (S_ISLNK (status.st_mode) || ! S_ISREG (status.st_mode))
        return juce::Result::fail (fileName + " is not a preset file; it is not replaced.");
    // A file in the way must prove to be a preset of this kind. One that cannot be read is kept,
    // since its contents are unknown.
    const auto tag = QNPresetRootTag::readFile (target, sizeLimit());
    if (! tag)
        return juce::Result::fail (fileName + " cannot be read as a preset (" + tag.error + "); it is not replaced.");
    if (const auto expected = getRootTag (presetType); expected.isNotEmpty() && ! tag.root->getTagName().equalsIgnoreCase (expected))
        return juce::Result::fail (fileName + " is not a " + label + " preset; it is not replaced.");
    return juce::Result::ok();
}

//==============================================================================
void QNPresetManager::updateStateSnapshot()
{
    // Copies both texts under the lock, so that a thread saving a state need not read current and
    // root, which the message thread changes. Must not be called with stateLock held.
    const juce::SpinLock::ScopedLockType lock (stateLock);
    nameForState = current.name;
    folderForState = root.path;
}

juce::String QNPresetManager::getNameForState() const
{
    // The returned copy is made before the lock is released.
    const juce::SpinLock::ScopedLockType lock (stateLock);
    return nameForState;
}

juce::String QNPresetManager::getFolderForState() const
{
    const juce::SpinLock::ScopedLockType lock (stateLock);
    return folderForState;
}

void QNPresetManager::restoreFromState (const juce::String& name, const juce::String& folder)
{
    {
        // The copies change at once, so a state saved before the message thread catches up already
        // holds the restored name. An empty folder keeps the former one. The block ends the lock
        // before onMessageThread, which may take it again.
        const juce::SpinLock::ScopedLockType lock (stateLock);
        nameForState = name;
        if (folder.isNotEmpty())
            folderForState = folder;
    }
    onMessageThread ([name, folder] (QNPresetManager& m) { m.applyRestoredState (name, folder); });
}

// Runs the change at once on the message thread, or on the calling thread when there is no message
// manager; otherwise it is queued. A queued change runs after the caller has returned, so it must
// own what it captures, and it is dropped if the manager is gone by then.
void QNPresetManager::onMessageThread (std::function<void (QNPresetManager&)> change)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        change (*this);
        return;
    }
    juce::MessageManager::callAsync ([token = alive, change = std::move (change)] {
        if (token->manager != nullptr)
            change (*token->manager);
    });
}

void QNPresetManager::applyRestoredState (const juce::String& name, const juce::String& folder)
{
    // A state that names the present root needs no new scan. Another folder replaces the whole
    // tree, and the index into the old list is given up.
    if (folder.isNotEmpty() && folder != root.path)
    {
        root = FileTreeNode();
        fillTreeNode (root, folder, false);
        refreshPresetList();
        currentIndex = -1;
    }
    const auto ext = extensions.isEmpty() ? juce::String() : "." + extensions[0];
    // With the root "/r" and the extension "gamp", "Lead" is looked for as "/r/Lead.gamp",
    // directly in the root. If that is not listed but current has this name and a list entry, for
    // example in a sub-folder, it stays current.
    const auto path = root.path + "/" + name + ext;
    const int i = findListed (path);
    if (i >= 0)
    {
        currentIndex = i;
        copyToCurrent (presets[(size_t) i]);
    }
    else if (! current.name.equalsIgnoreCase (name) || currentIndex < 0)
    {
        // A name the list does not hold: shown as it is, with no entry behind it.
        currentIndex = -1;
        current.name = name;
        current.path = path;
        updateStateSnapshot();
    }
    // Sent in all cases, also when the current preset stayed the same.
    sendActionMessage ("0");
}
