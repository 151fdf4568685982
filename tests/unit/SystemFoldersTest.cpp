/*
 * Asks for the standard folders and checks that four lie inside the test root; the VST3 folder is
 * checked by its name, .vst3, alone.
 */
#include <gtest/gtest.h>

#include "QNSystemFolders.h"
#include "TempRoot.h"

TEST (SystemFolders, AllRootsLieBelowTheTestRoot)
{
    const auto root = TempRoot::get();
    EXPECT_TRUE (QNSystemFolders::getApplicationsFolder().isAChildOf (root));
    EXPECT_TRUE (QNSystemFolders::getUserConfigFolder().isAChildOf (root));
    EXPECT_TRUE (QNSystemFolders::getUserCacheFolder().isAChildOf (root));
    EXPECT_TRUE (QNSystemFolders::getDefaultVst2Folder().isAChildOf (root));
    EXPECT_EQ (QNSystemFolders::getDefaultVst3Folder().getFileName(), ".vst3");
}
