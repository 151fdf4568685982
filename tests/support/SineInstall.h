#pragma once

#include "ORVODatabaseGenerator.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <initializer_list>
#include <vector>

/** Empties the test root, writes one sine database per name into a folder of
    it (the given root notes and seconds each) and points the settings at that
    folder with 1,024-frame buffers. The folder; an invalid File when it could
    not be made or the settings do not read back. */
inline juce::File installFreshSines (const juce::String& folderName, std::initializer_list<const char*> databases,
                                     const std::vector<int>& notes, double seconds)
{
    TempRoot::clear();
    const auto folder = TempRoot::get().getChildFile (folderName);
    if (! folder.createDirectory())
        return {};
    for (auto* name : databases)
        ORVODatabaseGenerator::generateSines (folder, name, notes, seconds);
    return installSampleSettings (folder, false, 1024) ? folder : juce::File();
}
