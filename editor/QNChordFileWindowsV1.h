#pragma once

#include "PresetBrowserWindow.h"
#include "PresetContent.h"
#include "PresetSaveDialog.h"

#include <functional>
#include <memory>

struct QNChordFile;

/** The chord bank browser's list: Name, LMTime, Author, Rat (stars), Key and
    Cat columns, the category filter and the search over category, author,
    name, key and time. A double click loads the bank through load (whole
    file checked first; a refusal leaves the bank and its record as they
    were and its reason is shown).
    Threading: message thread. */
class ChordPresetContent : public PresetContent
{
public:
    /** Reads a record's bank into the chord bank; the reason when it refuses. */
    using Loader = std::function<juce::String (const QNChordFile&)>;

    ChordPresetContent (juce::Component* parent, QNGParameterList* list, QNPresetManager& manager, Loader load);
    ~ChordPresetContent() override;

    juce::Result loadPreset (const PresetInfo& info) override;
    void filterList (const std::vector<PresetInfo>& list) override;

    /** The record a listed file loads with: its folder and name, author,
        key (11 when unknown) and category (12, "Other", when unknown). */
    static QNChordFile recordOf (const PresetInfo& info);

private:
    Loader loader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPresetContent)
};

/** The chord bank browser window (800 x 400 at the least), holding a
    ChordPresetContent of 820 x 420; hidden until the strummer page shows it.
    Its change message follows a load.
    Threading: message thread. */
class QNChordFileLoadWindowV1 : public PresetBrowserWindow<ChordPresetContent>
{
public:
    QNChordFileLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList& list, ChordPresetContent::Loader load);
};

/** The chord bank's save dialog: the fields of every save dialog and a key
    box. Saving writes the bank with the dialog's values through a temporary
    file; only a written file updates the chord bank's record, its folder and
    its saved mark (a failed write changes none of them and is told by the
    base dialog).
    Threading: message thread. */
class QNChordFileSaveWindowV1 : public PresetSaveDialog
{
public:
    /** Builds the bank document for a record (the record's author, category
        and key included). */
    using DocumentMaker = std::function<std::unique_ptr<juce::XmlElement> (QNChordFile&)>;

    QNChordFileSaveWindowV1 (QNGParameterList& list, DocumentMaker makeDocument);
    ~QNChordFileSaveWindowV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Result savePreset (const juce::String& path) override;

    std::unique_ptr<QNSimpleComboBox> keyBox;

private:
    DocumentMaker makeDocument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNChordFileSaveWindowV1)
};
