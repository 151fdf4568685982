/*
 * Turns a table of controls into a working amplifier panel and passes the user's actions on to the
 * parameters. controlTable() supplies the table of a model; the constructor makes one component
 * per entry, files it by kind and pairs it with its entry in placed, which resized() and
 * controlOf() read later. Lamps are handed to switches as these are made, so a table must list a
 * lamp before the switch or button that lights it. From then on the listener methods send values
 * through api, while drag gestures go straight to paramList.
 */
#include "AmpHead.h"

#include "QNControlGestures.h"
#include "QNGParameterRowNames.h"
#include "QNParameterList.h"
#include "QNPluginExtAPI.h"
#include "QNSliderAndKnobLabel.h"

namespace
{
using HeadKind = AmpHead::Control::Kind;
using HeadPart = QNAmpPictures::Part;
using HeadControl = AmpHead::Control;

// model numbers the knob strip: strips 0 to 3 go with the models of the same number, while models
// 4 and 5 share strip 4. The step stays at Control's default of 0.1 unless the table changes it
// afterwards.
HeadControl headKnob (QNGRow row, juce::Rectangle<int> bounds, int model)
{
    return { .kind = HeadKind::knob, .row = row, .bounds = bounds, .picture = QNAmpPictures::knobStrip (model) };
}

HeadControl headKnob (QNGRow row, int x, int y, int size, int model)
{
    return headKnob (row, { x, y, size, size }, model);
}

HeadControl headPart (HeadKind kind, QNGRow row, juce::Rectangle<int> bounds, QNAmpPictures::Picture picture, int channel = -1)
{
    return { .kind = kind, .row = row, .bounds = bounds, .picture = picture, .channel = channel };
}

/** The two three-channel heads: the same panel on their own rows. Channel c
    (0 to 2) is the group of knobs further right the lower c is. */
std::vector<HeadControl> threeChannelTable (QNGRow channelRow, QNGRow firstKnobRow, const QNGRow (&modeRows)[3])
{
    std::vector<HeadControl> t;
    // The pilot lamp comes before the power entry: the constructor hands powerLamp to the switch,
    // and would hand over null the other way round.
    t.push_back (headPart (HeadKind::pilotLamp, QNGRow::none, { 154, 314, 41, 41 }, QNAmpPictures::part (HeadPart::lampMetal)));
    t.push_back (headPart (HeadKind::power, QNGRow::ampEnabled, { 105, 316, 37, 37 }, QNAmpPictures::part (HeadPart::powerMetal)));
    constexpr int channels = 3;
    // The lamps go in from channel 0 up and ahead of the buttons, so that lamps[c.channel] in the
    // constructor is the lamp of that channel. Channel 0 stands at x = 548 + 209 * 2 = 966,
    // channel 2 at 548.
    for (int c = 0; c < channels; ++c)
        t.push_back (headPart (HeadKind::channelLamp, QNGRow::none, { 548 + 209 * (channels - 1 - c), 324, 15, 15 }, QNAmpPictures::channelLamp (c), c));
    for (int c = 0; c < channels; ++c)
        t.push_back (headPart (HeadKind::channelButton, channelRow, { 544 + 209 * (channels - 1 - c), 301, 22, 20 },
                           QNAmpPictures::part (HeadPart::channelButton), c));
    // m counts columns from the left, against the channel numbers: modeRows[0] sits at x = 544
    // beneath the button of channel 2, modeRows[2] at 962 beneath that of channel 0.
    for (int m = 0; m < 3; ++m)
        t.push_back (headPart (HeadKind::modeButton, modeRows[m], { 544 + 209 * m, 353, 22, 20 },
                           QNAmpPictures::part (m < 2 ? HeadPart::modeButton3 : HeadPart::channelButton)));
    int x = 379;
    // Two lines of nine knobs in groups of three: the upper runs 379, 435, 491, then 588 after the
    // wider gap, up to 909, and i = 9 starts the lower line at 379 again. The eighteen rows must
    // follow each other in QNGRow in this same order, since each is found as firstKnobRow + i.
    for (int i = 0; i < 18; ++i)
    {
        if (i == 9)
            x = 379;
        else if (i > 0)
            x += (i % 3 == 0) ? 97 : 56;
        t.push_back (headKnob (firstKnobRow + i, { x, i <= 8 ? 290 : 349, 38, 44 }, 4));
    }
    return t;
}

/** "57 Delight": tone, gain and master, a pre-overdrive switch, the on/off
    switch and its pilot jewel. */
std::vector<HeadControl> table57()
{
    const auto toggle = QNAmpPictures::part (HeadPart::switch57);
    return { headPart (HeadKind::toggle, QNGRow::amp57DPreODEnabled, { 338, 329, 36, 28 }, toggle),
             headPart (HeadKind::pilotLamp, QNGRow::none, { 428, 322, 43, 42 }, QNAmpPictures::part (HeadPart::lamp57)),
             headPart (HeadKind::power, QNGRow::ampEnabled, { 385, 329, 36, 28 }, toggle),
             headKnob (QNGRow::amp57DTone, 478, 307, 77, 0),
             headKnob (QNGRow::amp57DGain, 478 + 79, 307, 77, 0),
             headKnob (QNGRow::amp57DMaster, 478 + 2 * 79, 307, 77, 0) };
}

/** "65 Twang": volume, treble, middle, bass, the pre-overdrive's drive and
    level, master; bright and pre-overdrive switches, on/off switch and jewel. */
std::vector<HeadControl> tableTwin()
{
    const auto toggle = QNAmpPictures::part (HeadPart::switchTwin);
    std::vector<HeadControl> t { headPart (HeadKind::toggle, QNGRow::amp65TBright, { 273, 101, 15, 37 }, toggle),
                             headPart (HeadKind::toggle, QNGRow::amp65TPreODEnabled, { 560, 101, 15, 37 }, toggle),
                             headPart (HeadKind::pilotLamp, QNGRow::none, { 921, 91, 37, 37 }, QNAmpPictures::part (HeadPart::lampTwin)),
                             headPart (HeadKind::power, QNGRow::ampEnabled, { 768, 101, 15, 37 }, toggle) };
    // The bright switch's row lies between the tone knobs and the drive.
    const QNGRow rows[] = { QNGRow::amp65TVolume, QNGRow::amp65TTreble, QNGRow::amp65TMid, QNGRow::amp65TBass,
                         QNGRow::amp65TPreODDrive, QNGRow::amp65TPreODLevel, QNGRow::amp65TMaster };
    for (int i = 0; i < 7; ++i)
        t.push_back (headKnob (rows[i], { i < 4 ? 300 + 56 * i : 587 + 56 * (i - 4), 82, 57, 58 }, 1));
    return t;
}

/** "Jazz 120": six tone knobs, chorus speed, depth and the two-way chorus
    selector; bright switch, on/off switch and lamp. */
std::vector<HeadControl> tableJC120()
{
    std::vector<HeadControl> t { headPart (HeadKind::toggle, QNGRow::ampJc120Bright, { 241, 149, 29, 44 }, QNAmpPictures::part (HeadPart::brightJC120)),
                             headPart (HeadKind::pilotLamp, QNGRow::none, { 904, 163, 22, 22 }, QNAmpPictures::part (HeadPart::lampJC120)),
                             headPart (HeadKind::power, QNGRow::ampEnabled, { 957, 161, 26, 28 }, QNAmpPictures::part (HeadPart::powerJC120)) };
    const QNGRow rows[] = { QNGRow::ampJc120Volume, QNGRow::ampJc120Treble, QNGRow::ampJc120Mid, QNGRow::ampJc120Bass,
                         QNGRow::ampJc120Master, QNGRow::ampJc120Distortion, QNGRow::ampJc120Speed, QNGRow::ampJc120Depth,
                         QNGRow::ampJc120Chorus };
    for (int i = 0; i < 9; ++i)
        t.push_back (headKnob (rows[i], i < 6 ? 271 + 59 * i : 638 + 59 * (i - 6), 146, 53, 2));
    // The chorus selector was pushed last, so t.back() is its entry; a knob added after it would
    // receive this step and name instead.
    t.back().interval = 1.0;
    t.back().componentName = "JC120 Chorus Knob";
    return t;
}

/** "Lead 800": six knobs, on/off and pre-overdrive rockers; no pilot lamp. */
std::vector<HeadControl> tableJCM800()
{
    const auto rocker = QNAmpPictures::part (HeadPart::rocker800);
    // With no pilot lamp in this table, powerLamp stays null and the power switch is made without
    // an indicator.
    std::vector<HeadControl> t { headPart (HeadKind::power, QNGRow::ampEnabled, { 144, 311, 46, 52 }, rocker),
                             headPart (HeadKind::toggle, QNGRow::ampRock800PreODEnabled, { 200, 311, 46, 52 }, rocker) };
    const QNGRow rows[] = { QNGRow::ampRock800Presence, QNGRow::ampRock800Bass, QNGRow::ampRock800Mid,
                         QNGRow::ampRock800Treble, QNGRow::ampRock800Master, QNGRow::ampRock800Preamp };
    for (int i = 0; i < 6; ++i)
        t.push_back (headKnob (rows[i], 444 + 70 * i, 318, 49, 3));
    return t;
}

/** "Metal Treble": three channels of six knobs each, channel buttons with
    their lamps, channel modes, on/off switch and jewel. */
std::vector<HeadControl> tableTriple()
{
    return threeChannelTable (QNGRow::ampTripleChannelIndex, QNGRow::ampTripleCh3Presence,
                              { QNGRow::ampTripleCh3Mode, QNGRow::ampTripleCh2Mode, QNGRow::ampTripleCh1Mode });
}

/** "Metal Double": laid out as "Metal Treble", on its own rows. */
std::vector<HeadControl> tableDouble()
{
    return threeChannelTable (QNGRow::ampDoubleChannelIndex, QNGRow::ampDoubleCh3Presence,
                              { QNGRow::ampDoubleCh3Mode, QNGRow::ampDoubleCh2Mode, QNGRow::ampDoubleCh1Mode });
}
} // namespace

//==============================================================================
AmpHead::AmpHead (const juce::String& name, QNAmpPictures::Picture face, const std::vector<HeadControl>& table,
                  QNPluginExtAPI& apiToUse, QNParameterList& list, QNSliderAndKnobLabel& label)
    : juce::Component (name),
      api (apiToUse),
      paramList (list),
      valueLabel (label),
      controls (table)
{
    faceImage = QNAmpPictures::load (face);

    // One manager serves all channel buttons and must exist before the first is made, because
    // their constructor takes it. Other heads leave it null, which the handlers below test for.
    for (auto& c : controls)
        if (c.kind == HeadKind::channelButton && channelManager == nullptr)
            channelManager = std::make_unique<QNRadioButtonManager>();

    for (auto& c : controls)
    {
        juce::Component* made = nullptr;
        switch (c.kind)
        {
            case HeadKind::knob:
            {
                auto* k = knobs.add (new QNKnob (this, c.interval, c.picture.data, c.picture.size, &paramList, c.row, {}, {}));
                if (c.componentName != nullptr)
                    k->setName (c.componentName);
                made = k;
                break;
            }
            case HeadKind::toggle:
                made = buttons.add (new QNStateButton (this, c.picture.data, c.picture.size, &paramList, c.row, nullptr, {}));
                break;
            case HeadKind::power:
                powerSwitch = std::make_unique<QNStateButton> (this, c.picture.data, c.picture.size, &paramList, c.row,
                                                               powerLamp.get(), juce::String());
                made = powerSwitch.get();
                break;
            case HeadKind::pilotLamp:
                powerLamp = std::make_unique<QNStateIndicator> (c.picture.data, c.picture.size);
                made = powerLamp.get();
                break;
            case HeadKind::channelLamp:
                made = lamps.add (new QNStateIndicator (c.picture.data, c.picture.size));
                break;
            case HeadKind::channelButton:
                made = buttons.add (new QNRadioButton (this, channelManager.get(), c.channel, c.picture.data, c.picture.size,
                                                       &paramList, c.row, {}, lamps[c.channel]));
                break;
            case HeadKind::modeButton:
                made = modeButtons.add (new QNIndexButton (this, c.picture.data, c.picture.size, &paramList, c.row, nullptr, true));
                break;
        }
        // &c points into the controls member, not into the caller's table, which may be a
        // temporary. controls must not grow or be reassigned afterwards, or the pointers in placed
        // would dangle.
        placed.emplace_back (made, &c);
        addAndMakeVisible (made);
    }

    // A lamp lit by its switch shows the switch's state from the start.
    if (powerSwitch != nullptr && powerLamp != nullptr)
        powerLamp->lit = powerSwitch->getToggleState();
    for (auto* b : buttons)
        if (b->indicator != nullptr)
            b->indicator->lit = b->getToggleState();

    // This comes after placed is filled because a change of size calls resized(), which lays out
    // the controls. Without a valid face picture the size is 0 x 0.
    setSize (faceImage.isValid() ? faceImage.getWidth() : 0, faceImage.isValid() ? faceImage.getHeight() : 0);
}

// A knob that goes takes itself off the value label (QNSliderAndKnob).
AmpHead::~AmpHead() = default;

// Returns the first match in table order: the three channel buttons share one row, so asking for
// it gives the button of channel 0. Lamps are skipped because they carry QNGRow::none.
juce::Component* AmpHead::controlOf (QNParamRow row) const
{
    for (auto& [component, control] : placed)
        if (control->row == row && control->kind != HeadKind::pilotLamp && control->kind != HeadKind::channelLamp)
            return component;
    return nullptr;
}

void AmpHead::paint (juce::Graphics& g)
{
    if (faceImage.isValid())
        g.drawImageAt (faceImage, 0, 0);
}

void AmpHead::resized()
{
    for (auto& [component, control] : placed)
        component->setBounds (control->bounds);
}

// Writes the manager's selectedIndex, not the channel of the button itself, so the manager must
// already hold the new choice when the click arrives here.
bool AmpHead::writeChannelChoice (juce::Button* b)
{
    auto* radio = dynamic_cast<QNRadioButton*> (b);
    if (radio == nullptr || channelManager == nullptr || ! buttons.contains (radio))
        return false;
    api.setParameterFromGUI (radio->paramIndex, (float) channelManager->selectedIndex, radio);
    return true;
}

// The radio test comes first because channel buttons also sit in buttons as QNStateButton: the
// toggle branch would write 1 or -1 to the channel row instead of the channel. The power switch is
// not in that array and is known by its pointer.
void AmpHead::buttonClicked (juce::Button* b)
{
    auto* source = dynamic_cast<QNAutomationControl*> (b);
    if (dynamic_cast<QNRadioButton*> (b) != nullptr)
        writeChannelChoice (b);
    else if (b == powerSwitch.get())
        api.setParameterFromGUI (QNGRow::ampEnabled, b->getToggleState() ? 1.0f : -1.0f, source);
    else if (auto* toggle = dynamic_cast<QNStateButton*> (b); toggle != nullptr && buttons.contains (toggle))
        api.setParameterFromGUI (toggle->paramIndex, b->getToggleState() ? 1.0f : -1.0f, source);
    else if (auto* mode = dynamic_cast<QNIndexButton*> (b); mode != nullptr && modeButtons.contains (mode))
        api.setParameterFromGUI (mode->paramIndex, (float) mode->index, source);
}

void AmpHead::sliderValueChanged (juce::Slider* s)
{
    if (auto* k = dynamic_cast<QNKnob*> (s))
        api.setParameterFromGUI (k->paramIndex, (float) k->getValue(), k);
}

// The gesture begun here is closed by sliderDragEnded() on the same row. The label keeps this knob
// as its owner after the drag, since the end handler does not take it back.
void AmpHead::sliderDragStarted (juce::Slider* s)
{
    if (auto* k = dynamic_cast<QNKnob*> (s))
    {
        paramList.beginParameterChangeGesture (k->paramIndex);
        valueLabel.setOwner (k);
    }
}

void AmpHead::sliderDragEnded (juce::Slider* s)
{
    if (auto* k = dynamic_cast<QNKnob*> (s))
        paramList.endParameterChangeGesture (k->paramIndex);
}

// Ordinary refreshes arrive here too, so a value is written only when the shown index differs from
// the stored one; otherwise each refresh would be answered with a write of the same value. With 0
// stored and a mode button showing 2, 2.0 is written. Knobs, toggles and the power switch match
// neither loop.
void AmpHead::changeListenerCallback (juce::ChangeBroadcaster* b)
{
    const auto stored = [this] (QNParamRow row) { return QNControlGestures::truncate (paramList.getParameter (row)); };
    for (auto* mode : modeButtons)
        if (b == mode && mode->index != stored (mode->paramIndex))
            api.setParameterFromGUI (mode->paramIndex, (float) mode->index, mode);
    // The buttons share one selectedIndex, but only the sender of the message writes it. A
    // negative index stands for no channel and is not written.
    if (channelManager != nullptr)
        for (auto* button : buttons)
            if (auto* radio = dynamic_cast<QNRadioButton*> (button); radio != nullptr && b == radio
                && channelManager->selectedIndex != stored (radio->paramIndex) && channelManager->selectedIndex >= 0)
                api.setParameterFromGUI (radio->paramIndex, (float) channelManager->selectedIndex, radio);
}

//==============================================================================
std::vector<AmpHead::Control> AmpHead::controlTable (int model)
{
    // An unknown number gives an empty table, from which the constructor would build a face
    // without controls.
    switch (model)
    {
        case 0: return table57();
        case 1: return tableTwin();
        case 2: return tableJC120();
        case 3: return tableJCM800();
        case 4: return tableTriple();
        case 5: return tableDouble();
        default: return {};
    }
}
