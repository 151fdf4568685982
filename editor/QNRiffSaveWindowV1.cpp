/*
 * Builds, fills, lays out and saves the riff dialog on top of the general save dialog, which
 * supplies the name, author and category controls. Box item ids are one above the table index:
 * selectIndex puts an index in, getSelectedItemIndex reads it back. fillFrom moves values into the
 * controls without notifying listeners, and savePreset takes them out again through a temporary
 * riff. resized() and paint() do no more than the inherited part and the shared controls until the
 * tempo field exists.
 */
#include "QNRiffSaveWindowV1.h"

#include "FXImageButton.h"
#include "LocalParameters.h"
#include "QNLookAndFeelWhite.h"
#include "QNRiff.h"
#include "QNRiffFile.h"
#include "QNRiffPageArt.h"
#include "QNRiffPageRules.h"
#include "QNSharedTables.h"

namespace
{
// Ids count from 1 because a juce::ComboBox keeps 0 for no selection. As a template it accepts the
// shared tables as well as a juce::StringArray.
template <typename Items>
std::unique_ptr<QNSimpleComboBox> riffSaveBox (juce::Component& owner, const Items& items)
{
    const auto face = QNRiffPageArt::resource (QNRiffPageArt::riffSaveCombo);
    auto box = std::make_unique<QNSimpleComboBox> (nullptr, face.data, face.size);
    int id = 1;
    for (const auto& item : items)
        box->addItem (item, id++);
    box->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    owner.addAndMakeVisible (*box);
    return box;
}

std::unique_ptr<FXLabelWhite> riffSaveField (juce::Component& owner, int art, const char* data, int size)
{
    // The caller's data and size step in when art has no picture. The same test chooses both, so a
    // pointer is not paired with the other picture's size.
    const auto face = QNRiffPageArt::resource (art);
    auto label = std::make_unique<FXLabelWhite> (nullptr, face.data != nullptr ? face.data : data,
                                                 face.data != nullptr ? face.size : size);
    label->setEditable (true, false, false);
    label->setJustificationType (juce::Justification::centredLeft);
    owner.addAndMakeVisible (*label);
    return label;
}

void selectIndex (juce::ComboBox& box, int index)
{
    // An index outside the list gives id 0, which clears the box; index 2 in a box of twelve gives
    // id 3.
    box.setSelectedId (index >= 0 && index < box.getNumItems() ? index + 1 : 0, juce::dontSendNotification);
}
} // namespace

QNRiffSaveWindowV1::QNRiffSaveWindowV1 (juce::ChangeListener* listener, QNGParameterList* list, QNRiff& r)
    : PresetSaveDialog (listener, list, presetRiff), riff (r)
{
    const auto icon = QNRiffPageArt::resource (QNRiffPageArt::riffKindIcon);
    kindIcon = std::make_unique<FXImageButton> (nullptr, icon.data, icon.size);
    addAndMakeVisible (*kindIcon);

    keyBox = riffSaveBox (*this, NOTE_NAMES());
    juce::StringArray types;
    for (const auto& t : QNRiff::typeNames_)
        types.add (t);
    typeBox = riffSaveBox (*this, types);
    signatureBox = riffSaveBox (*this, TIME_SIGNATURES());
    quantizeBox = riffSaveBox (*this, QUANTIZES());
    bpmLabel = riffSaveField (*this, QNRiffPageArt::riffSaveTempoField, presetimages::fieldWide().data, presetimages::fieldWide().size);
    chordLabel = riffSaveField (*this, -1, presetimages::fieldWide().data, presetimages::fieldWide().size);
    setSize (520, 406);
}

QNRiffSaveWindowV1::~QNRiffSaveWindowV1()
{
    chordLabel.reset();
    bpmLabel.reset();
    typeBox.reset();
    keyBox.reset();
    signatureBox.reset();
    quantizeBox.reset();
}

void QNRiffSaveWindowV1::fillFrom (int timeSignatureIndex, int quantizeIndex, int tempo)
{
    // The comparison ignores case but not asterisks: a field showing "Lead" differs from a riff
    // named "Lead*", and is then set to "Lead" again. Without a preset manager the name field is
    // left alone.
    if (presetManager != nullptr && ! nameLabel->getText().equalsIgnoreCase (riff.name))
        nameLabel->setText (riff.name.removeCharacters ("*"), juce::dontSendNotification);
    selectIndex (*categoryBox, riff.category);
    selectIndex (*keyBox, riff.key);
    selectIndex (*typeBox, riff.type);
    selectIndex (*signatureBox, timeSignatureIndex);
    selectIndex (*quantizeBox, quantizeIndex);
    bpmLabel->setText (juce::String (tempo), juce::dontSendNotification);
    chordLabel->setText (riff.chord, juce::dontSendNotification);
}

juce::Result QNRiffSaveWindowV1::savePreset (const juce::String& path)
{
    int tempo = 0;
    if (const auto typed = QNRiffPageRules::parseTempo (bpmLabel->getText(), tempo); typed.failed())
        return juce::Result::fail (juce::translate (typed.getErrorMessage()));

    const juce::File target (path);
    // Starts as a full copy of the edited riff, so what the dialog does not show is carried into
    // the file too.
    QNRiff copy (riff);
    copy.path = target.getParentDirectory().getFullPathName();
    copy.name = target.getFileNameWithoutExtension();
    copy.author = authorLabel->getText();
    // With nothing selected the index is -1. Category, key and type store that, and selectIndex
    // turns it back into a cleared box; the two grid fields are raised to 0 instead.
    copy.category = categoryBox->getSelectedItemIndex();
    copy.key = keyBox->getSelectedItemIndex();
    copy.timeSignature = juce::jmax (0, signatureBox->getSelectedItemIndex());
    copy.quantize = juce::jmax (0, quantizeBox->getSelectedItemIndex());
    copy.tempo = tempo;
    copy.type = typeBox->getSelectedItemIndex();
    copy.chord = chordLabel->getText();
    copy.setSaveState (false);
    // The file is derived from the copy's folder and name, not from path. If the two differ, the
    // write would land somewhere other than requested, so it is refused before the disk is
    // touched.
    if (QNRiffFile::getRiffFile (copy) != target)
        return juce::Result::fail ("The riff cannot be saved under that name.");

    if (const auto written = QNRiffFile::saveRiff (copy); written.failed())
        return written;

    // Written: the riff being edited takes the fields over, its notes stay.
    riff.path = copy.path;
    riff.name = copy.name;
    riff.author = copy.author;
    riff.category = copy.category;
    riff.key = copy.key;
    riff.timeSignature = copy.timeSignature;
    riff.quantize = copy.quantize;
    riff.tempo = copy.tempo;
    riff.type = copy.type;
    riff.chord = copy.chord;
    riff.setSaveState (true);
    if (presetManager != nullptr)
    {
        // The manager hears of the new file before it is asked to use it by path; onSaved comes
        // last and finds the riff and the manager up to date.
        presetManager->fileCreated (target);
        presetManager->usePreset (path, true);
    }
    if (onSaved)
        onSaved();
    return juce::Result::ok();
}

void QNRiffSaveWindowV1::resized()
{
    // The base lays out first and the shared controls are then placed anew. Each row hangs 36
    // pixels below the one before: browse 144, author 180, category 216, signature 252, key 288,
    // chord 324. The chord field ends at 350, just above the save button at 406 - 48 = 358.
    PresetSaveDialog::resized();
    const int h = getHeight();
    kindIcon->setBounds (22, 21, 27, 27);
    closeButton->setBounds (getWidth() - 41, 22, 26, 26);
    saveButton->setBounds (392, h - 48, 90, 20);
    nameLabel->setBounds (122, 108, 360, 26);
    browseButton->setBounds (392, nameLabel->getY() + 36, 90, 20);
    authorLabel->setBounds (122, browseButton->getY() + 36, 360, 26);
    categoryBox->setBounds (122, authorLabel->getY() + 36, 200, 26);
    if (bpmLabel == nullptr)
        return;
    bpmLabel->setBounds (422, categoryBox->getY(), 60, 26);
    signatureBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    quantizeBox->setBounds (382, signatureBox->getY(), 100, 26);
    keyBox->setBounds (122, signatureBox->getY() + 36, 100, 26);
    typeBox->setBounds (382, keyBox->getY(), 100, 26);
    chordLabel->setBounds (122, typeBox->getY() + 36, 360, 26);
}

void QNRiffSaveWindowV1::paint (juce::Graphics& g)
{
    PresetSaveDialog::paint (g);
    if (bpmLabel == nullptr)
        return;
    // In the base's caption font and colour, which its paint leaves set.
    paintCaption (g, "BPM", *bpmLabel, 342, 80);
    // The two numbers add up to one pixel left of the field: 41 + 80 = 121 for a box at 122. A
    // field moved in resized() needs its pair changed here.
    paintCaption (g, "Signature", *signatureBox, 41, 80);
    paintCaption (g, "Quantize", *quantizeBox, 301, 80);
    paintCaption (g, "Key", *keyBox, 41, 80);
    paintCaption (g, "Type", *typeBox, 301, 80);
    paintCaption (g, "Chord", *chordLabel, 41, 80);
}
