#pragma once

#include "QNChordFile.h"
#include "QNSEQPattern.h"
#include "QNXmlView.h"
#include "QNXmlWriter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/** The chord bank (".chords") and strum pattern (".strumseq") documents:
    building them from the records, reading them back with every value checked
    before it is used, and reading and writing the files. Reading never changes
    a record unless the whole document is good: the callers get a complete
    result or a reason.
    Threading: no state; any thread (the file functions belong to the message
    thread). */
class QNGStrumFiles
{
public:
    /** Largest document accepted from disk. */
    static constexpr juce::int64 maxFileBytes = 1 << 20;
    /** Chord slots of a bank. */
    static constexpr int numChordSlots = 24;

    /** One chord as a bank document describes it. */
    struct ChordEntry
    {
        /** The document has a Chord element for this slot. */
        bool present = false;
        /** Index of Root in NOTE_NAMES (0 when unknown). */
        int root = 0;
        /** Index of Type in CHORD_TYPE_NAMES (0 when unknown). */
        int type = 0;
        /** Pos as written (1-based; 1 when absent). */
        int pos = 1;
        /** Frets, lowest string first. */
        std::array<int, 6> frets { { 0, 0, 0, 0, 0, 0 } };
        /** The frets are the user's own voicing of Root and Type (Voicing="User");
            Pos still names the preset voicing the slot's picker had. */
        bool ownVoicing = false;
    };

    /** A chord bank document. */
    struct ChordBank
    {
        juce::String author;
        /** Index into CATEGORIES (12 when unknown). */
        int category = 12;
        /** Index into NOTE_NAMES (11 when unknown). */
        int key = 11;
        std::array<ChordEntry, numChordSlots> chords;
    };

    /** The "Pattern" element of a pattern. */
    static std::unique_ptr<juce::XmlElement> createPatternXml (const QNSEQPattern& pattern);
    /** Writes the pattern's attributes to the open "Pattern" element of w. */
    static void writePatternAttributes (QNXmlWriter& w, const QNSEQPattern& pattern);
    /** Writes the pattern's notes as children of the open "Pattern" element of w. */
    static void writePatternNotes (QNXmlWriter& w, const QNSEQPattern& pattern);

    /** Reads a "Pattern" element into pattern (path, name and the flags stay as
        they are). On any fault the reason is returned and pattern is unchanged;
        an empty text means success. Unknown names fall back to category 12,
        time signature 5 and quantize 6; a missing BPM reads as 120. */
    static juce::String readPattern (const juce::XmlElement& element, QNSEQPattern& pattern);
    /** The same, from a parsed view of the text. */
    static juce::String readPattern (const QNXmlView::Node& element, QNSEQPattern& pattern);

    /** The "Chords" element of a bank; positions[s] is the 0-based position of
        slot s (the slot's position parameter); ownVoicings[s] (when given) marks
        a slot whose frets are the user's own voicing. */
    static std::unique_ptr<juce::XmlElement> createChordsXml (const QNChordFile& file, const juce::String* roots,
                                                              const juce::String* types, const int* positions,
                                                              const int (*frets)[6], const bool* ownVoicings = nullptr);

    /** Writes the bank's attributes (author, category, key) to the open
        "Chords" element of w. */
    static void writeChordsAttributes (QNXmlWriter& w, const QNChordFile& file);
    /** Writes the 24 "Chord" elements of a bank as children of the open
        "Chords" element of w (arguments as for createChordsXml). */
    static void writeChordsChildren (QNXmlWriter& w, const juce::String* roots, const juce::String* types,
                                     const int* positions, const int (*frets)[6], const bool* ownVoicings = nullptr);

    /** Reads a "Chords" element. Chord IDs outside 1..24 and String IDs outside
        1..6 are skipped; a fret outside -1..24 rejects the document. An empty
        text means success; otherwise bank is unchanged. */
    static juce::String readChords (const juce::XmlElement& element, ChordBank& bank);
    /** The same, from a parsed view of the text. */
    static juce::String readChords (const QNXmlView::Node& element, ChordBank& bank);

    /** Reads and parses an XML file whose root must be rootTag; null with the
        reason in error when the file is missing, too large, not XML or of another
        kind. */
    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file, const juce::String& rootTag,
                                                           juce::String& error);

    /** Writes an element with "\r\n" line ends through a temporary file that is
        renamed over the target. False with the reason when anything fails (the
        old file is then untouched). */
    static bool writeDocument (const juce::XmlElement& element, const juce::File& file, juce::String& error);

    /** The product's own start-up content: the chord bank "Default.chords" in
        chordFolder and the strum patterns "Default1.strumseq" to
        "Default8.strumseq" in patternFolder. Files that exist are left alone.
        False with the reason when a file cannot be written. */
    static bool writeDefaultContent (const juce::File& chordFolder, const juce::File& patternFolder, juce::String& error);

    /** The eight default strum patterns (names "Default1" .. "Default8"). */
    static std::array<QNSEQPattern, 8> defaultPatterns();

private:
    template <typename Element>
    static juce::String strumFilesReadPattern (const Element& element, QNSEQPattern& pattern);
    template <typename Element>
    static juce::String strumFilesReadChords (const Element& element, ChordBank& bank);
};
