#pragma once

#include "QNGuardedXml.h"
#include "QNPresetManager.h"

#include <juce_core/juce_core.h>

#include <memory>

class QNGParameterList;

/** Writes preset files: the effect, amplifier and whole-instrument documents
    of a parameter table with the metadata every preset carries, and a new
    rating into an existing file.

    Every file goes out in JUCE's default XML text format (the declaration,
    attributes wrapped at 60 characters, lines ended by "\r\n") through a
    temporary file renamed over the target (QNFileExporter::writeReplacing):
    a failed write leaves the old file as it was, and says why. A file that
    replaces another of its kind keeps the old one's rating.

    Threading: message thread (the documents read the table). */
class QNPresetWriter
{
public:
    /** An effect (kinds 1 to 4) or amplifier (kind 10) preset of the table's
        current values, with "Author", "Category" and "Rating" 0 after the
        root's own attributes; null for any other kind. */
    static std::unique_ptr<juce::XmlElement> createEffectDocument (QNGParameterList& list, PresetType kind,
                                                                   const juce::String& author, const juce::String& category);

    /** The plug-in state document with "Author", "Category", "Dist", "Type",
        "Lib" and "Rating" 0 after its own attributes; null when the table
        gives no state. */
    static std::unique_ptr<juce::XmlElement> createGlobalDocument (QNGParameterList& list, const juce::String& author,
                                                                   const juce::String& category, const juce::String& dist,
                                                                   const juce::String& type, const juce::String& lib);

    /** The document as text in JUCE's default format. */
    static juce::MemoryBlock toText (const juce::XmlElement& document);

    /** Writes document to target, replacing it in one rename. When target is
        a file whose root start tag reads, its "Rating" is carried into the
        document (and so into the file) first. */
    static juce::Result write (juce::XmlElement& document, const juce::File& target);

    /** Sets the "Rating" of a preset file (the whole document read through
        the guarded reader with the cap of sizeKind) and writes it back the
        same way; a file that does not parse is left alone and reported. */
    static juce::Result writeRating (const juce::File& file, int rating, QNGuardedXml::Kind sizeKind);

private:
    QNPresetWriter() = delete;
};
