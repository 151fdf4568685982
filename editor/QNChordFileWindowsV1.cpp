/*
 * Provides the browser and the save dialog for chord bank files. When loading, the chosen list
 * entry becomes a QNChordFile record, which is passed to a loader supplied by the caller. When
 * saving, the dialog starts from the live record, collects the edited fields in a copy and hands
 * that copy with its document to the shared writer. Key and category are text in the browser's
 * entries but table indices in the record, so recordOf() translates between them.
 */
#include "QNChordFileWindowsV1.h"

#include "LocalParameters.h"
#include "PresetImages.h"
#include "QNLookAndFeelWhite.h"
#include "engine/QNChordFile.h"
#include "engine/QNSharedTables.h"

#include <BinaryDataCommon.h>

namespace
{
/** Index of the first entry equal (case-sensitive) to text, or fallback. */
template <typename Table>
int indexIn (const Table& table, const juce::String& text, int fallback)
{
    for (int i = 0; i < (int) table.size(); ++i)
        if (table[(size_t) i] == text)
            return i;
    return fallback;
}
} // namespace

//==============================================================================
ChordPresetContent::ChordPresetContent (juce::Component* parent, QNGParameterList* list, QNPresetManager& manager, Loader load)
    : PresetContent (parent, list, presetChordBank, manager), loader (std::move (load))
{
    // The Field of each column ties it to a property of the entry; the captions are display text
    // only.
    setUpKind (presetimages::kindStrum(),
               { { "Name", 130, 130, 0.23f, Field::name },
                 { "LMTime", 120, 120, 0.18f, Field::modified },
                 { "Author", 100, 100, 0.18f, Field::author },
                 { "Rat", 85, 85, 0.15f, Field::rating },
                 { "Key", 20, 20, 0.06f, Field::key, true },
                 { "Cat", 100, 100, 0.14f, Field::category } },
               820, 420);
    treeConstrainer.setMinimumWidth (60);
}

ChordPresetContent::~ChordPresetContent() = default;

// Turns names into indices. A key that is not in NOTE_NAMES becomes 11 and an unknown category 12;
// the comparison is case-sensitive, so a different spelling also ends in the fallback.
QNChordFile ChordPresetContent::recordOf (const PresetInfo& info)
{
    QNChordFile record;
    record.path = info.folder();
    record.name = info.name;
    record.author = info.author;
    record.key = indexIn (NOTE_NAMES(), info.key, 11);
    record.category = indexIn (CATEGORIES(), info.category, 12);
    return record;
}

juce::Result ChordPresetContent::loadPreset (const PresetInfo& info)
{
    if (! loader)
        return juce::Result::fail ("Chord banks cannot be loaded here.");
    // The loader reports by text: an empty string is success, anything else is the message of the
    // failed Result.
    const auto error = loader (recordOf (info));
    return error.isEmpty() ? juce::Result::ok() : juce::Result::fail (error);
}

void ChordPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    // A search looks at author, name and key only, so a category or rating is not found by typing
    // it.
    runFilter (list, [this] (const PresetInfo& p) { return searchMatches (p, { &p.author, &p.name, &p.key }); });
}

//==============================================================================
QNChordFileLoadWindowV1::QNChordFileLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList& list,
                                                  ChordPresetContent::Loader load)
    : PresetBrowserWindow (listener)
{
    // Without a manager for chord banks no content is made, and content stays as the base class
    // left it.
    if (auto* manager = list.files().getPresetManager (presetChordBank))
        content = std::make_unique<ChordPresetContent> (this, &list, *manager, std::move (load));
    holdContent (800);
}

//==============================================================================
QNChordFileSaveWindowV1::QNChordFileSaveWindowV1 (QNGParameterList& list, DocumentMaker maker)
    : PresetSaveDialog (nullptr, &list, presetChordBank), makeDocument (std::move (maker))
{
    // A reference to the live record, used only to fill the fields; savePreset() works on a copy.
    const auto& record = list.live().chordFile;
    showRecord (record.name, record.category, presetimages::kindStrum());

    keyBox = std::make_unique<QNSimpleComboBox> (nullptr, BinaryDataCommon::temp_binary_data_541,
                                                 BinaryDataCommon::temp_binary_data_541Size);
    const auto& notes = NOTE_NAMES();
    // Combo box ids start at 1 because 0 means no selection. Key 3 therefore has id 4, while its
    // item index is 3 again, which is what savePreset() reads back.
    for (int k = 0; k < notes.size(); ++k)
        keyBox->addItem (notes[k], k + 1);
    keyBox->setSelectedId (record.key + 1, juce::dontSendNotification);
    keyBox->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    addAndMakeVisible (*keyBox);

    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    // Sizing comes last, since it calls resized(), which needs keyBox to exist.
    setSize (520, 306);
}

QNChordFileSaveWindowV1::~QNChordFileSaveWindowV1()
{
    // The box and the dialog drop the shared look before they are destroyed, so neither still
    // refers to it at that point.
    keyBox->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void QNChordFileSaveWindowV1::resized()
{
    // Must run first: the key box takes its height on the page from categoryBox, which is placed
    // here.
    layOutFields();
    keyBox->setBounds (382, categoryBox->getY(), 100, 26);
}

void QNChordFileSaveWindowV1::paint (juce::Graphics& g)
{
    paintFields (g);
    paintCaption (g, "Key", *keyBox, 342, 40);
}

juce::Result QNChordFileSaveWindowV1::savePreset (const juce::String& path)
{
    auto& list = *parameterList;
    // The record takes the dialog's values only once the file is written.
    QNChordFile record = list.live().chordFile;
    takeFields (record, path);
    // With nothing selected the index is -1, and jmax stores key 0 instead.
    record.key = juce::jmax (0, keyBox->getSelectedItemIndex());

    // Built after the record has its final values, because the maker receives them. The local
    // variable owns the document until writeRecord() returns, which gets only a plain pointer.
    const auto document = makeDocument ? makeDocument (record) : nullptr;
    // The callback updates the live record and chordPath together, so both name the same file.
    return writeRecord (record, document.get(), path, "The chord bank could not be written.", [&list] (const QNChordFile& saved) {
        list.live().chordFile = saved;
        list.files().chordPath = saved.path;
    });
}
