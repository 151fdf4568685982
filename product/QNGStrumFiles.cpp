#include "QNGStrumFiles.h"

#include "QNFileExporter.h"
#include "QNSharedTables.h"

namespace
{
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

template <typename Table>
juce::String strumFilesEntry (const Table& table, int index)
{
    return index >= 0 && index < (int) table.size() ? juce::String (table[(size_t) index]) : juce::String();
}

/** An integer attribute, or fallback when it is absent; false when the text is not a whole number. */
bool strumFilesReadInt (const juce::XmlElement& e, const char* name, int fallback, int& value)
{
    if (! e.hasAttribute (name))
    {
        value = fallback;
        return true;
    }
    const auto text = e.getStringAttribute (name).trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
        return false;
    value = text.getIntValue();
    return true;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStrumFiles::createPatternXml (const QNSEQPattern& pattern)
{
    auto root = std::make_unique<juce::XmlElement> ("Pattern");
    root->setAttribute ("Author", pattern.author);
    root->setAttribute ("Category", strumFilesEntry (CATEGORIES(), pattern.category));
    root->setAttribute ("Time-Signature", strumFilesEntry (TIME_SIGNATURES(), pattern.timeSignature));
    root->setAttribute ("Quantize", strumFilesEntry (QUANTIZES(), pattern.quantize));
    root->setAttribute ("BPM", pattern.bpm);

    for (const auto& n : pattern.notes)
    {
        auto* note = root->createNewChildElement ("Note");
        note->setAttribute ("Note", n.note);
        note->setAttribute ("Velocity", n.velocity);
        note->setAttribute ("Begin", n.begin + 1);
        note->setAttribute ("End", n.end + 1);
    }
    return root;
}

juce::String QNGStrumFiles::readPattern (const juce::XmlElement& element, QNSEQPattern& pattern)
{
    if (! element.hasTagName ("Pattern"))
        return "not a strum pattern (root \"" + element.getTagName() + "\")";

    QNSEQPattern result = pattern;
    result.author = element.getStringAttribute ("Author");
    result.category = strumFilesIndexOf (CATEGORIES(), element.getStringAttribute ("Category"), 12);

    // Only the six grids the sequencer plays are read back; any other text,
    // the longer signatures among them, reads as 5.
    const auto signature = element.getStringAttribute ("Time-Signature");
    result.timeSignature = 5;
    for (int i = 0; i < 6; ++i)
        if (TIME_SIGNATURES()[(size_t) i] == signature)
            result.timeSignature = i;

    result.quantize = strumFilesIndexOf (QUANTIZES(), element.getStringAttribute ("Quantize"), 6);

    if (! strumFilesReadInt (element, "BPM", 120, result.bpm))
        return "BPM \"" + element.getStringAttribute ("BPM") + "\" is not a number";

    result.notes.clear();
    int index = 0;
    for (auto* child : element.getChildIterator())
    {
        ++index;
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

    if (const auto problem = result.validate(); problem.isNotEmpty())
        return problem;

    pattern = std::move (result);
    return {};
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStrumFiles::createChordsXml (const QNChordFile& file, const juce::String* roots,
                                                                  const juce::String* types, const int* positions,
                                                                  const int (*frets)[6])
{
    auto root = std::make_unique<juce::XmlElement> ("Chords");
    root->setAttribute ("Author", file.author);
    root->setAttribute ("Category", strumFilesEntry (CATEGORIES(), file.category));
    root->setAttribute ("Key", strumFilesEntry (NOTE_NAMES(), file.key));

    for (int s = 0; s < numChordSlots; ++s)
    {
        auto* chord = root->createNewChildElement ("Chord");
        chord->setAttribute ("ID", s + 1);
        chord->setAttribute ("Root", roots[s]);
        chord->setAttribute ("Type", types[s]);
        chord->setAttribute ("Pos", positions[s] + 1);
        for (int id = 6; id >= 1; --id)
        {
            auto* string = chord->createNewChildElement ("String");
            string->setAttribute ("ID", id);
            string->setAttribute ("Fret", frets[s][6 - id]);
        }
    }
    return root;
}

juce::String QNGStrumFiles::readChords (const juce::XmlElement& element, ChordBank& bank)
{
    if (! element.hasTagName ("Chords"))
        return "not a chord bank (root \"" + element.getTagName() + "\")";

    ChordBank result;
    result.author = element.getStringAttribute ("Author");
    result.category = strumFilesIndexOf (CATEGORIES(), element.getStringAttribute ("Category"), 12);
    result.key = strumFilesIndexOf (NOTE_NAMES(), element.getStringAttribute ("Key"), 11);

    int index = 0;
    for (auto* chord : element.getChildIterator())
    {
        if (++index > 4 * numChordSlots)
            return "more than " + juce::String (4 * numChordSlots) + " chords";
        int id = 0;
        if (! strumFilesReadInt (*chord, "ID", 0, id))
            return "chord " + juce::String (index) + ": ID is not a number";
        if (id < 1 || id > numChordSlots)
            continue; // not one of the 24 slots

        auto entry = result.chords[(size_t) (id - 1)];
        entry.present = true;
        entry.root = juce::jmax (0, NOTE_NAMES().indexOf (chord->getStringAttribute ("Root")));
        entry.type = juce::jmax (0, CHORD_TYPE_NAMES().indexOf (chord->getStringAttribute ("Type")));
        if (! strumFilesReadInt (*chord, "Pos", 1, entry.pos))
            return "chord " + juce::String (id) + ": Pos is not a number";
        if (entry.pos < 1 || entry.pos > 4)
            return "chord " + juce::String (id) + ": Pos " + juce::String (entry.pos) + " is outside 1..4";

        for (auto* string : chord->getChildIterator())
        {
            int stringId = 0, fret = 0;
            if (! strumFilesReadInt (*string, "ID", 0, stringId) || ! strumFilesReadInt (*string, "Fret", 0, fret))
                return "chord " + juce::String (id) + ": a string has an attribute that is not a number";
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
        error = "file not found: " + file.getFullPathName();
        return nullptr;
    }
    if (file.getSize() > maxFileBytes)
    {
        error = "file too large: " + file.getFullPathName();
        return nullptr;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        error = "cannot read " + file.getFullPathName();
        return nullptr;
    }
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    if (text.contains ("<!DOCTYPE") || text.contains ("<!ENTITY"))
    {
        error = "document type declarations are not accepted: " + file.getFullPathName();
        return nullptr;
    }
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        error = "not an XML document (" + document.getLastParseError() + "): " + file.getFullPathName();
        return nullptr;
    }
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
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return QNFileExporter::writeReplacing (file, bytes, error);
}
