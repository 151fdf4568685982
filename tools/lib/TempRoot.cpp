#include "TempRoot.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
juce::File& rootFolder()
{
    static juce::File root;
    return root;
}

void setEnv (const char* name, const juce::File& f)
{
    ::setenv (name, f.getFullPathName().toRawUTF8(), 1);
}

// Removes everything in the folder open as folderHandle (which it closes),
// working on the names' bytes as the system gives them: JUCE's folder reader
// copies a name spelled in overlong UTF-8 past its buffer, and some tests
// make such names. Links are removed, never followed; a folder a test left
// without permissions is opened up to be emptied.
void removeEntries (int folderHandle)
{
    DIR* folder = ::fdopendir (folderHandle);
    if (folder == nullptr)
    {
        ::close (folderHandle);
        return;
    }
    std::vector<std::string> names;
    while (const auto* entry = ::readdir (folder))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            names.emplace_back (entry->d_name);

    const int at = ::dirfd (folder);
    for (const auto& name : names)
    {
        struct stat info;
        if (::fstatat (at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (! S_ISDIR (info.st_mode))
        {
            ::unlinkat (at, name.c_str(), 0);
            continue;
        }
        if ((info.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmodat (at, name.c_str(), info.st_mode | S_IRWXU, 0);
        const int sub = ::openat (at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            removeEntries (sub);
        ::unlinkat (at, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir (folder);
}

/** Empties folder (not following it when it is a link) and, when asked, removes it. */
void removeTree (const juce::File& folder, bool removeFolder)
{
    const auto path = folder.getFullPathName().toStdString();
    if (path.empty())
        return;
    const int handle = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0)
        removeEntries (handle);
    if (removeFolder)
        ::remove (path.c_str());
}

// The amplifier's tube tables take seconds to compute and depend only on the
// sample rate. Where the build names a shared folder for them, every test
// process's cache links to it, so each table is computed once per build, not
// once per test process. Tests that need an empty cache remove the link.
void linkSharedTables (const juce::File& root)
{
    const auto* shared = std::getenv ("ORVO_TEST_SHARED_TABLES");
    if (shared == nullptr || *shared == 0)
        return;
    const juce::File folder (shared);
    folder.createDirectory();
    const auto parent = root.getChildFile ("cache/Norvik");
    parent.createDirectory();
    folder.createSymbolicLink (parent.getChildFile ("Table"), true);
}
} // namespace

void TempRoot::installForProcess()
{
    auto& root = rootFolder();
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("orvo-test-" + juce::String (juce::Time::currentTimeMillis())
                              + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    root.createDirectory();
    setEnv ("NORVIK_APPS_DIR", root.getChildFile ("Applications"));
    setEnv ("XDG_DATA_HOME", root.getChildFile ("data"));
    setEnv ("XDG_CONFIG_HOME", root.getChildFile ("config"));
    setEnv ("XDG_CACHE_HOME", root.getChildFile ("cache"));
    setEnv ("HOME", root.getChildFile ("home"));
    for (auto* sub : { "Applications", "data", "config", "cache", "home" })
        root.getChildFile (sub).createDirectory();
    linkSharedTables (root);
}

void TempRoot::removeForProcess()
{
    removeTree (rootFolder(), true);
}

juce::File TempRoot::get() { return rootFolder(); }

void TempRoot::clear()
{
    const auto root = rootFolder();
    removeTree (root, false);
    for (auto* sub : { "Applications", "data", "config", "cache", "home" })
        root.getChildFile (sub).createDirectory();
    linkSharedTables (root);
}
