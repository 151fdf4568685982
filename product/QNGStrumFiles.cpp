/*
 * Turns strum patterns and chord banks into XML and back, and moves those documents between memory
 * and disk. Writing fills an element that is already open, so the same code serves a tree built
 * here and any other QNXmlWriter. Reading is written once as a template for both element types and
 * works on a local record, which replaces the caller's only after the last check has passed.
 * Problems travel back as text, and an empty text means success. The default bank and patterns
 * come from tables at the end and are written to disk through the same functions.
 */
#include "QNGStrumFiles.h"

#include "QNGuardedXml.h"
#include "QNXmlTreeWriter.h"

#include "QNChordV1.h"
#include "QNFileExporter.h"
#include "QNSharedTables.h"

namespace
{
// Compares exactly, case included, and the first match wins. The result is a 0-based index, or
// fallback when no entry matches, so an unknown name never fails a document by itself.
template <typename Table>
int strumFilesIndexOf (const Table& table, const juce::String& text, int fallback)
{
    int i = 0;
    for (const auto& entry : table)
    {
        if (entry == text)
            return i;
        ++i;
    }
    return fallback;
}

// Writes a table index as its name. An index outside the table gives an empty text instead of
// reading past the end, so a record with a bad index can still be written.
template <typename Table>
juce::String strumFilesEntry (const Table& table, int index)
{
    return index >= 0 && index < (int) table.size() ? juce::String (table[(size_t) index]) : juce::String();
}

/** An integer attribute, or fallback when it is absent; false when the text is not a whole number. */
template <typename Element>
bool strumFilesReadInt (const Element& e, const char* name, int fallback, int& value)
{
    // An absent attribute is not an error: the caller's default stands in for it. Only text that
    // is present but malformed makes the function return false.
    if (! e.hasAttribute (name))
    {
        value = fallback;
        return true;
    }
    const auto text = e.getStringAttribute (name).trim();
    // The sign is taken off for the check alone, so "-12" is tested as "12" but converted whole. A
    // leading plus sign is refused.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // Nine digits at most keeps the value inside an int, since 999999999 is below 2147483647. The
    // emptiness test catches a blank attribute and a lone minus sign. On refusal value is left as
    // it was.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
        return false;
    value = text.getIntValue();
    return true;
}

// These two overloads let the templates below quote the root's name in an error text for either
// element type, since a view's tag needs converting to a juce::String first.
juce::String strumFilesTagOf (const juce::XmlElement& e)
{
    return e.getTagName();
}

juce::String strumFilesTagOf (const QNXmlView::Node& e)
{
    return e.getTagName().toString();
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStrumFiles::createPatternXml (const QNSEQPattern& pattern)
{
    return QNXmlTreeWriter::build ("Pattern", [&pattern] (QNXmlWriter& w)
    {
        // Attributes belong to the start tag in XML, so they are written before the first note
        // opens a child element.
        writePatternAttributes (w, pattern);
        writePatternNotes (w, pattern);
    });
}

void QNGStrumFiles::writePatternAttributes (QNXmlWriter& w, const QNSEQPattern& pattern)
{
    w.attribute ("Author", pattern.author);
    w.attribute ("Category", strumFilesEntry (CATEGORIES(), pattern.category));
    // A signature after the sixth is written by name here, but readPattern only knows the first
    // six and brings it back as 5.
    w.attribute ("Time-Signature", strumFilesEntry (TIME_SIGNATURES(), pattern.timeSignature));
    w.attribute ("Quantize", strumFilesEntry (QUANTIZES(), pattern.quantize));
    w.attribute ("BPM", pattern.bpm);
}

void QNGStrumFiles::writePatternNotes (QNXmlWriter& w, const QNSEQPattern& pattern)
{
    for (const auto& n : pattern.notes)
    {
        w.startElement ("Note");
        w.attribute ("Note", n.note);
        w.attribute ("Velocity", n.velocity);
        // Steps count from 0 in memory and from 1 in the document. A stroke over steps 0 to 3 is
        // stored as Begin 1 and End 4, and readPattern takes the 1 off again.
        w.attribute ("Begin", n.begin + 1);
        w.attribute ("End", n.end + 1);
        w.endElement();
    }
}

// The template is defined in this source file only, so these two overloads are the way in for
// callers elsewhere. A further element type needs an overload here as well.
juce::String QNGStrumFiles::readPattern (const juce::XmlElement& element, QNSEQPattern& pattern)
{
    return strumFilesReadPattern (element, pattern);
}

juce::String QNGStrumFiles::readPattern (const QNXmlView::Node& element, QNSEQPattern& pattern)
{
    return strumFilesReadPattern (element, pattern);
}

template <typename Element>
juce::String QNGStrumFiles::strumFilesReadPattern (const Element& element, QNSEQPattern& pattern)
{
    if (! element.hasTagName ("Pattern"))
        return "not a strum pattern (root \"" + strumFilesTagOf (element) + "\")";

    // Starting from a copy carries over what the document does not hold, such as path and name.
    // Each early return below drops the copy.
    QNSEQPattern result = pattern;
    result.author = element.getStringAttribute ("Author");
    result.category = strumFilesIndexOf (CATEGORIES(), element.getStringAttribute ("Category"), 12);

    // Only the six grids the sequencer plays are read back; any other text,
    // the longer signatures among them, reads as 5.
    const auto signature = element.getStringAttribute ("Time-Signature");
    // strumFilesIndexOf is not used here because it would also return indexes of 6 and above. As 5
    // is a real grid too, an unknown text and the sixth signature give the same result.
    result.timeSignature = 5;
    for (int i = 0; i < 6; ++i)
        if (TIME_SIGNATURES()[(size_t) i] == signature)
            result.timeSignature = i;

    result.quantize = strumFilesIndexOf (QUANTIZES(), element.getStringAttribute ("Quantize"), 6);

    // Only the form of the number is tested here. The finished record as a whole goes through
    // validate further down.
    if (! strumFilesReadInt (element, "BPM", 120, result.bpm))
        return "BPM \"" + element.getStringAttribute ("BPM") + "\" is not a number";

    // The copy brought the caller's notes with it; without this the document's notes would be
    // added after them.
    result.notes.clear();
    int index = 0;
    // Each child element counts as a note, whatever its tag is. Missing attributes read as 0, so a
    // child without Begin gets step -1 and goes to validate like that.
    for (auto* child : element.getChildIterator())
    {
        ++index;
        // Tested before the note is read, so the list never grows past maxNotes; a document with
        // exactly that many is accepted. The index starts at 1 for the messages.
        if (index > QNSEQPattern::maxNotes)
            return "more than " + juce::String (QNSEQPattern::maxNotes) + " notes";
        QNSEQNote n;
        int begin = 0, end = 0;
        if (! strumFilesReadInt (*child, "Note", 0, n.note) || ! strumFilesReadInt (*child, "Velocity", 0, n.velocity)
            || ! strumFilesReadInt (*child, "Begin", 0, begin) || ! strumFilesReadInt (*child, "End", 0, end))
            return "note " + juce::String (index) + " has an attribute that is not a number";
        n.begin = begin - 1;
        n.end = end - 1;
        result.notes.push_back (n);
    }

    // Runs after all the notes are in, so it sees the record in its final form, including the
    // fields kept from the caller's pattern.
    if (const auto problem = result.validate(); problem.isNotEmpty())
        return problem;

    // The only place where the caller's pattern is written.
    pattern = std::move (result);
    return {};
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStrumFiles::createChordsXml (const QNChordFile& file, const juce::String* roots,
                                                                  const juce::String* types, const int* positions,
                                                                  const int (*frets)[6], const bool* ownVoicings)
{
    return QNXmlTreeWriter::build ("Chords", [&] (QNXmlWriter& w)
    {
        writeChordsAttributes (w, file);
        writeChordsChildren (w, roots, types, positions, frets, ownVoicings);
    });
}

void QNGStrumFiles::writeChordsAttributes (QNXmlWriter& w, const QNChordFile& file)
{
    w.attribute ("Author", file.author);
    w.attribute ("Category", strumFilesEntry (CATEGORIES(), file.category));
    w.attribute ("Key", strumFilesEntry (NOTE_NAMES(), file.key));
}

// Writes all the slots, in order, so roots, types, positions and frets must each hold
// numChordSlots entries, and ownVoicings too unless it is null.
void QNGStrumFiles::writeChordsChildren (QNXmlWriter& w, const juce::String* roots, const juce::String* types,
                                         const int* positions, const int (*frets)[6], const bool* ownVoicings)
{
    for (int s = 0; s < numChordSlots; ++s)
    {
        w.startElement ("Chord");
        w.attribute ("ID", s + 1);
        w.attribute ("Root", roots[s]);
        w.attribute ("Type", types[s]);
        // The parameter counts positions from 0 and the document from 1, so position 0 is written
        // as Pos 1.
        w.attribute ("Pos", positions[s] + 1);
        // A reader that does not know the mark takes Pos's preset voicing, as
        // it always did.
        if (ownVoicings != nullptr && ownVoicings[s])
            w.attribute ("Voicing", "User");
        // The frets run from the lowest string up, while string IDs run the other way: ID 6 takes
        // frets[s][0] and ID 1 takes frets[s][5]. The reader uses the same 6 - id.
        for (int id = 6; id >= 1; --id)
        {
            w.startElement ("String");
            w.attribute ("ID", id);
            w.attribute ("Fret", frets[s][6 - id]);
            w.endElement();
        }
        w.endElement();
    }
}

juce::String QNGStrumFiles::readChords (const juce::XmlElement& element, ChordBank& bank)
{
    return strumFilesReadChords (element, bank);
}

juce::String QNGStrumFiles::readChords (const QNXmlView::Node& element, ChordBank& bank)
{
    return strumFilesReadChords (element, bank);
}

template <typename Element>
juce::String QNGStrumFiles::strumFilesReadChords (const Element& element, ChordBank& bank)
{
    if (! element.hasTagName ("Chords"))
        return "not a chord bank (root \"" + strumFilesTagOf (element) + "\")";

    // Unlike a pattern, a bank starts from fresh defaults. Slots the document leaves out keep
    // present at false, which tells the caller to leave those chords alone.
    ChordBank result;
    result.author = element.getStringAttribute ("Author");
    result.category = strumFilesIndexOf (CATEGORIES(), element.getStringAttribute ("Category"), 12);
    result.key = strumFilesIndexOf (NOTE_NAMES(), element.getStringAttribute ("Key"), 11);

    int index = 0;
    for (auto* chord : element.getChildIterator())
    {
        // The limit of 96 counts every child, including those skipped below, so repeated and
        // unknown IDs cannot make the loop run on without end.
        if (++index > 4 * numChordSlots)
            return "more than " + juce::String (4 * numChordSlots) + " chords";
        int id = 0;
        if (! strumFilesReadInt (*chord, "ID", 0, id))
            return "chord " + juce::String (index) + ": ID is not a number";
        // A missing ID reads as 0 and is skipped here as well.
        if (id < 1 || id > numChordSlots)
            continue; // not one of the 24 slots

        // Starting from the stored entry means a repeated ID builds on the earlier one: root,
        // type, position and mark are replaced, but strings the later element does not mention
        // keep their earlier frets.
        auto entry = result.chords[(size_t) (id - 1)];
        entry.present = true;
        // indexOf gives -1 for an unknown name, which jmax turns into entry 0, so the indexes in
        // the bank can be used without a further check.
        entry.root = juce::jmax (0, NOTE_NAMES().indexOf (chord->getStringAttribute ("Root")));
        entry.type = juce::jmax (0, CHORD_TYPE_NAMES().indexOf (chord->getStringAttribute ("Type")));
        if (! strumFilesReadInt (*chord, "Pos", 1, entry.pos))
            return "chord " + juce::String (id) + ": Pos is not a number";
        // The value stays 1-based in the entry; whoever applies the bank takes the 1 off.
        if (entry.pos < 1 || entry.pos > 4)
            return "chord " + juce::String (id) + ": Pos " + juce::String (entry.pos) + " is outside 1..4";
        entry.ownVoicing = chord->getStringAttribute ("Voicing") == "User";

        // Strings are placed by ID, so their order in the document does not matter and one that is
        // left out keeps its earlier or default fret.
        for (auto* string : chord->getChildIterator())
        {
            int stringId = 0, fret = 0;
            if (! strumFilesReadInt (*string, "ID", 0, stringId) || ! strumFilesReadInt (*string, "Fret", 0, fret))
                return "chord " + juce::String (id) + ": a string has an attribute that is not a number";
            // Skipped before the fret's range is tested, so an out-of-range fret on an unknown
            // string does not reject the bank. Text that is not a number still does.
            if (stringId < 1 || stringId > 6)
                continue;
            if (fret < -1 || fret > 24)
                return "chord " + juce::String (id) + ": fret " + juce::String (fret) + " is outside -1..24";
            entry.frets[(size_t) (6 - stringId)] = fret;
        }
        result.chords[(size_t) (id - 1)] = entry;
    }

    bank = std::move (result);
    return {};
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStrumFiles::readDocument (const juce::File& file, const juce::String& rootTag,
                                                               juce::String& error)
{
    if (! file.existsAsFile())
    {
        // Missing is normal; a folder or a broken link in the file's place is not.
        const auto why = QNGuardedXml::whyNotARegularFile (file);
        // The words "file not found" at the start matter: QNGStrumGenerators::loadDefaults
        // compares this prefix to stay quiet about a missing default file. Other failures need a
        // different opening to be reported.
        error = why.isNotEmpty() ? "not read: " + why : "file not found: " + file.getFullPathName();
        return nullptr;
    }
    // The guard refuses
    // anything that is not a plain, sound document before it is parsed.
    auto result = QNGuardedXml::parseFile (file, rootTag == "Chords" ? QNGuardedXml::Kind::chordBank
                                                                        : QNGuardedXml::Kind::strumPattern);
    auto root = std::move (result.root);
    if (root == nullptr)
    {
        error = "not read: " + result.error;
        return nullptr;
    }
    // The guard was told just one of two kinds, and any tag other than "Chords" counts as a
    // pattern there, so the exact root is compared here.
    if (! root->hasTagName (rootTag))
    {
        error = "not a " + rootTag + " document: " + file.getFullPathName();
        return nullptr;
    }
    return root;
}

bool QNGStrumFiles::writeDocument (const juce::XmlElement& element, const juce::File& file, juce::String& error)
{
    auto format = juce::XmlElement::TextFormat();
    format.newLineChars = "\r\n";
    const auto text = element.toString (format);
    // The byte count leaves out the terminating zero, so the file ends with the document's last
    // character.
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return QNFileExporter::writeReplacing (file, bytes, error);
}

//==============================================================================
std::array<QNSEQPattern, 8> QNGStrumFiles::defaultPatterns()
{
    // Strum-mode keys: 72 down, 76 up, 79 muted down, 83 muted up. A strum key
    // is held until the next stroke: releasing it chokes the chord.
    constexpr int down = 72, up = 76, mutedDown = 79, mutedUp = 83;
    // Begin and end are steps counted from 0, as in QNSEQNote, not as in the document.
    struct Stroke
    {
        int key, velocity, begin, end;
    };
    struct Shape
    {
        int timeSignature, quantize;
        std::vector<Stroke> strokes;
    };
    // The last stroke of each row ends on the last step of its bar: step 15 for time signature 2,
    // and step 11 for 1 and 3, all at quantize 2. A changed row should keep to its bar in the same
    // way.
    const Shape shapes[8] = {
        // Quarter notes.
        { 2, 2, { { down, 100, 0, 3 }, { down, 90, 4, 7 }, { down, 100, 8, 11 }, { down, 90, 12, 15 } } },
        // Down, down-up, up-down-up.
        { 2, 2, { { down, 105, 0, 3 }, { down, 95, 4, 5 }, { up, 80, 6, 9 }, { up, 80, 10, 11 }, { down, 95, 12, 13 }, { up, 80, 14, 15 } } },
        // Eighth notes, down and up.
        { 2, 2, { { down, 100, 0, 1 }, { up, 75, 2, 3 }, { down, 95, 4, 5 }, { up, 75, 6, 7 },
                  { down, 100, 8, 9 }, { up, 75, 10, 11 }, { down, 95, 12, 13 }, { up, 75, 14, 15 } } },
        // Muted eighths with an open accent on each half bar.
        { 2, 2, { { down, 110, 0, 1 }, { mutedDown, 90, 2, 3 }, { mutedDown, 90, 4, 5 }, { mutedUp, 80, 6, 7 },
                  { down, 110, 8, 9 }, { mutedDown, 90, 10, 11 }, { mutedDown, 90, 12, 13 }, { mutedUp, 80, 14, 15 } } },
        // Off-beat upstrokes.
        { 2, 2, { { up, 95, 2, 3 }, { up, 90, 6, 7 }, { up, 95, 10, 11 }, { up, 90, 14, 15 } } },
        // Three-four: down, down-up, down-up.
        { 1, 2, { { down, 105, 0, 3 }, { down, 90, 4, 5 }, { up, 75, 6, 7 }, { down, 90, 8, 9 }, { up, 75, 10, 11 } } },
        // Six-eight: two dotted beats.
        { 3, 2, { { down, 105, 0, 5 }, { down, 90, 6, 8 }, { up, 75, 9, 11 } } },
        // Half-time ballad.
        { 2, 2, { { down, 100, 0, 7 }, { down, 85, 8, 11 }, { up, 75, 12, 15 } } },
    };

    std::array<QNSEQPattern, 8> patterns;
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        auto& p = patterns[i];
        // The name doubles as the file name in writeDefaultContent, and the QNGStrumGenerators
        // constructor builds the same names to find the files again, so both places must agree.
        p.name = "Default" + juce::String ((int) i + 1);
        p.author = "Norvik";
        p.category = 0;
        p.timeSignature = shapes[i].timeSignature;
        p.quantize = shapes[i].quantize;
        p.bpm = 120;
        // The values are passed by position, so they depend on QNSEQNote keeping the order note,
        // velocity, begin, end.
        for (const auto& s : shapes[i].strokes)
            p.notes.push_back ({ s.key, s.velocity, s.begin, s.end });
    }
    return patterns;
}

bool QNGStrumFiles::writeDefaultContent (const juce::File& chordFolder, const juce::File& patternFolder, juce::String& error)
{
    const auto bankFile = chordFolder.getChildFile ("Default.chords");
    if (! bankFile.existsAsFile())
    {
        // Common open and barre chords, two pages of twelve.
        const std::pair<const char*, const char*> names[numChordSlots] = {
            { "C", "Maj" },  { "G", "Maj" },  { "A", "min" },  { "F", "Maj" },   { "D", "Maj" },  { "E", "min" },
            { "E", "Maj" },  { "A", "Maj" },  { "D", "min" },  { "B", "min" },   { "G", "7" },    { "E", "7" },
            { "C", "M7" },   { "A", "m7" },   { "D", "sus4" }, { "A", "sus2" },  { "E", "5" },    { "A", "5" },
            { "D", "7" },    { "B", "7" },    { "F#", "min" }, { "C", "add9" },  { "E", "m7" },   { "G", "6" },
        };
        // The preset tables come first because the loop below asks each chord for its preset
        // frets.
        QNChordV1::initialisePresetTables();
        std::array<juce::String, numChordSlots> roots, types;
        std::array<int, numChordSlots> positions {};
        int frets[numChordSlots][6] {};
        for (int s = 0; s < numChordSlots; ++s)
        {
            QNChordV1 chord;
            chord.root = names[s].first;
            chord.type = names[s].second;
            chord.position = 0;
            // Root, type and position must be set before this call, which works out the frets that
            // are copied below.
            chord.updatePresetIndexAndFrets();
            roots[(size_t) s] = chord.root;
            types[(size_t) s] = chord.type;
            for (int k = 0; k < 6; ++k)
                frets[s][k] = chord.frets[k];
        }
        QNChordFile record;
        record.author = "Norvik";
        // No own-voicing flags are passed, so no slot gets the Voicing mark and all of them read
        // back as preset chords at Pos 1.
        if (! writeDocument (*createChordsXml (record, roots.data(), types.data(), positions.data(), frets), bankFile, error))
            return false;
    }

    for (const auto& pattern : defaultPatterns())
    {
        const auto file = patternFolder.getChildFile (pattern.name + ".strumseq");
        // The write is tried only when the file is missing. The first failure ends the loop; a
        // later call fills in what is left, since the files already there are passed over.
        if (! file.existsAsFile() && ! writeDocument (*createPatternXml (pattern), file, error))
            return false;
    }
    return true;
}
