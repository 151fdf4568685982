/*
 * Shows the riffer's settings and applies each change at once. Check boxes and the note display
 * are user settings: a change is stored under a key and copied to the shared settings, and the
 * export options also go to the running riffer. Metronome sound, metronome velocity, swing and
 * velocity humanization are parameters instead, tied to rows of the parameter list. The controls
 * are filled from the current values when the page is built.
 */
#include "RifferPage.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNERiffer.h"
#include "QNLookAndFeelWhite.h"
#include "QNPluginController.h"
#include "QNPluginExtAPI.h"
#include "QNProperty.h"
#include "QNSharedTables.h"

#include <BinaryDataCommon.h>

RifferPage::RifferPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list,
                        QNPluginController* controllerToUse)
    : SettingsPage (dragTarget, apiToUse, list), controller (controllerToUse)
{

    exportHumanisation = makeCheckBox (this, parameterList->userSettings().riffExportHumanise,
                                       "Riff Export Humanization\n*Determines if exported midi will include Riff Swing, "
                                       "Velocity Humanization and Velocity Proportion.");
    exportStringForce = makeCheckBox (this, parameterList->userSettings().riffExportStringForce, "Export the midi notes for string force");
    autoScroll = makeCheckBox (this, parameterList->userSettings().riffAutoScrollEnabled, "Auto scroll during playback");

    noteDisplay = std::make_unique<QNSimpleComboBox> (this, BinaryDataCommon::temp_binary_data_1012,
                                                      BinaryDataCommon::temp_binary_data_1012Size);
    addAndMakeVisible (*noteDisplay);
    noteDisplay->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    noteDisplay->setTooltip ("Note Display\n*Select information to be shown on top of notes.");
    const auto& names = riffNoteDispTypes();
    // Ids start at 1 because JUCE keeps 0 for no selection. The setting holds the index instead,
    // so the third name has id 3 and is saved in the settings as 2.
    for (int i = 0; i < (int) names.size(); ++i)
        noteDisplay->addItem (names[(size_t) i], i + 1);
    noteDisplay->setSelectedItemIndex (parameterList->userSettings().riffNoteDisplay, juce::dontSendNotification);
    noteDisplay->setJustificationType (juce::Justification::centredLeft);

    metronomeSound = std::make_unique<FXComboBox> (this, BinaryDataCommon::temp_binary_data_1012,
                                                   BinaryDataCommon::temp_binary_data_1012Size, list,
                                                   QNGRow::rMetronomeSnd);
    addAndMakeVisible (*metronomeSound);
    metronomeSound->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    metronomeSound->addItem (QNERiffer::metronomeSoundNames_[0], 1);
    metronomeSound->setSelectedItemIndex ((int) parameterList->getParameter (QNGRow::rMetronomeSnd), juce::dontSendNotification);
    metronomeSound->setJustificationType (juce::Justification::centredLeft);

    // Builds a slider and a number field on the same row, so the two are views of one parameter.
    // The pointers are passed by reference and filled here, which leaves the members owning both
    // controls.
    const auto row = [this, list] (std::unique_ptr<QNSliderH>& slider, std::unique_ptr<QNTextSlider>& text, QNGRow r,
                                   const juce::String& name) {
        slider = std::make_unique<QNSliderH> (this, 1.0f, nullptr, 0, 0, list, r);
        addAndMakeVisible (*slider);
        text = std::make_unique<QNTextSlider> (this, 1.0, BinaryDataCommon::temp_binary_data_413,
                                               BinaryDataCommon::temp_binary_data_413Size, list, r, name, false);
        addAndMakeVisible (*text);
    };
    row (metronomeVelocitySlider, metronomeVelocityText, QNGRow::rMetronomeVel, "Metronome Velocity");
    row (swingSlider, swingText, QNGRow::rSwing, "Riff Swing");
    row (velocityHumanisationSlider, velocityHumanisationText, QNGRow::rVelHum, "Riff Vel Hum");
}

RifferPage::~RifferPage()
{
    // The two boxes were given a shared look and feel of their own. It is detached before they are
    // destroyed, as JUCE expects of a component that was handed one.
    noteDisplay->setLookAndFeel (nullptr);
    metronomeSound->setLookAndFeel (nullptr);
}

void RifferPage::buttonClicked (juce::Button* button)
{
    // An export option lives in three places: the stored text, the shared settings and the riffer,
    // which keeps its own copy and may not exist yet. All three are written together, or the
    // riffer would go on exporting with the former choice. Auto scroll has no copy in the riffer.
    const bool on = button->getToggleState();
    auto* riffer = parameterList->live().riffer;
    if (button == exportHumanisation.get())
    {
        store ("riffDoesExportHum", on ? "true" : "false");
        parameterList->userSettings().riffExportHumanise = on;
        if (riffer != nullptr)
            riffer->exportHumanise = on;
    }
    else if (button == autoScroll.get())
    {
        store ("riffAutoScroll", on ? "true" : "false");
        parameterList->userSettings().riffAutoScrollEnabled = on;
    }
    else if (button == exportStringForce.get())
    {
        store ("riffDoesExportStrF", on ? "true" : "false");
        parameterList->userSettings().riffExportStringForce = on;
        if (riffer != nullptr)
            riffer->exportStringForce = on;
    }
}

void RifferPage::comboBoxChanged (juce::ComboBox* box)
{
    const int index = box->getSelectedItemIndex();
    // JUCE gives index -1 when no item is selected; nothing is stored then.
    if (index < 0)
        return;
    if (box == noteDisplay.get())
    {
        // The store keeps the item's text while the shared settings keep its index. Renaming an
        // entry therefore affects stored values, and reordering the list affects the index.
        store ("riffNoteDisp", box->getText());
        parameterList->userSettings().riffNoteDisplay = index;
        // The controller raises it only while an editor is open.
        if (controller != nullptr)
            controller->raiseUpdateFlag (QNPluginController::flagRiffPage);
    }
    else if (box == metronomeSound.get() && api != nullptr)
    {
        // The sound is a parameter, so it goes through the API with the box named as the source,
        // and nothing is put in the store here.
        api->setParameterFromGUI (QNGRow::rMetronomeSnd, (float) index, metronomeSound.get());
    }
}

void RifferPage::resized()
{
    // Rows are 30 pixels apart: the check boxes stand at 29, 59 and 89, the taller controls from
    // 119 to 239. The captions in paint() use fixed positions of their own, so moving a row means
    // changing both methods.
    exportHumanisation->setBounds (32, 29, 15, 15);
    exportStringForce->setBounds (32, 59, 15, 15);
    autoScroll->setBounds (32, 89, 15, 15);
    noteDisplay->setBounds (113, 119, 200, 26);
    metronomeSound->setBounds (113, 149, 200, 26);
    metronomeVelocitySlider->setBounds (162, 179, 290, 26);
    metronomeVelocityText->setBounds (462, 179, 30, 26);
    swingSlider->setBounds (162, 209, 290, 26);
    swingText->setBounds (462, 209, 30, 26);
    velocityHumanisationSlider->setBounds (162, 239, 290, 26);
    velocityHumanisationText->setBounds (462, 239, 30, 26);
}

void RifferPage::paint (juce::Graphics& g)
{
    paintFramesAndCaptions (g, { { 16.5f, 256.0f } },
                            { { "ExportHum", 57, 22, 150 },
                              { "ExportStrF", 57, 52, 150 },
                              { "AutoScroll", 57, 82, 100 },
                              { "NoteDisp", 32, 117, 100 },
                              { "Metronome", 32, 147, 100 },
                              { "MetronomeVel", 32, 177, 150 },
                              { "Swing", 32, 207, 100 },
                              { "VelHum", 32, 237, 150 } });
    // The message is drawn at 282, below the last row of controls, which ends at 239 + 26 = 265.
    paintStoreMessage (g, 282);
}
