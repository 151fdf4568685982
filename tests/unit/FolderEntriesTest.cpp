#include "QNFolderEntries.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
juce::StringArray namesBelow (const juce::Array<juce::File>& files, const juce::File& root)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getRelativePathFrom (root));
    names.sort (false);
    return names;
}

// The name below that JUCE cannot copy goes with the root's clean-up, before
// another suite of the process walks the root.
class FolderEntries : public ::testing::Test
{
protected:
    void TearDown() override { TempRoot::clear(); }
};
} // namespace

// A user's folder: files, a hidden file, a subfolder, a link back up the tree
// and a name that spells "/" in four bytes over and over, which JUCE's own
// folder reader copies past its buffer. The list passes that name over
// without making a string of it, and a recursive walk ends.
TEST_F (FolderEntries, ListsByKindAndPatternPassingOverOverlongNamesAndEnteringEachFolderOnce)
{
    const auto root = TempRoot::get().getChildFile ("entries");
    ASSERT_TRUE (root.getChildFile ("Sub/Deeper").createDirectory());
    for (const char* name : { "Tune_A.common", "Tune_B.other", "notes.txt", ".hidden", "Sub/Tune_C.common" })
        ASSERT_TRUE (root.getChildFile (name).replaceWithText ("x"));
    ASSERT_EQ (::symlink ("..", root.getChildFile ("Sub/Up").getFullPathName().toRawUTF8()), 0);
    std::string overlong = root.getFullPathName().toStdString() + "/Tune_";
    for (int i = 0; i < 48; ++i)
        overlong += "\xf0\x80\x80\xaf";
    {
        FILE* f = std::fopen (overlong.c_str(), "w");
        ASSERT_NE (f, nullptr);
        std::fclose (f);
    }

    struct Case
    {
        QNFolderEntries::Kind kind;
        const char* wildcard;
        bool recursive;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { QNFolderEntries::files, "Tune*", false, { "Tune_A.common", "Tune_B.other" } },
        { QNFolderEntries::files, "*", false, { ".hidden", "Tune_A.common", "Tune_B.other", "notes.txt" } },
        { QNFolderEntries::folders, "*", false, { "Sub" } },
        { QNFolderEntries::folders, "*", true, { "Sub", "Sub/Deeper", "Sub/Up" } },
        { QNFolderEntries::files, "Tune*", true, { "Sub/Tune_C.common", "Tune_A.common", "Tune_B.other" } },
        { QNFolderEntries::files, "tune*", false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wildcard) + (c.recursive ? " recursive" : "") + " kind " + juce::String ((int) c.kind));
        EXPECT_EQ (namesBelow (QNFolderEntries::list (root, c.kind, c.wildcard, c.recursive), root), c.expected);
    }

    // The link to the parent is a folder when listed on its own level, and
    // leads nowhere new when walked.
    EXPECT_EQ (namesBelow (QNFolderEntries::list (root.getChildFile ("Sub"), QNFolderEntries::folders), root),
               juce::StringArray ({ "Sub/Deeper", "Sub/Up" }));

    EXPECT_TRUE (QNFolderEntries::list (root.getChildFile ("missing"), QNFolderEntries::filesAndFolders).isEmpty());
    EXPECT_TRUE (QNFolderEntries::list (root.getChildFile ("notes.txt"), QNFolderEntries::filesAndFolders).isEmpty());

    EXPECT_TRUE (QNFolderEntries::isPlainName ("Tune_Default.common"));
    EXPECT_TRUE (QNFolderEntries::isPlainName ("Gitarre \xc3\xbc"));
    EXPECT_FALSE (QNFolderEntries::isPlainName ("a\xc0\xaf" "b"));
    EXPECT_FALSE (QNFolderEntries::isPlainName ("latin \xfc"));
}
