/*
 * Builds and updates the controls at the top of the plug-in window and passes slider edits on to
 * the processor. The constructor creates the parts, addTo lends them to the window while this
 * class keeps ownership, and layOut gives them fixed positions. A slider edit enters through
 * sliderValueChanged, which writes the parameter; a tuner's own change message enters through
 * changeListenerCallback. Both paths then refresh the two texts that the six tuners share and run
 * onTunerChanged. The database selector and its picture show the same index because showDatabase
 * sets them together.
 */
#include "QNGEditorHeader.h"

#include "PresetComponent.h"

#include "LocalAppInfo.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGEditorPages.h"
#include "QNGParameterRowNames.h"
#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"

#include <BinaryDataCommon.h>
#include <BinaryDataLocal.h>

// Yields two arguments, the data pointer and its size, so one use fills two parameters or two
// fields: number 203 gives temp_binary_data_203 and temp_binary_data_203Size.
#define ORVO_IMAGE(space, n) space::temp_binary_data_##n, space::temp_binary_data_##n##Size

namespace
{
juce::Image imageOf (const char* data, int size) { return QNImageControl::loadImage (data, size); }

struct TabArt
{
    const char* data;
    int size;
    const char* key;
    const char* page;
};

// Indexed by the Tab enum, so the rows must stay in the enum's order. The constructor reads the
// picture and tooltip key from here, and pageNameOf and tabOf translate between tab and page name.
const TabArt tabArt[QNGEditorHeader::numTabs] = {
    { ORVO_IMAGE (BinaryDataCommon, 203), "Main", "main" },
    { ORVO_IMAGE (BinaryDataCommon, 206), "Strummer", "strum" },
    { ORVO_IMAGE (BinaryDataCommon, 204), "Riffer", "riff" },
    { ORVO_IMAGE (BinaryDataCommon, 207), "Tab", "tab" },
    { ORVO_IMAGE (BinaryDataCommon, 187), "Amp", "amp" },
    { ORVO_IMAGE (BinaryDataCommon, 189), "FX", "fx" },
    { ORVO_IMAGE (BinaryDataCommon, 205), "Settings", "" },
    { ORVO_IMAGE (BinaryDataCommon, 188), "Editor", "" },
};

/** Tuners 0 to 5 (strings 6 to 1) in the window. */
const juce::Rectangle<int> tunerBounds[6] = { { 160, 252, 39, 39 }, { 117, 252, 39, 39 }, { 73, 254, 39, 39 },
                                              { 74, 140, 39, 39 },  { 117, 142, 39, 39 }, { 160, 142, 39, 39 } };
} // namespace

QNGEditorHeader::QNGEditorHeader (OrvoAudioProcessor& processorToUse, juce::Button::Listener& buttons)
    : QNBoundSliderListener (processorToUse.getParameterList()),
      processor (processorToUse),
      paramList (processorToUse.getParameterList())
{
    auto* list = &paramList;
    // The listener base is inherited privately, so the conversion has to happen here, inside the
    // class; make_unique could not convert this by itself.
    juce::Slider::Listener* sliders = this;

    dbPicture = std::make_unique<QNIndexButton> (nullptr, ORVO_IMAGE (BinaryDataLocal, 10), nullptr, QNParamRow(), nullptr, false);

    pickAttackKnob = std::make_unique<QNKnob> (sliders, 0.1, ORVO_IMAGE (BinaryDataLocal, 2), list, QNGRow::mPickARatio);
    pickAttackText = std::make_unique<QNTextSlider> (sliders, 0.1, ORVO_IMAGE (BinaryDataCommon, 40), list, QNGRow::mPickARatio,
                                                     "Pick Attack Accentuation Ratio", false);
    pickAttackText->setTextColour (juce::Colours::white);
    pickAttackHumanKnob = std::make_unique<QNKnob> (sliders, 0.1, ORVO_IMAGE (BinaryDataLocal, 2), list, QNGRow::mPickAHum);
    pickAttackHumanText = std::make_unique<QNTextSlider> (sliders, 0.1, ORVO_IMAGE (BinaryDataCommon, 40), list, QNGRow::mPickAHum,
                                                          "Pick Attack Accentuation Ratio Humanization", false);
    pickAttackHumanText->setTextColour (juce::Colours::white);

    // Both labels must exist before the tuners, which receive raw pointers to them below. They are
    // also declared before the tuners in the class, so they are destroyed after them.
    for (auto* label : { &tuningLabel, &pitchLabel })
    {
        *label = std::make_unique<QNLabel> (juce::String(), juce::String(), nullptr, 0);
        (*label)->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffee8a));
        (*label)->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        (*label)->setFont (juce::Font (15.0f));
        (*label)->setJustificationType (juce::Justification::centredLeft);
    }

    for (int i = 0; i < 6; ++i)
    {
        // The first three tuners use one picture and the last three another. The parameter rows
        // are consecutive, so tuner 4 is bound to str6Tuner + 4.
        auto tuner = i < 3 ? std::make_unique<QNTuner> (sliders, 1.0, ORVO_IMAGE (BinaryDataLocal, 11), list, QNGRow::str6Tuner + i)
                           : std::make_unique<QNTuner> (sliders, 1.0, ORVO_IMAGE (BinaryDataLocal, 12), list, QNGRow::str6Tuner + i);
        tuner->companions.add (tuningLabel.get());
        tuner->companions.add (pitchLabel.get());
        tuner->addChangeListener (this);
        tuners[(size_t) i] = std::move (tuner);
    }

    headstockImage = std::make_unique<juce::ImageComponent>();
    headstockImage->setImage (imageOf (ORVO_IMAGE (BinaryDataLocal, 1)));
    // The headstock is added above the tuners and overlaps them, so it must let clicks through for
    // the tuners to be turned.
    headstockImage->setInterceptsMouseClicks (false, true);

    fretBoard = QNGEditorPages::makeFretboard (processor);

    pick = std::make_unique<QNPick> (imageOf (ORVO_IMAGE (BinaryDataCommon, 575)));
    pick->setInterceptsMouseClicks (false, false);

    stringMarker = std::make_unique<juce::ImageComponent>();
    stringMarker->setImage (imageOf (ORVO_IMAGE (BinaryDataCommon, 216)));
    stringMarker->setSize (8, 9);
    stringMarker->setInterceptsMouseClicks (false, false);

    for (int t = 0; t < numTabs; ++t)
    {
        auto button = std::make_unique<QNStateButton> (&buttons, tabArt[t].data, tabArt[t].size, nullptr, QNParamRow(), nullptr, juce::String());
        // Only the page tabs, up to fxTab, exclude one another. Settings and Editor stay outside
        // the group, so clicking them does not switch off the tab of the current page.
        if (t <= fxTab)
            button->setRadioGroupId (1);
        button->setTooltip (juce::translate (tabArt[t].key));
        tabs[(size_t) t] = std::move (button);
    }

    dbSelector = std::make_unique<QNPopupImageIndexButton> (
        &buttons, std::vector<std::pair<juce::String, juce::Image>> { { "Bridge", imageOf (ORVO_IMAGE (BinaryDataCommon, 191)) },
                                                                        { "Neck", imageOf (ORVO_IMAGE (BinaryDataCommon, 198)) } });
    dbSelector->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    dbSelector->setTooltip (juce::translate ("DB"));
    // Needs both the selector and dbPicture, because showDatabase writes to the two of them.
    showProcessorDatabase();

    presetBar = std::make_unique<PresetComponent> (&paramList, presetGlobal, &processor.getInstrument());
    // Above the pages, whole-window ones too.
    presetBar->setAlwaysOnTop (true);

    stripImage = std::make_unique<juce::ImageComponent>();
    stripImage->setImage (imageOf (ORVO_IMAGE (BinaryDataLocal, 13)));
    stripImage->setInterceptsMouseClicks (false, false);

    spinner = std::make_unique<QNSpinner>();
    spinner->setAlwaysOnTop (true);

    // Every call overwrites the same two labels, so they start out with the texts of tuner 5.
    for (int i = 0; i < 6; ++i)
        showTunerTexts (i);
}

QNGEditorHeader::~QNGEditorHeader()
{
    // Done before the members are destroyed, so no tuner can call back into a header whose labels
    // are already going. The look-and-feel is a shared object, so the selector lets go of it here
    // as well.
    for (auto& tuner : tuners)
        if (tuner != nullptr)
            tuner->removeChangeListener (this);
    if (dbSelector != nullptr)
        dbSelector->setLookAndFeel (nullptr);
}

// The order of the calls is the stacking order, later parts lying above earlier ones, except that
// the always-on-top preset bar and spinner stay in front. Parts added with addChildComponent start
// hidden; the pick and the string marker then get their visibility from the current parameters.
void QNGEditorHeader::addTo (juce::Component& window)
{
    window.addAndMakeVisible (*dbPicture);
    window.addAndMakeVisible (*pickAttackKnob);
    window.addAndMakeVisible (*pickAttackText);
    window.addAndMakeVisible (*pickAttackHumanKnob);
    window.addAndMakeVisible (*pickAttackHumanText);
    window.addChildComponent (*tuningLabel);
    window.addChildComponent (*pitchLabel);
    for (auto& tuner : tuners)
        window.addAndMakeVisible (*tuner);
    window.addAndMakeVisible (*headstockImage);
    if (fretBoard != nullptr)
        window.addAndMakeVisible (*fretBoard);
    window.addChildComponent (*pick);
    pick->setVisible (paramList.getParameter (QNGRow::sStrumToggle) >= 0.5f);
    window.addChildComponent (*stringMarker);
    for (auto& tab : tabs)
        window.addAndMakeVisible (*tab);
    window.addAndMakeVisible (*dbSelector);
    window.addAndMakeVisible (*presetBar);
    window.addAndMakeVisible (*stripImage);
    window.addChildComponent (*spinner);
    showStringMarker (paramList.live().ctrlModuleKey.load());
}

void QNGEditorHeader::layOut()
{
    // Tabs are 47 pixels apart: tab 0 starts at x 13 and editorTab, number 7, at 13 + 47 * 7 =
    // 342, which puts the selector at 388. The selector reads the tab's position, so the tabs must
    // be placed first.
    for (int t = 0; t < numTabs; ++t)
        tabs[(size_t) t]->setBounds (13 + 47 * t, 11, 27, 27);
    dbSelector->setBounds (tabs[editorTab]->getX() + 46, 11, 44, 27);
    presetBar->setBounds (504, 11, 241, 26);
    dbPicture->setBounds (1099, 49, 80, 37);
    stripImage->setBounds (497, 58, stripImage->getImage().getWidth(), stripImage->getImage().getHeight());
    pickAttackKnob->setBounds (1153, 70, 41, 41);
    pickAttackText->setBounds (1155, 116, 33, 11);
    pickAttackHumanKnob->setBounds (1153, 20, 41, 41);
    pickAttackHumanText->setBounds (1117, 25, 33, 11);
    for (int i = 0; i < 6; ++i)
        tuners[(size_t) i]->setBounds (tunerBounds[i]);
    headstockImage->setBounds (40, 165, 209, 101);
    tuningLabel->setBounds (106, 87, 140, 23);
    pitchLabel->setBounds (106, 110, 140, 23);
    if (fretBoard != nullptr)
        fretBoard->setBounds (OrvoAudioProcessorEditor::fretBoardBound_);
    spinner->setBounds (600, 167, 50, 50);
    pick->setTopLeftPosition (932, 133);
    showStringMarker (paramList.live().ctrlModuleKey.load());
}

juce::String QNGEditorHeader::pageNameOf (int tab)
{
    return tab >= 0 && tab < numTabs ? juce::String (tabArt[tab].page) : juce::String();
}

int QNGEditorHeader::tabOf (const juce::String& pageName)
{
    // The search ends at fxTab, so a name never resolves to Settings or Editor, which have no page
    // in the window.
    for (int t = 0; t <= fxTab; ++t)
        if (pageName == tabArt[t].page)
            return t;
    return -1;
}

int QNGEditorHeader::databaseIndexOf (const std::string& name)
{
    auto* info = LocalAppInfo::getInstance();
    for (int i = 0; i < info->getNumSupportedDB(); ++i)
        if (info->getSupportedDBName (i) == name)
            return i;
    return -1;
}

void QNGEditorHeader::showDatabase (int index)
{
    // An index of -1 from databaseIndexOf ends here and leaves the previous selection and picture
    // as they were. With the two entries built in the constructor, only 0 and 1 pass.
    if (index < 0 || index >= dbSelector->getNumEntries())
        return;
    if (dbSelector->getSelectedIndex() != index)
        dbSelector->setSelectedIndex (index);
    dbPicture->index = index;
    dbPicture->repaint();
}

void QNGEditorHeader::showProcessorDatabase()
{
    // The chosen database is looked up only if the loaded one is not among the supported names. If
    // neither is found, showDatabase receives -1 and changes nothing.
    const int loaded = databaseIndexOf (processor.getLoadedDatabase());
    showDatabase (loaded >= 0 ? loaded : databaseIndexOf (processor.getChosenDatabase()));
}

void QNGEditorHeader::showStringMarker (int s)
{
    if (s < 0 || s > 5)
    {
        stringMarker->setVisible (false);
        return;
    }
    // The position tables run opposite to the string numbers: string 0 takes entry 5 and string 5
    // takes entry 0.
    stringMarker->setTopLeftPosition (OrvoAudioProcessorEditor::strManX_[5 - s], OrvoAudioProcessorEditor::strManY_[5 - s]);
    stringMarker->setVisible (true);
}

int QNGEditorHeader::pickStrokeMs (int strumTime, int strumTimeMode)
{
    // Three fifths of the strum time, which is first multiplied by 6 in a non-zero mode and then
    // raised to at least 70. A time of 50 gives 3 * 70 / 5 = 42 ms in mode 0, and 3 * 300 / 5 =
    // 180 ms in the other modes.
    return 3 * juce::jmax (70, strumTime * (strumTimeMode != 0 ? 6 : 1)) / 5;
}

void QNGEditorHeader::strokePick (bool down, int durationMs)
{
    const int first = down ? 0 : 5;
    const int step = down ? 1 : -1;
    // Ends a stroke that is still running and puts the pick on the starting row, so the glide
    // never begins halfway.
    placePick (first);
    for (int k = 1; k <= 5; ++k)
    {
        const int row = first + step * k;
        pick->animator.animateComponent (&pick->image, { QNPick::pickX_[row], QNPick::pickY_[row], 47, 54 }, 1.0f,
                                         durationMs, false, 1.0, 1.0);
    }
    // Records the row where the stroke ends, 0 + 5 = 5 going down and 5 - 5 = 0 going up, so the
    // index matches the image once the glide is over.
    pick->index = first + step * 5;
}

void QNGEditorHeader::placePick (int row)
{
    // The animation is cancelled without jumping to its target, since the row set next decides the
    // position. The index must be set before resized is called.
    pick->animator.cancelAnimation (&pick->image, false);
    pick->index = juce::jlimit (0, 5, row);
    pick->resized();
}

void QNGEditorHeader::setBusy (bool busy)
{
    spinner->setVisible (busy);
}

void QNGEditorHeader::showTunerTexts (int i)
{
    if (i < 0 || i >= 6)
        return;
    // Tuner values count downwards: 0, -1 and -2 select text 0, 1 and 2, and values outside that
    // range are held at the nearest end. Each tuner owns three consecutive texts, so tuner 2 at -1
    // reads entry 2 * 3 + 1 = 7.
    const int t = juce::jlimit (0, 2, -(int) tuners[(size_t) i]->getValue());
    tuningLabel->setText (OrvoAudioProcessorEditor::tunerTexts1_[i * 3 + t], juce::dontSendNotification);
    pitchLabel->setText (OrvoAudioProcessorEditor::tunerTexts2_[i * 3 + t], juce::dontSendNotification);
}

//==============================================================================
int QNGEditorHeader::tunerIndexOf (const void* source) const
{
    // Other sliders, such as the pick-attack knobs, give -1, which both showTunerTexts and
    // sliderValueChanged take as not a tuner.
    for (int i = 0; i < 6; ++i)
        if (source == static_cast<const void*> (tuners[(size_t) i].get()))
            return i;
    return -1;
}

void QNGEditorHeader::sliderValueChanged (juce::Slider* slider)
{
    // The parameter is written before onTunerChanged runs, so the callback comes after the
    // processor has been given the new value. Controls without a parameter row are not written.
    if (auto* control = dynamic_cast<QNAutomationControl*> (slider))
        if (! control->paramIndex.isNone())
            processor.setParameterFromGUI (control->paramIndex, (float) slider->getValue(), control);
    const int tuner = tunerIndexOf (slider);
    showTunerTexts (tuner);
    if (tuner >= 0 && onTunerChanged)
        onTunerChanged();
}

void QNGEditorHeader::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Tuners send one when pressed and when their parameter changed elsewhere.
    for (int i = 0; i < 6; ++i)
        if (source == static_cast<juce::ChangeBroadcaster*> (static_cast<QNAutomationControl*> (tuners[(size_t) i].get())))
        {
            // Only the texts and the callback are handled here. Nothing is written to the
            // processor, because the change may have come from the parameter itself.
            showTunerTexts (i);
            if (onTunerChanged)
                onTunerChanged();
        }
}
