#pragma once

#include "QNXmlView.h"
#include "QNXmlWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

class QNRiff;

/** The riff file (".griff"): an XML document with root "Riff" whose attributes
    describe the riff and whose children hold its notes (one "String" element
    per string lane that has notes, then the FX notes, then the chord strums).
    The same "Riff" element is embedded in the plug-in state document.

    Writing goes to a temporary file beside the target that is then renamed over
    it, so a failed save never leaves a half-written riff behind; the riff is
    marked saved only once the rename succeeded.

    Reading never changes the riff it is given unless the whole document could
    be read and the result passed QNRiff::validate: a bad file leaves the current
    riff as it was, and the returned juce::Result says what was wrong. Values
    that the editor limits (frets, velocities, slide-out position, vibrato,
    duration, strum time, bend levels) are brought into their ranges as they
    are read; header values that would break the step grid (measures, time
    signature, quantize, tempo) reject the file.

    Threading: stateless; every function may run on any thread, but the riff
    passed in must not be changed by another thread meanwhile. The editor and the
    start-up code call it on the message thread.
*/
class QNRiffFile
{
public:
    /** The extension of riff files, without the dot. */
    static constexpr const char* fileExtension = "griff";

    /** Riff files larger than this are refused before they are parsed. */
    static constexpr juce::int64 maxFileSize = 32 * 1024 * 1024;

    /** Most notes a riff file may hold in one lane. */
    static constexpr int maxNotesPerLane = 8192;

    /** Most bend points a note may carry. */
    static constexpr int maxBendPoints = 1200;

    //==============================================================================
    /** A new "Riff" element holding the riff's attributes and notes; the caller owns it. */
    static std::unique_ptr<juce::XmlElement> createRiffXml (const QNRiff& riff);

    /** Writes the riff's attributes to the open "Riff" element of w. */
    static void writeRiffAttributes (QNXmlWriter& w, const QNRiff& riff);
    /** Writes the riff's notes as children of the open "Riff" element of w. */
    static void writeRiffNotes (QNXmlWriter& w, const QNRiff& riff);

    /** Reads the attributes of a "Riff" element (author, category, measures, time
        signature, quantize, tempo, key, type, chord, rating) into riff, with the
        defaults of a missing or unknown value. Leaves the notes alone and checks
        nothing: callers that load a riff use loadRiffFromXml instead. The riff
        browser uses it for its columns. */
    static void loadRiffAttribute (const juce::XmlElement& root, QNRiff& riff);

    /** Reads a whole "Riff" element into riff: the attributes, then every note, which
        replace the riff's notes. The riff's folder and name are kept. On failure the
        riff is left unchanged and the result says why. */
    static juce::Result loadRiffFromXml (const juce::XmlElement& root, QNRiff& riff);
    /** The same, from a parsed view of the text. */
    static juce::Result loadRiffFromXml (const QNXmlView::Node& root, QNRiff& riff);

    //==============================================================================
    /** The file a riff is saved to and loaded from: its folder, then its name
        (without the unsaved mark, reduced to one legal file-name component) and
        ".griff". Returns a default File when the riff has no usable name. */
    static juce::File getRiffFile (const QNRiff& riff);

    /** Writes the riff to getRiffFile (riff) through a temporary file and a rename,
        creating the folder when it is missing. Only when that succeeded is the riff
        marked saved (which drops the "*" from its name); on failure it keeps its
        unsaved mark and the result says why. */
    static juce::Result saveRiff (QNRiff& riff);

    /** Loads a riff file: reads getRiffFile (record), and when it holds a valid riff,
        riff becomes record with the file's attributes and notes, marked saved.
        When the file is missing, too large, not XML, not a riff or not valid, riff is
        left unchanged and the result says why. */
    static juce::Result loadRiff (const QNRiff& record, QNRiff& riff);

    /** Loads the riff file at file into riff as loadRiff does; the riff's folder and
        name become the file's. */
    static juce::Result loadRiffFile (const juce::File& file, QNRiff& riff);

    /** The root element of a riff file, or a failure naming the problem. */
    static juce::Result parseRiffFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& root);
};
