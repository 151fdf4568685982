/*
 * Shows one amplifier head at a time and keeps it in step with the model row. Clicks go through
 * buttonClicked to changeModel, which moves the heads, writes the row and preselects a cabinet. A
 * row set elsewhere comes in through changeListenerCallback, which swaps the heads without
 * writing. Both paths share currentModel, and a report equal to it is ignored, so the panel's own
 * write does not swap heads again. The animator also reports to that callback, so that heads that
 * have slid out get hidden.
 */
#include "QNAmpHeadPanel.h"

#include "LocalParameters.h"
#include "QNAmpCabPanel.h"
#include "QNControlGestures.h"
#include "QNGParameterRowNames.h"
#include "QNLookAndFeelV1.h"
#include "QNSliderAndKnob.h"
#include "QNSliderAndKnobLabel.h"
#include "SlidingPictures.h"

const char* const QNAmpHeadPanel::modelNames_[numModels] = { "57 Delight", "65 Twang", "Jazz 120",
                                                             "Lead 800", "Metal Treble", "Metal Double" };

QNAmpHeadPanel::QNAmpHeadPanel (QNPluginExtAPI& api, QNGParameterList& list, QNSliderAndKnobLabel& label,
                                QNAmpCabPanel& cabinetView)
    : valueLabel (label),
      paramList (list),
      cabPanel (cabinetView)
{
    // Head m takes its name, picture and control table from the same index, so the row's value,
    // the heads and the model buttons share one numbering.
    for (int m = 0; m < numModels; ++m)
        heads.add (new AmpHead (modelNames_[m], QNAmpPictures::face (m), AmpHead::controlTable (m), api, list, label));

    modelManager = std::make_unique<QNRadioButtonManager>();
    // A stored model with no head of its own shows the head that plays.
    currentModel = juce::jlimit (0, numModels - 1, QNControlGestures::truncate (list.getParameter (QNGRow::ampTypeIndex)));

    const auto picture = QNAmpPictures::modelButton();
    for (int i = 0; i < numModels; ++i)
    {
        // addChildComponent does not show the child, so the next line alone decides which head is
        // visible.
        addChildComponent (heads[i]);
        heads[i]->setVisible (i == currentModel);
        auto* b = modelButtons.add (new QNRadioButton (this, modelManager.get(), i, picture.data, picture.size, &list,
                                                       QNGRow::ampTypeIndex, {}, nullptr));
        addAndMakeVisible (b);
        b->setTooltip (heads[i]->getName());
    }

    const auto prev = QNAmpPictures::previousArrow(), next = QNAmpPictures::nextArrow();
    prevButton = std::make_unique<QNClickButton> (this, prev.data, prev.size, juce::String());
    nextButton = std::make_unique<QNClickButton> (this, next.data, next.size, juce::String());
    addAndMakeVisible (*prevButton);
    addAndMakeVisible (*nextButton);

    // The animator is not owned by this panel, so the destructor has to remove this registration.
    slidingpictures::animator().addChangeListener (this);
}

QNAmpHeadPanel::~QNAmpHeadPanel()
{
    // The listener goes first, so slides ended by the next line cannot report to a panel being
    // destroyed. The heads still exist here, since members are destroyed after this body.
    slidingpictures::animator().removeChangeListener (this);
    slidingpictures::cancelAll (heads);
}

juce::Rectangle<int> QNAmpHeadPanel::homeOf (const AmpHead& head) const
{
    return { headX, getHeight() - AmpHead::faceHeight, head.getWidth(), head.getHeight() };
}

void QNAmpHeadPanel::resized()
{
    const int h = getHeight();
    // A sliding head keeps its bounds, because the animator is moving it towards a target of its
    // own.
    for (auto* head : heads)
        if (! slidingpictures::animator().isAnimating (head))
            head->setBounds (homeOf (*head));
    // Six buttons 17 wide run from 1121 to 1223, exactly the 102 pixels that the caption in paint
    // is centred over.
    for (int i = 0; i < modelButtons.size(); ++i)
        modelButtons[i]->setBounds (1121 + 17 * i, h - 509, 17, 17);
    prevButton->setBounds (54, h - 290, 22, 38);
    nextButton->setBounds (1174, h - 290, 22, 38);
}

void QNAmpHeadPanel::paint (juce::Graphics& g)
{
    // Drawn here rather than in the page's picture: the cabinet view, which
    // hides this view and its buttons, must not show them.
    const int h = getHeight();
    const auto font = QNLookAndFeelV1::widgetFontInfo_.getFont();
    g.setColour (juce::Colour (0xff9aa0a8));
    g.setFont (font.withHeight (9.0f).boldened());
    g.drawText ("MODEL", juce::Rectangle<int> (1121, h - 524, 102, 12), juce::Justification::centred, false);
    g.setColour (juce::Colour (0xff7a8088));
    g.setFont (font.withHeight (8.0f).boldened());
    for (int i = 0; i < numModels; ++i)
        g.drawText (juce::String (i + 1), juce::Rectangle<int> (1121 + 17 * i, h - 492, 17, 10), juce::Justification::centred, false);
}

void QNAmpHeadPanel::buttonClicked (juce::Button* b)
{
    // The arrows wrap: from 5 the next model is (5 + 1) % 6 = 0, and from 0 the previous is (0 + 6
    // - 1) % 6 = 5. Their direction stays 1 or -1, so a wrap still slides the way the arrow
    // points.
    const int c = currentModel;
    if (b == nextButton.get())
        changeModel ((c + 1) % numModels, 1, true);
    else if (b == prevButton.get())
        changeModel ((c + numModels - 1) % numModels, -1, true);
    else if (modelButtons.contains (dynamic_cast<QNRadioButton*> (b)))
    {
        // The difference from the current model gives the direction: 1 to 4 is 3, forward.
        // Clicking the current model gives 0, which moves no head but still writes the row and
        // preselects the cabinet.
        const int r = modelManager->selectedIndex;
        if (r >= 0 && r < numModels)
            changeModel (r, r - c, false);
    }
}

void QNAmpHeadPanel::changeModel (int target, int direction, bool fromArrow)
{
    // The work is in two halves around the row write: first the old head leaves and currentModel
    // changes, then the row is written, then the new head appears. The write must find
    // currentModel already changed, or a report of it would look like a change from elsewhere.
    const bool animated = ! paramList.userSettings().animationsOff && slidingpictures::canSlide();
    if (direction != 0)
    {
        auto* old = heads[currentModel];
        auto* fresh = heads[target];
        // With quick clicks the wanted head may still be sliding out. Its slide is dropped where
        // it stands before it gets a new place.
        slidingpictures::animator().cancelAnimation (fresh, false);
        const auto home = homeOf (*fresh);
        if (! animated)
        {
            slidingpictures::animator().cancelAnimation (old, false);
            old->setVisible (false);
            currentModel = target;
            fresh->setBounds (home);
        }
        else
        {
            // The old head leaves as a snapshot (the true argument). JUCE hides the real head
            // during the slide and shows it again at the end, which is why changeListenerCallback
            // has to hide it afterwards.
            const bool forward = direction > 0;
            slidingpictures::animator().animateComponent (old, old->getBounds().withX (forward ? -old->getWidth() : getWidth()), 1.0f, slideMs, true,
                                             1.0, 1.0);
            currentModel = target;
            // The new head waits just outside the edge opposite to the one the old head leaves by.
            fresh->setBounds (home.withX (forward ? getWidth() : -fresh->getWidth()));
        }
        // An arrow does not pass through the button group, so its selection and lit button are set
        // here. Without notification, this does not come back as a click.
        if (fromArrow)
        {
            modelManager->selectedIndex = currentModel;
            if (auto* on = modelButtons[currentModel])
                on->setToggleState (true, juce::dontSendNotification);
        }
    }

    paramList.setParameter (QNGRow::ampTypeIndex, (float) currentModel);
    releaseLabelOfHiddenHeads();

    if (direction != 0)
    {
        // No snapshot is used here: the animator moves the head itself and makes it visible, so
        // only the branch without animation calls setVisible.
        auto* fresh = heads[currentModel];
        if (! animated)
            fresh->setVisible (true);
        else
            slidingpictures::animator().animateComponent (fresh, homeOf (*fresh), 1.0f, slideMs, false, 1.0, 1.0);
    }

    // A model beyond the table falls back to position 0, and a position the box does not have
    // leaves the selection alone. The box notifies asynchronously, so its listeners run after this
    // method has returned.
    const int position = currentModel < QNAmpCabPanel::defaultCabMap_.size() ? QNAmpCabPanel::defaultCabMap_[currentModel] : 0;
    auto* box = cabPanel.comboBoxes[QNAmpCabPanel::cabinetBox];
    if (position < box->getNumItems())
        box->setSelectedId (box->getItemId (position), juce::sendNotificationAsync);
}

void QNAmpHeadPanel::changeListenerCallback (juce::ChangeBroadcaster* b)
{
    if (b == &slidingpictures::animator())
    {
        slidingpictures::hideSlidOut (heads, currentModel);
        return;
    }
    bool fromModelButton = false;
    // The comparison goes through the button's QNAutomationControl base, the part of it that sends
    // the change message.
    for (auto* button : modelButtons)
        fromModelButton = fromModelButton || b == static_cast<QNAutomationControl*> (button);
    if (! fromModelButton)
        return;
    // The six buttons are bound to the same row, so one change may be reported several times. The
    // first report updates currentModel and the others stop here.
    const int v = QNControlGestures::truncate (paramList.getParameter (QNGRow::ampTypeIndex));
    if (v == currentModel || v < 0 || v >= numModels)
        return;
    currentModel = v;
    slidingpictures::showOnly (heads, v, homeOf (*heads[v]));
    releaseLabelOfHiddenHeads();
}

void QNAmpHeadPanel::releaseLabelOfHiddenHeads()
{
    auto* owner = valueLabel.owner;
    if (owner == nullptr)
        return;
    // isParentOf looks through all levels of nesting. A label owned by the current head or by a
    // knob outside the heads is left alone.
    for (int m = 0; m < heads.size(); ++m)
        if (m != currentModel && heads[m]->isParentOf (owner))
        {
            valueLabel.setOwner (nullptr);
            return;
        }
}
