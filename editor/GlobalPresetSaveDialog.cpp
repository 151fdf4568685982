/*
 * Saves the whole plug-in state as a preset, tagged with the dialog's choices and the library of
 * the loaded database. The constructor fills the two extra boxes from the same lists that the
 * preset browser uses for its filters. savePreset derives the library through libraryOf, asks the
 * writer for a document, renames it after the target file and writes it.
 */
#include "GlobalPresetSaveDialog.h"

#include "FXImageButton.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PresetImages.h"
#include "QNInstrument.h"
#include "QNLookAndFeelWhite.h"
#include "QNPresetWriter.h"

const juce::StringArray GlobalPresetSaveDialog::distStrings_ { "Clean", "Overdrive", "Distortion", "Metal" };
const juce::StringArray GlobalPresetSaveDialog::typeStrings_ { "Lead", "Rhythm", "Strum", "Ambience", "Other" };
// Keys must be lower case, because libraryOf lowers the code before the lookup.
const std::map<juce::String, juce::String> GlobalPresetSaveDialog::dbTypeMap_ { { "bg", "Bridge" }, { "nk", "Neck" } };

GlobalPresetSaveDialog::GlobalPresetSaveDialog (juce::ChangeListener* listener, QNGParameterList* list, QNInstrument* inst)
    : PresetSaveDialog (listener, list, presetGlobal), instrument (inst)
{
    kindIcon = std::make_unique<FXImageButton> (nullptr, presetimages::kindGlobal().data, presetimages::kindGlobal().size);
    addAndMakeVisible (*kindIcon);

    const auto& current = presetManager->current;
    auto makeBox = [this] (const juce::StringArray& items, const juce::String& value) {
        auto box = std::make_unique<QNSimpleComboBox> (nullptr, presetimages::combo().data, presetimages::combo().size);
        for (int i = 0; i < items.size(); ++i)
        {
            box->addItem (items[i], i + 1);
            // Without a match no id is selected and the box starts empty.
            if (items[i] == value)
                box->setSelectedId (i + 1, juce::dontSendNotification);
        }
        box->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
        addAndMakeVisible (*box);
        return box;
    };
    distBox = makeBox (distStrings_, current.dist);
    typeBox = makeBox (typeStrings_, current.type);
    // Comes after makeBox because a size change calls resized, which dereferences both boxes.
    setSize (520, 342);
}

GlobalPresetSaveDialog::~GlobalPresetSaveDialog() = default;

juce::String GlobalPresetSaveDialog::libraryOf (const juce::String& databaseName)
{
    // Drops as many characters as the app code has, without comparing them. With a three-letter
    // app code "ABC", "ABCNK" leaves "nk" and gives "Neck"; a name no longer than the app code
    // leaves an empty string, which finds nothing.
    const auto code = databaseName.substring (LocalAppInfo::getAppCode().length()).toLowerCase();
    const auto it = dbTypeMap_.find (code);
    return it != dbTypeMap_.end() ? it->second : juce::String();
}

juce::Result GlobalPresetSaveDialog::savePreset (const juce::String& path)
{
    // Without an instrument the name is empty, so the library is empty too and the save still goes
    // on.
    const auto lib = libraryOf (instrument != nullptr ? parameterList->loadedDatabaseName (instrument) : juce::String());
    auto document = QNPresetWriter::createGlobalDocument (*parameterList, authorLabel->getText(), categoryBox->getText(),
                                                          distBox->getText(), typeBox->getText(), lib);
    if (document == nullptr)
        return juce::Result::fail ("the plug-in gave no state to save");
    // The state names the current preset; the file is a preset of its own name.
    document->setAttribute ("Name", juce::File (path).getFileNameWithoutExtension());
    return writeDocument (*document, path);
}

void GlobalPresetSaveDialog::resized()
{
    // Places categoryBox first; the row below takes its height from it.
    layOutFields();
    distBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    typeBox->setBounds (382, categoryBox->getY() + 36, 100, 26);
}

void GlobalPresetSaveDialog::paint (juce::Graphics& g)
{
    paintFields (g);
    paintCaption (g, "Dist", *distBox);
    // Passes 122 + 176 = 298 for this caption, 84 left of the Type box at 382.
    paintCaption (g, "Type", *typeBox, distBox->getX() + 176);
}
