/*
 * Builds a draggable panel whose boxes write the dice settings and whose circle draws the
 * resulting scale. At construction the boxes are filled first and then set silently from the
 * parameter rows or the generator, so opening the panel triggers no comboBoxChanged. Later choices
 * do arrive there: it writes a row or selects a template, and repaints the circle when the key or
 * the template was chosen. Roll and close clicks are handed on to the owner's callbacks.
 */
#include "QNRiffDicePanelV3.h"

#include "ComponentList.h"
#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNControlGestures.h"
#include "QNGParameterRowNames.h"
#include "QNGRiffCommands.h"
#include "QNRiffPageArt.h"
#include "QNScale.h"
#include "QNSharedTables.h"

namespace
{
// A box made with a null list and QNGRow::none, as the template box is, has no row behind it, so
// comboBoxChanged handles it apart from the others.
std::unique_ptr<FXComboBox> diceBox (QNRiffDicePanelV3* panel, int art, QNGParameterList* list, QNGRow row)
{
    const auto r = QNRiffPageArt::resource (art);
    return std::make_unique<FXComboBox> (panel, r.data, r.size, list, row);
}
} // namespace

// A text's position is the value its row stores: "1" stands for 0 and "Random", the seventeenth,
// for 16. Reordering the texts would change what stored values mean.
const std::array<juce::String, 17>& QNRiffDicePanelV3::numberNames_()
{
    static const std::array<juce::String, 17> names { "1", "2",  "3",  "4",  "5",  "6",  "7",  "8",     "9",
                                                      "10", "11", "12", "13", "14", "15", "16", "Random" };
    return names;
}

const std::array<juce::String, 4>& QNRiffDicePanelV3::styleNamesZuvaza_()
{
    static const std::array<juce::String, 4> names { "Arp1", "Arp2", "Strum1", "Strum2" };
    return names;
}

// The row holds the position and not the number shown: "15" is the fourth text, so choosing it
// writes 3.
const std::array<juce::String, 11>& QNRiffDicePanelV3::velVarNames_()
{
    static const std::array<juce::String, 11> names { "0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50" };
    return names;
}

QNRiffDicePanelV3::QNRiffDicePanelV3 (OrvoAudioProcessor& p)
    : processor (p),
      params (p.getParameterList()),
      commands (p.getRiffCommands()),
      dicePanelImage (QNRiffPageArt::image (QNRiffPageArt::dicePanel))
{
    using Art = QNRiffPageArt::Id;
    auto* list = &params;

    notesBox = diceBox (this, Art::combo150, list, QNGRow::rDiceNumbers);
    // Ids start at 1 because a juce::ComboBox keeps 0 for "nothing selected". The rule id = index
    // + 1 holds for all five boxes, and comboBoxChanged undoes it.
    for (int i = 0; i < (int) numberNames_().size(); ++i)
        notesBox->addItem (numberNames_()[(size_t) i], i + 1);
    selectByRow (*notesBox, QNGRow::rDiceNumbers);

    keyBox = diceBox (this, Art::combo60, list, QNGRow::rDiceKey);
    for (int i = 0; i < NOTE_NAMES().size(); ++i)
        keyBox->addItem (NOTE_NAMES()[i], i + 1);
    selectByRow (*keyBox, QNGRow::rDiceKey);

    templateBox = diceBox (this, Art::combo150, nullptr, QNGRow::none);
    for (int i = 0; i < numTemplates; ++i)
        templateBox->addItem (QNScale::scalePresets_[(size_t) i].getName(), i + 1);
    // Without a row, the current choice has to come from the generator: scale index 4 selects id
    // 5.
    templateBox->setSelectedId (commands.dice.getDiceScaleIndex() + 1, juce::dontSendNotification);
    templateBox->setColour (juce::ComboBox::textColourId, juce::Colour (0xffd2d2d2));
    templateBox->setTooltip (juce::translate ("Select a chord template"));

    styleBox = diceBox (this, Art::combo150, list, QNGRow::rDiceStyle);
    for (int i = 0; i < (int) styleNamesZuvaza_().size(); ++i)
        styleBox->addItem (styleNamesZuvaza_()[(size_t) i], i + 1);
    selectByRow (*styleBox, QNGRow::rDiceStyle);

    velocityVariationBox = diceBox (this, Art::combo60, list, QNGRow::rDiceVelVar);
    for (int i = 0; i < (int) velVarNames_().size(); ++i)
        velocityVariationBox->addItem (velVarNames_()[(size_t) i], i + 1);
    selectByRow (*velocityVariationBox, QNGRow::rDiceVelVar);

    auto& dice = commands.dice;
    // The function reads the generator's flags at each call, so a changed scale needs a repaint
    // but no copying. It refers to the generator inside commands, which must outlive the circle.
    // The remainder folds the index into the twelve flags: 12 reads flag 0 again.
    keyCircle = std::make_unique<QNCircle> (QNRiffPageArt::image (Art::diceCircle), QNRiffPageArt::image (Art::diceSegments), 12,
                                            [&dice] (int i) { return dice.getDiceScaleFlags()[(size_t) (i % 12)]; }, 30.0);
    keyCircle->setEnabled (false);

    {
        const auto r = QNRiffPageArt::resource (Art::diceRollButton);
        rollButton = std::make_unique<FXClickButton> (this, r.data, r.size, false);
        rollButton->setTooltip (juce::translate ("Generate a random riff"));
    }
    {
        const auto r = QNRiffPageArt::resource (Art::closeButton);
        closeButton = std::make_unique<FXClickButton> (this, r.data, r.size, true);
    }

    // Components added later lie in front. The roll button has to follow the circle, because its
    // bounds fall inside the circle's and it would otherwise be covered.
    for (auto* c : componentsOf (notesBox.get(), keyBox.get(), templateBox.get(), styleBox.get(),
                                 velocityVariationBox.get(), keyCircle.get(), rollButton.get(), closeButton.get()))
        addAndMakeVisible (c);

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Each minimum equals the panel's full size in that direction, so a drag cannot push part of
    // it past an edge.
    onScreen.setMinimumOnscreenAmounts (panelHeight, panelWidth, panelHeight, panelWidth);
    // Must come after the children are made: the size change calls resized at once, which uses all
    // eight of them without null checks.
    setSize (panelWidth, panelHeight);
}

// The children go in reverse order of their creation, while the panel that holds them still
// exists.
QNRiffDicePanelV3::~QNRiffDicePanelV3()
{
    closeButton.reset();
    rollButton.reset();
    keyCircle.reset();
    velocityVariationBox.reset();
    styleBox.reset();
    templateBox.reset();
    keyBox.reset();
    notesBox.reset();
}

// Sets a box from its row without a callback. With the four styles, a value of 2 gives id 3, while
// 4 lies past the last item and gives id 0.
void QNRiffDicePanelV3::selectByRow (FXComboBox& box, QNGRow row)
{
    // A value outside the items leaves the box blank.
    const int index = QNControlGestures::truncate (params.getParameter (row));
    if (index >= 0 && index < box.getNumItems())
        box.setSelectedId (index + 1, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}

void QNRiffDicePanelV3::paint (juce::Graphics& g)
{
    if (dicePanelImage.isValid())
        g.drawImageAt (dicePanelImage, 0, 0);
}

void QNRiffDicePanelV3::resized()
{
    keyBox->setBounds (41, 10, 60, 26);
    velocityVariationBox->setBounds (131, 10, 60, 26);
    notesBox->setBounds (41, 39, 150, 26);
    styleBox->setBounds (41, 68, 150, 26);
    templateBox->setBounds (41, 97, 150, 26);
    keyCircle->setBounds (28, 128, 148, 148);
    rollButton->setBounds (80, 179, 46, 48);
    closeButton->setBounds (166, 270, 26, 26);
}

// Records where in the panel the press fell; mouseDrag and mouseUp rely on it to keep that point
// under the pointer.
void QNRiffDicePanelV3::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void QNRiffDicePanelV3::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, &onScreen);
}

void QNRiffDicePanelV3::mouseUp (const juce::MouseEvent& e)
{
    // The panel lands where the button is let go, also when the pointer's
    // last move reached the window only with the release.
    dragger.dragComponent (this, e, &onScreen);
}

// Senders are compared by address, so the box is cast by way of QNAutomationControl to reach the
// broadcaster belonging to that base.
void QNRiffDicePanelV3::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The key row changed elsewhere (host, preset, state): the scale turned with it.
    if (source == static_cast<juce::ChangeBroadcaster*> (static_cast<QNAutomationControl*> (keyBox.get())))
        keyCircle->repaint();
}

// Empty callbacks are skipped, since calling an empty std::function throws. Nothing here touches
// the panel after onClose.
void QNRiffDicePanelV3::buttonClicked (juce::Button* b)
{
    if (b == rollButton.get())
    {
        if (onRoll)
            onRoll();
    }
    else if (b == closeButton.get())
    {
        if (onClose)
            onClose();
    }
}

void QNRiffDicePanelV3::comboBoxChanged (juce::ComboBox* box)
{
    if (box == templateBox.get())
    {
        // Id 1 is table row 0. A blank box gives 0 and leaves the generator's scale as it was.
        const int id = templateBox->getSelectedId();
        if (id >= 1)
            commands.dice.selectScaleRow (id - 1);
        keyCircle->repaint();
        return;
    }

    for (auto* bound : { notesBox.get(), keyBox.get(), styleBox.get(), velocityVariationBox.get() })
        if (box == bound && bound->getSelectedId() >= 1)
        {
            const QNParamRow row = bound->paramIndex;
            // Begin and end must stay paired around the write, so no return may come between them.
            // The box passes itself along as the origin of the change.
            params.beginParameterChangeGesture (row);
            processor.setParameterFromGUI (row, (float) (bound->getSelectedId() - 1), bound);
            params.endParameterChangeGesture (row);
            if (bound == keyBox.get())
                keyCircle->repaint();
            return;
        }
}
