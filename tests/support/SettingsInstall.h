#pragma once

#include "QNProperty.h"

#include <juce_core/juce_core.h>

/** Writes the product's two settings files into the test root (replacing
    earlier ones) as the installer would: "InstDir" at the sample folder,
    "HasCmInst" and "BufSize". True when the folder reads back. */
inline bool installSampleSettings (const juce::File& sampleFolder, bool hasCommon, int bufSize)
{
    for (auto group : { "info", "inst" })
    {
        auto file = QNProperty::getSettingsFile (group, "ORVO");
        if (! file.getParentDirectory().createDirectory()
            || ! file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                       "<plist version=\"1.0\">\r\n  <dict/>\r\n</plist>\r\n", false, false, nullptr))
            return false;
    }
    QNProperty::setKey ("inst", "ORVO", "InstDir", sampleFolder.getFullPathName());
    QNProperty::setKey ("info", "ORVO", "HasCmInst", hasCommon ? "1" : "0");
    QNProperty::setKey ("info", "ORVO", "BufSize", juce::String (bufSize));
    return QNProperty::readString ("inst", "ORVO", "InstDir", {}) == sampleFolder.getFullPathName();
}
