/*
 * Turns a riff into XML and back, and finds, saves and loads the file that holds it. Writing runs
 * through writeRiffAttributes and writeRiffNotes, which feed either a tree builder or a text
 * writer, so both outputs have the same content. Reading is a set of templates over the element
 * type, shared by JUCE trees and QNXmlView nodes; they fill a candidate riff, which replaces the
 * caller's riff only once it has validated. Table values are stored by name and looked up on
 * reading, with a fixed fallback for unknown names. Steps, string numbers and chord positions are
 * shifted between the file's numbering and the lists' own.
 */
#include "QNRiffFile.h"

#include "QNGuardedXml.h"
#include "QNSafeFileWriter.h"
#include "QNXmlTextWriter.h"
#include "QNXmlTreeWriter.h"

#include "QNERiffer.h"
#include "QNRiff.h"
#include "QNSharedTables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
    /** Index of the entry equal to text (case-sensitive), or -1. */
    template <typename Table>
    int riffFileIndexOf (const Table& table, const juce::String& text)
    {
        int index = 0;

        for (const auto& entry : table)
        {
            // The first match wins, so if a table held the same text twice, the later index would
            // never come back from a load.
            if (entry == text)
                return index;

            ++index;
        }

        return -1;
    }

    /** The entry at index, or an empty text outside the table. */
    template <typename Table>
    juce::String riffFileEntryOf (const Table& table, int index)
    {
        // The range is tested on the signed index, before the cast: -1 turned into size_t would be
        // a huge subscript. A riff without a key (-1) therefore yields an empty text.
        if (index < 0 || index >= (int) table.size())
            return {};

        return table[(size_t) index];
    }

    /** The entry at index as UTF-8 text (the table outlives it), or an
        empty text outside the table. */
    template <typename Table>
    std::string_view riffFileEntryText (const Table& table, int index)
    {
        if (index < 0 || index >= (int) table.size())
            return {};

        const juce::String& entry = table[(size_t) index];
        return { entry.toRawUTF8(), entry.getNumBytesAsUTF8() };
    }

    /** Index of the entry whose UTF-8 bytes are text's (which is what
        juce::String's case-sensitive comparison tests), or -1. */
    template <typename Table>
    int riffFileIndexOf (const Table& table, std::string_view text)
    {
        int index = 0;

        for (const auto& entry : table)
        {
            // The sizes are compared first, so memcmp stays inside both texts and an entry that
            // merely begins with the text does not match.
            if (entry.getNumBytesAsUTF8() == text.size() && std::memcmp (entry.toRawUTF8(), text.data(), text.size()) == 0)
                return index;

            ++index;
        }

        return -1;
    }

    /** The entry's index, or fallback when the text names no entry. */
    template <typename Table, typename Text>
    int riffFileIndexOr (const Table& table, const Text& text, int fallback)
    {
        const int index = riffFileIndexOf (table, text);
        return index >= 0 ? index : fallback;
    }

    //==============================================================================
    void riffFileWriteBendPoints (QNXmlWriter& w, const QNRiffNote& note)
    {
        // Bend type 0 drops points the note may still hold. The reader likewise looks for points
        // only when the type is not 0, so writing them would have no effect on a load.
        if (note.bendType == 0)
            return;

        for (const auto& point : note.bendPoints)
        {
            w.startElement ("Bend-Point");
            // The shortest text that reads back to the same double.
            char text[32] = {};
            // to_chars ignores the locale, so the decimal separator is always a point. It adds no
            // terminator, hence the length is taken from written.ptr; the shortest form of a
            // double needs at most 24 characters and fits the buffer.
            const auto written = std::to_chars (text, text + sizeof (text) - 1, point.position);
            w.attribute ("Position", std::string_view (text, (size_t) (written.ptr - text)));
            w.attribute ("Value", point.value);
            w.endElement();
        }
    }

    // Writes one note of a string lane. The string itself is not among the attributes: it is given
    // by the enclosing "String" element, so this must be called while that element is open.
    void riffFileWriteStringNote (QNXmlWriter& w, const QNRiffNote& note)
    {
        w.startElement ("Note");
        w.attribute ("FX", "0");
        w.attribute ("Velocity", note.velocity);
        w.attribute ("Off-Velocity", note.offVelocity);
        // Steps count from 0 in memory and from 1 in the file: a note from step 0 to 3 is written
        // as 1 to 4, and riffFileReadSpan takes the 1 off again.
        w.attribute ("Begin", note.begin + 1);
        w.attribute ("End", note.end + 1);
        w.attribute ("Articulation", riffFileEntryText (QNERiffer::articulationAcronyms_, note.articulation));
        w.attribute ("Fret", note.fret);
        w.attribute ("Legato", riffFileEntryText (QNRiffNote::legatoNames_, note.legato));
        // Written for every string note, but the reader uses it only when the legato is "Slide
        // Out"; with other legatos a reloaded note gets its position from the reader's own values.
        w.attribute ("ExpPos", note.expPos);
        w.attribute ("Bend-Type", riffFileEntryText (QNRiffNote::bendTypeNames_, note.bendType));
        w.attribute ("Vibrato-Percentage", note.vibrato);
        w.attribute ("Duration-Percentage", note.duration);
        riffFileWriteBendPoints (w, note);
        w.endElement();
    }

    // An FX note's articulation is an index into fxNames_, not into the acronym table the other
    // two kinds use, so the same number names different things depending on the note's kind.
    void riffFileWriteFxNote (QNXmlWriter& w, const QNRiffNote& note)
    {
        w.startElement ("Note");
        w.attribute ("FX", "1");
        w.attribute ("Velocity", note.velocity);
        w.attribute ("Begin", note.begin + 1);
        w.attribute ("End", note.end + 1);
        w.attribute ("Articulation", riffFileEntryText (QNERiffer::fxNames_, note.articulation));
        w.endElement();
    }

    void riffFileWriteChordStrum (QNXmlWriter& w, const QNRiffNote& note)
    {
        w.startElement ("Note");
        w.attribute ("FX", "2");
        // The reader takes exactly "Down" as true and any other text, or none, as false, so a
        // change to this spelling would turn every strum upwards on load.
        w.attribute ("Direction", note.direction ? "Down" : "Up");
        w.attribute ("Velocity", note.velocity);
        w.attribute ("Strum-Time", note.strumTime);
        w.attribute ("Begin", note.begin + 1);
        w.attribute ("End", note.end + 1);
        w.attribute ("Articulation", riffFileEntryText (QNERiffer::articulationAcronyms_, note.articulation));
        w.attribute ("Legato", riffFileEntryText (QNRiffNote::legatoNames_, note.legato));
        w.attribute ("Chord-Root", riffFileEntryText (NOTE_NAMES(), note.chordRoot));
        w.attribute ("Chord-Type", riffFileEntryText (CHORD_TYPE_NAMES(), note.chordType));
        // Positions 0..3 in memory become 1..4 in the file; the reader subtracts 1 and limits the
        // result to 0..3.
        w.attribute ("Chord-Pos", note.chordPos + 1);
        w.endElement();
    }

    //==============================================================================
    /** A note's text attribute as the element holds it: no copy is made. */
    const juce::String& riffFileText (const juce::XmlElement& e, const char* name) { return e.getStringAttribute (name); }
    std::string_view riffFileText (const QNXmlView::Node& e, const char* name) { return e.getAttributeText (name); }

    bool riffFileEqualsIgnoreCase (const juce::String& text, const char* other) { return text.equalsIgnoreCase (other); }

    bool riffFileEqualsIgnoreCase (std::string_view text, const char* other)
    {
        // ASCII compared here; anything else as juce::String compares it.
        for (const char c : text)
            if ((juce::uint8) c >= 0x80)
                return juce::String::fromUTF8 (text.data(), (int) text.size()).equalsIgnoreCase (other);

        // From here on the text is known to be plain ASCII, so one byte is one character and texts
        // of different byte lengths cannot be equal.
        const auto n = std::strlen (other);
        if (n != text.size())
            return false;

        // The cast through uint8 keeps a char from being sign-extended on platforms where char is
        // signed. "SLIDE OUT" and "Slide Out" compare equal here, letter by letter.
        for (size_t i = 0; i < n; ++i)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (juce::uint8) text[i])
                != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (juce::uint8) other[i]))
                return false;

        return true;
    }

    /** Begin and End are 1-based in the file; a missing one reads as step -1,
        which validation refuses. */
    template <typename Element>
    void riffFileReadSpan (const Element& e, QNRiffNote& note)
    {
        note.begin = e.getIntAttribute ("Begin") - 1;
        note.end = e.getIntAttribute ("End") - 1;
    }

    /** The note readers: what a reader does not read keeps a new note's
        value (no legato, bend or vibrato, expression at 50, full duration).
        Every note starts as a note of kind on string, with the velocity and
        the span of the element. */
    template <typename Element>
    QNRiffNote riffFileStartNote (const Element& e, int kind, int string)
    {
        QNRiffNote note;
        note.kind = kind;
        note.string = string;
        // The velocity is pulled into 0..127, while the span is taken as it stands: a wrong span
        // is left for validate to judge, not silently moved.
        note.velocity = juce::jlimit (0, 127, e.getIntAttribute ("Velocity"));
        riffFileReadSpan (e, note);
        return note;
    }

    template <typename Element>
    QNRiffNote riffFileReadStringNote (const Element& e, int lane)
    {
        auto note = riffFileStartNote (e, 0, lane);

        const auto& articulation = riffFileText (e, "Articulation");
        // "SIA" is accepted as a further name for articulation 3 and is tested before the table. A
        // name found in neither place gives articulation 0, not a failed load.
        note.articulation = articulation == "SIA" ? 3 : riffFileIndexOr (QNERiffer::articulationAcronyms_, articulation, 0);

        // Old files count the upper octave of the neck from 24; the editor's frets run 0..22.
        int fret = e.getIntAttribute ("Fret");
        // Fret 24 becomes 12 and 34 becomes 22. Something larger, such as 40, becomes 28 and is
        // then held at 22 by the limit below.
        if (fret >= 23)
            fret -= 12;
        note.fret = juce::jlimit (0, 22, fret);

        note.offVelocity = juce::jlimit (0, 127, e.getIntAttribute ("Off-Velocity"));

        const auto& legato = riffFileText (e, "Legato");
        note.legato = riffFileIndexOr (QNRiffNote::legatoNames_, legato, 0);

        // These names override the table lookup above. The two fixed slides become the general
        // slide, legato 3, with the position that their name implied, so they are saved again
        // under the name of entry 3 plus an "ExpPos".
        if (legato == "1/4 Slide Out")
        {
            note.legato = 3;
            note.expPos = 75;
        }
        else if (legato == "1/8 Slide Out")
        {
            note.legato = 3;
            note.expPos = 87;
        }
        else if (riffFileEqualsIgnoreCase (legato, "Slide Out"))
        {
            note.legato = 3;
            // A slide without "ExpPos" gets 50. One that has it is limited to 1..99, so a stored 0
            // becomes 1 and does not fall back to 50.
            note.expPos = e.hasAttribute ("ExpPos") ? juce::jlimit (1, 99, e.getIntAttribute ("ExpPos")) : 50;
        }

        note.bendType = riffFileIndexOr (QNRiffNote::bendTypeNames_, riffFileText (e, "Bend-Type"), 0);

        if (note.bendType != 0)
        {
            for (auto* p : e.getChildIterator())
            {
                double position = p->getDoubleAttribute ("Position");
                // A NaN fails every comparison, so it would pass through jlimit unchanged and
                // break the ordering that the sort below relies on. Infinities also become 0, not
                // the nearer limit.
                if (! std::isfinite (position))
                    position = 0.0;

                // The curve is interpolated through ln (value + 1): a level below 0 has no logarithm.
                note.bendPoints.push_back ({ juce::jlimit (0.0, 1.0, position),
                                             juce::jlimit (0, 48, p->getIntAttribute ("Value")) });
            }

            // The points are put in order of position whatever order the file has. The sort is
            // stable, so two points at the same position, say values 0 and 4 both at 0.5, keep
            // their file order and the jump keeps its direction.
            std::stable_sort (note.bendPoints.begin(), note.bendPoints.end(),
                              [] (const QNBendPoint& a, const QNBendPoint& b) { return a.position < b.position; });
        }

        // The writer no longer emits "Vibrato-Type", but a file that has it is obeyed: type 0 or
        // an unknown name means no vibrato, even if a percentage is given. Without the attribute
        // the percentage alone decides.
        if (e.hasAttribute ("Vibrato-Type"))
        {
            const int vibratoType = riffFileIndexOr (QNRiffNote::vibratoTypeNames_, riffFileText (e, "Vibrato-Type"), 0);
            note.vibrato = vibratoType != 0 ? e.getIntAttribute ("Vibrato-Percentage") : 0;
        }
        else
        {
            note.vibrato = e.getIntAttribute ("Vibrato-Percentage");
        }

        note.vibrato = juce::jlimit (0, 100, note.vibrato);
        // A missing duration means full length, 100. A stored 0 becomes 1, so a note read here
        // never has a duration of 0.
        note.duration = juce::jlimit (1, 100, e.getIntAttribute ("Duration-Percentage", 100));
        return note;
    }

    template <typename Element>
    QNRiffNote riffFileReadFxNote (const Element& e)
    {
        // The kind and string number of an FX note are fixed here and not read from the element;
        // the caller chooses the list it goes into.
        auto note = riffFileStartNote (e, 1, 6);
        note.articulation = riffFileIndexOr (QNERiffer::fxNames_, riffFileText (e, "Articulation"), 0);
        return note;
    }

    template <typename Element>
    QNRiffNote riffFileReadChordStrum (const Element& e)
    {
        auto note = riffFileStartNote (e, 2, 7);
        note.direction = riffFileText (e, "Direction") == "Down";
        note.strumTime = juce::jlimit (0, 1000, e.getIntAttribute ("Strum-Time"));
        note.articulation = riffFileIndexOr (QNERiffer::articulationAcronyms_, riffFileText (e, "Articulation"), 0);
        note.legato = riffFileIndexOr (QNRiffNote::legatoNames_, riffFileText (e, "Legato"), 0);
        note.chordRoot = riffFileIndexOr (NOTE_NAMES(), riffFileText (e, "Chord-Root"), 0);
        note.chordType = riffFileIndexOr (CHORD_TYPE_NAMES(), riffFileText (e, "Chord-Type"), 0);
        // A missing position reads as 1 and gives 0; 4 gives 3, and 9 is held at 3.
        note.chordPos = juce::jlimit (0, 3, e.getIntAttribute ("Chord-Pos", 1) - 1);
        return note;
    }

    juce::Result riffFileAppend (QNRiff& riff, int list, QNRiffNote note)
    {
        auto& lane = riff.noteLists[(size_t) list];

        // Tested before the note is added, so a lane may hold exactly maxNotesPerLane notes and
        // the next one fails the load. Stopping at the first surplus note also bounds the memory
        // an oversized document can take.
        if (lane.size() >= QNRiffFile::maxNotesPerLane)
            return juce::Result::fail ("The riff holds more than " + juce::String (QNRiffFile::maxNotesPerLane)
                                       + " notes in one lane.");

        if ((int) note.bendPoints.size() > QNRiffFile::maxBendPoints)
            return juce::Result::fail ("A note at step " + juce::String (note.begin + 1) + " has more than "
                                       + juce::String (QNRiffFile::maxBendPoints) + " bend points.");

        // The note moves to the heap and the lane, an OwnedArray, owns it from here on and deletes
        // it.
        lane.add (new QNRiffNote (std::move (note)));
        return juce::Result::ok();
    }

    /** to gets from's fields and no notes; from is left as it was. */
    void takeFieldsOnly (QNRiff& from, QNRiff& to)
    {
        // The notes are parked in a local array so that the assignment finds empty lists and
        // copies fields only. The second round of swaps gives them back, which is why from cannot
        // be const although it ends up unchanged.
        std::array<juce::OwnedArray<QNRiffNote>, QNRiff::numNoteLists> notes;
        for (size_t k = 0; k < notes.size(); ++k)
            notes[k].swapWith (from.noteLists[k]);
        to = from;
        for (size_t k = 0; k < notes.size(); ++k)
            notes[k].swapWith (from.noteLists[k]);
    }

    /** to gets from's fields and takes its notes instead of copying them. */
    void takeWhole (QNRiff& from, QNRiff& to)
    {
        takeFieldsOnly (from, to);
        // to's lists are empty after takeFieldsOnly, so each swap hands over the notes and leaves
        // the matching list of from empty.
        for (size_t k = 0; k < from.noteLists.size(); ++k)
            to.noteLists[k].swapWith (from.noteLists[k]);
    }

    // Sorts the container's children into the riff's lists. Tag names are compared without regard
    // to case and other elements are passed over. The first note that exceeds a limit ends the
    // reading, so the riff may be partly filled on failure; riffFileLoad passes a candidate for
    // that reason.
    template <typename Element>
    juce::Result riffFileReadNotes (const Element& container, QNRiff& riff)
    {
        for (auto* child : container.getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase ("String"))
            {
                // String 6 is the lowest (list 0). IDs outside 1..6 name no string lane:
                // an absent or zero ID would otherwise land string notes in the FX lane and
                // a negative one beyond the nine lists.
                const int id = child->getIntAttribute ("ID", 0);

                if (id < 1 || id > 6)
                    continue;

                // ID 6 gives list 0 and ID 1 gives list 5, the reverse of what writeRiffNotes
                // does. The same number is also stored in the note as its string.
                const int list = 6 - id;

                for (auto* noteElement : child->getChildIterator())
                    if (auto r = riffFileAppend (riff, list, riffFileReadStringNote (*noteElement, list)); r.failed())
                        return r;
            }
            else if (child->getTagName().equalsIgnoreCase ("Note"))
            {
                // A loose note with "FX" 1 is an FX note. Any other value, or none, makes it a
                // chord strum unless "ChoSI" is 1, in which case the note is skipped altogether.
                if (child->getIntAttribute ("FX", 0) == 1)
                {
                    if (auto r = riffFileAppend (riff, QNRiff::fxList, riffFileReadFxNote (*child)); r.failed())
                        return r;
                }
                else if (child->getIntAttribute ("ChoSI", 0) != 1)
                {
                    if (auto r = riffFileAppend (riff, QNRiff::chordList, riffFileReadChordStrum (*child)); r.failed())
                        return r;
                }
            }
        }

        return juce::Result::ok();
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNRiffFile::createRiffXml (const QNRiff& riff)
{
    // Uses the same two functions as saveRiff, so a change to the format reaches both the tree and
    // the saved text.
    return QNXmlTreeWriter::build ("Riff", [&riff] (QNXmlWriter& w)
    {
        writeRiffAttributes (w, riff);
        writeRiffNotes (w, riff);
    });
}

// Needs the "Riff" element to be open with no child begun yet, since attributes belong to its
// start tag; callers therefore run this before writeRiffNotes. An index outside its table is
// written as an empty text. The riff's name and path are not written: they come from the file's
// location.
void QNRiffFile::writeRiffAttributes (QNXmlWriter& w, const QNRiff& riff)
{
    w.attribute ("Author", riff.author);
    w.attribute ("Category", riffFileEntryOf (CATEGORIES(), riff.category));
    w.attribute ("Measures", riff.measures);
    w.attribute ("Time-Signature", riffFileEntryOf (TIME_SIGNATURES(), riff.timeSignature));
    w.attribute ("Quantize", riffFileEntryOf (QUANTIZES(), riff.quantize));
    w.attribute ("Tempo", riff.tempo);
    w.attribute ("Key", riffFileEntryOf (NOTE_NAMES(), riff.key));
    w.attribute ("Type", riffFileEntryOf (QNRiff::typeNames_, riff.type));
    w.attribute ("Chord", riff.chord);
    w.attribute ("Rating", riff.rating);
}

void QNRiffFile::writeRiffNotes (QNXmlWriter& w, const QNRiff& riff)
{
    // Lists 0..5 go out as IDs 6..1. A string without notes gets no element, and the reader treats
    // a missing string as an empty lane.
    for (int list = 0; list < 6; ++list)
    {
        const auto& notes = riff.noteLists[(size_t) list];

        if (notes.isEmpty())
            continue;

        w.startElement ("String");
        w.attribute ("ID", 6 - list);

        for (const auto* note : notes)
            riffFileWriteStringNote (w, *note);

        w.endElement();
    }

    // FX notes and strums have no enclosing element. They lie directly beside the strings, and
    // only their "FX" attribute, 1 or 2, tells the reader which list they belong to.
    for (const auto* note : riff.noteLists[(size_t) QNRiff::fxList])
        riffFileWriteFxNote (w, *note);

    for (const auto* note : riff.noteLists[(size_t) QNRiff::chordList])
        riffFileWriteChordStrum (w, *note);
}

namespace
{
    juce::String riffFileTagOf (const juce::XmlElement& e) { return e.getTagName(); }
    juce::String riffFileTagOf (const QNXmlView::Node& e) { return e.getTagName().toString(); }

    template <typename Element>
    void riffFileReadAttributes (const Element& root, QNRiff& riff)
    {
        riff.author = root.getStringAttribute ("Author");
        // A missing or unknown name gives the fixed index passed as the last argument, so an entry
        // inserted into one of these tables would shift what that default means. Names are stored
        // instead of indexes, so existing files still find their entries after such a change.
        riff.category = riffFileIndexOr (CATEGORIES(), root.getStringAttribute ("Category"), 12);
        // The numbers are not limited here. riffFileLoad calls validate after this function;
        // loadRiffAttribute does not, so its callers get them as the file has them.
        riff.measures = root.getIntAttribute ("Measures", 1);
        riff.timeSignature = riffFileIndexOr (TIME_SIGNATURES(), root.getStringAttribute ("Time-Signature"), 10);
        riff.quantize = riffFileIndexOr (QUANTIZES(), root.getStringAttribute ("Quantize"), 6);
        riff.tempo = root.getIntAttribute ("Tempo", 120);

        // A riff without a key is written with an empty Key; read that back as "no key"
        // rather than as B, so that the key survives a save and a load.
        if (root.hasAttribute ("Key") && root.getStringAttribute ("Key").isEmpty())
            riff.key = -1;
        else
            riff.key = riffFileIndexOr (NOTE_NAMES(), root.getStringAttribute ("Key"), 11);

        riff.type = riffFileIndexOr (QNRiff::typeNames_, root.getStringAttribute ("Type"), 0);
        riff.chord = root.getStringAttribute ("Chord");
        riff.rating = root.getIntAttribute ("Rating", 0);
    }

    template <typename Element>
    juce::Result riffFileLoad (const Element& root, QNRiff& riff)
    {
        // Loads a riff from either kind of element, all or nothing: every failure returns before
        // takeWhole, so the caller's riff keeps its fields and notes.
        if (! root.getTagName().equalsIgnoreCase ("Riff"))
            return juce::Result::fail ("The document is not a riff (its root element is \""
                                       + riffFileTagOf (root) + "\").");

        // The candidate starts from the riff's fields; its notes come from the document.
        QNRiff candidate;
        // The document holds neither name nor path, so these stay as the caller set them. Leaving
        // the old notes out keeps them from mixing with those read below.
        takeFieldsOnly (riff, candidate);
        riffFileReadAttributes (root, candidate);

        const Element* container = &root;

        // Notes may lie inside a "Measure" element or, as writeRiffNotes places them, directly
        // under the root. Only the first "Measure" is used, and when there is one, notes outside
        // it are not read.
        for (auto* child : root.getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase ("Measure"))
            {
                container = child;
                break;
            }
        }

        if (auto r = riffFileReadNotes (*container, candidate); r.failed())
            return r;

        // Must follow the reading of both attributes and notes, as it is what refuses a note whose
        // missing "Begin" was read as step -1.
        if (auto r = candidate.validate(); r.failed())
            return r;

        takeWhole (candidate, riff);
        return juce::Result::ok();
    }
} // namespace

// Reads the root's attributes alone and writes them straight into riff: neither the root's name
// nor the values are checked, and the notes stay as they are.
void QNRiffFile::loadRiffAttribute (const juce::XmlElement& root, QNRiff& riff)
{
    riffFileReadAttributes (root, riff);
}

juce::Result QNRiffFile::loadRiffFromXml (const juce::XmlElement& root, QNRiff& riff)
{
    return riffFileLoad (root, riff);
}

juce::Result QNRiffFile::loadRiffFromXml (const QNXmlView::Node& root, QNRiff& riff)
{
    return riffFileLoad (root, riff);
}

//==============================================================================
juce::File QNRiffFile::getRiffFile (const QNRiff& riff)
{
    // The name may come from a file or a state document: keep it to one component
    // inside the riff's folder.
    auto fileName = juce::File::createLegalFileName (riff.name.trimCharactersAtEnd ("*"))
                        .removeCharacters ("/\\")
                        .trim();

    // A name such as "*" is empty once trimmed. An empty juce::File is the signal for "no usable
    // location", which saveRiff and loadRiff both test for before touching the disk.
    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        return {};

    // A relative path is refused because juce::File needs an absolute one; otherwise the place
    // would depend on the process's working directory.
    if (riff.path.isEmpty() || ! juce::File::isAbsolutePath (riff.path))
        return {};

    return juce::File (riff.path).getChildFile (fileName + "." + fileExtension);
}

juce::Result QNRiffFile::saveRiff (QNRiff& riff)
{
    const auto file = getRiffFile (riff);

    if (file == juce::File())
        return juce::Result::fail ("The riff needs a name and a folder before it can be saved.");

    // Succeeds as well when the folder is already there, so only a real obstacle, such as a
    // missing permission, ends the save here.
    if (auto r = file.getParentDirectory().createDirectory(); r.failed())
        return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName()
                                   + " could not be created: " + r.getErrorMessage());

    // The text goes straight from the riff into memory, laid out as JUCE lays
    // out the same tree (line ends "\r\n", start tags wrapped after 60 bytes):
    // no element tree is built on the way.
    size_t notes = 0;
    // A rough guess that spares repeated growth: 10 notes reserve 512 + 2560 = 3072 bytes. The
    // string still grows if the notes need more, for instance with many bend points.
    for (const auto& list : riff.noteLists)
        notes += (size_t) list.size();
    std::string text;
    text.reserve (512 + 256 * notes);
    {
        // The writer holds on to text, so its life ends with this block, before the text is handed
        // to the file writer.
        QNXmlTextWriter w (text, "\r\n", 60);
        w.header();
        w.startElement ("Riff");
        writeRiffAttributes (w, riff);
        writeRiffNotes (w, riff);
        w.endElement();
    }

    // Written beside the target and renamed over it, so a failure leaves the old file whole.
    juce::String error;
    if (! QNSafeFileWriter::replace (file, text.data(), text.size(), error, QNSafeFileWriter::TemporaryName::visible))
        return juce::Result::fail ("The riff could not be saved: " + error);

    // Set only after the file is in place; when a step above fails, the riff's save state stays as
    // it was.
    riff.setSaveState (true);
    return juce::Result::ok();
}

juce::Result QNRiffFile::parseRiffFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& root)
{
    // Emptied first, so after a failure the caller cannot mistake a tree from an earlier call for
    // this file's content.
    root.reset();

    // existsAsFile is false for a missing file and also for something that is there but is not a
    // file, so the reason is asked for first and "does not exist" is reported only when there is
    // none.
    if (! file.existsAsFile())
    {
        if (const auto why = QNGuardedXml::whyNotARegularFile (file); why.isNotEmpty())
            return juce::Result::fail ("The riff file could not be read: " + why + ".");
        return juce::Result::fail ("The riff file " + file.getFullPathName() + " does not exist.");
    }

    auto result = QNGuardedXml::parseFile (file, QNGuardedXml::Kind::riff);
    root = std::move (result.root);

    if (root == nullptr)
        return juce::Result::fail ("The riff file could not be read: " + result.error + ".");

    return juce::Result::ok();
}

juce::Result QNRiffFile::loadRiff (const QNRiff& record, QNRiff& riff)
{
    const auto file = getRiffFile (record);

    if (file == juce::File())
        return juce::Result::fail ("The riff has no file name.");

    std::unique_ptr<juce::XmlElement> root;

    if (auto r = parseRiffFile (file, root); r.failed())
        return r;

    // A copy of the record supplies the name, path and other fields the document lacks. The result
    // is assigned to riff as the last step, so a failure leaves riff alone, and record and riff
    // may be the same object.
    QNRiff candidate (record);

    if (auto r = loadRiffFromXml (*root, candidate); r.failed())
        return juce::Result::fail ("The riff file " + file.getFullPathName() + " was not loaded: " + r.getErrorMessage());

    candidate.setSaveState (true);
    riff = candidate;
    return juce::Result::ok();
}

juce::Result QNRiffFile::loadRiffFile (const juce::File& file, QNRiff& riff)
{
    // The work is done on a copy, since path and name change before the file is known to load; on
    // failure riff keeps its old location as well as its content.
    QNRiff record (riff);
    record.path = file.getParentDirectory().getFullPathName();
    // The name loses its extension because getRiffFile appends fileExtension itself; a later save
    // of "Intro" thus goes to the same folder under that extension.
    record.name = file.getFileNameWithoutExtension();

    std::unique_ptr<juce::XmlElement> root;

    if (auto r = parseRiffFile (file, root); r.failed())
        return r;

    if (auto r = loadRiffFromXml (*root, record); r.failed())
        return juce::Result::fail ("The riff file " + file.getFullPathName() + " was not loaded: " + r.getErrorMessage());

    // Marked on the copy, so riff receives its content, location and save state together in one
    // assignment.
    record.setSaveState (true);
    riff = record;
    return juce::Result::ok();
}
