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
}
