/*
 * Builds the cabinet page: sliding cabinet pictures on the left, and on the right a five-column
 * mixer with a pan or delay knob, meter, fader and switches per column. User actions arrive in the
 * listener callbacks and are written through setParameterFromGUI with the control as sender.
 * Values coming back pass through update() for the cabinet picture and changeListenerCallback()
 * for the selection boxes. currentCabinet records which picture is up and lets update() ignore a
 * value already shown. The constructor's order matters, since later controls copy text from
 * earlier ones and are stacked above them.
 */
#include "QNAmpCabPanel.h"

#include "AmpCabinet.h"
#include "QNControlGestures.h"
#include "LocalParameters.h"
#include "QNFontInfo.h"
#include "QNGParameterRowNames.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNSliderAndKnobLabel.h"
#include "SlidingPictures.h"

#include <algorithm>

// Maps a menu position to the stored microphone value; indexOf gives the way back. Position 2
// stores 5, and a stored 5 selects position 2 again. Each value may appear once only, or the way
// back would find the wrong position.
const juce::Array<int> QNAmpCabPanel::micMap_ { 0, 1, 5, 2, 4, 3, 6, 7 };
const juce::Array<int> QNAmpCabPanel::defaultCabMap_ { 0, 1, 2, 3, 5, 6 };
// Page coordinates, 65 pixels apart like the columns in resized(). The constructor also cuts each
// meter's backdrop from these rectangles, so placement and backdrop move together only if both
// keep using this table.
const std::array<juce::Rectangle<int>, QNAmpCabPanel::numColumns> QNAmpCabPanel::meterBounds_ {
    juce::Rectangle<int> { 932, 333, 43, 129 }, { 997, 333, 43, 129 }, { 1062, 333, 43, 129 },
    { 1127, 333, 43, 129 }, { 1192, 333, 43, 129 }
};
// Used twice, to place the mixer picture and to paint it into the meters' backdrop; the two must
// match or the meters would show a shifted background.
const juce::Rectangle<int> QNAmpCabPanel::mixerBound_ { 910, 156, 347, 384 };

namespace
{
/** Column rows, in column order. */
const QNGRow cabinetPanRows[] = { QNGRow::ampCabinetMic1Pan, QNGRow::ampCabinetMic2Pan, QNGRow::ampCabinetRoomPan,
                        QNGRow::ampCabinetDiDelay, QNGRow::ampCabinetPan };
// Indexed by column like the pan rows above; a changed order would bind a fader to another
// channel's gain.
const QNGRow cabinetGainRows[] = { QNGRow::ampCabinetMic1Gain, QNGRow::ampCabinetMic2Gain, QNGRow::ampCabinetRoomGain,
                         QNGRow::ampCabinetDiGain, QNGRow::ampCabinetMaster };
const char* const cabinetPanTips[] = { "LMicPanC", "RMicPanC", "RoomMicPanC", "DIDelayC", "MasterPanC" };
const char* const cabinetGainTips[] = { "LMicGainC", "RMicGainC", "RoomMicGainC", "DIGainC", "MasterGainC" };
} // namespace

QNAmpCabPanel::QNAmpCabPanel (QNPluginExtAPI& apiToUse, QNGParameterList& list, QNSliderAndKnobLabel& label,
                              juce::Image background, AmpMeterParts parts)
    : QNAutomationControl (&list, QNGRow::ampCabinetTypeIndex, nullptr),
      api (apiToUse),
      paramList (list),
      valueLabel (label),
      meterParts (parts)
{
    // A stored value outside the cabinet range shows cabinet 0. The parameter itself is not
    // corrected here.
    const int storedCabinet = QNControlGestures::truncate (list.getParameter (QNGRow::ampCabinetTypeIndex));
    currentCabinet = storedCabinet >= 0 && storedCabinet < numCabinets ? storedCabinet : 0;

    // The pictures start hidden at the same size, so a turn only has to move and show them. They
    // ignore the mouse so that clicks reach what lies beneath.
    for (int c = 0; c < numCabinets; ++c)
    {
        auto* picture = cabinetImages.add (new juce::ImageComponent());
        picture->setImage (QNAmpPictures::load (QNAmpPictures::cabinet (c)));
        picture->setInterceptsMouseClicks (false, false);
        addChildComponent (picture);
        picture->setSize (596, 495);
    }
    cabinetImages[currentCabinet]->setVisible (true);

    mixerBackground.setImage (QNAmpPictures::load (QNAmpPictures::mixer()));
    roomIcon.setImage (QNAmpPictures::load (QNAmpPictures::roomIcon()));
    diIcon.setImage (QNAmpPictures::load (QNAmpPictures::directIcon()));
    for (auto* c : { &mixerBackground, &roomIcon, &diIcon })
        addAndMakeVisible (c);
    roomIcon.setTooltip (juce::translate ("RoomMic"));
    diIcon.setTooltip (juce::translate ("DI"));

    // Left and right pictures alternate: index = side + 2 * menu position. Index 5 is the right
    // side (1) at position 2. resized() and onMicTypeChanged() rely on this order.
    for (int k = 0; k < 2 * numMicrophonePositions; ++k)
    {
        auto* picture = micImages.add (new juce::ImageComponent());
        picture->setImage (QNAmpPictures::load (QNAmpPictures::microphone (k)));
        picture->setInterceptsMouseClicks (false, false);
        addChildComponent (picture);
    }

    const auto prev = QNAmpPictures::previousArrow(), next = QNAmpPictures::nextArrow();
    prevCabinetButton = std::make_unique<QNClickButton> (this, prev.data, prev.size, juce::String());
    nextCabinetButton = std::make_unique<QNClickButton> (this, next.data, next.size, juce::String());
    addAndMakeVisible (*prevCabinetButton);
    addAndMakeVisible (*nextCabinetButton);

    const QNGRow boxRows[] = { QNGRow::ampCabinetMic1Index, QNGRow::ampCabinetMic2Index, QNGRow::ampCabinetTypeIndex };
    const char* const boxTips[] = { "LMicSelect", "RMicSelect", "CabSelect" };
    for (int b = 0; b < 3; ++b)
    {
        auto* box = comboBoxes.add (new QNComboBoxV1 (this, nullptr, 0, &list, boxRows[b]));
        if (b < cabinetBox)
        {
            // Item ids are position + 1 because a JUCE combo box uses id 0 for no selection. The
            // name goes through micMap_, while the item image is looked up by the menu position
            // directly.
            for (int p = 0; p < numMicrophonePositions; ++p)
            {
                box->addItem (AmpCabinet::micTypeStrings_[micMap_[p]], p + 1);
                const auto item = QNAmpPictures::microphoneItem (p);
                box->addImage (item.data, item.size);
            }
        }
        else
        {
            for (int c = 0; c < numCabinets; ++c)
            {
                box->addItem (AmpCabinet::cabTypeStrings_[c], c + 1);
                const auto item = QNAmpPictures::cabinetItem (c);
                box->addImage (item.data, item.size);
            }
            // Selected without a notification, so building the page does not write the parameter
            // back.
            box->setSelectedId (currentCabinet + 1, juce::dontSendNotification);
        }
        addAndMakeVisible (box);
        box->setTooltip (juce::translate (boxTips[b]));
    }
    // Selects the stored microphones and shows their pictures. This has to come after the pictures
    // exist and before the channel labels copy the boxes' text.
    onMicTypeChanged (leftMicBox);
    onMicTypeChanged (rightMicBox);

    for (int i = 0; i < numColumns; ++i)
    {
        auto* l = channelLabels.add (new juce::Label());
        l->setJustificationType (juce::Justification::centred);
        l->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
        l->setColour (juce::Label::textColourId, juce::Colour (0xffd8dce2));
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (l);
    }
    channelLabels[leftMicColumn]->setText (comboBoxes[leftMicBox]->getText(), juce::dontSendNotification);
    channelLabels[rightMicColumn]->setText (comboBoxes[rightMicBox]->getText(), juce::dontSendNotification);
    channelLabels[roomColumn]->setText ("ROOM", juce::dontSendNotification);
    channelLabels[directColumn]->setText ("DI", juce::dontSendNotification);
    auto* master = channelLabels[masterColumn];
    // Shortens whatever cabinet name is set, provided it is set with a notification. The inner
    // setText sends none, so the callback does not call itself. The captured pointer is the label
    // that holds the callback, so it cannot outlive it.
    master->onTextChange = [master] { master->setText (shortName (master->getText()), juce::dontSendNotification); };
    master->setText (comboBoxes[cabinetBox]->getText(), juce::sendNotificationSync);

    const auto knobStrip = QNAmpPictures::mixerKnob();
    // The interval is the value step: 1.0 for the pans, 0.1 for the delay and 0.01 for the gains.
    auto makeKnob = [&] (QNGRow row, double interval, QNAmpPictures::Picture strip) {
        return std::make_unique<QNKnob> (this, interval, strip.data, strip.size, &list, row, juce::String(), juce::String());
    };
    leftMicPanKnob = makeKnob (cabinetPanRows[leftMicColumn], 1.0, knobStrip);
    rightMicPanKnob = makeKnob (cabinetPanRows[rightMicColumn], 1.0, knobStrip);
    roomPanKnob = makeKnob (cabinetPanRows[roomColumn], 1.0, knobStrip);
    diDelayKnob = makeKnob (cabinetPanRows[directColumn], 0.1, knobStrip);
    diDelayKnob->setTextValueSuffix ("ms");
    masterPanKnob = makeKnob (cabinetPanRows[masterColumn], 1.0, knobStrip);
    // Plain pointers in column order for loops and lookups; the unique_ptr members keep ownership.
    // The direct column has the delay knob in its pan slot.
    panKnobs = { leftMicPanKnob.get(), rightMicPanKnob.get(), roomPanKnob.get(), diDelayKnob.get(), masterPanKnob.get() };
    for (int i = 0; i < numColumns; ++i)
        panKnobs[(size_t) i]->setTooltip (juce::translate (cabinetPanTips[i]));

    // juce::Image shares its pixels between copies, so createCopy() is needed before drawing the
    // mixer into it; otherwise the caller's background would be painted over. Without a
    // background, a clear 1250 x 580 image stands in.
    auto composite = background.isValid() ? background.createCopy() : juce::Image (juce::Image::ARGB, 1250, 580, true);
    {
        juce::Graphics g (composite);
        g.drawImage (mixerBackground.getImage(), mixerBound_.toFloat());
    }
    const auto bar = QNAmpPictures::load (QNAmpPictures::mixerMeterBar());
    for (int i = 0; i < numColumns; ++i)
    {
        // getClippedImage still refers to the whole composite; the second createCopy() gives the
        // meter just its own 43 x 129 pixels and lets the composite go.
        auto* meter = meters.add (new FXMeterOpaque (composite.getClippedImage (meterBounds_[(size_t) i]).createCopy(), bar));
        meter->leftLevel = meter->rightLevel = -70.0f;
        meter->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (meter);
    }

    // The faders are added after the meters because they overlap them: in column 0 the fader
    // covers x 947 to 960 within a meter from 932 to 975. Added earlier, they would lie behind the
    // meters.
    const auto faderStrip = QNAmpPictures::fader();
    leftMicGainKnob = makeKnob (cabinetGainRows[leftMicColumn], 0.01, faderStrip);
    rightMicGainKnob = makeKnob (cabinetGainRows[rightMicColumn], 0.01, faderStrip);
    roomGainKnob = makeKnob (cabinetGainRows[roomColumn], 0.01, faderStrip);
    diGainKnob = makeKnob (cabinetGainRows[directColumn], 0.01, faderStrip);
    masterGainKnob = makeKnob (cabinetGainRows[masterColumn], 0.01, faderStrip);
    gainKnobs = { leftMicGainKnob.get(), rightMicGainKnob.get(), roomGainKnob.get(), diGainKnob.get(), masterGainKnob.get() };
    for (int i = 0; i < numColumns; ++i)
    {
        gainKnobs[(size_t) i]->setTooltip (juce::translate (cabinetGainTips[i]));
        addAndMakeVisible (panKnobs[(size_t) i]);
        addAndMakeVisible (gainKnobs[(size_t) i]);
    }

    // A button with row none gets no parameter list. The link buttons are made this way, so their
    // state lives in the button's toggle and is not written as a parameter.
    auto makeButton = [&] (juce::OwnedArray<QNStateButton>& into, QNAmpPictures::Picture picture, QNGRow row, const char* tip) {
        auto* b = into.add (new QNStateButton (this, picture.data, picture.size, row != QNGRow::none ? &list : nullptr, row, nullptr, {}));
        b->setTooltip (juce::translate (tip));
        addAndMakeVisible (b);
    };
    for (int i = 0; i < numColumns; ++i)
    {
        // Adding the column to the first row works only while the mute, solo and invert rows each
        // stay consecutive and in column order.
        makeButton (muteButtons, QNAmpPictures::muteButton(), QNGRow::ampCabinetMic1Mute + i, "MuteChannelC");
        makeButton (soloButtons, QNAmpPictures::soloButton(), QNGRow::ampCabinetMic1Solo + i, "SoloChannelC");
        // The master column has neither invert nor link, so those two arrays are one shorter than
        // the column count.
        if (i < masterColumn)
        {
            makeButton (invertButtons, QNAmpPictures::invertButton(), QNGRow::ampCabinetMic1Inverted + i, "InvertC");
            makeButton (linkButtons, QNAmpPictures::linkButton(), QNGRow::none, "LinkGainC");
        }
    }

    // The animator is shared, so its messages can also concern slides of other components.
    slidingpictures::animator().addChangeListener (this);
}

QNAmpCabPanel::~QNAmpCabPanel()
{
    // Unregistering comes first, so that cancelling the slides cannot bring a message to a page
    // that is being destroyed.
    slidingpictures::animator().removeChangeListener (this);
    slidingpictures::cancelAll (cabinetImages);
    for (auto* channel : meterParts.channels)
        if (channel != nullptr)
            channel->stopMetering();
}

// Keeps what follows the last dash: "A-B-C" gives "C". A name without a dash is returned whole,
// and one ending in a dash gives an empty string.
juce::String QNAmpCabPanel::shortName (const juce::String& cabinetName)
{
    const int dash = cabinetName.lastIndexOfChar ('-');
    return dash >= 0 ? cabinetName.substring (dash + 1) : cabinetName;
}

// Searches boxes, pan knobs, faders and then switches, and returns the first match or null. The
// link buttons are left out because they have no row. For the cabinet row the answer is the
// selection box, not the page.
juce::Component* QNAmpCabPanel::controlOf (QNParamRow row) const
{
    for (auto* box : comboBoxes)
        if (box->paramIndex == row)
            return box;
    for (auto* k : panKnobs)
        if (k->paramIndex == row)
            return k;
    for (auto* k : gainKnobs)
        if (k->paramIndex == row)
            return k;
    for (auto* group : { &muteButtons, &soloButtons, &invertButtons })
        for (auto* b : *group)
            if (b->paramIndex == row)
                return b;
    return nullptr;
}

// Every picture has the same home, resting on the bottom edge: at a page height of 580, y is 85.
juce::Point<int> QNAmpCabPanel::cabinetHome (const juce::Component&) const
{
    return { cabinetX, getHeight() - 495 };
}

void QNAmpCabPanel::resized()
{
    const int h = getHeight();
    // A picture in mid-slide is left alone, since the animator is still setting its bounds.
    for (auto* picture : cabinetImages)
        if (! slidingpictures::animator().isAnimating (picture))
            picture->setBounds (juce::Rectangle<int> (596, 495).withPosition (cabinetHome (*picture)));
    for (int k = 0; k < micImages.size(); ++k)
        micImages[k]->setBounds (k % 2 == 0 ? 57 : 553, h - 345, 309, 356);
    prevCabinetButton->setBounds (57, h - 275, 22, 38);
    nextCabinetButton->setBounds (841, prevCabinetButton->getY(), 22, 38);
    mixerBackground.setBounds (mixerBound_);
    // The rows are measured from the page's bottom, while mixer and meters have fixed positions;
    // they line up at height 580. There the head row is at 174, the labels at 233 and the pan
    // knobs from 265 to 324, just above the meters at 333.
    const int headRow = h - 406;
    roomIcon.setBounds (1056, headRow, 56, 56);
    diIcon.setBounds (1121, headRow, 56, 56);
    // Columns 0, 1 and 4 of the 65-pixel grid; the room and direct icons fill 1056 and 1121
    // between them.
    const int boxX[] = { 926, 991, 1186 };
    for (int b = 0; b < comboBoxes.size(); ++b)
        comboBoxes[b]->setBounds (boxX[b], headRow, 56, 56);
    for (int i = 0; i < numColumns; ++i)
        channelLabels[i]->setBounds (925 + 65 * i, headRow + 59, 56, 26);
    const int knobRow = channelLabels[0]->getY() + 32;
    for (int i = 0; i < numColumns; ++i)
    {
        panKnobs[(size_t) i]->setBounds (928 + 65 * i, knobRow, 52, 59);
        meters[i]->setBounds (meterBounds_[(size_t) i]);
    }
    // The fader starts 6 pixels above its meter and ends 7 below it, so the fader is longer than
    // the scale it runs over.
    const int faderRow = meters[0]->getY() - 6;
    for (int i = 0; i < numColumns; ++i)
        gainKnobs[(size_t) i]->setBounds (947 + 65 * i, faderRow, 13, 142);
    const int muteRow = faderRow + 148;
    for (int i = 0; i < numColumns; ++i)
    {
        muteButtons[i]->setBounds (927 + 65 * i, muteRow, 26, 26);
        soloButtons[i]->setBounds (955 + 65 * i, muteRow, 26, 26);
    }
    const int invertRow = muteRow + 27;
    for (int i = 0; i < invertButtons.size(); ++i)
    {
        invertButtons[i]->setBounds (927 + 65 * i, invertRow, 26, 26);
        linkButtons[i]->setBounds (955 + 65 * i, invertRow, 26, 26);
    }
}

void QNAmpCabPanel::visibilityChanged()
{
    updateMetering();
}

void QNAmpCabPanel::updateMetering()
{
    // isShowing() also requires visible parents, so a visible page inside a hidden one does not
    // meter.
    const bool on = isShowing() && paramList.getParameter (QNGRow::ampEnabled) > 0.5f;
    for (auto* channel : meterParts.channels)
    {
        if (channel == nullptr)
            continue;
        // Starting is guarded by meterOn so that a repeated call does not restart a running
        // channel.
        if (on && ! channel->meterOn.load())
            channel->startMetering();
        else if (! on)
            channel->stopMetering();
    }
    // Drops the meters to -80 so no old level stays on screen, and repaints only those that
    // change. The constructor's -70 differs from this, so the first call with metering off also
    // redraws.
    if (! on)
        for (auto* meter : meters)
            if (meter->leftLevel != -80.0f || meter->rightLevel != -80.0f)
            {
                meter->leftLevel = meter->rightLevel = -80.0f;
                meter->repaint();
            }
}

//==============================================================================
void QNAmpCabPanel::turnCabinet (int step)
{
    // Adding numCabinets keeps the remainder from going negative: one step back from cabinet 0
    // gives the last cabinet.
    const int target = (currentCabinet + step + numCabinets) % numCabinets;
    auto* old = cabinetImages[currentCabinet];
    auto* fresh = cabinetImages[target];
    const auto home = juce::Rectangle<int> (596, 495).withPosition (cabinetHome (*fresh));
    // The incoming picture may still be sliding out from an earlier turn. Passing false stops it
    // where it is instead of jumping to its old target.
    slidingpictures::animator().cancelAnimation (fresh, false);
    if (paramList.userSettings().animationsOff || ! slidingpictures::canSlide())
    {
        old->setVisible (false);
        // Set before the parameter is written, here and in the sliding branch, so that update()
        // finds the value already current and does not interrupt the turn.
        currentCabinet = target;
        fresh->setBounds (home);
        api.setParameterFromGUI (QNGRow::ampCabinetTypeIndex, (float) currentCabinet, this);
        fresh->setVisible (true);
        return;
    }
    const int w = old->getWidth();
    // A step forward sends the old picture out to the left and brings the new one in from the
    // right; a step back mirrors this. The true argument slides a snapshot while the real
    // component is hidden. JUCE makes that component visible again at the end, which is why
    // changeListenerCallback() has to hide it.
    slidingpictures::animator().animateComponent (old, old->getBounds().withX (step > 0 ? -w : getWidth()), 1.0f, slideMs, true, 1.0, 1.0);
    currentCabinet = target;
    fresh->setBounds (home.withX (step > 0 ? getWidth() : -fresh->getWidth()));
    api.setParameterFromGUI (QNGRow::ampCabinetTypeIndex, (float) currentCabinet, this);
    // No setVisible is needed here: animating without a snapshot makes the component visible
    // itself.
    slidingpictures::animator().animateComponent (fresh, home, 1.0f, slideMs, false, 1.0, 1.0);
}

void QNAmpCabPanel::update()
{
    const int v = QNControlGestures::truncate (paramList.getParameter (QNGRow::ampCabinetTypeIndex));
    // Returns for the cabinet already shown, which covers the page's own turns, and for values
    // without a picture, where the present one stays.
    if (v == currentCabinet || v < 0 || v >= numCabinets)
        return;
    currentCabinet = v;
    slidingpictures::showOnly (cabinetImages, v, juce::Rectangle<int> (596, 495).withPosition (cabinetHome (*cabinetImages[v])));
}

void QNAmpCabPanel::buttonClicked (juce::Button* b)
{
    if (b == prevCabinetButton.get() || b == nextCabinetButton.get())
    {
        turnCabinet (b == nextCabinetButton.get() ? 1 : -1);
        return;
    }
    auto* state = dynamic_cast<QNStateButton*> (b);
    if (state == nullptr)
        return;
    // Off is written as -1, not 0.
    if (soloButtons.contains (state) || muteButtons.contains (state) || invertButtons.contains (state))
        api.setParameterFromGUI (state->paramIndex, state->getToggleState() ? 1.0f : -1.0f, state);
    else if (linkButtons.contains (state))
        if (auto* k = dynamic_cast<QNKnob*> (valueLabel.owner))
            updateLinkedSliders (k);
}

// Makes k the leader of the linked faders. With links on in columns 0, 1 and 3, dragging fader 1
// gives it 0 and 3 as followers and empties their lists, so they cannot drive it in return. Pan
// knobs, the master fader and unlinked columns end with an empty list.
void QNAmpCabPanel::updateLinkedSliders (QNKnob* k)
{
    if (k == nullptr)
        return;
    k->linkedKnobs.clear();
    const auto found = std::find (gainKnobs.begin(), gainKnobs.end(), k);
    const int c = found == gainKnobs.end() ? -1 : (int) (found - gainKnobs.begin());
    if (c < 0 || c >= linkButtons.size() || ! linkButtons[c]->getToggleState())
        return;
    for (int i = 0; i < linkButtons.size(); ++i)
        if (i != c && linkButtons[i]->getToggleState())
        {
            k->linkedKnobs.add (gainKnobs[(size_t) i]);
            gainKnobs[(size_t) i]->linkedKnobs.clear();
        }
}

//==============================================================================
void QNAmpCabPanel::writeDelay()
{
    api.setParameterFromGUI (diDelayKnob->paramIndex, (float) diDelayKnob->getValue(), diDelayKnob.get());
}

void QNAmpCabPanel::sliderValueChanged (juce::Slider* s)
{
    auto* k = dynamic_cast<QNKnob*> (s);
    if (k == nullptr)
        return;
    if (k == diDelayKnob.get())
    {
        // Inside a drag the delay is written when it ends; a change outside
        // one (wheel steps carry their own short drag, keys none) is written now.
        if (! delayDragging)
            writeDelay();
        return;
    }
    api.setParameterFromGUI (k->paramIndex, (float) k->getValue(), k);
}

void QNAmpCabPanel::sliderDragStarted (juce::Slider* s)
{
    auto* k = dynamic_cast<QNKnob*> (s);
    if (k == nullptr)
        return;
    // Links are rebuilt at each drag start, because the toggles or the leading fader may have
    // changed since the last one.
    updateLinkedSliders (k);
    if (k == diDelayKnob.get())
        delayDragging = true;
    // Opens the host gesture that sliderDragEnded() closes; values written in between belong to
    // one edit.
    paramList.beginParameterChangeGesture (k->paramIndex);
    valueLabel.setOwner (k);
}

void QNAmpCabPanel::sliderDragEnded (juce::Slider* s)
{
    auto* k = dynamic_cast<QNKnob*> (s);
    if (k == nullptr)
        return;
    if (k == diDelayKnob.get())
    {
        // The single delay write of a drag happens here, before the gesture is closed, so the host
        // receives it as part of the drag.
        delayDragging = false;
        writeDelay();
    }
    paramList.endParameterChangeGesture (k->paramIndex);
}

//==============================================================================
void QNAmpCabPanel::comboBoxChanged (juce::ComboBox* box)
{
    const int position = box->getSelectedId() - 1;
    if (position < 0)
        return; // nothing selected: no choice to write
    // The cabinet position is the parameter value, without a map. currentCabinet stays untouched:
    // changing it here would make update() return early and leave the old picture up.
    if (box == comboBoxes[cabinetBox])
    {
        if (position >= numCabinets)
            return;
        api.setParameterFromGUI (QNGRow::ampCabinetTypeIndex, (float) position, comboBoxes[cabinetBox]);
        // The notification is what runs the label's shortening callback; without it the full name
        // would appear.
        channelLabels[masterColumn]->setText (box->getText(), juce::sendNotificationSync);
        return;
    }
    for (int side : { leftMicBox, rightMicBox })
        if (box == comboBoxes[side])
        {
            if (position >= micMap_.size())
                return;
            // The stored value comes from the map: position 2 in the right box writes 5 to the
            // second microphone row. The write must precede the refresh below, which reads the
            // parameter again to select the item.
            api.setParameterFromGUI (QNGRow::ampCabinetMic1Index + side, (float) micMap_[position], comboBoxes[side]);
            onComboBoxChanged (side);
        }
}

// Brings one side's box and pictures in line with the stored value. On the right side, value 5
// gives position 2, item id 3 and picture 1 + 2 * 2 = 5. A value missing from the map clears the
// selection and hides that side's pictures.
void QNAmpCabPanel::onMicTypeChanged (int side)
{
    if (side != leftMicBox && side != rightMicBox)
        return;
    const int v = QNControlGestures::truncate (paramList.getParameter (QNGRow::ampCabinetMic1Index + side));
    const int p = micMap_.indexOf (v);
    if (p >= 0)
        comboBoxes[side]->setSelectedId (p + 1, juce::dontSendNotification);
    else
        comboBoxes[side]->setSelectedId (0, juce::dontSendNotification);
    for (int k = side; k < micImages.size(); k += 2)
        micImages[k]->setVisible (p >= 0 && k == side + 2 * p);
}

void QNAmpCabPanel::onComboBoxChanged (int box)
{
    if (box == leftMicBox || box == rightMicBox)
    {
        onMicTypeChanged (box);
        // The box index serves as the column index here, which holds for the two microphones; the
        // cabinet box needs masterColumn instead.
        channelLabels[box]->setText (comboBoxes[box]->getText(), juce::dontSendNotification);
    }
    else if (box == cabinetBox)
        channelLabels[masterColumn]->setText (comboBoxes[cabinetBox]->getText(), juce::sendNotificationSync);
}

void QNAmpCabPanel::changeListenerCallback (juce::ChangeBroadcaster* b)
{
    // Handled apart from the boxes: a finished slide leaves the old picture visible outside the
    // page, and it is hidden here.
    if (b == &slidingpictures::animator())
    {
        slidingpictures::hideSlidOut (cabinetImages, currentCabinet);
        return;
    }
    // The cast selects the automation base of the box, the part whose broadcaster address is
    // compared with b.
    for (int i = 0; i < comboBoxes.size(); ++i)
        if (b == static_cast<QNAutomationControl*> (comboBoxes[i]))
            onComboBoxChanged (i);
}
