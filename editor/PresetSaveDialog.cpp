/*
 * Asks for a name, author, category and folder and saves a preset file under them. The constructor
 * fills the fields from the manager's current preset; browse() and showRecord() may replace them
 * later. save() checks the name and the target, asks before replacing a file, and hands the path
 * to savePreset(). writeDocument() is the step that puts the XML on disk and then updates the
 * manager. The change listener hears of a successful save, not of a closed dialog. Prompts answer
 * through callbacks, which may run after the dialog is gone.
 */
#include "PresetSaveDialog.h"

#include "FXImageButton.h"
#include "LocalParameters.h"
#include "PresetImages.h"
#include "QNAlertWindowComponentWhite.h"
#include "QNLocalisedStrings.h"
#include "QNLookAndFeelWhite.h"
#include "QNPresetWriter.h"
#include "QNPrompt.h"
#include "QNSharedTables.h"

namespace presetsavedialog
{
// The slash is here so that a name can't lead into another folder, and the dot because save() adds
// the extension itself.
const juce::String forbidden ("/\\:*.?\"<>|");
} // namespace presetsavedialog
using namespace presetsavedialog;

PresetSaveDialog::PresetSaveDialog (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind)
    : parameterList (list), presetType (kind),
      presetManager (list != nullptr ? list->files().getPresetManager (kind) : nullptr)
{
    // A null list leaves the manager null. Construction copes with that, but browse(), save() and
    // painting use the manager unchecked, so a real list is a precondition.
    jassert (presetManager != nullptr);
    if (listener != nullptr)
        addChangeListener (listener);
    setName ("presetSaveDialog");
    cardColour = juce::Colour (0xfff6f6f6);

    const auto face = presetimages::dialogButton();
    for (auto [button, text] : { std::pair { &browseButton, "Browse" }, std::pair { &saveButton, "Save" } })
    {
        *button = std::make_unique<FXClickTextButton> (this, face.data, face.size);
        (*button)->setButtonText (text);
        (*button)->hasTextColourOverride = true;
        (*button)->textColourOverride = juce::Colour (0xff3c3c3c);
        addAndMakeVisible (**button);
    }

    closeButton = std::make_unique<FXClickButton> (this, presetimages::closeCross().data, presetimages::closeCross().size, true);
    closeButton->hoverImage = presetimages::hoverOverlay().image();
    addAndMakeVisible (*closeButton);

    const auto current = presetManager != nullptr ? presetManager->current : PresetInfo();
    categoryBox = std::make_unique<QNSimpleComboBox> (nullptr, presetimages::comboWide().data, presetimages::comboWide().size);
    int id = 1;
    for (auto& c : CATEGORIES())
    {
        // Ids start at 1 because 0 means no selection in a juce::ComboBox. The third category gets
        // id 3, which is the numbering showRecord() relies on.
        categoryBox->addItem (c, id);
        // The test for id 0 lets the first match win; a category that matches nothing leaves the
        // box unselected.
        if (c.equalsIgnoreCase (current.category) && categoryBox->getSelectedId() == 0)
            categoryBox->setSelectedId (id, juce::dontSendNotification);
        ++id;
    }
    categoryBox->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    addAndMakeVisible (*categoryBox);

    for (auto [label, text] : { std::pair { &authorLabel, current.author }, std::pair { &nameLabel, current.name } })
    {
        *label = std::make_unique<FXLabelWhite> (nullptr, presetimages::fieldWide().data, presetimages::fieldWide().size);
        (*label)->setEditable (true, false, false);
        (*label)->setJustificationType (juce::Justification::centredLeft);
        (*label)->setText (text, juce::dontSendNotification);
        addAndMakeVisible (**label);
    }

    // The current preset's folder, when it lies in the kind's folder (after
    // a new root folder was chosen it may not): saves stay inside the root.
    folder = current.path.containsChar ('/') ? current.path.upToLastOccurrenceOf ("/", false, false) : juce::String();
    // An empty folder stays empty here; save(), browse() and paintFields() each put the root in
    // its place.
    if (presetManager != nullptr && folder.isNotEmpty() && ! presetManager->isInRoot (folder))
        folder = presetManager->root.path;
    // Saves use the first extension, while browse() offers all of them. With "abc" first this is
    // "*.abc", and save() drops the star.
    saveWildcard = "*." + (presetManager != nullptr ? presetManager->extensions[0] : juce::String());
    title = presetManager != nullptr ? presetManager->label : juce::String();

    tooltips = std::make_unique<QNTooltipOnDemand> (*this, [] {
        auto window = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        window->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
        return window;
    });
}

PresetSaveDialog::~PresetSaveDialog()
{
    // The window refers to the shared look and feel, so that link is cut before the window is
    // destroyed. There may be no window to clear, hence the inner test.
    if (tooltips != nullptr)
        if (auto* w = tooltips->getWindow())
            w->setLookAndFeel (nullptr);
    tooltips.reset();
}

void PresetSaveDialog::beginNameEdit()
{
    // juce::Label makes itself modal while its editor is open. Ending that state at once keeps the
    // editor open and leaves the other controls usable.
    nameLabel->showEditor();
    nameLabel->exitModalState (0);
}

// Returns the text to show the user, or an empty string when the name is accepted. "Lead 1.2" is
// refused for its dot.
juce::String PresetSaveDialog::checkName (const juce::String& name)
{
    if (name.isEmpty())
        return "Name cannot be empty.";
    if (name.containsAnyOf (forbidden))
        return "Name cannot contain " + forbidden;
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "Name cannot contain control characters.";
    return {};
}

void PresetSaveDialog::buttonClicked (juce::Button* button)
{
    if (button == browseButton.get())
        browse();
    else if (button == saveButton.get())
        save();
    else if (button == closeButton.get())
        setVisible (false);
}

// Takes over a folder and a name from the file chooser; nothing is written until save() runs.
void PresetSaveDialog::browse()
{
    QNPrompt::FileRequest request;
    request.mode = QNPrompt::FileRequest::Mode::saveFile;
    request.title = "Save File As";
    request.start = juce::File (folder.isNotEmpty() ? folder : presetManager->root.path);
    juce::StringArray patterns;
    for (auto& e : presetManager->extensions)
        patterns.add ("*." + e);
    request.patterns = patterns.joinIntoString (";");
    juce::Component::SafePointer<PresetSaveDialog> self (this);
    QNPrompt::getCurrent().chooseFile (request, *this, [self] (const juce::File& chosen) {
        // A default File means that nothing was chosen, so the fields stay as they were.
        if (self == nullptr || chosen == juce::File())
            return;
        const auto path = chosen.getFullPathName();
        self->folder = path.upToLastOccurrenceOf ("/", false, false);
        const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
        // The chosen extension is dropped, since save() appends its own: "/p/Solo.abc" gives
        // folder "/p" and name "Solo". A name without a dot is kept whole.
        self->nameLabel->setText (fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName,
                                  juce::dontSendNotification);
        // The path is painted by paintFields() and is not a child component, so it needs an
        // explicit repaint.
        self->repaint();
    });
}

void PresetSaveDialog::save()
{
    const auto name = nameLabel->getText();
    if (const auto refusal = checkName (name); refusal.isNotEmpty())
    {
        QNPrompt::getCurrent().showMessage ({}, refusal, {});
        return;
    }
    // No folder (no current preset) saves into the kind's root folder.
    const auto targetFolder = folder.isNotEmpty() ? folder : presetManager->root.path;
    // Folder "/p", name "Solo" and wildcard "*.abc" give "/p/Solo.abc".
    const auto path = targetFolder + "/" + name + saveWildcard.substring (1);
    // The kind's own root folder is made on the first save into it (a new
    // user has none yet); any other folder must exist.
    if (targetFolder == presetManager->root.path && ! juce::File (targetFolder).exists())
        juce::File (targetFolder).createDirectory();
    // Comes before the replace question, so the user isn't asked about a target the manager
    // refuses.
    if (const auto check = presetManager->checkSaveTarget (juce::File (path)); check.failed())
    {
        QNPrompt::getCurrent().showMessage ("Warning", check.getErrorMessage(), {});
        return;
    }

    juce::Component::SafePointer<PresetSaveDialog> self (this);
    // Holds its own copy of the path and a weak pointer to the dialog, because the yes/no answer
    // may arrive after save() has returned. A failure leaves the dialog open with its fields
    // intact for another try.
    auto write = [self, path] {
        if (self == nullptr)
            return;
        const auto result = self->savePreset (path);
        if (result.failed())
        {
            QNPrompt::getCurrent().showMessage ("Warning",
                                                "Failed to save the preset, please check if the specified directory does exist on the file system!\n"
                                                    + result.getErrorMessage(),
                                                {});
            return;
        }
        self->setVisible (false);
        self->sendChangeMessage();
    };
    if (juce::File (path).exists())
        QNPrompt::getCurrent().askYesNo ("Warning", "A file of this name already exists. Do you want to replace it?",
                                         [write] (int answer) {
                                             // Answer 0 keeps the existing file and leaves the
                                             // dialog open.
                                             if (answer != 0)
                                                 write();
                                         });
    else
        write();
}

// A failed write returns before the manager is touched, so it doesn't learn of a file that wasn't
// written or switch to it.
juce::Result PresetSaveDialog::writeDocument (juce::XmlElement& document, const juce::String& path)
{
    const juce::File file (path);
    const auto result = QNPresetWriter::write (document, file);
    if (result.failed())
        return result;
    presetManager->fileCreated (file);
    presetManager->usePreset (path, true);
    return result;
}

//==============================================================================
void PresetSaveDialog::layOutFields()
{
    WhiteComponent::resized();
    // The icon is null until showRecord() makes it, and a layout can come earlier.
    if (kindIcon != nullptr)
        kindIcon->setBounds (22, 21, 27, 27);
    nameLabel->setBounds (122, 108, 360, 26);
    // Each row hangs 36 below the one above: name at 108, Browse at 144, author at 180, category
    // at 216. Moving the name field moves them all.
    browseButton->setBounds (392, nameLabel->getY() + 36, 90, 20);
    authorLabel->setBounds (122, browseButton->getY() + 36, 360, 26);
    categoryBox->setBounds (122, authorLabel->getY() + 36, 200, 26);
    saveButton->setBounds (392, getHeight() - 48, 90, 20);
    closeButton->setBounds (getWidth() - 41, 22, 26, 26);
}

void PresetSaveDialog::resized()
{
    layOutFields();
}

void PresetSaveDialog::paintCaption (juce::Graphics& g, const juce::String& key, const juce::Component& control, int x, int width)
{
    // The offset of 6 centres the 14 high caption on a 26 high field.
    g.drawText (juce::translate (key), x, control.getY() + 6, width, 14, juce::Justification::centredLeft, true);
}

void PresetSaveDialog::paintFields (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    const auto titleFont = (QNLocalisedStrings::langType_.load() == 1 ? QNLookAndFeelWhite::titleCNFontInfo_ : QNLookAndFeelWhite::titleENFontInfo_).getFont();
    g.setFont (titleFont);
    g.setColour (QNLookAndFeelWhite::titleColour_);
    g.drawText (title, 65, 25, (int) std::ceil (titleFont.getStringWidthFloat (title)), 18, juce::Justification::centred, true);

    g.setFont ((QNLocalisedStrings::langType_.load() != 0 ? QNLookAndFeelWhite::textCNFontInfo_ : QNLookAndFeelWhite::textENFontInfo_).getFont());
    g.setColour (QNLookAndFeelWhite::textColour_);
    g.drawText (juce::translate ("Path"), 42, 78, 32, 14, juce::Justification::centredLeft, true);
    // Uses the same fallback as save(), so the path shown is the folder the file will go to.
    g.drawText (folder.isNotEmpty() ? folder : presetManager->root.path, 80, 78, 410, 14, juce::Justification::centredLeft, true);
    paintCaption (g, "Name", *nameLabel);
    paintCaption (g, "Author", *authorLabel, 41, 44);
    paintCaption (g, "Cat", *categoryBox);
}

void PresetSaveDialog::paint (juce::Graphics& g)
{
    paintFields (g);
}

void PresetSaveDialog::showRecord (const juce::String& name, int category, presetimages::Data icon)
{
    // A name that differs only in case leaves the field's text alone. Stars are removed because
    // checkName() would refuse them: "Lead*" becomes "Lead".
    if (! nameLabel->getText().equalsIgnoreCase (name))
        nameLabel->setText (name.removeCharacters ("*"), juce::dontSendNotification);
    // The new icon has no bounds until layOutFields() runs again.
    kindIcon = std::make_unique<FXImageButton> (nullptr, icon.data, icon.size);
    addAndMakeVisible (*kindIcon);
    // The category counts from 0 and the box ids from 1, so category 2 selects id 3, and -1 clears
    // the selection.
    categoryBox->setSelectedId (category + 1, juce::dontSendNotification);
}
