/*
 * Feeds chords and strum patterns from rows and files to the parts that play them. A chord slot is
 * rebuilt from its rows in editedChordBank and then published by a bit mask. Pattern loaders all
 * end in usePattern, which reads into the slot the index row names and then tells the sequencer.
 * Failures come back as text, and an empty string means success.
 */
#include "QNGLiveSettings.h"

#include "LocalParameters.h"
#include "QGLocalPluginController.h"
#include "QNFileExporter.h"
#include "QNGStrumFiles.h"
#include "QNSequencer.h"
#include "QNSharedTables.h"

QNGLiveSettings::QNGLiveSettings (QNGParameterList& owner) : list (owner) {}

void QNGLiveSettings::setChord (int slot)
{
    if (slot < 0 || slot >= numChordSlots)
        return;
    auto& chord = editedChordBank[(size_t) slot];
    const int root = (int) list.getParameter (QNGRow::sChordRoot1 + slot);
    const int type = (int) list.getParameter (QNGRow::sChordType1 + slot);
    const auto& roots = NOTE_NAMES();
    const auto& types = CHORD_TYPE_NAMES();
    // An index outside the name list gives an empty name instead of reading past its end.
    chord.root = root >= 0 && root < roots.size() ? roots[root] : juce::String();
    chord.type = type >= 0 && type < types.size() ? types[type] : juce::String();
    chord.position = (int) list.getParameter (QNGRow::sChordPos1 + slot);
    // Runs after root, type and position are stored, because the lookup takes no arguments and
    // works from the slot itself.
    if (chord.position != QNChordV1::userPosition && chord.type != "User")
        chord.updatePresetIndexAndFrets();
    if (list.prepared.load() != 0 && ! list.loadingState.load())
        chordFile.saved = false;
    publishChords (1u << slot);
}

void QNGLiveSettings::publishChords (juce::uint32 mask)
{
    // Each bit of the mask stands for one slot, so the hand-off and this bank must agree on their
    // size.
    static_assert (QNChordBankHandOff::numSlots == numChordSlots);
    if (list.prepared.load() == 0)
        chordHandOff.publishDirect (editedChordBank, mask, chordBank);
    else
        chordHandOff.publish (editedChordBank, mask);
}

//==============================================================================
// Strum pattern files

std::unique_ptr<juce::XmlElement> QNGLiveSettings::createPatternXml (QNSEQPattern& pattern)
{
    return QNGStrumFiles::createPatternXml (pattern);
}

juce::String QNGLiveSettings::loadPatternFromXml (juce::XmlElement* root)
{
    if (root == nullptr)
        return "no pattern";
    return usePattern ([root] (QNSEQPattern& pattern) { return QNGStrumFiles::readPattern (*root, pattern); });
}

juce::String QNGLiveSettings::loadPatternFromXml (const QNXmlView::Node& root)
{
    // Capturing root by reference is enough, as usePattern calls the reader before it returns and
    // does not keep it.
    return usePattern ([&root] (QNSEQPattern& pattern) { return QNGStrumFiles::readPattern (root, pattern); });
}

juce::String QNGLiveSettings::usePattern (const std::function<juce::String (QNSEQPattern&)>& read)
{
    // The row is clamped to the existing slots, so a value of 9 selects slot 7 and a negative one
    // slot 0.
    const int slot = juce::jlimit (0, (int) patterns.size() - 1, (int) list.getParameter (QNGRow::sPatternIndex));
    auto& pattern = patterns[(size_t) slot];
    if (const auto problem = read (pattern); problem.isNotEmpty())
        return problem;

    // The sequencer's grid follows the pattern's own time signature and
    // quantize while it does not follow the host.
    list.setParameter (QNGRow::sSeqSyncTog, list.getParameter (QNGRow::sSeqSyncTog));
    // The slot now matches what was just read, so it counts as saved.
    pattern.saved = true;
    pattern.loaded = true;
    if (sequencer != nullptr)
        sequencer->notifyPatternChanged (slot);
    return {};
}

// record is taken by value, so a caller may pass an entry of patterns even though that slot is
// overwritten below.
juce::String QNGLiveSettings::loadPattern (QNSEQPattern record)
{
    const int slot = juce::jlimit (0, (int) patterns.size() - 1, (int) list.getParameter (QNGRow::sPatternIndex));
    // juce::File expects an absolute path, so an empty or relative folder is refused before one is
    // built.
    if (! juce::File::isAbsolutePath (record.path))
        return "the pattern has no folder";
    juce::String error;
    const auto document = QNGStrumFiles::readDocument (juce::File (record.path + "/" + record.name + ".strumseq"),
                                                       "Pattern", error);
    if (document == nullptr)
        return error;

    // A trial read into a copy: a document that readPattern refuses returns here, before the slot
    // or the sequencer is touched.
    auto candidate = record;
    if (const auto problem = QNGStrumFiles::readPattern (*document, candidate); problem.isNotEmpty())
        return problem;

    auto& pattern = patterns[(size_t) slot];
    // The slot takes record first, so its folder and name are in place when the document is read
    // into it. The old content is kept to put back if that second read fails.
    const auto previous = pattern;
    pattern = record;
    if (const auto problem = loadPatternFromXml (document.get()); problem.isNotEmpty())
    {
        pattern = previous;
        return problem;
    }

    // A running sequencer restarts with the new pattern at once.
    if (list.getParameter (QNGRow::sSeqPlayTog) > 0.5f)
        list.setParameter (QNGRow::sSeqPlayTog, 1.0f);
    // Raised only after the load has succeeded, so a refused file signals no pattern change.
    if (list.controller != nullptr)
        list.controller->raiseUpdateFlag (QNPluginController::flagPatternChanged);
    return {};
}

juce::String QNGLiveSettings::savePattern (int slot)
{
    if (slot < 0 || slot >= (int) patterns.size())
        return "no pattern slot " + juce::String (slot);

    auto& pattern = patterns[(size_t) slot];
    if (! juce::File::isAbsolutePath (pattern.path))
        return "the pattern has no folder";
    const auto target = QNFileExporter::exportTarget (juce::File (pattern.path), pattern.name, ".strumseq", "Pattern");
    juce::String error;
    // A failed write returns with its reason and leaves the saved mark as it was.
    if (! QNGStrumFiles::writeDocument (*QNGStrumFiles::createPatternXml (pattern), target, error))
        return error;
    pattern.saved = true;
    return {};
}
