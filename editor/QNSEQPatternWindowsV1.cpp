/*
 * Lists strum patterns for loading in a browser window and writes one slot's pattern to a file
 * from a save dialog. The list content describes its columns to the shared base and supplies the
 * predicate, layout and load step; the window creates it when a pattern preset manager is
 * available. The save dialog opens with the slot's record, applies its fields to a copy and hands
 * that copy on for writing, with a callback that stores it in the slot. Both read the signature
 * table in the same order, so box indices and stored indices agree.
 */
#include "QNSEQPatternWindowsV1.h"

#include "LocalParameters.h"
#include "PresetImages.h"
#include "QNLookAndFeelWhite.h"
#include "engine/QNSEQPattern.h"
#include "engine/QNSharedTables.h"
#include "product/QNGStrumFiles.h"

#include <BinaryDataCommon.h>

namespace
{
juce::StringArray signatureTexts()
{
    juce::StringArray texts;
    for (const auto& s : TIME_SIGNATURES())
        texts.add (s);
    return texts;
}

std::unique_ptr<QNSimpleComboBox> makeDialogBox (juce::Component& owner, const juce::StringArray& items, int selectedIndex)
{
    auto box = std::make_unique<QNSimpleComboBox> (nullptr, BinaryDataCommon::temp_binary_data_541, BinaryDataCommon::temp_binary_data_541Size);
    for (int i = 0; i < items.size(); ++i)
        box->addItem (items[i], i + 1);
    // An index out of range picks the nearest item: with twelve items 20 gives id 12 and -3 gives
    // id 1. items must not be empty, or the upper limit would lie below the lower one.
    box->setSelectedId (juce::jlimit (0, items.size() - 1, selectedIndex) + 1, juce::dontSendNotification);
    box->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    owner.addAndMakeVisible (*box);
    return box;
}
} // namespace

//==============================================================================
PatternPresetContent::PatternPresetContent (juce::Component* parent, QNGParameterList* list, QNPresetManager& manager)
    : PresetContent (parent, list, presetPattern, manager)
{
    // The fractions of the eight columns add up to 1.00: 0.18 + 0.15 + five times 0.10 + 0.17.
    setUpKind (presetimages::kindStrum(),
               { { "Name", 130, 130, 0.18f, Field::name },
                 { "LMTime", 120, 120, 0.15f, Field::modified },
                 { "Author", 100, 100, 0.10f, Field::author },
                 { "Rat", 85, 85, 0.10f, Field::rating },
                 { "Quantize", 60, 60, 0.10f, Field::quantize },
                 { "Signature", 80, 80, 0.10f, Field::timeSignature },
                 { "BPM", 40, 40, 0.10f, Field::tempo },
                 { "Cat", 100, 100, 0.17f, Field::category } },
               1220, 420);
    treeConstrainer.setMinimumWidth (60);
    signatureBox = makeFilterBox (signatureTexts());
    // resized() skips the filter row while signatureBox is null, so the layout is run once more
    // now that the box exists.
    resized();
}

PatternPresetContent::~PatternPresetContent()
{
    // The box gives up the shared look-and-feel before it is destroyed.
    if (signatureBox != nullptr)
        signatureBox->setLookAndFeel (nullptr);
}

juce::Result PatternPresetContent::loadPreset (const PresetInfo& info)
{
    // The record carries just the folder and name that identify the file; loadPattern gets the
    // rest. An empty error text means success, and any other text becomes the failure's message.
    QNSEQPattern record;
    record.path = info.folder();
    record.name = info.name;
    const auto error = parameterList->live().loadPattern (record);
    return error.isEmpty() ? juce::Result::ok() : juce::Result::fail (error);
}

void PatternPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    runFilter (list, [this] (const PresetInfo& p) {
        // The search takes pointers to strings, so the number is turned into a local text that
        // outlives the call. While signatureBox is null its filter lets each entry pass.
        const auto tempo = juce::String (p.tempo);
        return (signatureBox == nullptr || passesBox (*signatureBox, p.timeSignature))
            && searchMatches (p, { &p.author, &p.name, &p.quantize, &p.timeSignature, &tempo });
    });
}

void PatternPresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get() || box == signatureBox.get())
        doFiltering();
}

void PatternPresetContent::resized()
{
    layOutCard();
    if (signatureBox == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    const int c = captionWidth ("Cat"), s = captionWidth ("Signature");
    // Centres the filter row with the caption widths counted in. For w = 1220 and captions of 30
    // and 60, x = 30 + (1220 - 90 - 516) / 2 + 20 = 357; the signature box follows at 547 and the
    // search field runs from 703 to 903.
    const int x = c + (w - c - s - 516) / 2 + 20, y = h - 47;
    categoryBox->setBounds (x, y, 100, 26);
    signatureBox->setBounds (x + s + 130, y, 100, 26);
    searchButton->setBounds (x + s + 250, y, 26, 26);
    searchLabel->setBounds (x + s + 286, y, 200, 26);
}

void PatternPresetContent::paint (juce::Graphics& g)
{
    paintCard (g);
    paintCaption (g, "Cat", *categoryBox);
    if (signatureBox != nullptr)
        paintCaption (g, "Signature", *signatureBox);
}

//==============================================================================
QNSEQPatternLoadWindowV1::QNSEQPatternLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList& list)
    : PresetBrowserWindow (listener)
{
    // Without a manager for patterns content stays null, and holdContent is called all the same.
    if (auto* manager = list.files().getPresetManager (presetPattern))
        content = std::make_unique<PatternPresetContent> (this, &list, *manager);
    holdContent (800);
}

//==============================================================================
QNSEQPatternSaveWindowV1::QNSEQPatternSaveWindowV1 (QNGParameterList& list, int s, int tempo, int signature, int quantize)
    : PresetSaveDialog (nullptr, &list, presetPattern), slot (juce::jlimit (0, (int) list.live().patterns.size() - 1, s))
{
    // slot was limited to the existing patterns in the initialiser list, so -1 became 0 and the
    // index holds here, provided there is at least one pattern.
    const auto& pattern = list.live().patterns[(size_t) slot];
    showRecord (pattern.name, pattern.category, presetimages::kindStrum());

    signatureBox = makeDialogBox (*this, signatureTexts(), signature);
    juce::StringArray quantizes;
    for (const auto& q : QUANTIZES())
        quantizes.add (q);
    quantizeBox = makeDialogBox (*this, quantizes, quantize);

    tempoLabel = std::make_unique<FXLabelWhite> (nullptr, BinaryDataCommon::temp_binary_data_544, BinaryDataCommon::temp_binary_data_544Size);
    tempoLabel->setEditable (true, false, false);
    tempoLabel->setJustificationType (juce::Justification::centredLeft);
    tempoLabel->setText (juce::String (tempo), juce::dontSendNotification);
    addAndMakeVisible (*tempoLabel);

    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    // Has to stay last: setSize calls resized(), which uses the tempo label and both boxes without
    // a null test.
    setSize (520, 336);
}

QNSEQPatternSaveWindowV1::~QNSEQPatternSaveWindowV1()
{
    signatureBox->setLookAndFeel (nullptr);
    quantizeBox->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void QNSEQPatternSaveWindowV1::resized()
{
    layOutFields();
    // The tempo shares the category's row; signature and quantize share the row 36 pixels below.
    // The captions in paint() carry their own x values and have to be moved along with these.
    tempoLabel->setBounds (422, categoryBox->getY(), 60, 26);
    signatureBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    quantizeBox->setBounds (382, signatureBox->getY(), 100, 26);
}

void QNSEQPatternSaveWindowV1::paint (juce::Graphics& g)
{
    paintFields (g);
    paintCaption (g, "BPM", *tempoLabel, 342, 80);
    paintCaption (g, "Signature", *signatureBox, 41, 80);
    paintCaption (g, "Quantize", *quantizeBox, 302, 80);
}

int QNSEQPatternSaveWindowV1::tempoOf (const juce::String& text)
{
    // A text without a leading number gives 0, which savePreset refuses as too low.
    return text.trimStart().getIntValue();
}

juce::Result QNSEQPatternSaveWindowV1::savePreset (const juce::String& path)
{
    auto& list = *parameterList;
    const int tempo = tempoOf (tempoLabel->getText());
    // The reader refuses a file with such a tempo: it is never written.
    if (tempo < QNSEQPattern::minBpm || tempo > QNSEQPattern::maxBpm)
        return juce::Result::fail ("The tempo must lie between " + juce::String (QNSEQPattern::minBpm) + " and "
                                   + juce::String (QNSEQPattern::maxBpm) + " BPM.");

    // The slot takes the dialog's values only once the file is written.
    QNSEQPattern record = list.live().patterns[(size_t) slot];
    // Works on the copy of the slot's record, so parts of the pattern that the dialog does not
    // show are written unchanged.
    takeFields (record, path);
    // With nothing selected the index is -1, which is raised to the first table entry.
    record.timeSignature = juce::jmax (0, signatureBox->getSelectedItemIndex());
    record.quantize = juce::jmax (0, quantizeBox->getSelectedItemIndex());
    record.bpm = tempo;

    const auto document = QNGStrumFiles::createPatternXml (record);
    // The document stays owned by this function and is only lent to writeRecord. The callback
    // replaces the slot's whole record and makes the saved path the current pattern path.
    return writeRecord (record, document.get(), path, "The pattern could not be written.", [this, &list] (const QNSEQPattern& saved) {
        list.live().patterns[(size_t) slot] = saved;
        list.files().patternPath = saved.path;
    });
}
