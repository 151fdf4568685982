/*
 * Decodes the embedded pictures once and hands them out as one shared, read-only set. get() fills
 * the slots on its first call; a slot it does not assign stays a default, invalid image. markFor()
 * turns an articulation's short name into a mark by way of a fixed search order, and the position
 * of a name in articulationMarkNames() is the index of its picture.
 */
#include "QNRiffGridImages.h"

#include "QNImageControl.h"

#include <BinaryDataCommon.h>

namespace
{
juce::Image gridImage (const char* data, int size)
{
    return QNImageControl::loadImage (data, size);
}

/** The upper of two stacked frames. */
juce::Image gridUpperFrame (const char* data, int size)
{
    const auto both = gridImage (data, size);
    if (! both.isValid())
        return both;
    // A clipped image still refers to the pixels of the whole strip; the copy gives the frame its
    // own pixels, so the strip can be freed.
    return both.getClippedImage ({ 0, 0, both.getWidth(), both.getHeight() / 2 }).createCopy();
}
} // namespace

// Expands to two arguments, the data and its size, so it fits only calls that take that pair.
#define ORVO_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

const std::array<const char*, 10>& QNRiffGridImages::articulationMarkNames()
{
    static const std::array<const char*, 10> names { "NH", "PM", "SI", "STA", "Slap", "Pop", "Tap", "AH", "SG", "Str" };
    return names;
}

const juce::Image& QNRiffGridImages::markFor (const juce::String& acronym) const
{
    static const juce::Image none;
    // The first candidate contained wins, so the order decides for names that hold several: one
    // with both "PM" and "Tap" gets the "PM" mark. The comparison is case-sensitive, which is why
    // "STA" and "Sta" are separate entries.
    static const std::array<const char*, 11> order { "NH", "PM", "SI", "STA", "Slap", "Pop", "Tap", "AH", "Sta", "SG", "Str" };
    const auto& names = articulationMarkNames();

    if (acronym.isEmpty())
        return none;

    for (const char* candidate : order)
    {
        if (! acronym.contains (candidate))
            continue;
        // "Sta" has no picture of its own, so it is looked up as "STA", slot 3.
        const juce::String drawn (juce::String (candidate) == "Sta" ? "STA" : candidate);
        for (size_t i = 0; i < names.size(); ++i)
            if (drawn == names[i])
                return articulationMarks[i];
    }

    return none;
}

const QNRiffGridImages& QNRiffGridImages::get()
{
    // A function-local static is initialised once, at the first call; building it in a lambda lets
    // the finished set be const.
    static const QNRiffGridImages images = []
    {
        QNRiffGridImages m;
        m.cursors[1] = gridImage (ORVO_IMAGE (1700));
        m.cursors[2] = gridImage (ORVO_IMAGE (1701));
        m.cursors[3] = gridImage (ORVO_IMAGE (1702));
        m.cursors[4] = gridImage (ORVO_IMAGE (1703));
        m.cursors[6] = gridImage (ORVO_IMAGE (1704));
        m.cursors[7] = gridImage (ORVO_IMAGE (1705));

        m.toolIcons[0] = gridImage (ORVO_IMAGE (1710));
        m.toolIcons[1] = gridImage (ORVO_IMAGE (1711));
        m.toolIcons[2] = gridImage (ORVO_IMAGE (1712));
        m.toolIcons[3] = gridImage (ORVO_IMAGE (1713));
        m.toolIcons[6] = gridImage (ORVO_IMAGE (1714));
        m.toolIcons[7] = gridImage (ORVO_IMAGE (1715));

        m.commandIcons[1] = gridUpperFrame (ORVO_IMAGE (1720));
        m.commandIcons[2] = gridUpperFrame (ORVO_IMAGE (1721));
        m.commandIcons[3] = gridUpperFrame (ORVO_IMAGE (1722));
        m.commandIcons[4] = gridUpperFrame (ORVO_IMAGE (1723));
        m.commandIcons[5] = gridUpperFrame (ORVO_IMAGE (1724));
        m.commandIcons[6] = gridUpperFrame (ORVO_IMAGE (1725));
        m.commandIcons[7] = gridUpperFrame (ORVO_IMAGE (1726));
        m.commandIcons[8] = gridUpperFrame (ORVO_IMAGE (1727));
        m.commandIcons[10] = gridUpperFrame (ORVO_IMAGE (1728));

        // Same order as articulationMarkNames(): markFor() uses the index of the name here, so a
        // change to one needs the same change to the other.
        m.articulationMarks = { gridImage (ORVO_IMAGE (1730)), gridImage (ORVO_IMAGE (1731)), gridImage (ORVO_IMAGE (1732)),
                                gridImage (ORVO_IMAGE (1733)), gridImage (ORVO_IMAGE (1734)), gridImage (ORVO_IMAGE (1735)),
                                gridImage (ORVO_IMAGE (1736)), gridImage (ORVO_IMAGE (1737)), gridImage (ORVO_IMAGE (1738)),
                                gridImage (ORVO_IMAGE (1739)) };
        m.legatoMarks = { gridImage (ORVO_IMAGE (1740)), gridImage (ORVO_IMAGE (1741)), gridImage (ORVO_IMAGE (1742)) };
        m.bendMarks = { gridImage (ORVO_IMAGE (1743)), gridImage (ORVO_IMAGE (1744)), gridImage (ORVO_IMAGE (1745)) };
        m.vibratoMark = gridImage (ORVO_IMAGE (1746));
        m.separatorStrip = gridImage (ORVO_IMAGE (1747));
        m.chordStrip = gridImage (ORVO_IMAGE (1748));
        return m;
    }();
    return images;
}

#undef ORVO_IMAGE
