/*
 * Builds the controls of the main page, places them at fixed pixel positions and carries their
 * events to the processor. A moved slider, a clicked toggle or a changed box ends in
 * setParameterFromGUI with the control itself as sender, whereas the six articulation buttons hold
 * no parameter and queue a pair of MIDI events instead. State comes back through
 * checkKeyboardState, which reads the parameter list and sets the lit buttons, the keyboard's
 * colour mode and its tooltips. The lookup tables are built once as statics, and the keyboard is
 * given pointers to them.
 */
#include "QNGMainPanel.h"

#include "BinaryDataCommon.h"
#include "PluginProcessor.h"
#include "QNLookAndFeelV1.h"

namespace
{
struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// The lookup goes by name, so 431 becomes "temp_binary_data_431". A name that is not in the binary
// data leaves the pointer null.
Resource resource (int number)
{
    Resource r;
    const auto name = "temp_binary_data_" + juce::String (number);
    r.data = BinaryDataCommon::getNamedResource (name.toRawUTF8(), r.size);
    return r;
}

// Returns a null image, which JUCE draws as nothing, when the number has no data. The image cache
// can hand out one decoded picture for repeated requests on the same data.
juce::Image image (int number)
{
    const auto r = resource (number);
    return r.data != nullptr ? juce::ImageCache::getFromMemory (r.data, r.size) : juce::Image();
}

// The table is indexed by MIDI note minus 24, so note 24 is entry 0. The highest entry written is
// 107 - 24 = 83, and operator[] does not check the range, so numKeys has to be at least 84. Notes
// that get no entry keep an empty string.
QNGMainPanel::TipTable makeSoloTips()
{
    QNGMainPanel::TipTable t;
    const char* const articulations[] = { "SusC", "NHC", "PMC", "SIOC", "LSC", "HPC" };
    for (int i = 0; i < 6; ++i)
        t[(size_t) i] = articulations[i];
    // The string number falls as the note rises: i = 0 puts "StringForce6C" on note 31 (entry 7),
    // i = 5 puts "StringForce1C" on note 36 (entry 12).
    for (int i = 0; i < 6; ++i)
        t[(size_t) (31 - 24 + i)] = "StringForce" + juce::String (6 - i) + "C";
    t[37 - 24] = "CapoForceC";
    const char* const effects[] = { "ScratchC",          "SlapC",           "SilentPressC",      "SilentStrokeC",
                                    "DownstrokeNoise1C", "UpstrokeNoise1C", "DownstrokeNoise2C", "UpstrokeNoise2C",
                                    "StrumModeToggleC",  "PolyRepeater1C",  "AutoLegatoModeSwitchC", "PolyRepeater2C",
                                    "PickScrapeC" };
    // The thirteen names cover notes 89 to 101 without a gap, so inserting one shifts the names
    // behind it to other keys.
    for (int i = 0; i < 13; ++i)
        t[(size_t) (89 - 24 + i)] = effects[i];
    const char* const toggles[] = { "OpenStringFirstC", "TabPlayToggleC", "RiffPlayToggleC", "CapoLogicModeC" };
    for (int i = 0; i < 4; ++i)
        t[(size_t) (104 - 24 + i)] = toggles[i];
    return t;
}

// Same indexing as the solo table, but mostly finished text instead of translation keys. The
// switch to keys at strumTipsTranslatedFrom = 77 falls on note 101, since 77 + 24 = 101; moving an
// entry across that note changes whether it is treated as a key.
QNGMainPanel::TipTable makeStrumTips()
{
    QNGMainPanel::TipTable t;
    auto set = [&t] (int note, const juce::String& text) { t[(size_t) (note - 24)] = text; };
    const char* const articulations[] = { "Sustain", "Nature Harmonic", "Palm Mute", "Slide In&Out", "Legato Slide",
                                          "Hammer-On & Pull-Off" };
    for (int i = 0; i < 6; ++i)
        set (24 + i, articulations[i]);
    // Note 36 selects chord 1 and note 59 chord 24.
    for (int note = 36; note <= 59; ++note)
        set (note, "Switch to Chord " + juce::String (note - 35) + "(Select Mode)");
    // The pattern keys are not contiguous: the notes skipped between 60 and 75 are filled by the
    // arpeggio and stroke entries further down.
    const int patternKeys[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        set (patternKeys[i], "Play SEQ " + juce::String (i + 1));
    // Counts down from the sixth string: note 62 is string 6 and note 71 is string 1.
    const int arpeggioKeys[] = { 62, 64, 65, 67, 69, 71 };
    for (int i = 0; i < 6; ++i)
        set (arpeggioKeys[i], "Arpeggio-String " + juce::String (6 - i));
    set (72, "Downstroke-Bass-Open");
    set (74, "Downstroke-Treble-Open");
    set (76, "Upstroke-Open");
    set (77, "Mute 1");
    set (78, "Mute 2");
    set (79, "Downstroke-Bass-Mute");
    set (81, "Downstroke-Treble-Mute");
    set (83, "Upstroke-Mute");
    set (85, "Set Strum Time\n*Higher the velocity, shorter the Strum Time");
    set (86, "Chord Mode Switch(Vel 64-127:Detect Mode; Vel 1-63:Select Mode)");
    const char* const effects[] = { "Scratch", "Slap", "Silent Press(Mute All Ringing Notes)",
                                    "Silent Stroke(Mute All Ringing Notes)", "Downstroke Noise 1", "Upstroke Noise 1",
                                    "Downstroke Noise 2", "Upstroke Noise 2" };
    for (int i = 0; i < 8; ++i)
        set (89 + i, effects[i]);
    set (97, "Strum Mode Toggle(Vel 64-127:On; Vel 1-63:Off)");
    set (98, "Poly Repeater");
    set (99, "Auto Legato Mode Switch(Vel 64-127:Auto LS; Vel 1-63:Auto HP)");
    set (100, "Poly Repeater");
    set (101, "PickScrapeC");
    set (104, "OpenStringFirstC");
    set (105, "Tab Play Toggle(Vel 64-127:On; Vel 1-63:Off)");
    set (106, "Riff Play Toggle(Vel 64-127:On; Vel 1-63:Off)");
    set (107, "Capo Logic Mode Toggle");
    return t;
}

// Each key type is a list of note ranges, and a group with equal ends names a single note. Types
// may overlap: note 40 lies in types 2, 3, 4 and 7. Type 5 equals type 1 without the range 31 to
// 37.
QNMidiKeyboard::KeyTypeTable makeKeyTypes()
{
    using G = QNMidiKeyboard::KeyGroup;
    QNMidiKeyboard::KeyTypeTable t;
    t[0] = { G { 89, 96 }, G { 101, 101 } };
    t[1] = { G { 24, 29 }, G { 31, 37 }, G { 97, 100 }, G { 104, 107 } };
    t[2] = { G { 40, 86 } };
    t[3] = { G { 40, 83 } };
    t[4] = { G { 40, 40 } };
    t[5] = { G { 24, 29 }, G { 97, 100 }, G { 104, 107 } };
    // These are the arpeggio, stroke and mute keys of makeStrumTips, while type 8 holds its
    // pattern keys. The lists repeat the note numbers, so a key moved in one place has to be moved
    // in the other.
    for (int n : { 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 78, 79, 81, 83 })
        t[6].push_back (G { n, n });
    t[7] = { G { 36, 59 }, G { 85, 86 } };
    for (int n : { 60, 61, 63, 66, 68, 70, 73, 75 })
        t[8].push_back (G { n, n });
    return t;
}

} // namespace

// Entry i belongs to the parameter row mRelGain + i, so the order must follow the rows.
const juce::String QNGMainPanel::gainSliderTooltip[3] = { "REL", "FXG", "FSR" };
// Static storage keeps the strings in place for as long as a keyboard holds the raw data()
// pointers passed to it.
const QNGMainPanel::TipTable QNGMainPanel::soloTips_ = makeSoloTips();
const QNGMainPanel::TipTable QNGMainPanel::strumTips_ = makeStrumTips();
const QNMidiKeyboard::KeyTypeTable QNGMainPanel::midiKeyRange_ = makeKeyTypes();

// Controls are created first, then the state that depends on them is applied, and the size is set
// last. The processor is kept by reference and has to outlive the panel.
QNGMainPanel::QNGMainPanel (OrvoAudioProcessor& p)
    : QNBoundSliderListener (p.getParameterList()),
      processor (p),
      parameters (p.getParameterList())
{
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    background = image (431);
    articulationBackdrop = image (442);
    meterBackdrop = image (443);
    auto* list = &parameters;

    // Makes a button owned by the caller and already added to the panel. A row of none also
    // withholds the parameter list, which leaves the button unbound; a null tip leaves it without
    // a tooltip.
    auto stateButton = [this, list] (int res, QNGRow index, const char* tip) {
        const auto r = resource (res);
        auto b = std::make_unique<QNStateButton> (this, r.data, r.size, index != QNGRow::none ? list : nullptr, index, nullptr, juce::String());
        if (tip != nullptr)
            b->setTooltip (juce::translate (tip));
        addAndMakeVisible (*b);
        return b;
    };
    // Articulation buttons are unbound, so their clicks fall through the parameter branches of
    // buttonClicked and reach the key-switch lookup.
    auto articulationButton = [&stateButton] (int res, const char* tip) {
        auto b = stateButton (res, QNGRow::none, tip);
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return b;
    };
    // The step is the slider's value interval in the parameter's own units: 0.01 for levels and
    // wheels, 1.0 for pan, doubling width and capo.
    auto knob = [this, list] (int res, QNGRow index, double step) {
        const auto r = resource (res);
        auto k = std::make_unique<QNKnob> (this, step, r.data, r.size, list, index, juce::String(), juce::String());
        addAndMakeVisible (*k);
        return k;
    };
    auto textSlider = [this, list] (int res, QNGRow index, double step, const juce::String& name) {
        const auto r = resource (res);
        auto t = std::make_unique<QNTextSlider> (this, step, r.data, r.size, list, index, name, false);
        addAndMakeVisible (*t);
        return t;
    };
    auto indexButton = [this, list] (int res, QNGRow index, const char* tip) {
        const auto r = resource (res);
        auto b = std::make_unique<QNIndexButton> (this, r.data, r.size, list, index, nullptr, true, 0);
        b->setTooltip (juce::translate (tip));
        addAndMakeVisible (*b);
        return b;
    };

    // 1 to 6: the articulation buttons.
    sustainButton = articulationButton (249, "SusC");
    palmMuteButton = articulationButton (237, "PMC");
    harmonicButton = articulationButton (234, "NHC");
    slideInOutButton = articulationButton (242, "SIOC");
    legatoSlideButton = articulationButton (232, "LSC");
    hammerOnButton = articulationButton (230, "HPC");

    // 7 to 12: the three levels, knob then text slider.
    const juce::Font textFont = QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);
    const struct
    {
        QNGRow index;
        const char* tip;
        const char* name;
    } levels[] = { { QNGRow::mMic1Vol, "DIC", "Mic 1" }, { QNGRow::mMic2Vol, "StereoDIC", "Mic 2" }, { QNGRow::mMasterVol, "Master", "Master" } };
    for (const auto& l : levels)
    {
        // release() hands the control to the OwnedArray, which deletes it from then on. The
        // position in both arrays matters: applyMicrophone2Rule relies on index 1 being the
        // mMic2Vol pair.
        auto* k = levelKnobs.add (knob (460, l.index, 0.01).release());
        auto* t = levelTextSliders.add (textSlider (413, l.index, 0.01, l.name).release());
        k->setTooltip (juce::translate (l.tip));
        t->setTooltip (juce::translate (l.tip));
    }
    for (auto* t : levelTextSliders)
        t->setTextFont (textFont);

    // 13 to 17: pan, doubling width and doubling.
    panKnob = knob (427, QNGRow::mPan, 1.0);
    panText = textSlider (415, QNGRow::mPan, 1.0, "Pan");
    panText->setTextFont (textFont);
    panKnob->setTooltip (juce::translate ("PAN"));
    panText->setTooltip (juce::translate ("PAN"));
    doublingWidthKnob = knob (427, QNGRow::mDoublingWid, 1.0);
    // The knob reports its value when the mouse is let go, so a drag causes one parameter write
    // instead of a stream of them.
    doublingWidthKnob->setChangeNotificationOnlyOnRelease (true);
    doublingWidthText = textSlider (415, QNGRow::mDoublingWid, 1.0, "Double Width");
    doublingWidthText->setTextFont (textFont);
    doublingToggle = stateButton (419, QNGRow::mDoublingTog, nullptr);

    // 18 and 19: the noise gains.
    for (int i = 0; i < 3; ++i)
    {
        // Adding i to the row requires the three noise gain parameters to be consecutive, starting
        // at mRelGain.
        auto* k = noiseKnobs.add (knob (460, QNGRow::mRelGain + i, 0.01).release());
        auto* t = noiseTextSliders.add (textSlider (413, QNGRow::mRelGain + i, 0.01, "Gain" + juce::String (i)).release());
        t->setTextFont (textFont);
        k->setTooltip (juce::translate (gainSliderTooltip[i]));
        t->setTooltip (juce::translate (gainSliderTooltip[i]));
    }

    // 20 to 24: fret sound, capo, the wheels.
    fretSoundToggle = stateButton (419, QNGRow::mFretSound, nullptr);
    capoKnob = knob (427, QNGRow::mCapo, 1.0);
    capoKnob->setTooltip (juce::translate ("Capo"));
    capoText = textSlider (415, QNGRow::mCapo, 1.0, "Capo");
    {
        const auto r = resource (271);
        bender = std::make_unique<QNBender> (this, 0.01, r.data, r.size, list, QNGRow::mPitchBend, juce::String(), juce::String());
        bender->setTooltip (juce::translate ("PitchBend"));
        addAndMakeVisible (*bender);
    }
    vibratoWheel = knob (271, QNGRow::mVibrato, 0.01);
    vibratoWheel->setTooltip (juce::translate ("ManualVibratoWheel"));

    // 25: the keyboard in its viewport.
    {
        // The toggle is stored as a float, so 0.5 and above counts as on. checkKeyboardState
        // applies the same threshold.
        const bool strumMode = parameters.getParameter (QNGRow::sStrumToggle) >= 0.5f;
        auto keyboard = std::make_unique<QNMidiKeyboard> (processor.getKeyboardState(),
                                                          juce::MidiKeyboardComponent::horizontalKeyboard,
                                                          strumMode ? strumTips_.data() : soloTips_.data(),
                                                          parameters.integerValue (QNGRow::mCapoLogicSwitch), &parameters.userSettings().keyboardSkin, &midiKeyRange_);
        // The second argument is the first entry to be translated: 0 for the solo table, whose
        // entries are keys throughout, and 77 for the strum table.
        keyboard->setTooltipTable (strumMode ? strumTips_.data() : soloTips_.data(), strumMode ? strumTipsTranslatedFrom : 0);
        keyboardComponent = std::make_unique<QNMidiKeyboardComponent> (juce::String(), std::move (keyboard));
        keyboardComponent->setLookAndFeel (&QNLookAndFeelV1::getDefault());
        keyboardComponent->setScrollBarsShown (false, true, true, true);
        addAndMakeVisible (*keyboardComponent);
    }

    // 26: the meter.
    meter = std::make_unique<QNPeakMeterV1> (&processor.getInstrument(), image (444));
    // The meter keeps a pointer to the processor's instrument, another reason the processor must
    // outlive this panel.
    addAndMakeVisible (*meter);

    // 27 to 34: the playing modes and the remaining switches.
    openStringFirstToggle = stateButton (411, QNGRow::openStrFirst, "OpenStringFirstC");
    holdPedalToggle = stateButton (258, QNGRow::holdPedalTog, "HoldPedalC");
    {
        playModeBox = std::make_unique<QNComboBoxV1> (this, nullptr, 0, list, QNGRow::playMode);
        playModeBox->setName ("PlayMode");
        const auto strip = image (409);
        const char* const names[] = { "Instrument Mode", "Keyboard Mode", "Solo Mode" };
        for (int k = 0; k < 3; ++k)
        {
            // The strip holds one 52 x 34 picture per mode, stacked vertically. Each item image
            // repeats its picture in an upper and a lower half, so k = 1 copies strip rows 34 to
            // 67 to both y = 0 and y = 34.
            juce::Image picture (juce::Image::ARGB, 52, 68, true);
            {
                juce::Graphics g (picture);
                g.drawImage (strip, 0, 0, 52, 34, 0, 34 * k, 52, 34);
                g.drawImage (strip, 0, 34, 52, 34, 0, 34 * k, 52, 34);
            }
            playModeBox->addImage (picture);
            // Item ids start at 1 because JUCE reserves id 0 for "nothing selected". The parameter
            // value is therefore the id minus 1.
            playModeBox->addItem (names[k], k + 1);
        }
        playModeBox->setTooltip (juce::translate ("PlayingModeSwitchC"));
        // No notification is sent, so showing the stored mode does not write it back as if the
        // user had chosen it.
        playModeBox->setSelectedId ((int) parameters.getParameter (QNGRow::playMode) + 1, juce::dontSendNotification);
        addAndMakeVisible (*playModeBox);
    }
    autoLegatoButton = indexButton (404, QNGRow::autoLegato, "AutoLegatoModeSwitchC");
    strokeNoiseToggle = stateButton (412, QNGRow::strokNoiseTog, "StrokeNoiseC");
    accentuateButton = indexButton (397, QNGRow::mAccMode, "AccentuateC");
    {
        soundModeBox = std::make_unique<QNComboBoxV1> (this, nullptr, 0, list, QNGRow::soundMode);
        const int pictures[] = { 453, 449 };
        for (int k = 0; k < 2; ++k)
        {
            // Names and pictures are paired by k, and the sound mode's parameter value is that
            // same zero-based k.
            soundModeBox->addItem (parameters.soundModeNames[k], k + 1);
            const auto r = resource (pictures[k]);
            soundModeBox->addImage (r.data, r.size);
        }
        soundModeBox->setSelectedId ((int) parameters.getParameter (QNGRow::soundMode) + 1, juce::dontSendNotification);
        soundModeBox->setTooltip (juce::translate ("MicModeC_Electric"));
        addAndMakeVisible (*soundModeBox);
    }
    capoLogicButton = indexButton (458, QNGRow::mCapoLogicSwitch, "CapoLogicModeC");

    // Needs the articulation buttons and the keyboard to exist, since it dereferences them without
    // a check.
    checkKeyboardState();
    applyMicrophone2Rule();
    // Must stay last: changing the size from empty calls resized(), which dereferences the
    // controls built above. The current position is kept.
    setBounds (getX(), getY(), width, height);
}

// The resets are written out because the class declares its members in a different order from the
// one they are created in, vibratoWheel for example, so implicit destruction would not give this
// order. A control added to the constructor needs its reset at the matching place here.
QNGMainPanel::~QNGMainPanel()
{
    // Reverse order of creation: the controls leave their parameters' registries as they go.
    capoLogicButton.reset();
    soundModeBox.reset();
    accentuateButton.reset();
    strokeNoiseToggle.reset();
    autoLegatoButton.reset();
    playModeBox.reset();
    holdPedalToggle.reset();
    openStringFirstToggle.reset();
    meter.reset();
    keyboardComponent.reset();
    vibratoWheel.reset();
    bender.reset();
    capoText.reset();
    capoKnob.reset();
    fretSoundToggle.reset();
    noiseTextSliders.clear();
    noiseKnobs.clear();
    doublingToggle.reset();
    doublingWidthText.reset();
    doublingWidthKnob.reset();
    panText.reset();
    panKnob.reset();
    levelTextSliders.clear();
    levelKnobs.clear();
    hammerOnButton.reset();
    legatoSlideButton.reset();
    slideInOutButton.reset();
    harmonicButton.reset();
    palmMuteButton.reset();
    sustainButton.reset();
    setLookAndFeel (nullptr);
}

void QNGMainPanel::paint (juce::Graphics& g)
{
    g.drawImage (background, 0, 0, width, height, 0, 0, width, height);
    g.drawImageAt (articulationBackdrop, 370, 26);
    g.drawImageAt (meterBackdrop, 1170, 35);
    // The second copy is aligned to the meter's right edge, 1170 + 30 = 1200. A backdrop 12 pixels
    // wide would go to x = 1188.
    g.drawImageAt (meterBackdrop, 1200 - meterBackdrop.getWidth(), 35);
}

// Positions are absolute within the 1250 x 290 page and do not scale with the component's size.
void QNGMainPanel::resized()
{
    sustainButton->setBounds (50, 85, 36, 36);
    palmMuteButton->setBounds (90, 85, 36, 36);
    legatoSlideButton->setBounds (130, 85, 36, 36);
    hammerOnButton->setBounds (170, 85, 36, 36);
    harmonicButton->setBounds (71, 46, 36, 36);
    slideInOutButton->setBounds (111, 46, 36, 36);
    accentuateButton->setBounds (258, 70, 26, 26);
    soundModeBox->setBounds (324, 70, 26, 26);
    for (int i = 0; i < 3; ++i)
    {
        // Columns are 40 pixels apart and each text field is centred under its knob: for i = 0 the
        // knob's centre is 384 + 6.5 = 390.5 and the text's is 373 + 17.5 = 390.5. The noise
        // columns use the same offset of 11.
        levelKnobs[i]->setBounds (384 + 40 * i, 46, 13, 74);
        levelTextSliders[i]->setBounds (373 + 40 * i, 127, 35, 20);
        noiseKnobs[i]->setBounds (825 + 40 * i, 46, 13, 74);
        noiseTextSliders[i]->setBounds (814 + 40 * i, 127, 35, 20);
    }
    panKnob->setBounds (507, 59, 54, 58);
    panText->setBounds (505, 127, 60, 20);
    doublingWidthKnob->setBounds (583, 59, 54, 58);
    doublingWidthText->setBounds (581, 127, 60, 20);
    doublingToggle->setBounds (643, 70, 26, 26);
    capoKnob->setBounds (695, 59, 54, 58);
    capoText->setBounds (693, 127, 60, 20);
    capoLogicButton->setBounds (755, 70, 26, 26);
    fretSoundToggle->setBounds (942, 70, 26, 26);
    bender->setBounds (55, 188, 11, 66);
    vibratoWheel->setBounds (96, 188, 11, 66);
    keyboardComponent->setBounds (180, 153, 980, 133);
    meter->setBounds (1170, 35, 30, 97);
    // These four 52 x 34 controls are stepped by 50 and 32 pixels, so neighbours overlap by two
    // pixels.
    playModeBox->setBounds (1018, 50, 52, 34);
    openStringFirstToggle->setBounds (1068, 50, 52, 34);
    autoLegatoButton->setBounds (1018, 82, 52, 34);
    strokeNoiseToggle->setBounds (1068, 82, 52, 34);
    holdPedalToggle->setBounds (1204, 189, 22, 65);
}

// Builds the pair from one lambda so that both events agree in all but the status byte. Note 26
// gives 0x90, 26, 30 followed by 0x80, 26, 30 on channel 0.
std::pair<QNMidiEvent, QNMidiEvent> QNGMainPanel::keySwitchEvents (int note)
{
    // Every other field keeps the value a user-interface event is built with.
    auto event = [note] (std::uint8_t status) {
        QNMidiEvent e;
        e.numBytes = 3;
        e.status = status;
        e.channel = 0;
        e.data1 = (std::uint8_t) note;
        e.data2 = (std::uint8_t) keySwitchVelocity;
        e.frameOffset = -1;
        return e;
    };
    return { event (0x90), event (0x80) };
}

// The array position gives the note: the palm mute button is third, so it returns 26. The order
// matches the first six entries of soloTips_ and not the order of creation, where palm mute comes
// before harmonic.
int QNGMainPanel::keySwitchOf (const juce::Button* b) const noexcept
{
    // Notes 24 to 29, in this order.
    const juce::Button* const buttons[] = { sustainButton.get(), harmonicButton.get(), palmMuteButton.get(),
                                            slideInOutButton.get(), legatoSlideButton.get(), hammerOnButton.get() };
    for (int i = 0; i < (int) std::size (buttons); ++i)
        if (b == buttons[i])
            return 24 + i;
    return -1;
}

// Tries the on/off toggles, then the index buttons, then the articulation buttons; the first match
// ends the call. An articulation click changes no lit state here, as that follows later from the
// live articulation in checkKeyboardState.
void QNGMainPanel::buttonClicked (juce::Button* b)
{
    for (auto* toggle : { doublingToggle.get(), openStringFirstToggle.get(), holdPedalToggle.get(), strokeNoiseToggle.get(),
                          fretSoundToggle.get() })
        if (b == toggle)
        {
            processor.setParameterFromGUI (toggle->paramIndex, toggle->getToggleState() ? 1.0f : 0.0f, toggle);
            return;
        }
    for (auto* button : { autoLegatoButton.get(), capoLogicButton.get(), accentuateButton.get() })
        if (b == button)
        {
            // Index buttons can have more than two positions, so the index itself is the value and
            // not a toggle state.
            processor.setParameterFromGUI (button->paramIndex, (float) button->index, button);
            if (button == capoLogicButton.get())
                repaint();
            return;
        }
    // Buttons outside the three groups give -1 and are ignored.
    const int note = keySwitchOf (b);
    if (note < 0)
        return;
    // Both halves of the key switch or neither: a lone note-on would leave the
    // key switch held.
    const auto [noteOn, noteOff] = keySwitchEvents (note);
    processor.getController().pushMidiEventPair (noteOn, noteOff);
}

// The control is found by a cross-cast from the slider, so sliders that are not automation
// controls, or have no row, are left alone.
void QNGMainPanel::sliderValueChanged (juce::Slider* s)
{
    auto* control = dynamic_cast<QNAutomationControl*> (s);
    if (control == nullptr || control->paramIndex.isNone())
        return;
    // The parameter is written before capoMoved runs because the fretboard draws its capo from the
    // stored value, not from the one passed along.
    processor.setParameterFromGUI (control->paramIndex, (float) s->getValue(), control);
    if (s == capoKnob.get() || s == capoText.get())
        capoMoved (s->getValue());
}

// Writes the zero-based item index, which matches the id minus 1 used when the boxes were filled.
// The pointer test up front is what makes the static_cast valid.
void QNGMainPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != soundModeBox.get() && box != playModeBox.get())
        return;
    auto* control = static_cast<QNComboBoxV1*> (box);
    processor.setParameterFromGUI (control->paramIndex, (float) box->getSelectedItemIndex(), control);
    // Comes after the write, since the rule reads the sound mode back from the parameter list and
    // not from the box.
    if (box == soundModeBox.get())
        applyMicrophone2Rule();
}

// Repeats the side effects of a change without writing a parameter: repainting for the capo logic,
// reporting the capo and reapplying the microphone rule. This keeps the page in step when a
// control announces a change that did not pass through the listener callbacks above.
void QNGMainPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == capoLogicButton.get())
        repaint();
    else if (source == capoKnob.get() || source == capoText.get())
        capoMoved (static_cast<juce::Slider*> (dynamic_cast<juce::Slider*> (source))->getValue());
    else if (source == soundModeBox.get())
        applyMicrophone2Rule();
}

// The cast truncates toward zero, so 2.9 is reported as 2. Without a callback set, nothing
// happens.
void QNGMainPanel::capoMoved (double value)
{
    if (onCapoChanged)
        onCapoChanged ((int) value);
}

// Sound mode 1, the second item of the box, has no use for the Mic 2 level, so its knob and text
// are switched off; other modes switch them on. The stored level is not touched.
void QNGMainPanel::applyMicrophone2Rule()
{
    const bool stereo = (int) parameters.getParameter (QNGRow::soundMode) != 1;
    levelKnobs[1]->setEnabled (stereo);
    levelTextSliders[1]->setActive (stereo);
    levelTextSliders[1]->repaint();
}

// Can be called repeatedly, as it derives everything from the parameter list. Colour modes are 0
// by default, 1 for articulation 87, 2 for the control module flag outside strum mode and 3 in
// strum mode.
void QNGMainPanel::checkKeyboardState()
{
    auto& keyboard = getKeyboard();
    const bool strumMode = parameters.getParameter (QNGRow::sStrumToggle) >= 0.5f;
    keyboard.setTooltipTable (strumMode ? strumTips_.data() : soloTips_.data(), strumMode ? strumTipsTranslatedFrom : 0);
    // In this case the articulation buttons keep whatever state they had; just the colour mode
    // changes.
    if (parameters.live().ctrlModuleFlag.load() && ! strumMode)
        keyboard.colourMode = 2;
    else
    {
        // Buttons are cleared first because the switch below only turns them on. Notifications
        // stay off here and below: a notified change would reach buttonClicked and queue a key
        // switch.
        for (auto* b : { sustainButton.get(), harmonicButton.get(), palmMuteButton.get(), slideInOutButton.get(),
                         legatoSlideButton.get(), hammerOnButton.get() })
            b->setToggleState (false, juce::dontSendNotification);
        keyboard.colourMode = 0;
        // These codes are the live articulation's own numbers, not the key-switch notes 24 to 29.
        // A value outside 86 to 92 leaves the buttons unlit.
        switch (parameters.live().articulation.load())
        {
            case 86: sustainButton->setToggleState (true, juce::dontSendNotification); break;
            case 87:
                harmonicButton->setToggleState (true, juce::dontSendNotification);
                keyboard.colourMode = 1;
                break;
            case 88: palmMuteButton->setToggleState (true, juce::dontSendNotification); break;
            // The one code that lights two buttons, sustain and palm mute together.
            case 89:
                sustainButton->setToggleState (true, juce::dontSendNotification);
                palmMuteButton->setToggleState (true, juce::dontSendNotification);
                break;
            case 90: slideInOutButton->setToggleState (true, juce::dontSendNotification); break;
            case 91: legatoSlideButton->setToggleState (true, juce::dontSendNotification); break;
            case 92: hammerOnButton->setToggleState (true, juce::dontSendNotification); break;
            default: break;
        }
        // Placed after the switch so that strum mode wins: with articulation 87 the harmonic
        // button is lit, but colour mode 1 is replaced by 3.
        if (strumMode)
            keyboard.colourMode = 3;
    }
    // colourMode is assigned as a plain field, so the repaint has to be asked for explicitly.
    keyboardComponent->repaint();
}
