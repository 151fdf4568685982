/*
 * Lays out a window of sample widgets and records, for each picture to take, a widget with one
 * function that puts it into a state and another that takes it back. The constructor merely
 * registers these pairs; they run later, one shot at a time, so a setup must not count on what an
 * earlier one left behind. Widgets and the data they point at live in a holder that the window
 * owns. Two free functions need no window: they call a skin's drawing methods or a font face
 * directly and return named images.
 */
#include "WidgetGallery.h"

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "FXImageButton.h"
#include "FXLabel.h"
#include "FXLabelWhite.h"
#include "FXComboBox.h"
#include "QNADSRCurve.h"
#include "QNAHDSCurve.h"
#include "QNLabel.h"
#include "FXMeter.h"
#include "OpaqueMeter.h"
#include "FXPointImages.h"
#include "FXRoundPoint.h"
#include "QNImageIndexButton.h"
#include "QNPeakMeterV1.h"
#include "QNPick.h"
#include "QNPopUpIndexButton.h"
#include "QNRadioButton.h"
#include "QNSpinner.h"
#include "QNStarsV1.h"
#include "QNString.h"
#include "QNTableListBoxV1.h"
#include "GLSubComponent.h"
#include "OpenGLComponent.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "GalleryParameters.h"
#include "QNComboBoxV1.h"
#include "QNIndexButton.h"
#include "QNKnob.h"
#include "QNMultipleSlidersV1.h"
#include "QNSliderAndKnobLabel.h"
#include "QNSliderH.h"
#include "QNStateButton.h"
#include "QNTextSlider.h"
#include "QNTuner.h"
#include "FXRadioButton.h"
#include "QNClickButton.h"
#include "QNDStateButton.h"
#include "QNDualStateButton.h"
#include "QNExportClickButton.h"
#include "QNFontFaces.h"
#include "QNImageControl.h"
#include "QNLookAndFeel.h"
#include "QNLookAndFeelV1.h"
#include "QNLookAndFeelWhite.h"
#include "QNMIDIClickButton.h"
#include "QNPopUpClickButtonV1.h"
#include "QNPopupImageIndexButton.h"
#include "QNSimpleComboBox.h"
#include "QNSimpleStateButton.h"
#include "QNStateIndicator.h"
#include "WhiteComponent.h"

#include <BinaryDataCommon.h>

// Expands to two arguments, the data pointer and its byte count, so one use fills two constructor
// parameters or, inside braces, a pointer and size pair.
#define ORVO_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

namespace
{
const juce::String menuTexts[] = { "Copy", "Paste", "Clear" };

juce::Image commonImage (const char* data, int size) { return QNImageControl::loadImage (data, size); }

// Moves the real system pointer to the widget's centre. A null or a widget that is not on screen
// is ignored, which covers table rows that have no component at the moment.
void movePointerTo (juce::Component* c)
{
    if (c != nullptr && c->isShowing())
        juce::Desktop::setMousePosition (c->getScreenBounds().getCentre());
}

// Parks the real pointer in the top left corner of the screen, so that a widget that draws its
// hover from the pointer's position falls back to rest.
void movePointerAway()
{
    juce::Desktop::setMousePosition ({ 1, 1 });
}
} // namespace

// Keeps the widgets together with the data they point at. Members are destroyed in reverse order,
// so parameters, levels, radio manager and table model are declared ahead of the widget list and
// outlive it.
struct WidgetGallery::Holder
{
    GalleryParameters parameters;
    // The peak meter is given the addresses of these two, so its shots change the levels here
    // rather than in the widget.
    std::atomic<float> peakLeft { 1.0f }, peakRight { 0.05f };
    QNRadioButtonManager radioManager;
    // Sample data for the table: column 1 is painted as text and column 2 holds a star widget. The
    // column numbers must match the ids given to the table header in the constructor.
    struct PresetModel : QNTableListBoxModel
    {
        int getNumRows() override { return 5; }
        void paintCell (juce::Graphics& g, int row, int column, int w, int h, bool) override
        {
            static const char* names[] = { "Clean Strum", "Funk Mute", "Ballad Picking", "Power Chords", "Slide Lead" };
            if (column != 1)
                return;
            g.setColour (juce::Colour (0xff3c3c3c));
            g.setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
            g.drawText (names[row % 5], 8, 0, w - 8, h, juce::Justification::centredLeft, true);
        }
        // The table passes in the component it last had for this cell and expects back the one to
        // use now. Ownership of the old one comes along, so cells outside the star column delete
        // it, and star cells reuse it with a new row and rating.
        juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
        {
            if (column != 2)
            {
                delete existing;
                return nullptr;
            }
            auto* stars = dynamic_cast<QNStarsV1*> (existing);
            if (stars == nullptr)
                stars = new QNStarsV1 (nullptr);
            stars->row = row;
            // Spreads the ratings over the rows: 0, 2, 4, 0, 2 for rows 0 to 4.
            stars->rating = (row * 2) % 6;
            return stars;
        }
        void onRowDoubleClicked (int) override {}
    } presetModel;
    // Edited in place by the multi-handle slider, which holds a pointer to this vector.
    std::vector<int> velocityLayers { 95, 63, 47, 31 };
    // Used by both the index button and the popup index button, which take the array together with
    // a count of 3.
    const juce::String rateNames[3] = { "1/4", "1/8", "1/16" };
    // Sole owner of the widgets, those on the card included. Parents and shots hold plain pointers
    // into it.
    std::vector<std::unique_ptr<juce::Component>> widgets;
    WhiteComponent card { nullptr, true };

    // Takes ownership of a widget, places it in its parent and returns a plain pointer for further
    // setup. The bounds are relative to the parent, so widgets on the card count from the card's
    // corner. Adding a child by pointer does not hand it to the parent.
    template <typename T>
    T* add (WidgetGallery& owner, juce::Component& parent, std::unique_ptr<T> w, juce::Rectangle<int> bounds)
    {
        // Taken before the move below, after which w is empty.
        auto* raw = w.get();
        raw->setBounds (bounds);
        parent.addAndMakeVisible (raw);
        widgets.push_back (std::move (w));
        juce::ignoreUnused (owner);
        return raw;
    }
};

// Builds the widgets row by row and registers their shots. The stored functions run after this
// constructor has returned, so they capture widget pointers and values by copy; the one reference
// they keep, to the holder, stays valid as long as the window.
WidgetGallery::WidgetGallery() : holder (std::make_unique<Holder>())
{
    // Children without a look of their own inherit this one. The card overrides it below, which is
    // how the same widget class shows up in both skins.
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    // Promises that paint() covers the whole area, so its two fills must go on reaching from edge
    // to edge.
    setOpaque (true);
    setSize (galleryWidth, galleryHeight);
    auto& h = *holder;
    h.card.setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    // Starts at x = 700, the same split that paint() uses between the dark and the light half.
    h.card.setBounds (700, 0, 550, 580);
    addAndMakeVisible (h.card);

    // Registers normal, hover, pressed and disabled for a button: four shots, or eight when it
    // toggles, with names such as off-hover and on-pressed.
    auto button = [this] (const juce::String& family, const juce::String& name, juce::Button* b, bool toggles) {
        auto set = [b] (juce::Button::ButtonState s) { return [b, s] { b->setState (s); }; };
        auto normal = set (juce::Button::buttonNormal);
        // Changes the toggle without a notification, so listeners and click handlers do not react
        // while pictures are taken.
        auto untoggle = [b] { b->setToggleState (false, juce::dontSendNotification); };
        for (int on = 0; on <= (toggles ? 1 : 0); ++on)
        {
            const juce::String prefix = toggles ? (on ? "on-" : "off-") : "";
            auto toggle = [b, on] { b->setToggleState (on != 0, juce::dontSendNotification); };
            // A shot lists family, widget name, state name, component, the step that sets the
            // state and the step that undoes it. The toggle is set in each setup because the undo
            // before it switched the button off.
            shots.push_back ({ family, name, prefix + "normal", b, [toggle] { toggle(); }, untoggle });
            shots.push_back ({ family, name, prefix + "hover", b, [toggle, s = set (juce::Button::buttonOver)] { toggle(); s(); },
                               [normal, untoggle] { normal(); untoggle(); } });
            shots.push_back ({ family, name, prefix + "pressed", b, [toggle, s = set (juce::Button::buttonDown)] { toggle(); s(); },
                               [normal, untoggle] { normal(); untoggle(); } });
            // The button is enabled again before the toggle goes back, so the next shot of the
            // same button does not come out greyed.
            shots.push_back ({ family, name, prefix + "disabled", b, [toggle, b] { toggle(); b->setEnabled (false); },
                               [b, untoggle] { b->setEnabled (true); untoggle(); } });
        }
    };

    // Push buttons.
    auto* click = h.add (*this, *this, std::make_unique<QNClickButton> (nullptr, ORVO_IMAGE (910), "1"), { 20, 40, 26, 26 });
    click->textOffsetY = 9;
    button ("click-buttons", "QNClickButton", click, false);
    auto* clickOverlay = h.add (*this, *this, std::make_unique<QNClickButton> (nullptr, ORVO_IMAGE (925), juce::String()), { 60, 40, 26, 26 });
    // The hover picture is set as a separate image, on top of the strip that the constructor
    // received.
    clickOverlay->hoverImage = commonImage (ORVO_IMAGE (37));
    button ("click-buttons", "QNClickButton-overlay", clickOverlay, false);
    button ("click-buttons", "FXClickButton", h.add (*this, *this, std::make_unique<FXClickButton> (nullptr, ORVO_IMAGE (910), true), { 100, 40, 26, 26 }), false);
    button ("click-buttons", "FXClickButton-nohover", h.add (*this, *this, std::make_unique<FXClickButton> (nullptr, ORVO_IMAGE (925), false), { 140, 40, 26, 26 }), false);
    button ("click-buttons", "QNPopUpClickButtonV1", h.add (*this, *this, std::make_unique<QNPopUpClickButtonV1> (nullptr, ORVO_IMAGE (925), menuTexts, 3), { 180, 40, 26, 26 }), false);
    button ("click-buttons", "QNExportClickButton", h.add (*this, *this, std::make_unique<QNExportClickButton> (nullptr, ORVO_IMAGE (916), juce::String()), { 220, 40, 26, 26 }), false);
    button ("click-buttons", "QNMIDIClickButton", h.add (*this, *this, std::make_unique<QNMIDIClickButton> (nullptr, 60, ORVO_IMAGE (917)), { 260, 40, 26, 26 }), false);
    button ("click-buttons", "FXImageButton", h.add (*this, *this, std::make_unique<FXImageButton> (nullptr, ORVO_IMAGE (915)), { 300, 40, 27, 27 }), false);

    // Has hover and pressed flags of its own in place of the button states that the helper above
    // drives, so its shots are written out by hand.
    auto* dstate = h.add (*this, *this, std::make_unique<QNDStateButton> (nullptr, ORVO_IMAGE (926)), { 340, 40, 26, 26 });
    shots.push_back ({ "click-buttons", "QNDStateButton", "normal", dstate, [] {}, [] {} });
    shots.push_back ({ "click-buttons", "QNDStateButton", "hover", dstate, [dstate] { dstate->hover = true; }, [dstate] { dstate->hover = false; } });
    // Both flags are set, since a pressed button also has the pointer over it.
    shots.push_back ({ "click-buttons", "QNDStateButton", "pressed", dstate, [dstate] { dstate->hover = dstate->pressed = true; },
                       [dstate] { dstate->hover = dstate->pressed = false; } });

    // Toggles.
    button ("toggles", "QNSimpleStateButton-check", h.add (*this, *this, std::make_unique<QNSimpleStateButton> (nullptr, ORVO_IMAGE (911)), { 20, 110, 15, 15 }), true);
    button ("toggles", "QNSimpleStateButton-power", h.add (*this, *this, std::make_unique<QNSimpleStateButton> (nullptr, ORVO_IMAGE (912)), { 60, 105, 26, 26 }), true);
    auto* textToggle = h.add (*this, *this, std::make_unique<QNSimpleStateButton> (nullptr, ORVO_IMAGE (913)), { 100, 100, 36, 35 });
    textToggle->setButtonText ("FX");
    button ("toggles", "QNSimpleStateButton-text", textToggle, true);
    button ("toggles", "QNDualStateButton-chevron",
            h.add (*this, *this, std::make_unique<QNDualStateButton> (nullptr, commonImage (ORVO_IMAGE (922)), commonImage (ORVO_IMAGE (923))), { 160, 110, 13, 13 }), true);
    auto* maximise = h.add (*this, *this, std::make_unique<QNDualStateButton> (nullptr, commonImage (ORVO_IMAGE (902)), commonImage (ORVO_IMAGE (903))), { 200, 105, 26, 26 });
    maximise->overlayImage = commonImage (ORVO_IMAGE (462));
    button ("toggles", "QNDualStateButton-maximise", maximise, true);
    // Three tabs 40 pixels apart with the first one on. Just the middle one gets shots; its
    // neighbours complete the row in the window.
    for (int i = 0; i < 3; ++i)
    {
        auto* tab = h.add (*this, *this, std::make_unique<FXRadioButton> (nullptr, ORVO_IMAGE (913)), { 250 + 40 * i, 100, 36, 35 });
        tab->setToggleState (i == 0, juce::dontSendNotification);
        if (i == 1)
            button ("toggles", "FXRadioButton", tab, true);
    }
    button ("toggles", "FXRadioButton-large", h.add (*this, *this, std::make_unique<FXRadioButton> (nullptr, ORVO_IMAGE (914)), { 380, 85, 60, 60 }), true);

    auto* lamp = h.add (*this, *this, std::make_unique<QNStateIndicator> (ORVO_IMAGE (918)), { 460, 110, 14, 14 });
    // The indicator has no button states, so its two looks come from the lit flag alone.
    shots.push_back ({ "toggles", "QNStateIndicator", "dark", lamp, [] {}, [] {} });
    shots.push_back ({ "toggles", "QNStateIndicator", "lit", lamp, [lamp] { lamp->lit = true; }, [lamp] { lamp->lit = false; } });

    // Selector.
    std::vector<std::pair<juce::String, juce::Image>> entries { { "Bridge", commonImage (ORVO_IMAGE (191)) },
                                                                { "Neck", commonImage (ORVO_IMAGE (198)) } };
    auto* selector = h.add (*this, *this, std::make_unique<QNPopupImageIndexButton> (nullptr, entries), { 20, 180, 44, 27 });
    for (int i = 0; i < 2; ++i)
    {
        const auto name = entries[(size_t) i].first;
        shots.push_back ({ "selector", "QNPopupImageIndexButton", name + "-normal", selector, [selector, i] { selector->setSelectedIndex (i); },
                           [selector] { selector->setSelectedIndex (0); } });
        // Choice and button state are set together and undone together, so neither leaks into the
        // next shot.
        shots.push_back ({ "selector", "QNPopupImageIndexButton", name + "-hover", selector,
                           [selector, i] { selector->setSelectedIndex (i); selector->setState (juce::Button::buttonOver); },
                           [selector] { selector->setSelectedIndex (0); selector->setState (juce::Button::buttonNormal); } });
    }
    // Starts the selector on the entry that the undo steps return to.
    selector->setSelectedIndex (0);

    // Labels and combo box on the dark side.
    auto* plateLabel = h.add (*this, *this, std::make_unique<FXLabel> (ORVO_IMAGE (921), "plate"), { 100, 180, 26, 26 });
    plateLabel->setText ("7", juce::dontSendNotification);
    plateLabel->setJustificationType (juce::Justification::centred);
    plateLabel->setColour (juce::Label::textColourId, juce::Colour (0xff00b0ec));
    shots.push_back ({ "labels", "FXLabel-plate", "normal", plateLabel, [] {}, [] {} });
    auto* plainLabel = h.add (*this, *this, std::make_unique<FXLabel> (nullptr, -1, "value"), { 150, 180, 120, 26 });
    plainLabel->setText ("Gain 3.5 dB", juce::dontSendNotification);
    plainLabel->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    shots.push_back ({ "labels", "FXLabel-text", "normal", plainLabel, [] {}, [] {} });
    shots.push_back ({ "labels", "FXLabel-text", "disabled", plainLabel, [plainLabel] { plainLabel->setEnabled (false); },
                       [plainLabel] { plainLabel->setEnabled (true); } });
    // A single click opens the editor, a double click does not add a second way in, and losing
    // focus keeps the typed text.
    plainLabel->setEditable (true, false, false);
    // The true discards what the editor holds, so the label keeps its old text after the shot.
    shots.push_back ({ "labels", "FXLabel-text", "editing", plainLabel, [plainLabel] { plainLabel->showEditor(); },
                       [plainLabel] { plainLabel->hideEditor (true); } });

    auto* combo = h.add (*this, *this, std::make_unique<QNSimpleComboBox> (nullptr, ORVO_IMAGE (920)), { 300, 180, 100, 26 });
    // Item ids start at 1 because a combo box reserves 0 for nothing selected; id 2 is therefore
    // 1/8.
    combo->addItemList ({ "1/4", "1/8", "1/16" }, 1);
    combo->setSelectedId (2, juce::dontSendNotification);
    // Hover depends on where the real pointer is, so even the normal picture moves it out of the
    // way first.
    shots.push_back ({ "labels", "QNSimpleComboBox", "normal", combo, [] { movePointerAway(); }, [] {} });
    // Shots that place the pointer over a widget carry a trailing true.
    shots.push_back ({ "labels", "QNSimpleComboBox", "hover", combo, [combo] { movePointerTo (combo); }, [] { movePointerAway(); }, true });
    // The popup has to be closed again before the pointer leaves, or it would stay open over the
    // following shots.
    shots.push_back ({ "labels", "QNSimpleComboBox", "open", combo, [combo] { movePointerTo (combo); combo->showPopup(); },
                       [combo] { combo->hidePopup(); movePointerAway(); }, true });
    auto* darkTextCombo = h.add (*this, *this, std::make_unique<QNSimpleComboBox> (nullptr, nullptr, 0), { 420, 180, 100, 26 });
    darkTextCombo->addItemList ({ "Major", "Minor" }, 1);
    darkTextCombo->setSelectedId (1, juce::dontSendNotification);
    shots.push_back ({ "labels", "QNSimpleComboBox-noimage", "normal", darkTextCombo, [] {}, [] {} });

    // Bound controls.
    auto& params = h.parameters;
    // Registers a slider at its minimum, middle and maximum, optionally hovered, and disabled. The
    // middle is min + (max - min) / 2, so a range of -6 to 6 gives 0.
    auto slider = [this] (const juce::String& family, const juce::String& name, juce::Slider* s, bool hover) {
        const double mid = s->getMinimum() + (s->getMaximum() - s->getMinimum()) / 2.0;
        // Returns a function that sets v silently; the repaint is asked for by hand.
        const auto at = [s] (double v) { return [s, v] { s->setValue (v, juce::dontSendNotification); s->repaint(); }; };
        // Reads the value once, at registration, so the undo steps return to the starting value
        // and not to whatever the slider showed last.
        const auto back = at (s->getValue());
        shots.push_back ({ family, name, "min", s, at (s->getMinimum()), back });
        shots.push_back ({ family, name, "mid", s, at (mid), back });
        shots.push_back ({ family, name, "max", s, at (s->getMaximum()), back });
        if (hover)
            shots.push_back ({ family, name, "hover", s, [s, mid] { s->setValue (mid, juce::dontSendNotification); movePointerTo (s); },
                               [back] { movePointerAway(); back(); }, true });
        shots.push_back ({ family, name, "disabled", s, [s] { s->setEnabled (false); }, [s] { s->setEnabled (true); } });
    };
    auto* knob = h.add (*this, *this, std::make_unique<QNKnob> (nullptr, 0.01, ORVO_IMAGE (930), &params, GalleryParameters::gainIndex), { 20, 265, 40, 40 });
    slider ("knobs", "QNKnob", knob, true);
    auto* readOut = h.add (*this, *this, std::make_unique<QNSliderAndKnobLabel> (juce::String(), juce::String(), ORVO_IMAGE (921)), { 22, 312, 36, 26 });
    readOut->setColour (juce::Label::textColourId, juce::Colour (0xff00b0ec));
    readOut->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    // Ties the readout to the knob above it, so the knob has to exist first.
    readOut->setOwner (knob);
    shots.push_back ({ "labels", "QNSliderAndKnobLabel", "normal", readOut, [] {}, [] {} });
    shots.push_back ({ "labels", "QNSliderAndKnobLabel", "editing", readOut, [readOut] { readOut->showEditor(); },
                       [readOut] { readOut->hideEditor (true); } });
    auto* tuner = h.add (*this, *this, std::make_unique<QNTuner> (nullptr, 1.0, ORVO_IMAGE (931), &params, GalleryParameters::tuningIndex), { 75, 270, 30, 30 });
    slider ("knobs", "QNTuner", tuner, false);
    // The two tuning texts the tuners show while pressed (hidden otherwise).
    const juce::String tunerTexts[] = { "String: 6E Tuner: -1", "Pitch: D#1(39)" };
    // Creates both texts hidden and hands them to the tuner as companions; the rows sit at y = 208
    // and 231, one text height apart.
    for (int i = 0; i < 2; ++i)
    {
        auto* text = h.add (*this, *this, std::make_unique<QNLabel> (juce::String(), juce::String(), nullptr, 0), { 160, 208 + 23 * i, 140, 23 });
        text->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffee8a));
        text->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        text->setFont (juce::Font (15.0f));
        text->setJustificationType (juce::Justification::centredLeft);
        text->setText (tunerTexts[i], juce::dontSendNotification);
        text->setVisible (false);
        tuner->companions.add (text);
        // The functions walk the companion list when they run, so either shot shows both texts,
        // although the second is added after the first shot is registered.
        shots.push_back ({ "labels", i == 0 ? "QNLabel-tuning" : "QNLabel-pitch", "tuner-pressed", text,
                           [tuner] { for (auto* c : tuner->companions) c->setVisible (true); },
                           [tuner] { for (auto* c : tuner->companions) c->setVisible (false); } });
    }
    // Has no image of its own. The groove behind it is drawn by paint() from fixed coordinates, so
    // moving the fader means moving the groove as well.
    auto* fader = h.add (*this, *this, std::make_unique<FXSlider> (nullptr, 0.1, nullptr, 0, &params, GalleryParameters::faderIndex), { 125, 250, 13, 120 });
    slider ("sliders", "FXSlider", fader, true);
    auto* bar = h.add (*this, *this, std::make_unique<QNSliderH> (nullptr, 1.0f, nullptr, 0, 96, &params, GalleryParameters::barIndex), { 160, 330, 289, 12 });
    slider ("sliders", "QNSliderH", bar, true);

    auto* text = h.add (*this, *this, std::make_unique<QNTextSlider> (nullptr, 1.0, ORVO_IMAGE (932), &params, GalleryParameters::delayIndex, "delay", false), { 160, 270, 50, 18 });
    text->setSuffix ("ms");
    slider ("text-sliders", "QNTextSlider", text, true);
    // The label is made visible before its editor opens, since the editor is a child of the label.
    // The undo closes the editor first and hides the label last.
    shots.push_back ({ "text-sliders", "QNTextSlider", "editing", text,
                       [text] { text->editing = true; text->valueLabel.setText ("250", juce::dontSendNotification); text->valueLabel.setVisible (true); text->valueLabel.showEditor(); },
                       [text] { text->valueLabel.hideEditor (true); text->editing = false; text->valueLabel.setVisible (false); } });
    shots.push_back ({ "text-sliders", "QNTextSlider", "inactive", text, [text] { text->setActive (false); }, [text] { text->setActive (true); } });
    auto* plainText = h.add (*this, *this, std::make_unique<QNTextSlider> (nullptr, 0.01, nullptr, 0, &params, GalleryParameters::gainIndex, "gain", false), { 225, 270, 50, 18 });
    plainText->setTextColour (juce::Colour (0xff00b0ec));
    slider ("text-sliders", "QNTextSlider-plain", plainText, false);

    auto* fxToggle = h.add (*this, *this, std::make_unique<FXStateButton> (nullptr, ORVO_IMAGE (911), &params, GalleryParameters::switchIndex), { 300, 272, 15, 15 });
    button ("bound-buttons", "FXStateButton", fxToggle, true);
    // Created before the state button because the button takes the indicator as a constructor
    // argument.
    auto* lampOfState = h.add (*this, *this, std::make_unique<QNStateIndicator> (ORVO_IMAGE (918)), { 380, 272, 14, 14 });
    auto* state = h.add (*this, *this, std::make_unique<QNStateButton> (nullptr, ORVO_IMAGE (912), &params, GalleryParameters::switchIndex, lampOfState, juce::String()), { 340, 266, 26, 26 });
    button ("bound-buttons", "QNStateButton", state, true);
    auto* index = h.add (*this, *this, std::make_unique<QNIndexButton> (nullptr, ORVO_IMAGE (935), &params, GalleryParameters::rateIndex, h.rateNames, true, 3), { 420, 268, 60, 20 });
    index->textFont = QNLookAndFeelV1::widgetFontInfo_.getFont();
    // Writes the index field directly and leaves the bound parameter alone. The undo returns to 1
    // whichever index was shown.
    for (int i = 0; i < 3; ++i)
        shots.push_back ({ "bound-buttons", "QNIndexButton", "index-" + juce::String (i), index, [index, i] { index->index = i; index->repaint(); },
                           [index] { index->index = 1; index->repaint(); } });
    shots.push_back ({ "bound-buttons", "QNIndexButton", "hover", index, [index] { index->setState (juce::Button::buttonOver); },
                       [index] { index->setState (juce::Button::buttonNormal); } });

    auto* fxCombo = h.add (*this, *this, std::make_unique<FXComboBox> (nullptr, ORVO_IMAGE (920), &params, GalleryParameters::rateIndex), { 520, 260, 100, 26 });
    fxCombo->addItemList ({ "1/4", "1/8", "1/16" }, 1);
    // Comes after the items have been added, so that the value of the bound parameter has an entry
    // to select.
    fxCombo->update();
    shots.push_back ({ "bound-buttons", "FXComboBox", "normal", fxCombo, [] { movePointerAway(); }, [] {} });
    shots.push_back ({ "bound-buttons", "FXComboBox", "open", fxCombo, [fxCombo] { movePointerTo (fxCombo); fxCombo->showPopup(); },
                       [fxCombo] { fxCombo->hidePopup(); movePointerAway(); }, true });
    auto* pictures = h.add (*this, *this, std::make_unique<QNComboBoxV1> (nullptr, nullptr, 0, &params, GalleryParameters::modeIndex), { 635, 255, 36, 36 });
    // Each item is followed by its picture, which keeps text and image in the same order; update()
    // waits until both pairs are in.
    pictures->addItem ("Solo", 1);
    pictures->addImage (ORVO_IMAGE (933));
    pictures->addItem ("Chord", 2);
    pictures->addImage (ORVO_IMAGE (934));
    pictures->update();
    for (int i = 1; i <= 2; ++i)
        shots.push_back ({ "bound-buttons", "QNComboBoxV1", "item-" + juce::String (i), pictures,
                           [pictures, i] { pictures->setSelectedId (i, juce::dontSendNotification); pictures->repaint(); },
                           [pictures] { pictures->setSelectedId (1, juce::dontSendNotification); } });
    shots.push_back ({ "bound-buttons", "QNComboBoxV1", "hover", pictures, [pictures] { movePointerTo (pictures); },
                       [] { movePointerAway(); }, true });


    // Meters, pick, points, spinner, stars and strings.
    const auto meterBar = commonImage (ORVO_IMAGE (444));
    auto* meter = h.add (*this, *this, std::make_unique<FXMeter> (meterBar, -60.0f), { 20, 400, 30, 97 });
    // The right channel is set 10 dB above the left so the two bars can be told apart: -60 goes
    // with -50, and 0 with +10.
    for (auto level : { -60.0f, -30.0f, -6.0f, 0.0f })
        shots.push_back ({ "meters", "FXMeter", juce::String ((int) level) + "dB", meter,
                           [meter, level] { meter->leftLevel = level; meter->rightLevel = level + 10.0f; meter->repaint(); },
                           [meter] { meter->leftLevel = meter->rightLevel = -12.0f; } });
    // Matches the level in the undo step, so the meter rests at the same place before and after
    // its shots.
    meter->leftLevel = meter->rightLevel = -12.0f;
    // Reads from the top down: fromBottom is switched off and the level is a reduction of 20 dB.
    // With a single shot there is nothing to undo.
    auto* reduction = h.add (*this, *this, std::make_unique<FXMeter> (meterBar, 0.0f), { 60, 400, 30, 97 });
    reduction->fromBottom = false;
    shots.push_back ({ "meters", "FXMeter-reduction", "-20dB", reduction, [reduction] { reduction->leftLevel = reduction->rightLevel = -20.0f; }, [] {} });
    auto* opaque = h.add (*this, *this, std::make_unique<FXMeterOpaque> (commonImage (ORVO_IMAGE (952)), meterBar), { 100, 395, 40, 110 });
    // Half the decibel value goes to the right side: -70 with -35, -24 with -12, and 0 with 0. The
    // next shot sets both levels again, so the undo is empty.
    for (auto level : { -70.0f, -24.0f, 0.0f })
        shots.push_back ({ "meters", "FXMeterOpaque", juce::String ((int) level) + "dB", opaque,
                           [opaque, level] { opaque->leftLevel = level; opaque->rightLevel = level * 0.5f; }, [] {} });
    auto* horizontal = h.add (*this, *this, std::make_unique<FXMeterHOpaque> (commonImage (ORVO_IMAGE (954)), commonImage (ORVO_IMAGE (953))), { 160, 400, 110, 20 });
    // Here the right side lies 10 dB below the left, so the loudest shot pairs 0 with -10.
    for (auto level : { -70.0f, -30.0f, 0.0f })
        shots.push_back ({ "meters", "FXMeterHOpaque", juce::String ((int) level) + "dB", horizontal,
                           [horizontal, level] { horizontal->leftLevel = level; horizontal->rightLevel = level - 10.0f; }, [] {} });
    auto* peak = h.add (*this, *this, std::make_unique<QNPeakMeterV1> (&h.peakLeft, &h.peakRight, meterBar), { 280, 400, 30, 97 });
    // Writes to the holder's levels through h. That reference is bound to the holder object
    // itself, so it stays good after the constructor ends. The undo puts back the starting values
    // 1.0 and 0.05.
    for (auto level : { 0.002f, 0.03f, 0.3f, 1.0f })
        shots.push_back ({ "meters", "QNPeakMeterV1", juce::String (level), peak,
                           [&h, level] { h.peakLeft = level; h.peakRight = level * 0.5f; }, [&h] { h.peakLeft = 1.0f; h.peakRight = 0.05f; } });
    auto* pick = h.add (*this, *this, std::make_unique<QNPick> (commonImage (ORVO_IMAGE (955))), { 320, 390, 58, 126 });
    // The widget's size stays the same, so no layout call would come by itself; resized() is
    // called by hand to lay it out for the new index.
    for (int i : { 0, 3, 5 })
        shots.push_back ({ "meters", "QNPick", "string-" + juce::String (i), pick, [pick, i] { pick->index = i; pick->resized(); },
                           [pick] { pick->index = 0; pick->resized(); } });

    // Nine points of 15 pixels, placed 18 apart, run from x = 400 to 559.
    for (int i = 0; i < 9; ++i)
    {
        auto* point = h.add (*this, *this, std::make_unique<FXRoundPoint> (FXPointImages::getDefault().images[(size_t) i]), { 400 + 18 * i, 400, 15, 15 });
        shots.push_back ({ "points", "FXRoundPoint-" + juce::String (i), "normal", point, [] {}, [] {} });
        shots.push_back ({ "points", "FXRoundPoint-" + juce::String (i), "highlighted", point, [point] { point->highlighted = true; point->repaint(); },
                           [point] { point->highlighted = false; point->repaint(); } });
    }
    auto* spinner = h.add (*this, *this, std::make_unique<QNSpinner>(), { 400, 440, 50, 50 });
    // Clears the children so the animation starts from nothing, then steps it s * 4 + 1 times: 1,
    // 5 and 9 calls for the shots named step-0, step-4 and step-8.
    for (int s = 0; s < 3; ++s)
        shots.push_back ({ "animations", "QNSpinner", "step-" + juce::String (s * 4), spinner,
                           [spinner, s] { spinner->removeAllChildren(); spinner->repaint(); for (int i = 0; i < s * 4 + 1; ++i) spinner->step(); },
                           [spinner] { spinner->removeAllChildren(); } });
    // add() has already made the spinner visible, so a lone setVisible (true) would do nothing.
    // Hiding and showing it makes the flag change twice, and with it come two visibilityChanged()
    // calls.
    spinner->setVisible (false);
    spinner->setVisible (true);
    auto* stars = h.add (*this, *this, std::make_unique<QNStarsV1> (nullptr), { 470, 450, 70, 14 });
    // Covers both ends of the scale, from no stars to five. The undo returns to 3, the value set
    // right after the loop.
    for (int r = 0; r <= 5; ++r)
        shots.push_back ({ "animations", "QNStarsV1", juce::String (r) + "-stars", stars, [stars, r] { stars->rating = r; stars->repaint(); },
                           [stars] { stars->rating = 3; } });
    stars->rating = 3;
    // Two strings 8 pixels apart appear in the window, but one is enough for the three frame
    // shots.
    for (int s = 0; s < 2; ++s)
    {
        auto* string = h.add (*this, *this, std::make_unique<QNString> (ORVO_IMAGE (951)), { 400, 530 + 8 * s, 280, 3 });
        if (s == 0)
            for (int f = 0; f < 3; ++f)
                shots.push_back ({ "animations", "QNString", "frame-" + juce::String (f), string, [string, f] { string->frame = f; string->repaint(); },
                                   [string] { string->frame = 0; } });
    }

    // Radio, popup-index and image-index buttons.
    for (int i = 0; i < 3; ++i)
    {
        auto* radio = h.add (*this, *this, std::make_unique<QNRadioButton> (nullptr, &h.radioManager, i, ORVO_IMAGE (913), &params, GalleryParameters::rateIndex,
                                                                           juce::String(), nullptr), { 560 + 38 * i, 390, 36, 35 });
        if (i == 1)
            button ("bound-buttons", "QNRadioButton", radio, true);
    }
    auto* popupIndex = h.add (*this, *this, std::make_unique<QNPopUpIndexButton> (nullptr, ORVO_IMAGE (924), &params, GalleryParameters::rateIndex, h.rateNames,
                                                                                  "Rate ", 3), { 560, 440, 90, 20 });
    popupIndex->textColour = juce::Colours::black;
    popupIndex->textFont = QNLookAndFeelV1::widgetFontInfo_.getFont();
    shots.push_back ({ "bound-buttons", "QNPopUpIndexButton", "closed", popupIndex, [] {}, [] {} });
    // The open look comes from the toggle state alone. As no notification is sent, the click path
    // is not run.
    shots.push_back ({ "bound-buttons", "QNPopUpIndexButton", "menu-open", popupIndex, [popupIndex] { popupIndex->setToggleState (true, juce::dontSendNotification); },
                       [popupIndex] { popupIndex->setToggleState (false, juce::dontSendNotification); } });
    // Each inner pair of braces becomes one picture's pointer and size. The width of 3 * 14 - 1 =
    // 41 leaves 14 pixels a picture, less one at the end.
    auto* imageIndex = h.add (*this, *this, std::make_unique<QNImageIndexButton> (std::vector<std::pair<const char*, int>> {
                                                                                    { ORVO_IMAGE (922) }, { ORVO_IMAGE (923) }, { ORVO_IMAGE (918) } }),
                              { 560, 470, 3 * 14 - 1, 14 });
    imageIndex->resized();
    shots.push_back ({ "bound-buttons", "QNImageIndexButton", "open", imageIndex, [] {}, [] {} });

    // The white side.
    auto& card = h.card;
    auto* ok = h.add (*this, card, std::make_unique<FXClickTextButton> (nullptr, ORVO_IMAGE (537)), { 30, 80, 90, 20 });
    ok->setButtonText ("OK");
    // The colour override takes effect through this flag together with the colour itself, so the
    // two are set as a pair.
    ok->hasTextColourOverride = true;
    ok->textColourOverride = juce::Colour (0xff3c3c3c);
    button ("text-buttons", "FXClickTextButton-3frames", ok, false);
    auto* save = h.add (*this, card, std::make_unique<FXClickTextButton> (nullptr, ORVO_IMAGE (924)), { 140, 80, 90, 20 });
    save->setButtonText ("Save");
    button ("text-buttons", "FXClickTextButton-2frames", save, false);
    auto* url = h.add (*this, card, std::make_unique<FXClickTextButton> (nullptr, ORVO_IMAGE (927)), { 250, 80, 90, 20 });
    url->setName ("url");
    url->setButtonText ("/Presets");
    url->hasTextColourOverride = true;
    url->textColourOverride = juce::Colour (0xff006088);
    button ("text-buttons", "FXClickTextButton-url", url, false);
    auto* close = h.add (*this, card, std::make_unique<FXClickButton> (nullptr, ORVO_IMAGE (502), true), { 509, 23, 26, 26 });
    close->hoverImage = commonImage (ORVO_IMAGE (462));
    button ("click-buttons", "FXClickButton-close", close, false);
    auto* check = h.add (*this, card, std::make_unique<QNSimpleStateButton> (nullptr, ORVO_IMAGE (911)), { 30, 140, 15, 15 });
    button ("toggles", "QNSimpleStateButton-white", check, true);

    auto* field = h.add (*this, card, std::make_unique<FXLabelWhite> (nullptr, ORVO_IMAGE (919)), { 30, 190, 200, 26 });
    field->setText ("My preset", juce::dontSendNotification);
    field->setJustificationType (juce::Justification::centredLeft);
    field->setEditable (true, false, false);
    shots.push_back ({ "labels", "FXLabelWhite", "normal", field, [] { movePointerAway(); }, [] {} });
    shots.push_back ({ "labels", "FXLabelWhite", "hover", field, [field] { movePointerTo (field); }, [] { movePointerAway(); }, true });
    shots.push_back ({ "labels", "FXLabelWhite", "editing", field, [field] { field->showEditor(); }, [field] { field->hideEditor (true); } });

    juce::Array<juce::Image> handles;
    for (auto* d : { BinaryDataCommon::temp_binary_data_560, BinaryDataCommon::temp_binary_data_561, BinaryDataCommon::temp_binary_data_562,
                     BinaryDataCommon::temp_binary_data_563 })
        handles.add (commonImage (d, BinaryDataCommon::temp_binary_data_560Size));
    // Takes the address of the holder's layer values, so the vector has to outlive the widget.
    auto* layers = h.add (*this, card, std::make_unique<QNMultipleSlidersV1> (&h.velocityLayers, handles, "Velocity layers"), { 30, 270, 269, 30 });
    shots.push_back ({ "sliders", "QNMultipleSlidersV1", "normal", layers, [] {}, [] {} });
    // The handle is picked by its index, counting from 0, and -1 means that none is selected.
    shots.push_back ({ "sliders", "QNMultipleSlidersV1", "selected", layers, [layers] { layers->selected = 1; layers->repaint(); },
                       [layers] { layers->selected = -1; layers->repaint(); } });
    auto* whiteText = h.add (*this, card, std::make_unique<QNTextSlider> (nullptr, 1.0, nullptr, 0, &params, GalleryParameters::delayIndex, "white", false), { 320, 276, 50, 18 });
    slider ("text-sliders", "QNTextSlider-white", whiteText, false);

    // The envelope editor is larger than the card's free space: photographed on its own.
    auto envelope = std::make_unique<QNADSRCurve> (&params, nullptr, GalleryParameters::envStartIndex, GalleryParameters::envReleaseIndex);
    // Without a parent there is no look to inherit, so the white one is set on the editor itself.
    envelope->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    envelope->setSize (520, 140);
    auto* curve = envelope.get();
    // Joins the same owner list as the others, although it never passed through add() and has no
    // parent.
    h.widgets.push_back (std::move (envelope));
    shots.push_back ({ "envelopes", "QNADSRCurve", "normal", curve, [] {}, [] {} });
    // A picked stage shows in three places, namely the selected point, the visible value slider
    // and the stage label, so all three are switched together. The undo goes back to slider 0 and
    // the first stage name, with -1 for no point.
    shots.push_back ({ "envelopes", "QNADSRCurve", "decay-picked", curve,
                       [curve] { curve->selectedPoint = 2; curve->valueSliders[0]->setVisible (false); curve->valueSliders[2]->setVisible (true); curve->stageLabel.setText ("EnvDec", juce::dontSendNotification); },
                       [curve] { curve->selectedPoint = -1; curve->valueSliders[2]->setVisible (false); curve->valueSliders[0]->setVisible (true); curve->stageLabel.setText (curve->stageNames[0], juce::dontSendNotification); } });

    // The modulation envelope of the settings page, photographed on its own as well.
    auto modEnvelope = std::make_unique<QNAHDSCurve> (&params, nullptr, GalleryParameters::modStartIndex, GalleryParameters::modSustainIndex);
    modEnvelope->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    modEnvelope->setSize (520, 140);
    auto* modCurve = modEnvelope.get();
    h.widgets.push_back (std::move (modEnvelope));
    shots.push_back ({ "envelopes", "QNAHDSCurve", "normal", modCurve, [] {}, [] {} });
    // Follows the same three-part switch as the decay shot, this time for the hold stage at index
    // 2.
    shots.push_back ({ "envelopes", "QNAHDSCurve", "hold-picked", modCurve,
                       [modCurve] { modCurve->selectedPoint = 2; modCurve->valueSliders[0]->setVisible (false); modCurve->valueSliders[2]->setVisible (true); modCurve->stageLabel.setText ("EnvHold", juce::dontSendNotification); },
                       [modCurve] { modCurve->selectedPoint = -1; modCurve->valueSliders[2]->setVisible (false); modCurve->valueSliders[0]->setVisible (true); modCurve->stageLabel.setText (modCurve->stageNames[0], juce::dontSendNotification); } });

    // The height is five rows plus the header at 26 pixels each, 156 in all, which lets the rows
    // fit without scrolling.
    auto* table = h.add (*this, card, std::make_unique<QNTableListBoxV1> ("presets", &h.presetModel), { 30, 320, 300, 26 * 5 + 26 });
    // Ids 1 and 2 are the column numbers that the model tests for.
    table->getHeader().addColumn ("Name", 1, 200);
    table->getHeader().addColumn ("Rating", 2, 80);
    // Row 1 stays selected for all the table's shots, so row 3 serves as the plain row under the
    // pointer and row 1 as the selected one.
    table->selectRow (1);
    shots.push_back ({ "tables", "QNTableListBoxV1", "rows", table, [] {}, [] {} });
    shots.push_back ({ "tables", "QNTableListBoxV1", "hover", table,
                       [table] { movePointerTo (table->getComponentForRowNumber (3)); }, [] { movePointerAway(); }, true });
    shots.push_back ({ "tables", "QNTableListBoxV1", "hover-selected", table,
                       [table] { movePointerTo (table->getComponentForRowNumber (1)); }, [] { movePointerAway(); }, true });
    shots.push_back ({ "tables", "QNTableListBoxV1", "disabled", table, [table] { table->setEnabled (false); }, [table] { table->setEnabled (true); } });
}

// Takes the window apart while the holder's data is still alive. The shots keep plain pointers to
// the widgets, so none may run once this has begun.
WidgetGallery::~WidgetGallery()
{
    // Detaches each widget from its parent first, be it the window or the card. The envelope
    // editors have no parent and are passed over.
    for (auto& w : holder->widgets)
        if (auto* parent = w->getParentComponent())
            parent->removeChildComponent (w.get());
    // Done by hand because the card is declared after the list and would otherwise be destroyed
    // before the widgets it shows.
    holder->widgets.clear();
    // Lets go of the shared skins before the components themselves are destroyed.
    holder->card.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Draws the ground that the widgets stand on: a dark gradient up to x = 700, flat grey from there
// to the right edge, and a heading above each row on the dark side. The positions are fixed
// numbers that follow the bounds given in the constructor.
void WidgetGallery::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2c2e), 0.0f, 0.0f, juce::Colour (0xff141416), 0.0f, (float) getHeight(), false));
    g.fillRect (0, 0, 700, getHeight());
    g.setColour (juce::Colour (0xffe4e4e4));
    g.fillRect (700, 0, getWidth() - 700, getHeight());
    g.setColour (juce::Colour (0xff8a8a8a));
    g.setFont (QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (13.0f));
    g.drawText ("Push buttons", 20, 15, 300, 18, juce::Justification::left);
    g.drawText ("Toggles and tabs", 20, 75, 300, 18, juce::Justification::left);
    g.drawText ("Selector, labels and combo boxes", 20, 155, 400, 18, juce::Justification::left);
    g.drawText ("Bound knobs, sliders, text sliders, buttons and boxes", 20, 235, 500, 18, juce::Justification::left);
    g.drawText ("Meters, pick, points, spinner, stars, strings; radio, popup and image-index buttons", 20, 372, 660, 18, juce::Justification::left);
    // The groove of the fader, which the page draws under it.
    g.setColour (juce::Colours::black);
    // Centred under the fader, whose bounds are 125, 250, 13, 120: both centres lie at x = 131.5,
    // and the groove stops 12 pixels short at either end.
    g.fillRoundedRectangle (129.0f, 262.0f, 5.0f, 96.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    // A faint light edge half a pixel outside the groove's right side, 2 pixels shorter at each
    // end to clear the rounded corners.
    g.drawLine (134.5f, 264.0f, 134.5f, 356.0f, 1.0f);
}

//==============================================================================
std::vector<std::pair<juce::String, juce::Image>> renderSkinSamples (juce::LookAndFeel& skin, const juce::String& skinName)
{
    std::vector<std::pair<juce::String, juce::Image>> out;

    { // popup menu: plain, highlighted, ticked, inactive, sub-menu, separator, mode key
        struct Item { juce::String text; bool separator, active, highlighted, ticked, sub; };
        const Item items[] = { { "Open...", false, true, false, false, false }, { "Save", false, true, true, false, false },
                               { "Bridge", false, true, false, true, false }, { "Export", false, false, false, false, false },
                               { "", true, true, false, false, false }, { "Recent", false, true, false, false, true },
                               { "strMode", false, true, false, false, false } };
        int width = 0, height = 0;
        std::vector<int> heights;
        // The first pass only measures, because the image cannot be created until the widest item
        // and the total height are known. If six rows came back as 22 and the separator as 8, the
        // height would be 140.
        for (auto& it : items)
        {
            int w = 0, hgt = 0;
            skin.getIdealPopupMenuItemSize (it.text, it.separator, 22, w, hgt);
            width = juce::jmax (width, w);
            heights.push_back (hgt);
            height += hgt;
        }
        // Keeps the menu at least 150 pixels wide even when the skin asks for less.
        width = juce::jmax (width, 150);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        skin.drawPopupMenuBackground (g, width, height);
        int y = 0;
        for (size_t i = 0; i < std::size (items); ++i)
        {
            const auto& it = items[i];
            // Restores the graphics state after each item, so a colour, font or clip set for one
            // row does not carry over to the next.
            juce::Graphics::ScopedSaveState state (g);
            // Uses the height measured for this very row, so the separator can be lower than the
            // others. The empty shortcut text and the two null pointers stand for no shortcut, no
            // icon and no special text colour.
            skin.drawPopupMenuItem (g, { 0, y, width, heights[i] }, it.separator, it.active, it.highlighted, it.ticked, it.sub,
                                    it.text, {}, nullptr, nullptr);
            y += heights[i];
        }
        out.push_back ({ skinName + "-popup-menu", image });
    }
    { // scroll bars, at rest and hovered
        for (int hovered = 0; hovered <= 1; ++hovered)
        {
            juce::ScrollBar bar (true);
            // Lets the bar look up its colours and sizes in the tested skin; it is taken off again
            // before the bar goes out of scope.
            bar.setLookAndFeel (&skin);
            bar.setBounds (0, 0, skin.getDefaultScrollbarWidth(), 120);
            juce::Image image (juce::Image::ARGB, bar.getWidth(), 120, true);
            juce::Graphics g (image);
            // The thumb starts at 30 and is 50 long, so it covers y = 30 to 80 of the 120 pixel
            // track. Hover is passed in as a flag, and the button is never down.
            skin.drawScrollbar (g, bar, 0, 0, bar.getWidth(), 120, true, 30, 50, hovered != 0, false);
            bar.setLookAndFeel (nullptr);
            out.push_back ({ skinName + "-scrollbar" + (hovered ? "-hover" : ""), image });
        }
    }
    { // tooltips at the four corners
        const juce::Rectangle<int> area (0, 0, 800, 600);
        // One pointer position in each quarter of the 800 by 600 area, so a skin that places its
        // tooltip by the pointer goes through all four cases.
        const juce::Point<int> mice[] = { { 100, 100 }, { 700, 100 }, { 100, 500 }, { 700, 500 } };
        for (int corner = 0; corner < 4; ++corner)
        {
            const auto text = juce::String ("Pick attack: how hard the pick strikes the string.\n*Ctrl-click resets it.");
            // Asked for before drawing because the skin decides the size. The position in the
            // result is not used: the picture holds just the tooltip.
            const auto bounds = skin.getTooltipBounds (text, mice[corner], area);
            // An image needs at least one pixel each way, so an empty size is raised to 1.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
            juce::Graphics g (image);
            skin.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
            out.push_back ({ skinName + "-tooltip-" + juce::String (corner), image });
        }
    }
    { // table header with a sorted column
        juce::TableHeaderComponent header;
        header.setLookAndFeel (&skin);
        header.addColumn ("Name", 1, 180);
        header.addColumn ("Rating", 2, 100);
        header.addColumn ("Date", 3, 120);
        // Sorts by the middle column in forward order, so the arrow has plain headers on both
        // sides for comparison.
        header.setSortColumnId (2, true);
        // The three columns add up to 180 + 100 + 120 = 400, so they fill the header exactly.
        header.setSize (400, 24);
        out.push_back ({ skinName + "-table-header", header.createComponentSnapshot (header.getLocalBounds(), true, 1.0f) });
        // The header is a local, so it drops the skin before being destroyed and leaves no
        // reference behind in it.
        header.setLookAndFeel (nullptr);
    }
    return out;
}

// Draws one line of sample text per font face, black on white, and names the image by face number
// and font name.
std::vector<std::pair<juce::String, juce::Image>> renderFontSamples()
{
    std::vector<std::pair<juce::String, juce::Image>> out;
    // Looked up by face number, so the order must follow QNFontFaces, and a new face needs a name
    // here too.
    const char* names[] = { "DINPro-Regular", "DINPro-Medium", "DINPro-Bold", "Helvetica-Regular", "Helvetica-Bold",
                            "HelveticaNeue-MdCn", "FZHei-B01T", "FZDaHei-B02T", "NorvikTab" };
    for (int face = 0; face < QNFontFaces::numFaces; ++face)
    {
        juce::String text = "Norvik Orvo 0123456789 Strum Riff Amp";
        // These two faces get a line of non-Latin text. It is spelled as UTF-8 bytes and wrapped
        // in CharPointer_UTF8, because a juce::String made from a plain char pointer expects
        // ASCII.
        if (face == 6 || face == 7)
            text = juce::CharPointer_UTF8 ("\xe5\x90\x89\xe4\xbb\x96\xe6\x8b\xa8\xe5\xbc\xa6\xe9\x9f\xb3\xe8\x89\xb2");
        // Replaces the sentence with a row of characters picked for this face, drawn larger below
        // at 30 instead of 22.
        if (face == 8)
            text = "s0123456789mnFGHIJpqrefghituvwxy:;<o";
        const auto font = QNFontFaces::getInstance().getFace (face).withHeight (face == 8 ? 30.0f : 22.0f);
        juce::Image image (juce::Image::ARGB, 640, 44, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        // The false turns off the ellipsis, so text too long for the 632 pixels would be cut off
        // and not shortened with dots.
        g.drawText (text, 8, 0, 632, 44, juce::Justification::centredLeft, false);
        out.push_back ({ juce::String ("face-") + juce::String (face) + "-" + names[face], image });
    }
    return out;
}
