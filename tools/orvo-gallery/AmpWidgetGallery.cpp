/*
 * Builds one page of amplifier widgets together with a list of shots, each telling how to bring a
 * widget into one state for a picture. The constructor creates the widgets through Holder::add,
 * which owns them and makes them children of the page, and then records shots made of a family, a
 * widget name, a state name, the component, an action that sets the state and an action that puts
 * it back. Several shots share one widget, so a shot's restoring action belongs after its picture
 * and before the next shot. The actions hold raw pointers to the widgets and can run only while
 * the gallery lives.
 */
#include "AmpWidgetGallery.h"

#include "OpaqueMeter.h"
#include "GalleryParameters.h"
#include "QNClickButton.h"
#include "QNComboBoxV1.h"
#include "QNImageControl.h"
#include "QNIndexButton.h"
#include "QNKnob.h"
#include "QNLookAndFeelV1.h"
#include "QNSliderAndKnobLabel.h"
#include "QNStateButton.h"
#include "QNStateIndicator.h"

#include <BinaryDataAMP.h>
#include <BinaryDataCommon.h>

// Expands to two arguments, the data pointer and its size: ORVO_AMP_IMAGE (20) gives
// temp_binary_data_20 and temp_binary_data_20Size. The number is pasted into the name, so it has
// to be a literal and cannot be a variable.
#define ORVO_AMP_IMAGE(n) BinaryDataAMP::temp_binary_data_##n, BinaryDataAMP::temp_binary_data_##n##Size

namespace
{
juce::Image ampImage (const char* data, int size) { return QNImageControl::loadImage (data, size); }
} // namespace

struct AmpWidgetGallery::Holder
{
    // Declared before the widgets so that it is destroyed after them: members go in reverse order,
    // and the knobs, the mode button and the boxes are given this object's address.
    GalleryParameters parameters;
    std::vector<std::unique_ptr<juce::Component>> widgets;

    // Takes ownership of the widget and returns a plain pointer of its own type, so that the
    // caller can go on to configure it and capture it in shots.
    template <typename T>
    T* add (juce::Component& parent, std::unique_ptr<T> w, juce::Rectangle<int> bounds)
    {
        // Read before the move below, which leaves w empty. The pointer stays good when the vector
        // grows, because only the unique_ptrs are relocated, not the components.
        auto* raw = w.get();
        raw->setBounds (bounds);
        parent.addAndMakeVisible (raw);
        widgets.push_back (std::move (w));
        return raw;
    }
};

AmpWidgetGallery::AmpWidgetGallery() : holder (std::make_unique<Holder>())
{
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    setOpaque (true);
    setSize (WidgetGallery::galleryWidth, WidgetGallery::galleryHeight);
    auto& h = *holder;
    auto& params = h.parameters;

    // Records three shots for a slider, at the bottom, the middle and the top of its range.
    // Changes are made without notification, so listeners do not hear of them.
    auto slider = [this] (const juce::String& family, const juce::String& name, juce::Slider* s) {
        // Half the span is added to the minimum, so ranges that do not start at zero work too:
        // from -60 to 12 the middle is -60 + 72 / 2 = -24.
        const double mid = s->getMinimum() + (s->getMaximum() - s->getMinimum()) / 2.0;
        const auto at = [s] (double v) { return [s, v] { s->setValue (v, juce::dontSendNotification); s->repaint(); }; };
        // The value is read once, here, while the shots are being recorded. The three shots
        // therefore restore the value the slider had before any of them ran.
        const auto back = at (s->getValue());
        shots.push_back ({ family, name, "min", s, at (s->getMinimum()), back });
        shots.push_back ({ family, name, "mid", s, at (mid), back });
        shots.push_back ({ family, name, "max", s, at (s->getMaximum()), back });
    };
    auto toggle = [this] (const juce::String& family, const juce::String& name, juce::Button* b) {
        // Two passes give four shots in the order off, off-hover, on, on-hover. The closures copy
        // the loop variable, so each keeps the value of its own pass.
        for (int on = 0; on <= 1; ++on)
        {
            shots.push_back ({ family, name, on ? "on" : "off", b, [b, on] { b->setToggleState (on != 0, juce::dontSendNotification); },
                               [b] { b->setToggleState (false, juce::dontSendNotification); } });
            // The hover look is forced through the button state, since no mouse is over the
            // widget. It has to be undone as well as the toggle, or the next shot of this button
            // would still look hovered.
            shots.push_back ({ family, name, on ? "on-hover" : "off-hover", b,
                               [b, on] { b->setToggleState (on != 0, juce::dontSendNotification); b->setState (juce::Button::buttonOver); },
                               [b] { b->setState (juce::Button::buttonNormal); b->setToggleState (false, juce::dontSendNotification); } });
        }
    };
    auto lamp = [this] (const juce::String& name, QNStateIndicator* l) {
        // The dark shot changes nothing: it relies on the lamp being unlit at first and on the lit
        // shot switching it off again afterwards.
        shots.push_back ({ "amp-lamps", name, "dark", l, [] {}, [] {} });
        shots.push_back ({ "amp-lamps", name, "lit", l, [l] { l->lit = true; l->repaint(); }, [l] { l->lit = false; } });
    };
    // For buttons without a lasting on state: only the mouse state differs between the shots, so
    // returning to buttonNormal is the whole restoration.
    auto push = [this] (const juce::String& name, juce::Button* b) {
        shots.push_back ({ "amp-buttons", name, "normal", b, [] {}, [] {} });
        shots.push_back ({ "amp-buttons", name, "hover", b, [b] { b->setState (juce::Button::buttonOver); },
                           [b] { b->setState (juce::Button::buttonNormal); } });
        shots.push_back ({ "amp-buttons", name, "pressed", b, [b] { b->setState (juce::Button::buttonDown); },
                           [b] { b->setState (juce::Button::buttonNormal); } });
    };

    // The heads' knobs, one strip each, at their sizes.
    struct Strip
    {
        const char* name;
        const char* data;
        int size;
        int w, h;
    };
    // The image macro fills both data and size, so each row sets five fields. The last two numbers
    // are the widget's width and height on the page.
    const Strip strips[] = { { "knob-57", ORVO_AMP_IMAGE (20), 77, 77 },     { "knob-twin", ORVO_AMP_IMAGE (21), 57, 58 },
                             { "knob-jc120", ORVO_AMP_IMAGE (22), 53, 53 },  { "knob-800", ORVO_AMP_IMAGE (23), 49, 49 },
                             { "knob-metal", ORVO_AMP_IMAGE (24), 38, 44 },  { "knob-mixer", ORVO_AMP_IMAGE (95), 52, 59 } };
    // Running left edge of the row: each knob moves it on by its own width plus a gap of 20, so
    // the second knob starts at 20 + 77 + 20 = 117 and the chorus knob, after six strips, at 466.
    int x = 20;
    for (auto& s : strips)
    {
        auto* k = h.add (*this, std::make_unique<QNKnob> (nullptr, 0.1, s.data, s.size, &params, GalleryParameters::faderIndex), { x, 20, s.w, s.h });
        slider ("amp-knobs", s.name, k);
        x += s.w + 20;
    }
    // Uses the same picture strip as knob-jc120, but is bound to another parameter and
    // photographed at two positions, 0 and 1, instead of minimum, middle and maximum.
    auto* chorus = h.add (*this, std::make_unique<QNKnob> (nullptr, 1.0, ORVO_AMP_IMAGE (22), &params, GalleryParameters::modeIndex), { x, 20, 53, 53 });
    chorus->setName ("JC120 Chorus Knob");
    shots.push_back ({ "amp-knobs", "knob-jc120-chorus", "off", chorus, [chorus] { chorus->setValue (0.0, juce::dontSendNotification); chorus->repaint(); }, [] {} });
    shots.push_back ({ "amp-knobs", "knob-jc120-chorus", "on", chorus, [chorus] { chorus->setValue (1.0, juce::dontSendNotification); chorus->repaint(); },
                       [chorus] { chorus->setValue (0.0, juce::dontSendNotification); } });
    auto* fader = h.add (*this, std::make_unique<QNKnob> (nullptr, 0.1, ORVO_AMP_IMAGE (96), &params, GalleryParameters::faderIndex), { x + 80, 10, 13, 142 });
    slider ("amp-knobs", "fader", fader);

    // Switches, rockers and the buttons of the heads.
    struct Switch
    {
        const char* name;
        const char* data;
        int size;
        juce::Rectangle<int> bounds;
    };
    // The last entry spells out its data and size because its picture lives in BinaryDataCommon,
    // while the macro reaches only BinaryDataAMP.
    const Switch switches[] = { { "switch-57", ORVO_AMP_IMAGE (30), { 20, 180, 36, 28 } },       { "switch-twin", ORVO_AMP_IMAGE (32), { 70, 180, 15, 37 } },
                                { "bright-jc120", ORVO_AMP_IMAGE (34), { 100, 180, 29, 44 } },   { "power-jc120", ORVO_AMP_IMAGE (35), { 145, 180, 26, 28 } },
                                { "rocker-800", ORVO_AMP_IMAGE (37), { 190, 180, 46, 52 } },     { "power-metal", ORVO_AMP_IMAGE (38), { 250, 180, 37, 37 } },
                                { "channel-metal", ORVO_AMP_IMAGE (39), { 300, 180, 22, 20 } },  { "model-button", ORVO_AMP_IMAGE (45), { 340, 180, 17, 17 } },
                                { "view-head", ORVO_AMP_IMAGE (2), { 370, 180, 27, 27 } },       { "view-cabinet", ORVO_AMP_IMAGE (3), { 410, 180, 27, 27 } },
                                { "mute", ORVO_AMP_IMAGE (98), { 450, 180, 26, 26 } },            { "solo", ORVO_AMP_IMAGE (99), { 490, 180, 26, 26 } },
                                { "invert", ORVO_AMP_IMAGE (100), { 530, 180, 26, 26 } },         { "link", ORVO_AMP_IMAGE (101), { 570, 180, 26, 26 } },
                                { "stage-switch", BinaryDataCommon::temp_binary_data_419, BinaryDataCommon::temp_binary_data_419Size, { 610, 180, 26, 26 } } };
    for (auto& s : switches)
        toggle ("amp-switches", s.name, h.add (*this, std::make_unique<QNStateButton> (nullptr, s.data, s.size, nullptr, QNParamRow(), nullptr, juce::String()), s.bounds));

    auto* mode = h.add (*this, std::make_unique<QNIndexButton> (nullptr, ORVO_AMP_IMAGE (40), &params, GalleryParameters::rateIndex, nullptr, true), { 660, 180, 22, 20 });
    // The index counts from 0 and the state names from 1, so index 0 is pictured as "mode-1".
    // Restoring goes to index 1, the state named "mode-2".
    for (int i = 0; i < 3; ++i)
        shots.push_back ({ "amp-switches", "mode-metal", "mode-" + juce::String (i + 1), mode, [mode, i] { mode->index = i; mode->repaint(); },
                           [mode] { mode->index = 1; mode->repaint(); } });

    // Lamps.
    const Switch lamps[] = { { "jewel-57", ORVO_AMP_IMAGE (31), { 20, 260, 43, 42 } },   { "jewel-twin", ORVO_AMP_IMAGE (33), { 80, 260, 37, 37 } },
                             { "lamp-jc120", ORVO_AMP_IMAGE (36), { 130, 260, 22, 22 } }, { "jewel-metal", ORVO_AMP_IMAGE (41), { 170, 260, 41, 41 } },
                             { "channel-1", ORVO_AMP_IMAGE (42), { 230, 260, 15, 15 } },  { "channel-2", ORVO_AMP_IMAGE (43), { 255, 260, 15, 15 } },
                             { "channel-3", ORVO_AMP_IMAGE (44), { 280, 260, 15, 15 } } };
    for (auto& l : lamps)
        lamp (l.name, h.add (*this, std::make_unique<QNStateIndicator> (l.data, l.size), l.bounds));

    // Arrows.
    push ("arrow-previous", h.add (*this, std::make_unique<QNClickButton> (nullptr, ORVO_AMP_IMAGE (46), juce::String()), { 320, 260, 22, 38 }));
    push ("arrow-next", h.add (*this, std::make_unique<QNClickButton> (nullptr, ORVO_AMP_IMAGE (47), juce::String()), { 350, 260, 22, 38 }));

    // Boxes of the mixer, one item picture per choice.
    auto box = [&] (const juce::String& name, int first, int count, juce::Rectangle<int> bounds) {
        // The box is filled from count consecutive resources beginning at first: the microphones
        // take numbers 80 to 87 and the cabinets 88 to 94. Renumbering the resources means
        // changing these calls too.
        auto* b = h.add (*this, std::make_unique<QNComboBoxV1> (nullptr, nullptr, 0, &params, GalleryParameters::rateIndex), bounds);
        for (int i = 0; i < count; ++i)
        {
            // Item ids start at 1 because a JUCE combo box uses id 0 for "nothing selected". Each
            // item's picture is added in the same pass, which keeps items and pictures in the same
            // order.
            b->addItem (name + " " + juce::String (i + 1), i + 1);
            int size = 0;
            // The number is known only at run time here, so the resource is looked up by its name
            // instead of through the macro.
            const auto resource = "temp_binary_data_" + juce::String (first + i);
            const char* data = BinaryDataAMP::getNamedResource (resource.toRawUTF8(), size);
            b->addImage (data, size);
        }
        for (int i = 0; i < count; ++i)
            shots.push_back ({ "amp-boxes", name, "item-" + juce::String (i + 1), b,
                               [b, i] { b->setSelectedId (i + 1, juce::dontSendNotification); b->repaint(); },
                               [b] { b->setSelectedId (1, juce::dontSendNotification); } });
    };
    box ("microphone", 80, 8, { 400, 260, 56, 56 });
    box ("cabinet", 88, 7, { 470, 260, 56, 56 });
    for (auto [name, id, bx] : { std::tuple { "icon-room", 77, 540 }, std::tuple { "icon-direct", 78, 610 } })
    {
        int size = 0;
        const auto resource = "temp_binary_data_" + juce::String (id);
        const char* data = BinaryDataAMP::getNamedResource (resource.toRawUTF8(), size);
        auto* icon = h.add (*this, std::make_unique<juce::ImageComponent>(), { bx, 260, 56, 56 });
        icon->setImage (ampImage (data, size));
        shots.push_back ({ "amp-boxes", name, "normal", icon, [] {}, [] {} });
    }

    // Meters: a mixer column over its well, and the control bar's meter.
    const auto mixer = ampImage (ORVO_AMP_IMAGE (76));
    // The clip is as large as the widget, 43 by 129. A clipped JUCE image still refers to the
    // pixels of the whole picture, so createCopy gives the meter an image of its own.
    auto column = h.add (*this, std::make_unique<FXMeterOpaque> (mixer.getClippedImage ({ 22, 177, 43, 129 }).createCopy(), ampImage (ORVO_AMP_IMAGE (97))),
                         { 20, 340, 43, 129 });
    const auto bar = ampImage (ORVO_AMP_IMAGE (4));
    // The horizontal meter's background is composed here: a piece of the control bar, with the
    // same strip drawn over it twice, 18 pixels apart. The inner block ends the Graphics before
    // the finished image is handed to the meter.
    juce::Image well (juce::Image::ARGB, 153, 32, true);
    {
        juce::Graphics g (well);
        g.drawImageAt (bar.getClippedImage ({ 10, 16, 153, 32 }), 0, 0);
        const auto strip = ampImage (ORVO_AMP_IMAGE (5));
        g.drawImageAt (strip, 0, 0);
        g.drawImageAt (strip, 0, 18);
    }
    auto* horizontal = h.add (*this, std::make_unique<FXMeterHOpaque> (well, ampImage (ORVO_AMP_IMAGE (6))), { 90, 340, 153, 32 });
    // Both meters are shown at four levels, with the right channel 6 dB below the left so that the
    // two can be told apart: the "-30dB" shot has -30 and -36. Each shot sets both channels
    // itself, so there is nothing to restore.
    for (float level : { -80.0f, -30.0f, -6.0f, 0.0f })
    {
        const auto name = juce::String ((int) level) + "dB";
        shots.push_back ({ "amp-meters", "column", name, column, [column, level] { column->leftLevel = level; column->rightLevel = level - 6.0f; column->repaint(); }, [] {} });
        shots.push_back ({ "amp-meters", "control-bar", name, horizontal,
                           [horizontal, level] { horizontal->leftLevel = level; horizontal->rightLevel = level - 6.0f; horizontal->repaint(); }, [] {} });
    }

    // The value label on its plate, showing a knob's value and being edited.
    auto* label = h.add (*this, std::make_unique<QNSliderAndKnobLabel> (juce::String(), juce::String(), ORVO_AMP_IMAGE (7)), { 90, 400, 120, 26 });
    label->setLookAndFeel (&QNLookAndFeelV1::getDefault());
    label->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (16.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffdfe6ee));
    label->setText ("VALUE", juce::dontSendNotification);
    shots.push_back ({ "amp-labels", "value-label", "unowned", label, [] {}, [] {} });
    // The first widget added is the knob "knob-57", which serves as the label's owner. Adding a
    // widget of another type before the knobs would make this cast yield null.
    auto* owner = dynamic_cast<QNKnob*> (h.widgets.front().get());
    shots.push_back ({ "amp-labels", "value-label", "owned", label, [label, owner] { label->setOwner (owner); },
                       [label] { label->setOwner (nullptr); label->setText ("VALUE", juce::dontSendNotification); } });
    // The editor opens only after the owner is set. Restoring runs backwards: hideEditor (true)
    // discards the edited text, the owner is dropped, and only then is the fixed text put back.
    shots.push_back ({ "amp-labels", "value-label", "editing", label, [label, owner] { label->setOwner (owner); label->showEditor(); },
                       [label] { label->hideEditor (true); label->setOwner (nullptr); label->setText ("VALUE", juce::dontSendNotification); } });
}

AmpWidgetGallery::~AmpWidgetGallery()
{
    // Labels let go of their owner while the knobs still exist, since the holder destroys the
    // widgets only after this body has run.
    for (auto& w : holder->widgets)
        if (auto* label = dynamic_cast<QNSliderAndKnobLabel*> (w.get()))
        {
            label->setOwner (nullptr);
            label->setLookAndFeel (nullptr);
        }
    setLookAndFeel (nullptr);
}

void AmpWidgetGallery::paint (juce::Graphics& g)
{
    // Covers the whole area, as the constructor's setOpaque (true) promises; JUCE does not paint
    // what lies behind an opaque component.
    g.fillAll (juce::Colour (0xff1c1d20));
}
