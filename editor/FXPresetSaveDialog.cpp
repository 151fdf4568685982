/*
 * Adds the kind's picture to the shared save dialog and turns the chosen fields into an effect or
 * amplifier document to write.
 */
#include "FXPresetSaveDialog.h"

#include "FXImageButton.h"
#include "LocalParameters.h"
#include "PresetImages.h"
#include "QNPresetWriter.h"
#include "QNSharedTables.h"

FXPresetSaveDialog::FXPresetSaveDialog (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind)
    : PresetSaveDialog (listener, list, kind)
{
    const auto icon = kind == presetAmp ? presetimages::kindAmp() : presetimages::kindEffect();
    kindIcon = std::make_unique<FXImageButton> (nullptr, icon.data, icon.size);
    addAndMakeVisible (*kindIcon);
    setSize (520, 316);
}

FXPresetSaveDialog::~FXPresetSaveDialog() = default;

juce::Result FXPresetSaveDialog::savePreset (const juce::String& path)
{
    // The index is -1 when nothing is selected; the first category then stands in, so the array is
    // not read at -1.
    const int selected = categoryBox->getSelectedItemIndex();
    const auto category = selected >= 0 ? CATEGORIES()[selected] : CATEGORIES()[0];
    auto document = QNPresetWriter::createEffectDocument (*parameterList, presetType, authorLabel->getText(), category);
    // Fails before writeDocument is reached when no document was made.
    if (document == nullptr)
        return juce::Result::fail (title + " presets are not written here");
    return writeDocument (*document, path);
}
