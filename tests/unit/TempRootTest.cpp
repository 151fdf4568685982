/*
 * Fills the test root with entries that are hard to delete, clears it once and checks that nothing
 * visible is left in its data and home folders. The helpers call POSIX functions directly, so the
 * checks do not rely on JUCE's folder reader. A second folder outside the root holds the target of
 * the links.
 */
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Uses lstat so that a link counts by itself; stat would report a dangling link as absent.
bool pathIsThere (const std::string& path)
{
    struct stat info;
    return ::lstat (path.c_str(), &info) == 0;
}

bool makeEmptyFile (const std::string& path)
{
    FILE* f = std::fopen (path.c_str(), "w");
    return f != nullptr && std::fclose (f) == 0;
}

// Returns -1 if the folder cannot be opened, so a missing folder never passes for an empty one.
// Dot names, including . and .., are not counted.
int visibleEntryCount (const std::string& folder)
{
    DIR* dir = ::opendir (folder.c_str());
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const auto* entry = ::readdir (dir))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir (dir);
    return count;
}
} // namespace

// The clean-up between tests takes names JUCE's own folder reader cannot copy
// (a file and a folder spelled in overlong UTF-8) and folders a test left
// without permissions; links to what lies outside the root go, what they lead
// to stays.
TEST (TempRootClear, RemovesEveryNameAndFollowsNoLinkOut)
{
    const auto root = TempRoot::get().getFullPathName().toStdString();
    // A writable array, because mkdtemp replaces the X characters in place.
    char outsideTemplate[] = "/tmp/orvo-outside-XXXXXX";
    ASSERT_NE (::mkdtemp (outsideTemplate), nullptr);
    const std::string outside = outsideTemplate;
    ASSERT_TRUE (makeEmptyFile (outside + "/kept.txt"));

    const std::string overlongFile = root + "/data/x\xf0\x80\x80\xaf.gamp";
    // Split literal: otherwise the f of folder would extend the hex escape.
    const std::string overlongFolder = root + "/data/\xc0\xaf" "folder";
    const std::string locked = root + "/home/locked";
    ASSERT_TRUE (makeEmptyFile (overlongFile));
    ASSERT_EQ (::mkdir (overlongFolder.c_str(), 0700), 0);
    ASSERT_TRUE (makeEmptyFile (overlongFolder + "/inner.txt"));
    ASSERT_EQ (::mkdir (locked.c_str(), 0700), 0);
    ASSERT_TRUE (makeEmptyFile (locked + "/inner.txt"));
    // Must follow the creation of inner.txt, since a folder without write permission refuses new
    // entries to ordinary users.
    ASSERT_EQ (::chmod (locked.c_str(), 0500), 0);
    ASSERT_EQ (::symlink (outside.c_str(), (root + "/home/to-folder").c_str()), 0);
    ASSERT_EQ (::symlink ((outside + "/kept.txt").c_str(), (root + "/home/to-file").c_str()), 0);

    TempRoot::clear();

    for (const auto& path : { overlongFile, overlongFolder, locked, root + "/home/to-folder", root + "/home/to-file" })
        EXPECT_FALSE (pathIsThere (path)) << path;
    EXPECT_EQ (visibleEntryCount (root + "/data"), 0);
    EXPECT_EQ (visibleEntryCount (root + "/home"), 0);
    EXPECT_TRUE (pathIsThere (outside + "/kept.txt"));

    ::unlink ((outside + "/kept.txt").c_str());
    ::rmdir (outside.c_str());
}
