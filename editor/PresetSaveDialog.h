#pragma once

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "FXLabelWhite.h"
#include "PresetImages.h"
#include "QNPresetManager.h"
#include "QNSimpleComboBox.h"
#include "QNTooltipOnDemand.h"
#include "WhiteComponent.h"

#include <memory>

class QNGParameterList;

/** The save-as dialog of one preset kind: a small white card with the kind's
    picture and title, the target folder, the name, author and category
    fields, Browse, Save and a close button.

    Save checks the name (not empty; none of / \ : * . ? " < > | nor control
    characters), builds the target folder/name.extension (an empty folder
    means the kind's root folder), checks it with the manager
    (QNPresetManager::checkSaveTarget: inside the root by whole components,
    an existing target replaced only when it is a regular file of the kind),
    asks before replacing, and hands the full path to savePreset. A refusal
    or a failed write is told with its reason and the dialog stays open; a
    saved file hides the dialog and sends its change message.

    How a kind derives from it (the effect and whole-instrument writers here,
    and the riff, chord-bank and strum-pattern save windows of later pages):
    - construct the base with the listener of the change message, the
      parameter list and the kind (one that has a manager);
    - implement savePreset (full path): write the document, usually through
      writeDocument, which writes in JUCE's default text format in one
      rename, carries an old file's rating over, and reports the file to the
      manager (fileCreated, then usePreset with notification); return its
      result, or the reason nothing was written;
    - put a picture into kindIcon if wanted, set the size, and override
      resized and paint to add own controls after layOutFields and
      paintFields.

    Threading: message thread. */
class PresetSaveDialog : public WhiteComponent,
                         public juce::Button::Listener,
                         public juce::ChangeBroadcaster
{
public:
    PresetSaveDialog (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind);
    ~PresetSaveDialog() override;

    void buttonClicked (juce::Button*) override;

    /** Writes the preset at path (the checks are done, a replace agreed). */
    virtual juce::Result savePreset (const juce::String& path) = 0;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The message of a name Save refuses, or empty. */
    static juce::String checkName (const juce::String& name);

    /** Puts the name in edit, all of it selected, so that typing replaces it.
        The edit is not modal: a click on Save takes the text and saves, where
        a modal edit would only end. Call once the dialog is on the desktop. */
    void beginNameEdit();

    QNGParameterList* parameterList;
    PresetType presetType;
    QNPresetManager* presetManager;
    juce::String title;
    /** "*." and the manager's first extension. */
    juce::String saveWildcard;
    /** The target folder, without a trailing "/". */
    juce::String folder;
    std::unique_ptr<FXClickTextButton> browseButton, saveButton;
    std::unique_ptr<QNSimpleComboBox> categoryBox;
    std::unique_ptr<FXLabelWhite> authorLabel, nameLabel;
    std::unique_ptr<FXClickButton> closeButton;
    /** The kind's picture, filled in by whoever makes the dialog. */
    std::unique_ptr<juce::Component> kindIcon;

protected:
    /** Writes document to path and tells the manager. */
    juce::Result writeDocument (juce::XmlElement& document, const juce::String& path);

    /** Writes a record's document to path (a null document writes nothing and
        fails with whatFailed); once the file is written, the record is marked
        saved and handed to keep. */
    template <typename Record, typename Keep>
    juce::Result writeRecord (Record& record, juce::XmlElement* document, const juce::String& path,
                              const juce::String& whatFailed, Keep&& keep)
    {
        if (document == nullptr)
            return juce::Result::fail (whatFailed);
        const auto result = writeDocument (*document, path);
        if (result.wasOk())
        {
            record.saved = true;
            keep (record);
        }
        return result;
    }

    /** The shared layout and painting (pixels of a 520-wide dialog). */
    void layOutFields();
    void paintFields (juce::Graphics&);
    /** Draws a caption at x 41 beside a control, 54 wide unless given. */
    void paintCaption (juce::Graphics&, const juce::String& key, const juce::Component& control, int x = 41, int width = 54);

    /** Shows the record being saved: its name (without the unsaved mark)
        unless the name field holds it already (ignoring case), its category
        and the kind's picture. */
    void showRecord (const juce::String& name, int category, presetimages::Data icon);

    /** Gives a record the folder and file name of path and the dialog's
        author and category. */
    template <typename Record>
    void takeFields (Record& record, const juce::String& path) const
    {
        record.path = path.upToLastOccurrenceOf ("/", false, false);
        record.name = path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
        record.author = authorLabel->getText();
        record.category = juce::jmax (0, categoryBox->getSelectedItemIndex());
    }

private:
    void browse();
    void save();

    std::unique_ptr<QNTooltipOnDemand> tooltips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveDialog)
};
