/*
 * Paints the image-based buttons, labels, combo box and indicator off screen and probes single
 * pixels to learn which frame of a vertical strip is showing and how opaque it is. Strips are
 * built in memory from plain coloured frames, so a colour identifies a frame. Interaction tests
 * send mouse input through a driver and count listener calls, exported files, MIDI events or menu
 * entries. Scripted prompts and recording subclasses take the place of menus, hosts and external
 * drags. The last test feeds broken image data and empty sizes to the same widgets and expects
 * them to get by without a picture.
 */
#include "UiTestSupport.h"

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "FXImageButton.h"
#include "FXLabel.h"
#include "FXLabelWhite.h"
#include "FXRadioButton.h"
#include "QNClickButton.h"
#include "QNDStateButton.h"
#include "QNDualStateButton.h"
#include "QNExportClickButton.h"
#include "QNImageControl.h"
#include "QNMIDIClickButton.h"
#include "QNPopUpClickButtonV1.h"
#include "QNPopupImageIndexButton.h"
#include "QNSimpleComboBox.h"
#include "QNSimpleStateButton.h"
#include "QNStateIndicator.h"
#include "engine/QNFileExporter.h"

#include <gtest/gtest.h>

using uitest::dataOf;
using uitest::sizeOf;

namespace
{
// Frame colours, top to bottom; distinct so a probe tells which frame shows.
constexpr juce::uint32 red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;

// Counts calls only, so one instance can be handed to several buttons to see which of them report
// to it.
struct Listener : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

/** What the widget shows at its centre: colour and opacity. */
juce::Colour centre (juce::Component& c)
{
    return uitest::pixel (c, c.getWidth() / 2, c.getHeight() / 2);
}

void expectFrame (juce::Component& c, juce::uint32 rgb, float alpha, const juce::String& what)
{
    // Colour and opacity are compared apart, so a dimmed frame can still be recognised by its
    // colour. The tolerance covers rounding to 8 bits: 0.75 of 255 is stored as about 191, which
    // reads back as 0.749.
    const auto p = centre (c);
    EXPECT_EQ (p.withAlpha ((juce::uint8) 255).getARGB() & 0xffffff, rgb & 0xffffff) << what;
    EXPECT_NEAR (p.getFloatAlpha(), alpha, 0.01f) << what;
}
} // namespace

// Runs one table over all the button families, since they differ in what picks the frame: the
// pointer, the toggle state or both. Alpha tells a dimmed frame from a plain one.
TEST (ImageButtons, FramePerStateOfEachFamily)
{
    // The size given is that of one frame, so this strip is 26 x 52 and the next 26 x 78.
    const auto two = uitest::makeStrip ({ red, green }, 26, 26);
    const auto three = uitest::makeStrip ({ red, green, blue }, 26, 26);
    using State = juce::Button::ButtonState;
    struct Case
    {
        const char* what;
        // A factory rather than a widget, so each row starts with a fresh button and no toggle or
        // hover state is carried over.
        std::function<std::unique_ptr<juce::Button>()> make;
        State state;
        bool toggled;
        bool enabled;
        juce::uint32 colour;
        float alpha;
    };
    auto clickButton = [&] { return std::make_unique<QNClickButton> (nullptr, dataOf (two), sizeOf (two), juce::String()); };
    auto fxClick = [&] {
        auto b = std::make_unique<FXClickButton> (nullptr, dataOf (two), sizeOf (two), true);
        // Without an overlay the probe sees nothing but the strip's own frame.
        b->hoverImage = {};
        return b;
    };
    auto simple2 = [&] {
        auto b = std::make_unique<QNSimpleStateButton> (nullptr, dataOf (two), sizeOf (two));
        // The overlay is removed so that hovering shows as dimming: the "simple on hover dims" row
        // expects 0.75.
        b->hoverImage = {};
        return b;
    };
    auto simple3 = [&] { return std::make_unique<QNSimpleStateButton> (nullptr, dataOf (three), sizeOf (three)); };
    auto text3 = [&] { return std::make_unique<FXClickTextButton> (nullptr, dataOf (three), sizeOf (three)); };
    auto text2 = [&] { return std::make_unique<FXClickTextButton> (nullptr, dataOf (two), sizeOf (two)); };
    auto dual = [&] {
        // The first image serves the off state and the second the on state, each with its own
        // frames.
        return std::make_unique<QNDualStateButton> (nullptr, QNImageControl::loadImage (dataOf (two), sizeOf (two)),
                                                    QNImageControl::loadImage (dataOf (three), sizeOf (three)));
    };
    auto radio = [&] { return std::make_unique<FXRadioButton> (nullptr, dataOf (two), sizeOf (two)); };
    // With two frames, QNSimpleStateButton takes the frame from the toggle, so "on" is green even
    // at rest; with three, the pointer state decides, so pressed is blue. FXRadioButton follows
    // the toggle alone: hovering while off stays red at full opacity. QNClickButton, unlike
    // FXClickButton, also dims its pressed frame to 0.75.
    const Case cases[] = {
        { "click normal", clickButton, State::buttonNormal, false, true, red, 1.0f },
        { "click hover dims without overlay", clickButton, State::buttonOver, false, true, red, 0.75f },
        { "click pressed", clickButton, State::buttonDown, false, true, green, 0.75f },
        { "fx normal", fxClick, State::buttonNormal, false, true, red, 1.0f },
        { "fx pressed", fxClick, State::buttonDown, false, true, green, 1.0f },
        { "fx disabled at half", fxClick, State::buttonNormal, false, false, red, 0.5f },
        { "simple off", simple2, State::buttonNormal, false, true, red, 1.0f },
        { "simple on", simple2, State::buttonNormal, true, true, green, 1.0f },
        { "simple on hover dims", simple2, State::buttonOver, true, true, green, 0.75f },
        { "simple three hover", simple3, State::buttonOver, true, true, green, 1.0f },
        { "simple three pressed", simple3, State::buttonDown, false, true, blue, 1.0f },
        { "text three normal", text3, State::buttonNormal, false, true, red, 1.0f },
        { "text three hover", text3, State::buttonOver, false, true, green, 1.0f },
        { "text three pressed", text3, State::buttonDown, false, true, blue, 1.0f },
        { "text two hover dims", text2, State::buttonOver, false, true, red, 0.75f },
        { "text two pressed", text2, State::buttonDown, false, true, green, 1.0f },
        { "dual off hover shows lower", dual, State::buttonOver, false, true, green, 1.0f },
        { "dual on uses the on strip", dual, State::buttonNormal, true, true, red, 1.0f },
        { "radio off", radio, State::buttonOver, false, true, red, 1.0f },
        { "radio on", radio, State::buttonDown, true, true, green, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto b = c.make();
        b->setSize (26, 26);
        b->setToggleState (c.toggled, juce::dontSendNotification);
        b->setEnabled (c.enabled);
        // The state is forced last because a change of enablement makes a juce::Button work out
        // its state from the mouse again, which would undo an earlier setting.
        b->setState (c.state);
        expectFrame (*b, c.colour, c.alpha, c.what);
    }

    // A 30-pixel text button on a 90 x 60 strip has two frames; a one-frame
    // image shows only while hovered.
    const auto tall = uitest::makeStrip ({ red, green }, 90, 30);
    FXClickTextButton one (nullptr, dataOf (tall), sizeOf (tall));
    // At 60 pixels high the button takes the whole 60-pixel image as a single frame, although it
    // was built from two colours.
    one.setSize (90, 60);
    EXPECT_EQ (centre (one).getAlpha(), 0);
    one.setState (State::buttonOver);
    // Row 10 lies in the upper, red half of the 60-pixel image; the centre row, 30, would already
    // be in the green half.
    EXPECT_EQ (uitest::pixel (one, 45, 10).getARGB(), red);

    QNStateIndicator lamp (dataOf (two), sizeOf (two));
    lamp.setSize (26, 26);
    expectFrame (lamp, red, 1.0f, "lamp dark");
    // The lamp has no setter: the flag is read when it is painted, and the next snapshot shows the
    // second frame.
    lamp.lit = true;
    expectFrame (lamp, green, 1.0f, "lamp lit");
}

TEST (ImageButtons, OverlaysLieUnderTheFrame)
{
    // A frame with a transparent hole shows the overlay through it while hovered.
    juce::Image strip (juce::Image::ARGB, 26, 52, true);
    // Only the upper 26 rows are filled, and the hole covers pixels 10 to 15 in both directions.
    // Probe (12, 12) therefore falls in the hole and (2, 2) on the red frame.
    strip.clear ({ 0, 0, 26, 26 }, juce::Colour (red));
    strip.clear ({ 10, 10, 6, 6 }, juce::Colours::transparentBlack);
    juce::MemoryOutputStream png;
    // The button's constructor takes encoded image bytes, so the strip goes through PNG, which
    // keeps the transparency of the hole.
    juce::PNGImageFormat().writeImageToStream (strip, png);
    FXClickButton b (nullptr, static_cast<const char*> (png.getData()), (int) png.getDataSize(), true);
    // A plain blue overlay replaces the button's own, so that whatever shows through the hole is
    // known exactly.
    b.hoverImage = juce::Image (juce::Image::ARGB, 26, 26, true);
    b.hoverImage.clear (b.hoverImage.getBounds(), juce::Colour (blue));
    b.setSize (26, 26);
    EXPECT_EQ (uitest::pixel (b, 12, 12).getAlpha(), 0);
    b.setState (juce::Button::buttonOver);
    EXPECT_EQ (uitest::pixel (b, 12, 12).getARGB(), blue);
    EXPECT_EQ (uitest::pixel (b, 2, 2).getARGB(), red);
    // Still hovered, but with drawHover off the overlay is left out and the hole is empty again.
    b.drawHover = false;
    EXPECT_EQ (uitest::pixel (b, 12, 12).getAlpha(), 0);
}

// This button reports on the press, so the release must only bring back the first frame. A second
// report there would make the owner act twice for one gesture.
TEST (ImageButtons, DStateButtonActsOnceOnPress)
{
    const auto strip = uitest::makeStrip ({ red, green }, 26, 26);
    Listener listener;
    QNDStateButton b (&listener, dataOf (strip), sizeOf (strip));
    b.setSize (26, 26);
    EXPECT_TRUE (b.hoverImage.isValid()) << "26-pixel frames take the 26-pixel overlay";
    {
        uitest::MouseDriver mouse (b);
        const auto at = mouse.centreOf (b);
        mouse.move (at);
        mouse.press (at);
        EXPECT_EQ (listener.clicks, 1) << "told on press";
        expectFrame (b, green, 1.0f, "pressed");
        mouse.release (at);
        EXPECT_EQ (listener.clicks, 1) << "no second click on release";
        expectFrame (b, red, 1.0f, "released");
    }
    // Frames 30 pixels wide don't fit the 26-pixel overlay, so none is set.
    const auto wide = uitest::makeStrip ({ red, green }, 30, 26);
    QNDStateButton other (nullptr, dataOf (wide), sizeOf (wide));
    EXPECT_FALSE (other.hoverImage.isValid());
}

// A click on the radio button only reports; its toggle state stays as it was, so turning it on is
// left to the owner. The picture button reports to listeners added later, not to the one passed to
// its constructor.
TEST (ImageButtons, RadioAndPictureButtonsClickWithoutChangingThemselves)
{
    const auto strip = uitest::makeStrip ({ red, green }, 26, 26);
    // Both constructors get the first listener, and only the picture gets the second. One click on
    // each must therefore leave both counts at 1.
    Listener listener, owner;
    FXRadioButton tab (&listener, dataOf (strip), sizeOf (strip));
    tab.setSize (26, 26);
    FXImageButton picture (&listener, dataOf (strip), sizeOf (strip));
    picture.setSize (26, 26);
    picture.addListener (&owner);
    juce::Component box;
    box.setSize (80, 30);
    box.addAndMakeVisible (tab);
    // Moved to x = 40 so that the two 26-pixel buttons don't overlap and each click reaches just
    // one.
    picture.setTopLeftPosition (40, 0);
    box.addAndMakeVisible (picture);
    uitest::MouseDriver mouse (box);
    mouse.click (mouse.centreOf (tab));
    EXPECT_EQ (listener.clicks, 1);
    EXPECT_FALSE (tab.getToggleState());
    expectFrame (tab, red, 1.0f, "still off");
    mouse.click (mouse.centreOf (picture));
    EXPECT_EQ (owner.clicks, 1);
    EXPECT_EQ (listener.clicks, 1) << "the constructor's listener is not used";
}

namespace
{
// Counts the requests and returns a path without writing a file. A test can change the path
// between gestures, and an empty one stands for a failed export.
struct CountingExporter : QNFileExporter
{
    juce::String generateFile() override
    {
        ++calls;
        return path;
    }
    int calls = 0;
    juce::String path = "/tmp/riff.mid";
};

struct RecordingExportButton : QNExportClickButton
{
    using QNExportClickButton::QNExportClickButton;
    // Records the path in place of a real drag out of the window, which a test could not finish on
    // its own.
    void startExternalDrag (const juce::String& p) override { drags.add (p); }
    juce::StringArray drags;
};
} // namespace

TEST (ExportButton, OneFilePerDragGestureAndNoClick)
{
    const auto strip = uitest::makeStrip ({ red, green }, 26, 26);
    // Declared before the button, which holds a pointer to it, so it is destroyed after the
    // button.
    CountingExporter exporter;
    RecordingExportButton b (&exporter, dataOf (strip), sizeOf (strip), {});
    Listener listener;
    b.addListener (&listener);
    b.setSize (26, 26);
    uitest::MouseDriver mouse (b);
    const auto at = mouse.centreOf (b);

    mouse.click (at);
    EXPECT_EQ (exporter.calls, 0) << "no drag, no file";
    EXPECT_EQ (listener.clicks, 0) << "the button never clicks";

    mouse.press (at);
    // Five moves, 6 to 30 pixels from the press, belong to one gesture. Exporting on each move
    // would give 5 calls instead of 1.
    for (int i = 1; i <= 5; ++i)
        mouse.drag (at + juce::Point<int> (i * 6, 0));
    mouse.release (at + juce::Point<int> (30, 0));
    EXPECT_EQ (exporter.calls, 1);
    EXPECT_EQ (b.drags, juce::StringArray ("/tmp/riff.mid"));

    // The exporter is still asked, which brings its count to 2, but the list of drags keeps its
    // single entry.
    exporter.path = {};
    mouse.press (at);
    mouse.drag (at + juce::Point<int> (10, 0));
    mouse.release (at + juce::Point<int> (10, 0));
    EXPECT_EQ (exporter.calls, 2);
    EXPECT_EQ (b.drags.size(), 1) << "an empty path starts no drag";
    EXPECT_EQ (listener.clicks, 0);
}

// Each part interrupts a held key in a different way, because a note-on without its note-off would
// leave the note sounding.
TEST (MidiButton, EveryQueuedNoteOnGetsItsNoteOff)
{
    const auto strip = uitest::makeStrip ({ red, green }, 26, 26);
    uitest::NullProcessor processor;
    uitest::RecordingController controller (processor);
    // Collects what was queued since the last call and empties the record, so each step is checked
    // on its own events. Calling it also makes room in the queue.
    auto events = [&] {
        controller.processProcUpdate();
        auto e = controller.events;
        controller.events.clear();
        return e;
    };
    auto expectPair = [] (const std::vector<QNMidiEvent>& e, int note, const char* what) {
        // The assertion stops this lambda when the count is wrong, so the indexing below can't run
        // past the end; the test itself goes on.
        ASSERT_EQ (e.size(), 2u) << what;
        EXPECT_EQ (e[0].status, 0x90) << what;
        // 0x90 is note-on and 0x80 note-off. The channel is compared as a separate field, so the
        // status bytes are expected without channel bits.
        EXPECT_EQ (e[1].status, 0x80) << what;
        for (const auto& ev : e)
        {
            EXPECT_EQ (ev.data1, note) << what;
            EXPECT_EQ (ev.data2, 80) << what;
            EXPECT_EQ (ev.channel, QNMIDIClickButton::channel) << what;
            EXPECT_EQ (ev.numBytes, 3) << what;
            EXPECT_EQ (ev.frameOffset, -1) << what;
        }
    };

    // Held by pointer so that it can be destroyed in the middle of a press.
    auto button = std::make_unique<QNMIDIClickButton> (&controller, 52, dataOf (strip), sizeOf (strip));
    button->setSize (26, 26);
    juce::Component page;
    page.setSize (26, 26);
    page.addAndMakeVisible (*button);
    {
        uitest::MouseDriver mouse (page);
        const auto at = mouse.centreOf (*button);

        mouse.click (at);
        expectPair (events(), 52, "press and release");

        mouse.press (at);
        page.setEnabled (false); // the page is disabled while the key is held
        // The release reaches a button that is now disabled through its parent, yet the note-off
        // is still due because the note-on went out before.
        mouse.release (at);
        expectPair (events(), 52, "disabled while held");

        mouse.press (at);
        mouse.release (at);
        EXPECT_TRUE (events().empty()) << "a disabled page queues nothing";
        page.setEnabled (true);

        mouse.press (at);
        // The note-off has to repeat the number that was started: 52 is sounding, so a note-off
        // for 64 would leave it on. The new number applies from the next press.
        button->note = 64; // the owner changes the note meanwhile
        mouse.release (at);
        expectPair (events(), 52, "note changed while held");

        mouse.press (at);
        page.removeChildComponent (button.get());
        // No release will reach the button any more, so its destruction has to queue the note-off.
        // The pair carries 64, set in the step before.
        button.reset(); // destroyed while held
        expectPair (events(), 64, "destroyed while held");
    }

    // A refused note-on owes nothing.
    QNMIDIClickButton full (&controller, 40, dataOf (strip), sizeOf (strip));
    full.setSize (26, 26);
    // Fills the queue to its capacity so that the button's own note-on is refused.
    for (int i = 0; i < QNPluginController::midiQueueCapacity; ++i)
        controller.pushMidiEvent ({});
    {
        uitest::MouseDriver mouse (full);
        mouse.press (mouse.centreOf (full));
        EXPECT_FALSE (full.isNoteOwed());
        // Empties the queue before the release. Otherwise a note-off sent by mistake could be
        // refused as well, and the check below would pass for the wrong reason.
        events();
        mouse.release (mouse.centreOf (full));
        EXPECT_TRUE (events().empty());
    }
}

TEST (PopupButtons, MenuIdsAnswersAndListeners)
{
    const auto strip = uitest::makeStrip ({ red, green }, 26, 26);
    uitest::ScriptedPrompt prompt;
    struct ReadingListener : juce::Button::Listener
    {
        // The answer is read inside the callback, which proves that chosenItem is set before
        // listeners are told. The cast relies on this listener being attached only to the pop-up
        // button below.
        void buttonClicked (juce::Button* b) override { seen.push_back (static_cast<QNPopUpClickButton*> (b)->chosenItem); }
        std::vector<int> seen;
    } listener;
    const juce::String texts[] = { "Copy", "Paste", "Clear" };
    // Menu ids count from 1 in the order of the texts, which leaves 0 for a dismissed menu. The
    // chosen item is -1 until the first answer.
    QNPopUpClickButtonV1 b (&listener, dataOf (strip), sizeOf (strip), texts, 3);
    b.setSize (26, 26);
    EXPECT_EQ (b.chosenItem, -1);
    uitest::MouseDriver mouse (b);
    prompt.nextAnswer = 2;
    mouse.click (mouse.centreOf (b));
    EXPECT_EQ (prompt.menuIds, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (prompt.menuTexts, juce::StringArray ({ "Copy", "Paste", "Clear" }));
    EXPECT_EQ (listener.seen, (std::vector<int> { 2 })) << "the listener reads the answer";
    // A dismissed menu is reported too, with 0, so a listener has to check the value before acting
    // on it.
    prompt.nextAnswer = 0;
    mouse.click (mouse.centreOf (b));
    EXPECT_EQ (listener.seen, (std::vector<int> { 2, 0 }));

    // Without texts the entries are named by their numbers, 1 to 4.
    QNPopUpClickButtonV1 numbers (nullptr, dataOf (strip), sizeOf (strip), nullptr, 4);
    numbers.setSize (26, 26);
    numbers.triggerClick();
    // triggerClick() only posts a message, so the queue has to run before the menu can have been
    // built.
    uitest::drain();
    EXPECT_EQ (prompt.menuTexts, juce::StringArray ({ "1", "2", "3", "4" }));
}

// The selector turns a menu id into an index by subtracting 1 and keeps 0 for dismissal. In
// contrast to the plain pop-up button, it tells nobody when the menu is dismissed.
TEST (PopupButtons, ImageIndexSelectorChoosesRepeatsAndIgnoresDismissal)
{
    const auto bridge = uitest::makeStrip ({ red, green }, 44, 27);
    const auto neck = uitest::makeStrip ({ blue, green }, 44, 27);
    uitest::ScriptedPrompt prompt;
    Listener listener;
    // The first frames differ, red and blue, so the colour at rest names the selected entry; green
    // means hovered for both.
    QNPopupImageIndexButton selector (&listener, { { "Bridge", QNImageControl::loadImage (dataOf (bridge), sizeOf (bridge)) },
                                                   { "Neck", QNImageControl::loadImage (dataOf (neck), sizeOf (neck)) } });
    selector.setSize (44, 27);
    EXPECT_EQ (selector.getName(), juce::String ("PopupImageIndexButton"));
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (selector)), 0) << "nothing selected: nothing drawn";
    selector.setSelectedIndex (0);
    expectFrame (selector, red, 1.0f, "bridge");

    uitest::MouseDriver mouse (selector);
    // Id 2 is the second entry, "Neck", so the selected index becomes 1.
    prompt.nextAnswer = 2;
    mouse.press (mouse.centreOf (selector));
    mouse.release (mouse.centreOf (selector));
    EXPECT_EQ (prompt.menuIds, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (selector.getSelectedIndex(), 1);
    EXPECT_EQ (listener.clicks, 1) << "told once, by the choice; the button's own click never fires";
    // The driver leaves the pointer over the button, so the resting state is set by hand before
    // the first frame is probed.
    selector.setState (juce::Button::buttonNormal);
    expectFrame (selector, blue, 1.0f, "neck");
    selector.setState (juce::Button::buttonOver);
    expectFrame (selector, green, 1.0f, "neck hovered");

    // Passes a menu result in directly, without opening a menu. Choosing the current entry again
    // must be reported, as the owner may want to repeat its action.
    selector.handleMenuResult (2);
    EXPECT_EQ (listener.clicks, 2) << "the same entry again still tells";
    selector.handleMenuResult (0);
    EXPECT_EQ (listener.clicks, 2) << "dismissed: nobody is told";
    EXPECT_EQ (selector.getSelectedIndex(), 1);

    // the rows: 130 x 22, text 28 px from the left, tick in the selected row
    const auto tick = uitest::makeStrip ({ 0x00000000, blue }, 22, 22);
    QNPopupImageIndexButton::CustomTextComponent row ("Neck", true, QNImageControl::loadImage (dataOf (tick), sizeOf (tick)), 130);
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    EXPECT_EQ (juce::Rectangle<int> (w, h), juce::Rectangle<int> (130, 22));
    row.setSize (w, h);
    EXPECT_EQ (uitest::pixel (row, 11, 11).getARGB(), blue);
}

// The label picks its frame when painted: the first at rest, the second under the pointer, the
// third while its editor is open, which takes precedence over the pointer.
TEST (ImageLabels, FramesFollowPointerAndEditing)
{
    const auto strip = uitest::makeStrip ({ red, green, blue }, 200, 26);
    FXLabelWhite field (nullptr, dataOf (strip), sizeOf (strip));
    field.setSize (200, 26);
    // A single click opens the editor, a double click has no role of its own, and losing focus
    // keeps the typed text.
    field.setEditable (true, false, false);
    juce::Component page;
    page.setSize (240, 30);
    page.addAndMakeVisible (field);
    uitest::MouseDriver mouse (page);
    // Probes near the corner, away from text and editor contents, so that the plate itself is
    // read.
    auto probe = [&] { return uitest::pixel (field, 3, 3).getARGB(); };

    // Moves the desktop's pointer directly. Point (2, 2) counts as off the field, the field's
    // centre as on it.
    juce::Desktop::setMousePosition ({ 2, 2 });
    EXPECT_EQ (probe(), red);
    juce::Desktop::setMousePosition (field.getScreenBounds().getCentre());
    EXPECT_EQ (probe(), green);
    field.showEditor();
    EXPECT_EQ (probe(), blue);
    juce::Desktop::setMousePosition ({ 2, 2 });
    EXPECT_EQ (probe(), blue) << "editing wins whatever the pointer does";
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBorder(), juce::BorderSize<int> (0));
    // The height is cut to whole pixels before the indents are derived. A font height of 15 in a
    // 26-pixel editor gives a left indent of 7 and a top indent of 5, which centres the line
    // vertically.
    const int fontHeight = (int) field.getLookAndFeel().getLabelFont (field).getHeight();
    EXPECT_EQ (editor->getLeftIndent(), fontHeight / 2);
    EXPECT_EQ (editor->getTopIndent(), (editor->getHeight() - fontHeight) / 2);
    field.hideEditor (true);

    // A 40-pixel image holds just one 26-pixel frame and is drawn; the 52-pixel one further down
    // holds two, and this label then draws nothing.
    const auto plate = uitest::makeStrip ({ red }, 26, 40);
    FXLabel tall (dataOf (plate), sizeOf (plate), "plate");
    tall.setSize (26, 26);
    EXPECT_EQ (uitest::pixel (tall, 13, 13).getARGB(), red) << "one frame is drawn whole";
    const auto twoFrames = uitest::makeStrip ({ red, green }, 26, 26);
    FXLabel two (dataOf (twoFrames), sizeOf (twoFrames), "two");
    two.setSize (26, 26);
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (two)), 0) << "two frames draw nothing";
}

// The same pixel is probed with the pointer off and on the box. It lies near the right corner, so
// text at the left can't disturb the result.
TEST (ImageLabels, SimpleComboShowsItsPlateOnlyWhereItShould)
{
    const auto two = uitest::makeStrip ({ red, green }, 100, 26);
    QNSimpleComboBox box (nullptr, dataOf (two), sizeOf (two));
    box.setSize (100, 26);
    juce::Component page;
    page.setSize (120, 30);
    page.addAndMakeVisible (box);
    uitest::MouseDriver mouse (page);
    juce::Desktop::setMousePosition ({ 2, 2 });
    EXPECT_EQ (uitest::pixel (box, 95, 3).getAlpha(), 0) << "invisible until the pointer is over it";
    juce::Desktop::setMousePosition (box.getScreenBounds().getCentre());
    EXPECT_EQ (uitest::pixel (box, 95, 3).getARGB(), red);
}

// Most widgets here pass simply by being built, sized and destroyed without a crash. Only the
// caption button and the selector are also checked for what they draw.
TEST (HostileResources, CleanFallbackWithoutTheImage)
{
    const auto good = uitest::makeStrip ({ red, green }, 26, 26);
    // Half of a valid PNG: the data starts like a real image but ends too early, so decoding fails
    // later than it does for null data.
    const juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    // Ten rows are fewer than one 26-pixel frame.
    const auto shortStrip = uitest::makeStrip ({ red }, 26, 10);
    struct Source
    {
        const char* what;
        // Points into the memory blocks above without owning them, so those blocks have to outlive
        // the table.
        const char* data;
        int size;
        int width, height;
    };
    const Source sources[] = {
        { "null data", nullptr, 0, 26, 26 },
        { "negative size", dataOf (good), -1, 26, 26 },
        { "truncated PNG", dataOf (truncated), sizeOf (truncated), 26, 26 },
        { "wrong-height strip", dataOf (shortStrip), sizeOf (shortStrip), 26, 26 },
        { "zero-size widget", dataOf (good), sizeOf (good), 0, 0 },
        { "zero-height widget", dataOf (good), sizeOf (good), 26, 0 },
    };
    for (const auto& s : sources)
    {
        SCOPED_TRACE (s.what);
        std::vector<std::unique_ptr<juce::Component>> widgets;
        // Must stay first: the caption check below casts widgets[0] to this type without testing
        // it.
        widgets.push_back (std::make_unique<QNClickButton> (nullptr, s.data, s.size, "Go"));
        widgets.push_back (std::make_unique<FXClickButton> (nullptr, s.data, s.size, true));
        widgets.push_back (std::make_unique<FXClickTextButton> (nullptr, s.data, s.size));
        widgets.push_back (std::make_unique<QNSimpleStateButton> (nullptr, s.data, s.size));
        widgets.push_back (std::make_unique<QNDStateButton> (nullptr, s.data, s.size));
        widgets.push_back (std::make_unique<FXRadioButton> (nullptr, s.data, s.size));
        widgets.push_back (std::make_unique<FXImageButton> (nullptr, s.data, s.size));
        widgets.push_back (std::make_unique<QNStateIndicator> (s.data, s.size));
        widgets.push_back (std::make_unique<FXLabel> (s.data, s.size, "l"));
        widgets.push_back (std::make_unique<QNSimpleComboBox> (nullptr, s.data, s.size));
        for (auto& w : widgets)
        {
            w->setSize (s.width, s.height);
            // Only buttons have states to step through; for the other widgets the cast gives null
            // and the loop is skipped.
            if (auto* b = dynamic_cast<juce::Button*> (w.get()))
                for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
                {
                    b->setState (state);
                    b->setToggleState (state == juce::Button::buttonDown, juce::dontSendNotification);
                    // A snapshot needs an area, so for widgets with a side of 0 only the state
                    // changes are exercised.
                    if (s.width > 0 && s.height > 0)
                        uitest::snapshot (*w);
                }
        }
        // the caption still draws over a missing picture
        if (s.width > 0 && s.height > 0 && juce::String (s.what) != "wrong-height strip")
        {
            auto* caption = static_cast<QNClickButton*> (widgets[0].get());
            // Widened from 26 to 40 pixels to give the caption room; white text then stands out
            // against the transparent background.
            caption->setSize (40, 26);
            caption->textColour = juce::Colours::white;
            EXPECT_GT (uitest::countVisible (uitest::snapshot (*caption)), 0);
            EXPECT_EQ (uitest::pixel (*caption, 1, 1).getAlpha(), 0) << "nothing of the picture";
        }
    }
    // a bad selection index or a null picture in the selector draws nothing
    QNPopupImageIndexButton selector (nullptr, { { "A", juce::Image() } });
    selector.setSize (44, 27);
    for (int index : { -1, 0, 1, 99 })
    {
        selector.setSelectedIndex (index);
        EXPECT_EQ (uitest::countVisible (uitest::snapshot (selector)), 0) << index;
    }
    // Id 7 would mean index 6 in a list of one, so a menu result has to be tolerated beyond the
    // end as well.
    selector.handleMenuResult (7);
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (selector)), 0);
}
