#include "TempRoot.h"

#include <cstdlib>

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
    rootFolder().deleteRecursively();
}

juce::File TempRoot::get() { return rootFolder(); }

void TempRoot::clear()
{
    auto root = rootFolder();
    for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false))
        child.deleteRecursively();
    for (auto* sub : { "Applications", "data", "config", "cache", "home" })
        root.getChildFile (sub).createDirectory();
    linkSharedTables (root);
}
