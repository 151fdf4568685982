#pragma once

#include "QNProperty.h"

#include <juce_core/juce_core.h>

/** Writes an empty settings file of the group into the temporary root (replacing
    an earlier one); true when written. */
inline bool writeEmptySettings (const char* group, const juce::String& app)
{
    auto file = QNProperty::getSettingsFile (group, app);
    return file.getParentDirectory().createDirectory()
        && file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<plist version=\"1.0\">\r\n  <dict/>\r\n</plist>\r\n", false, false, nullptr);
}

/** Writes the product's two settings files into the temporary root (replacing
    earlier ones) as the installer would: "InstDir" at the sample folder,
    "HasCmInst" and "BufSize". True when the folder reads back. */
inline bool installSampleSettings (const juce::File& sampleFolder, bool hasCommon, int bufSize)
{
    for (auto group : { "info", "inst" })
        if (! writeEmptySettings (group, "ORVO"))
            return false;
    QNProperty::setKey ("inst", "ORVO", "InstDir", sampleFolder.getFullPathName());
    QNProperty::setKey ("info", "ORVO", "HasCmInst", hasCommon ? "1" : "0");
    QNProperty::setKey ("info", "ORVO", "BufSize", juce::String (bufSize));
    return QNProperty::readString ("inst", "ORVO", "InstDir", {}) == sampleFolder.getFullPathName();
}

/** Deletes the product's two settings files from the temporary root. */
inline void removeSampleSettings()
{
    for (auto group : { "info", "inst" })
        QNProperty::getSettingsFile (group, "ORVO").deleteFile();
}
