/*
 * Loads the image manifest and checks its entries against the images built into three binary data
 * sets: an entry is looked up by name, decoded, and held against the numbers on its own line.
 */
#include "UiTestSupport.h"

#include <BinaryDataCommon.h>
#include <BinaryDataLocal.h>
#include <BinaryDataAMP.h>

#include <gtest/gtest.h>

TEST (ImageManifest, EveryEntryDecodesToItsSize)
{
    const juce::File manifest (ORVO_IMAGE_MANIFEST);
    ASSERT_TRUE (manifest.existsAsFile());
    int entries = 0;
    for (auto line : juce::StringArray::fromLines (manifest.loadFileAsString()))
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray t;
        t.addTokens (line, " \t", "");
        t.removeEmptyStrings();
        ASSERT_GE (t.size(), 6) << line;
        const auto name = "temp_binary_data_" + t[1];
        int size = 0;
        // A set name other than Common or AMP falls to the Local data with no error of its own; a
        // lookup that fails there surfaces at the null check.
        const char* data = t[0] == "Common" ? BinaryDataCommon::getNamedResource (name.toRawUTF8(), size)
                           : t[0] == "AMP"  ? BinaryDataAMP::getNamedResource (name.toRawUTF8(), size)
                                            : BinaryDataLocal::getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << line;
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid()) << line;
        EXPECT_EQ (image.getWidth(), t[2].getIntValue()) << line;
        EXPECT_EQ (image.getHeight(), t[3].getIntValue()) << line;
        EXPECT_EQ (image.getHeight() % t[4].getIntValue(), 0) << line;
        EXPECT_GT (uitest::countVisible (image), 0) << line;
        ++entries;
    }
    // Catches a manifest that holds only comments and blank lines, which would otherwise pass
    // without one image checked.
    EXPECT_GT (entries, 20);
}
