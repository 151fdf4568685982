#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The riff grid's pictures (resources/images/manifest.txt): the tool
    cursors, the icons of the context menu, the note marks and the lane
    strips. Loaded once per process.

    Threading: message thread. */
struct QNRiffGridImages
{
    /** Cursor pictures by tool (26 x 26); none for select and length drag, which
        use system cursors. */
    std::array<juce::Image, 8> cursors;
    /** Menu icons by tool: 26 x 52 strips of the plain look above the look
        of the tool in force, the menu showing the one that applies. */
    std::array<juce::Image, 8> toolIcons;
    /** Menu icons by command number (1 .. 10; 0 and 9 hold none). */
    std::array<juce::Image, 11> commandIcons;
    /** Articulation marks, in the order of articulationMarkNames(). */
    std::array<juce::Image, 10> articulationMarks;
    /** Legato marks: legato slide, hammer-on/pull-off, slide out (16 x 11). */
    std::array<juce::Image, 3> legatoMarks;
    /** Bend marks: bend, bend and release, release (10 x 10). */
    std::array<juce::Image, 3> bendMarks;
    /** The vibrato mark (33 x 11). */
    juce::Image vibratoMark;
    /** The separator strip under the strings and the chord-strum lane's strip (1088 x 1). */
    juce::Image separatorStrip, chordStrip;

    /** The articulation short names that have a mark: "NH", "PM", "SI", "STA",
        "Slap", "Pop", "Tap", "AH", "SG", "Str". */
    static const std::array<const char*, 10>& articulationMarkNames();

    /** The mark of an articulation's short name: the first of "NH", "PM", "SI",
        "STA", "Slap", "Pop", "Tap", "AH", "Sta" (drawn as "STA"), "SG", "Str" that
        the name contains; an invalid image when none does. */
    const juce::Image& markFor (const juce::String& acronym) const;

    /** The process's pictures. */
    static const QNRiffGridImages& get();
};
