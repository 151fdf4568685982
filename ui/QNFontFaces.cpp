/*
 * Builds embedded faces on demand and keeps each in its own slot: getFace fills an empty slot from
 * the bytes getFaceData names, and later calls return the same object. The slots have no lock, so
 * getFace must stay on the message thread.
 */
#include "QNFontFaces.h"

#include "QNSharedInstance.h"

#include <BinaryDataFont.h>

QNFontFaces::QNFontFaces() = default;

std::pair<const char*, int> QNFontFaces::getFaceData (int index)
{
    switch (index)
    {
        case 0: return { BinaryDataFont::temp_binary_data_3, BinaryDataFont::temp_binary_data_3Size };
        case 1: return { BinaryDataFont::temp_binary_data_2, BinaryDataFont::temp_binary_data_2Size };
        case 2: return { BinaryDataFont::temp_binary_data_1, BinaryDataFont::temp_binary_data_1Size };
        case 3: return { BinaryDataFont::temp_binary_data_8, BinaryDataFont::temp_binary_data_8Size };
        case 4: return { BinaryDataFont::temp_binary_data_7, BinaryDataFont::temp_binary_data_7Size };
        case 5: return { BinaryDataFont::temp_binary_data_9, BinaryDataFont::temp_binary_data_9Size };
        case 6:
        case 7: return { BinaryDataFont::temp_binary_data_6, BinaryDataFont::temp_binary_data_6Size };
        case 8: return { BinaryDataFont::temp_binary_data_0, BinaryDataFont::temp_binary_data_0Size };
        default: return { nullptr, 0 };
    }
}

const juce::Font& QNFontFaces::getFace (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    index = juce::jlimit (0, numFaces - 1, index);
    // The index is in range by now: -1 has become 0, and 20 has become 8.
    auto& face = faces[(size_t) index];
    if (face == nullptr)
    {
        if (index == 7 && faces[6] != nullptr)
        {
            // A copied juce::Font shares its typeface, so the file is not parsed again.
            face = std::make_unique<juce::Font> (*faces[6]);
        }
        else
        {
            const auto [data, size] = getFaceData (index);
            auto typeface = size > 0 ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
            // The slot is filled even when parsing fails, so a bad file is not parsed anew on
            // every call.
            face = typeface != nullptr ? std::make_unique<juce::Font> (typeface) : std::make_unique<juce::Font>();
        }
    }
    return *face;
}

bool QNFontFaces::isBuilt (int index) const
{
    return index >= 0 && index < numFaces && faces[(size_t) index] != nullptr;
}

QNFontFaces& QNFontFaces::getInstance()
{
    return QNSharedInstance<QNFontFaces>::get();
}
