/*
 * Walks a folder with readdir and stat and collects the entries whose kind and name match. A name
 * must pass isPlainName before a juce::String is made of it. The recursive walk hands down one set
 * of device and inode pairs, which is how a folder reached twice is recognised.
 */
#include "QNFolderEntries.h"

#include <cstring>
#include <dirent.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <utility>

bool QNFolderEntries::isPlainName (const char* name) noexcept
{
    // The bytes are counted again from the decoded characters: '/' spelled as C0 AF takes two
    // bytes but needs one, so such a name is refused.
    const juce::CharPointer_UTF8 chars (name);
    return juce::CharPointer_UTF8::isValidString (name, std::numeric_limits<int>::max())
           && juce::CharPointer_UTF8::getBytesRequiredFor (chars) == std::strlen (name);
}

namespace
{
using Visited = std::set<std::pair<dev_t, ino_t>>;

void listInto (juce::Array<juce::File>& found, const juce::File& folder, QNFolderEntries::Kind kind,
               const juce::String& wildcard, bool recursive, Visited& visited)
{
    const auto path = folder.getFullPathName();
    struct stat own {};
    // stat follows links, and insert fails for a pair already visited, which ends a cycle made by
    // links.
    if (::stat (path.toRawUTF8(), &own) != 0 || ! S_ISDIR (own.st_mode) || ! visited.insert ({ own.st_dev, own.st_ino }).second)
        return;
    DIR* dir = ::opendir (path.toRawUTF8());
    if (dir == nullptr)
        return;
    juce::Array<juce::File> subfolders;
    while (const auto* entry = ::readdir (dir))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0
            || ! QNFolderEntries::isPlainName (entry->d_name))
            continue;
        const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
        const auto file = folder.getChildFile (name);
        struct stat st {};
        if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0)
            continue;
        const bool isFolder = S_ISDIR (st.st_mode);
        if ((kind & (isFolder ? QNFolderEntries::folders : QNFolderEntries::files)) != 0
            && name.matchesWildcard (wildcard, false))
            found.add (file);
        // A subfolder is walked even when its own name or kind does not match.
        if (recursive && isFolder)
            subfolders.add (file);
    }
    ::closedir (dir);
    // The subfolders wait until after closedir, so a deep walk holds one directory open at a time.
    for (const auto& sub : subfolders)
        listInto (found, sub, kind, wildcard, recursive, visited);
}
} // namespace

juce::Array<juce::File> QNFolderEntries::list (const juce::File& folder, Kind kind, const juce::String& wildcard,
                                               bool recursive)
{
    juce::Array<juce::File> found;
    Visited visited;
    listInto (found, folder, kind, wildcard, recursive, visited);
    return found;
}
