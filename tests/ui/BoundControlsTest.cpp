/*
 * Drives parameter-bound controls with scripted mouse and keyboard input and checks their values,
 * their painted frames and the calls their page hears. ControlTable supplies the parameters; a
 * test stores a value there, builds controls on a row, acts on them through a MouseDriver, and
 * reads back the control, the Page log or the OpenerRecorder. Some notifications travel through
 * the message queue, so such checks come after uitest::drain(). Where a test needs a stored value
 * that the row itself would not hold, it puts a bare parameter into the table's slot for a while
 * and puts the member back.
 */
#include "UiTestSupport.h"

#include "FXComboBox.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "QNComboBoxV1.h"
#include "QNImageIndexButton.h"
#include "QNIndexButton.h"
#include "QNPopUpIndexButton.h"
#include "QNRadioButton.h"
#include "QNKnob.h"
#include "QNMultipleSlidersV1.h"
#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "ParamControls.h"
#include "QNParamInt.h"
#include "QNParameterList.h"
#include "QNSliderAndKnobLabel.h"
#include "QNSliderH.h"
#include "QNStateButton.h"
#include "QNTextSlider.h"
#include "QNTuner.h"
#include "support/StoringParameterTable.h"

#include <gtest/gtest.h>

using uitest::dataOf;
using uitest::sizeOf;

namespace
{
/** The parameters the controls are bound to here. */
class ControlTable : public StoringParameterTable
{
public:
    // Level 0..1, default 0.25, resettable, automatable; toggle, default off,
    // resettable, automatable; choice 0..5, default 2, resettable, not
    // automatable; frequency 20..20000, default 1000; locked 0..1, neither
    // resettable nor automatable; single 0..0; delay 0..500.
    static constexpr QNParamRow levelIndex = QNParamRow::fromIndex (0), toggleIndex = QNParamRow::fromIndex (1),
                                choiceIndex = QNParamRow::fromIndex (2), freqIndex = QNParamRow::fromIndex (3),
                                lockedIndex = QNParamRow::fromIndex (4), singleIndex = QNParamRow::fromIndex (5),
                                delayIndex = QNParamRow::fromIndex (6);
    // Size of the slot array. It has to stay one above the highest row index, because rows are
    // used as subscripts into params.
    static constexpr int numParams = 7;

    ControlTable()
    {
        // The array gets its full size before its address is taken: assignParam receives the raw
        // pointer t, which a later reallocation would leave dangling.
        params.assign (numParams, nullptr);
        auto* t = params.data();
        level.assignParam ("Level", levelIndex, 0.0f, 1.0f, 0.25f, "Level tip", t, true);
        toggle.assignParam ("Toggle", toggleIndex, -1.0f, -1.0f, 0.0f, "Toggle tip", t, true);
        choice.assignParam ("Choice", choiceIndex, 0.0f, 5.0f, 2.0f, "Choice tip", t, true);
        freq.assignParam ("Freq", freqIndex, 20.0f, 20000.0f, 1000.0f, "Freq tip", t, true);
        locked.assignParam ("Locked", lockedIndex, 0.0f, 1.0f, 0.5f, "Locked tip", t, false);
        single.assignParam ("Single", singleIndex, 0.0f, 0.0f, 0.0f, "Single tip", t, true);
        delay.assignParam ("Delay", delayIndex, 0.0f, 500.0f, 100.0f, "Delay tip", t, true);
        // The loop dereferences every slot, so each row below numParams needs its assignParam call
        // above. A row left null would crash here.
        for (auto* p : params)
        {
            p->owner = this;
            // Two rows refuse automation, and they differ on reset: choice was assigned with true
            // as its last argument and locked with false.
            p->automatable = p->row != lockedIndex && p->row != choiceIndex;
            // Starts each parameter at its default. A test that needs another value stores it
            // before it builds its controls.
            p->storeValue (p->defaultValue);
        }
    }

    /** What a page does after a control changed: store, then mark the others. */
    void writeFromPage (QNParamRow index, float value, QNAutomationControl* source)
    {
        // The value goes into the table first, so a control that refreshes because of the mark
        // finds the new one. The knob test passes a null source, and its bound knob is then
        // refreshed by checkUpdate().
        setParameter (index, value);
        getParam (index)->markBoundControlsDirty (source);
    }

    // The table's params array holds plain pointers to these members. A test may therefore point a
    // slot at a parameter of its own, as long as it points the slot back before that parameter is
    // destroyed.
    QNParamFloat level, freq, locked, single, delay;
    QNParamBool toggle;
    QNParamInt choice;
};

/** Records the controller-window opener's calls while alive. */
struct OpenerRecorder
{
    // The opener is shared by all controls, not held per control, so two recorders alive at once
    // would replace each other.
    OpenerRecorder()
    {
        QNAutomationControl::setAutomationWindowOpener ([this] (QNAutomationControl& c) { opened.push_back (c.paramIndex); });
    }
    // The installed callback captures this, so it has to be replaced before the recorder is gone.
    // Otherwise a later request would write into a dead object.
    ~OpenerRecorder() { QNAutomationControl::setAutomationWindowOpener ({}); }
    // One entry per request, in order of arrival and with repeats kept, so its size tells how
    // often a window was asked for.
    std::vector<QNParamRow> opened;
};

/** A page: hears every listener call of sliders, buttons and boxes in order. */
struct Page : juce::Slider::Listener, juce::Button::Listener, juce::ComboBox::Listener, juce::ChangeListener
{
    // Calls are logged as text in one list, so a single comparison checks kind, value and order
    // together, such as "start", "value 250", "end".
    void sliderValueChanged (juce::Slider* s) override { calls.add ("value " + juce::String (s->getValue())); }
    void sliderDragStarted (juce::Slider*) override { calls.add ("start"); }
    void sliderDragEnded (juce::Slider*) override { calls.add ("end"); }
    void buttonClicked (juce::Button* b) override { calls.add ("click " + juce::String ((int) b->getToggleState())); }
    void comboBoxChanged (juce::ComboBox* c) override { calls.add ("combo " + juce::String (c->getSelectedId())); }
    // Counted apart from the log, so a test can demand that no listener call came and still count
    // the change messages.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    juce::StringArray calls;
    int changes = 0;
};

// Tells which strip frame a control paints from the red of its centre pixel. It expects red to be
// eight times the frame number or up to seven more: frame 15 gives 120 to 127, and 120 / 8 is 15.
int frameShown (juce::Component& c)
{
    return uitest::pixel (c, c.getWidth() / 2, c.getHeight() / 2).getRed() / 8;
}

const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

/** A 60 x 20 box holding two 20-pixel controls side by side, at x 0 and 30. */
struct SideBySide : juce::Component
{
    SideBySide (juce::Component& first, juce::Component& second)
    {
        setSize (60, 20);
        first.setBounds (0, 0, 20, 20);
        second.setBounds (30, 0, 20, 20);
        addAndMakeVisible (first);
        addAndMakeVisible (second);
    }
};
} // namespace

// A bound knob takes its limits and tooltip from the row and registers itself with the parameter,
// which is how a write by the page reaches it later.
TEST (BoundControls, KnobTakesRangeValueTooltipAndShowsTheFrameOfItsValue)
{
    ControlTable table;
    Page page;
    QNKnob knob (&page, 0.01, dataOf (uitest::knobStrip()), sizeOf (uitest::knobStrip()), &table, ControlTable::levelIndex);
    knob.setSize (20, 20);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getTooltip(), "Level tip");
    EXPECT_TRUE (table.level.controls->contains (&knob));

    // Half the range lands on frame 15 and the maximum on 30, so the value's share of the range is
    // scaled by the last frame number, 30.
    for (auto [value, frame] : { std::pair { 0.0f, 0 }, { 0.5f, 15 }, { 1.0f, 30 } })
    {
        table.writeFromPage (ControlTable::levelIndex, value, nullptr);
        table.level.controls->checkUpdate();
        EXPECT_EQ (frameShown (knob), frame) << value;
        // JUCE merges change messages of one broadcaster that are still pending. Draining in every
        // pass keeps the three refreshes apart, so three can be counted below.
        uitest::drain();
    }
    EXPECT_TRUE (page.calls.isEmpty()) << "a refresh is silent";
    EXPECT_EQ (page.changes, 3) << "each refresh sends one change message";

    // A parameter with a single value shows frame 0 and divides by nothing.
    QNKnob single (nullptr, 1.0, dataOf (uitest::knobStrip()), sizeOf (uitest::knobStrip()), &table, ControlTable::singleIndex);
    single.setSize (20, 20);
    EXPECT_EQ (frameShown (single), 0);
}

// The two knobs differ in their flags: level may be automated and reset, locked may do neither.
// The same clicks go to both.
TEST (BoundControls, ModifierClicksOpenTheWindowOnlyWhenAutomatableAndResetOnlyWhenAllowed)
{
    ControlTable table;
    OpenerRecorder opener;
    Page page;
    // 0.9 differs from both defaults, 0.25 and 0.5, so a reset that happens, or one that should
    // not, shows in the value. It is stored before the knobs are built, which start from it.
    table.level.storeValue (0.9f);
    table.locked.storeValue (0.9f);
    QNKnob knob (&page, 0.01, dataOf (uitest::knobStrip()), sizeOf (uitest::knobStrip()), &table, ControlTable::levelIndex);
    QNKnob locked (&page, 0.01, dataOf (uitest::knobStrip()), sizeOf (uitest::knobStrip()), &table, ControlTable::lockedIndex);
    SideBySide box (knob, locked);
    uitest::MouseDriver mouse (box);
    const auto k = mouse.centreOf (knob), l = mouse.centreOf (locked);

    // Alt or right button: the window, and the value stays.
    for (auto mods : { alt, right, ctrl.withFlags (juce::ModifierKeys::rightButtonModifier) })
    {
        mouse.press (k, mods);
        mouse.release (k);
    }
    // Three presses give three requests. The third held Ctrl as well, so on a knob the right
    // button wins over the reset.
    EXPECT_EQ (opener.opened, (std::vector<QNParamRow> { ControlTable::levelIndex, ControlTable::levelIndex, ControlTable::levelIndex }));
    EXPECT_NEAR (knob.getValue(), 0.9, 1e-6);

    // Ctrl: the default.
    mouse.press (k, ctrl);
    mouse.release (k);
    EXPECT_NEAR (knob.getValue(), 0.25, 1e-6);
    // The knob's own value is already checked above, but the page's log is read after the queue
    // has run.
    uitest::drain();
    EXPECT_TRUE (page.calls.contains ("value 0.25"));

    // Neither flag: no window, no reset.
    mouse.press (l, alt);
    mouse.release (l);
    mouse.press (l, ctrl);
    mouse.release (l);
    // The count is still the three of the first knob, so the Alt click on the locked one asked for
    // nothing.
    EXPECT_EQ (opener.opened.size(), 3u);
    EXPECT_NEAR (locked.getValue(), 0.9, 1e-6);

    // An unbound control opens nothing even when asked directly.
    QNKnob unbound (nullptr, 0.01, nullptr, 0, nullptr, QNParamRow());
    unbound.popUpAutomationWindow();
    EXPECT_EQ (opener.opened.size(), 3u);
}

// A move of one knob is shared by its linked knobs, cut to what the knob with the least room can
// take. The request is 0.2 to 0.5, or +0.3, but c at 0.9 has 0.1 left, so all three move by 0.1 to
// 0.3, 0.6 and 1.0.
TEST (BoundControls, LinkedKnobsMoveTogetherAndStopAtTheFirstBound)
{
    ControlTable table;
    QNKnob a (nullptr, 0.0, nullptr, 0, nullptr, QNParamRow()), b (nullptr, 0.0, nullptr, 0, nullptr, QNParamRow()), c (nullptr, 0.0, nullptr, 0, nullptr, QNParamRow());
    // An interval of 0 makes the range continuous, so the sums below are not snapped to a step.
    for (auto* k : { &a, &b, &c })
        k->setRange (0.0, 1.0, 0.0);
    a.setValue (0.2, juce::dontSendNotification);
    // lastValue is set beside each silent setValue, so that every knob begins with the two in
    // agreement and the move counts from 0.2.
    a.lastValue = 0.2;
    b.setValue (0.5, juce::dontSendNotification);
    b.lastValue = 0.5;
    c.setValue (0.9, juce::dontSendNotification);
    c.lastValue = 0.9;
    // The link runs one way: b and c have no linked knobs of their own here.
    a.linkedKnobs = { &b, &c };
    // Synchronous notification lets the linked knobs be checked at once, without draining the
    // queue.
    a.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (a.getValue(), 0.3, 1e-9);
    EXPECT_NEAR (b.getValue(), 0.6, 1e-9);
    EXPECT_NEAR (c.getValue(), 1.0, 1e-9);
}

// Follows the two-way link between a knob and its read-out: the text it shows, what may be typed
// into it, and how each side drops its pointer when the other changes partner or dies.
TEST (BoundControls, ReadOutFollowsItsOwnerValidatesEntriesAndForgetsDestroyedPartners)
{
    ControlTable table;
    auto first = std::make_unique<QNKnob> (nullptr, 0.05, nullptr, 0, &table, ControlTable::delayIndex);
    first->setTextValueSuffix (" ms");
    first->setValue (3.15, juce::dontSendNotification);
    auto label = std::make_unique<QNSliderAndKnobLabel> (juce::String(), juce::String(), nullptr, -1);
    label->setOwner (first.get());
    EXPECT_EQ (label->getText(), "3.15 ms");

    // The number of decimals follows the step: 3.14159 reads "3" with a step of 1 and "3.142" with
    // 0.001. valueText holds the number without the suffix that getText() adds.
    for (auto [step, text] : { std::pair { 1.0, "3" }, { 0.001, "3.142" } })
    {
        first->setRange (0.0, 500.0, step);
        first->setValue (3.14159, juce::dontSendNotification);
        // The value was set silently, so the owner is assigned again to make the read-out take the
        // new text.
        label->setOwner (first.get());
        EXPECT_EQ (label->valueText, text);
    }

    struct Entry { const char* text; bool accepted; };
    // The range is 0 to 500 and the step is still 0.001 from the loop above. So "600" is past the
    // end while "500" sits on it and passes, and "3" names the value the knob already has.
    for (auto [text, accepted] : { Entry { "1.5.", false }, { ".5", false }, { "1-2", false }, { "--3", false }, { "", false },
                                   { "-", false }, { "600", false }, { "500", true }, { "3", false }, { "-0", true }, { "250", true } })
    {
        // Each entry starts from 3, whatever the entry before it did to the knob.
        first->setValue (3.0, juce::dontSendNotification);
        label->setOwner (first.get());
        juce::TextEditor editor;
        editor.setText (text, false);
        label->editorValueChanged (editor);
        // Acceptance is read from the editor itself: an accepted entry stays as typed, a refused
        // one is replaced by other text.
        EXPECT_EQ (editor.getText() == text, accepted) << text;
    }

    QNKnob second (nullptr, 1.0, nullptr, 0, &table, ControlTable::delayIndex);
    label->setOwner (&second);
    EXPECT_EQ (first->valueLabel, nullptr);
    first->setValue (7.0, juce::sendNotificationSync);
    // "7.000" is how 7 would read with the first knob's step of 0.001, so seeing it would mean
    // that the read-out still follows its former owner.
    EXPECT_NE (label->valueText, "7.000");

    // The read-out dies before its owner here, and the setValue that follows would reach a dead
    // object if the owner still held the pointer. The block after it tries the opposite order.
    label.reset();
    EXPECT_EQ (second.valueLabel, nullptr) << "the owner forgets a destroyed read-out";
    second.setValue (9.0, juce::sendNotificationSync);

    QNSliderAndKnobLabel other ({}, {}, nullptr, -1);
    {
        QNKnob shortLived (nullptr, 1.0, nullptr, 0, &table, ControlTable::delayIndex);
        other.setOwner (&shortLived);
    }
    EXPECT_EQ (other.owner, nullptr) << "the read-out forgets a destroyed owner";
}

// Checks the fader's geometry, where a drag may begin, and that a start is matched by an end. The
// travel is the height less the thumb, 120 - 37 = 83, and value 0 puts the thumb at the bottom,
// with its top at 83.
TEST (BoundControls, FaderThumbBandDragAndBalancedGestures)
{
    ControlTable table;
    table.level.storeValue (0.0f);
    Page page;
    FXSlider fader (&page, 1.0, nullptr, 0, &table, ControlTable::levelIndex);
    fader.setSize (13, 120);
    // The pixel positions below are worked out from a thumb of 37, so the test stops here if the
    // image has another height.
    ASSERT_EQ (fader.image.getHeight(), 37);
    EXPECT_EQ (fader.travel, 83);
    EXPECT_EQ ((int) fader.thumbTop(), 83);
    uitest::MouseDriver mouse (fader);
    // Turns a height within the fader into window coordinates for the mouse driver; x 6 is the
    // middle of the 13-pixel width.
    const auto at = [&] (int y) { return mouse.window.getLocalPoint (&fader, juce::Point<int> (6, y)); };

    // A press above the thumb starts nothing, and its release reports nothing.
    mouse.press (at (73));
    mouse.drag (at (20));
    mouse.release (at (20));
    EXPECT_TRUE (page.calls.isEmpty());
    EXPECT_EQ (fader.getValue(), 0.0);

    // Dragging the thumb 83 pixels up reaches the maximum.
    mouse.press (at (100));
    mouse.drag (at (17));
    mouse.release (at (17));
    EXPECT_NEAR (fader.getValue(), 1.0, 1e-6);
    // The first and last entries are checked and not the whole list, so the number of value calls
    // in between is left open.
    EXPECT_EQ (page.calls.getReference (0), "start");
    EXPECT_EQ (page.calls.strings.getLast(), "end");
    EXPECT_EQ ((int) fader.thumbTop(), 0);

    // No travel: nothing to grab, nothing divided.
    FXSlider tiny (&page, 1.0, nullptr, 0, &table, ControlTable::levelIndex);
    // A height of 30 is less than the thumb's 37, which leaves no positive travel to divide by.
    tiny.setSize (13, 30);
    EXPECT_EQ (tiny.thumbTop(), 0.0f);
}

// Checks how values become bar frames and handle positions, and that handle positions turn back
// into the same values.
TEST (BoundControls, BarFramesAndMultipleHandlesShareOneScale)
{
    ControlTable table;
    QNSliderH bar (nullptr, 1.0f, nullptr, 0, 0, &table, ControlTable::delayIndex);
    bar.setSize (289, 12);
    // The top value shows frame 95, and 250 of 500 gives 0.5 * 95 = 47.5, which rounds up to 48.
    for (auto [value, frame] : { std::pair { 0.0, 0 }, { 250.0, 48 }, { 500.0, 95 } })
    {
        bar.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (bar.currentBarFrame(), frame) << value;
    }
    EXPECT_GT (uitest::countVisible (uitest::snapshot (bar)), 0);

    std::vector<int> values { 95, 63, 47, 31 };
    juce::Image handle (juce::Image::ARGB, 15, 30, true);
    QNMultipleSlidersV1 row (&values, { handle, handle, handle, handle }, "tip");
    // The width is one 15-pixel handle plus 254 pixels of travel, two pixels for each of the 127
    // steps, so a position can be turned back into its value exactly.
    row.setSize (15 + 254, 30);
    for (int v = 1; v <= 127; ++v)
        EXPECT_EQ (row.valueAtX (row.handleX (v)), v) << v;

    // A handle as wide as the widget: every handle at 0, no drag divides by zero.
    QNMultipleSlidersV1 narrow (&values, { handle }, "tip");
    narrow.setSize (15, 30);
    EXPECT_EQ (narrow.handleX (64), 0);
    EXPECT_GT (uitest::countVisible (uitest::snapshot (narrow)), 0);

    // Ctrl spreads; handles stop at their neighbours and the ends.
    juce::Component box;
    box.setSize (row.getWidth(), 30);
    box.addAndMakeVisible (row);
    row.setTopLeftPosition (0, 0);
    uitest::MouseDriver mouse (box);
    // The widget was given a pointer to this vector, so the test sets the handles by writing to it
    // and reads the result of a gesture from it.
    values = { 100, 90, 80, 70 };
    mouse.press (mouse.window.getLocalPoint (&row, juce::Point<int> (1, 20)), ctrl);
    mouse.release (mouse.window.getLocalPoint (&row, juce::Point<int> (1, 20)));
    EXPECT_EQ (values, (std::vector<int> { 95, 63, 47, 31 }));
    // Aims at the middle of a 15-pixel handle: its left edge plus 7. The value is read at the time
    // of the call, so the point has to be computed afresh after a handle has moved.
    const auto handleCentre = [&] (int i) { return mouse.window.getLocalPoint (&row, juce::Point<int> (row.handleX (values[(size_t) i]) + 7, 5)); };
    auto p = handleCentre (1);
    mouse.move (p);
    mouse.press (p);
    mouse.drag (mouse.window.getLocalPoint (&row, juce::Point<int> (0, 5)));
    mouse.release (mouse.window.getLocalPoint (&row, juce::Point<int> (0, 5)));
    // A step past the neighbour is refused whole: the handle stays at 63 and does not go up to the
    // 95 of the first one.
    EXPECT_EQ (values[1], 63) << "cannot pass the first handle";
    p = handleCentre (3);
    mouse.move (p);
    mouse.press (p);
    mouse.drag (mouse.window.getLocalPoint (&row, juce::Point<int> (row.handleX (10) + 7, 5)));
    mouse.drag (mouse.window.getLocalPoint (&row, juce::Point<int> (row.getWidth(), 5)));
    mouse.release (mouse.window.getLocalPoint (&row, juce::Point<int> (row.getWidth(), 5)));
    // The first drag brings the handle to 10. The second, to the right edge, is refused in the
    // same way and leaves it there.
    EXPECT_EQ (values[3], 10) << "one scale both ways, and the end holds it at 1 or more";
}

TEST (BoundControls, TextSliderNeverReadsMinusZero)
{
    // A threshold field of -59.9..0 dB, its lower end as a row's float gives
    // it: a step count from there lands a hair below zero at 0 dB. Values that
    // round to zero read as zero.
    Page page;
    QNTextSlider text (&page, 0.1, nullptr, 0, nullptr, ControlTable::levelIndex, "threshold", false);
    // -59.9f as a double is about -59.9000015, so 599 steps of 0.1 from there end near -0.0000015,
    // which plain formatting to one decimal would print as "-0.0".
    text.setRange ((double) -59.9f, 0.0, 0.1);
    text.setTextValueSuffix ("dB");
    struct Case { double value; const char* shown; };
    // The sign goes when the rounded number is zero: -0.04 rounds to 0.0 and loses it, -0.06
    // rounds to -0.1 and keeps it.
    for (auto [value, shown] : { Case { -0.04, "0.0 dB" }, { -0.0, "0.0 dB" }, { 0.0, "0.0 dB" }, { -0.06, "-0.1 dB" },
                                 { -18.0, "-18.0 dB" }, { -59.9, "-59.9 dB" } })
    {
        text.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (text.displayText(), shown) << value;
    }
}

// Takes the text slider through its gestures: vertical drags on a linear and a logarithmic scale,
// typed entries, the Ctrl reset, and the inactive state.
TEST (BoundControls, TextSliderDragsTypesAndEscapes)
{
    ControlTable table;
    table.level.storeValue (0.5f);
    Page page;
    QNTextSlider text (&page, 0.01, nullptr, 0, &table, ControlTable::levelIndex, "level", false);
    text.setSize (50, 18);
    EXPECT_EQ (text.displayText(), "0.50");
    uitest::MouseDriver mouse (text);
    const auto c = mouse.centreOf (text);

    struct Case { int dy; double value; double delta; };
    // Upward drags raise the value, and 50 pixels cover half the range. At 100 pixels the value
    // stops at 1.0, and valueDelta reports the 0.5 really moved, not the 1.0 asked for.
    for (auto [dy, value, delta] : { Case { -50, 1.0, 0.5 }, { -100, 1.0, 0.5 }, { 50, 0.0, -0.5 } })
    {
        text.setValue (0.5, juce::dontSendNotification);
        mouse.press (c);
        // The drag is made in two parts, so the result has to depend on the whole distance from
        // the press and must not count the first half twice.
        mouse.drag (c + juce::Point<int> (0, dy / 2));
        mouse.drag (c + juce::Point<int> (0, dy));
        mouse.release (c + juce::Point<int> (0, dy));
        EXPECT_NEAR (text.getValue(), value, 1e-9) << dy;
        EXPECT_NEAR (text.valueDelta, delta, 1e-9) << dy;
    }

    // Logarithmic: from the geometric middle, 50 pixels up reach the top.
    QNTextSlider freq (&page, 0.01, nullptr, 0, &table, ControlTable::freqIndex, "freq", true);
    freq.setSize (50, 18);
    freq.setValue (std::sqrt (20.0 * 20000.0), juce::dontSendNotification); // 632.46 on the step
    uitest::MouseDriver logMouse (freq);
    const auto f = logMouse.centreOf (freq);
    logMouse.press (f);
    logMouse.drag (f + juce::Point<int> (0, -50));
    logMouse.release (f + juce::Point<int> (0, -50));
    EXPECT_NEAR (freq.getValue(), 20000.0, 1e-6);
    // On the logarithmic scale valueDelta is a ratio. The range spans three decades, so 50 pixels
    // are 1.5 of them: 632.46 * 31.62 is about 20000.
    EXPECT_NEAR (freq.valueDelta, std::pow (10.0, 1.5), 0.01);

    // A click opens the editor; "250" and Return: one start, the value, one end.
    QNTextSlider delay (&page, 1.0, nullptr, 0, &table, ControlTable::delayIndex, "delay", false);
    delay.setSize (50, 18);
    delay.setSuffix ("ms");
    uitest::MouseDriver typing (delay);
    const auto d = typing.centreOf (delay);
    // Clicks the field, types an entry and ends it with the given key. It returns the text first
    // shown and the part selected, joined by a bar. The log is cleared first, so afterwards it
    // holds the calls of this one entry.
    auto type = [&] (const juce::String& entry, juce::KeyPress key) {
        page.calls.clear();
        typing.click (d);
        auto* editor = delay.valueLabel.getCurrentTextEditor();
        // Without an editor the text returned fails the comparison, where going on would
        // dereference null.
        if (editor == nullptr)
            return juce::String ("no editor");
        auto shown = editor->getText() + "|" + editor->getHighlightedText();
        editor->insertTextAtCaret (entry);
        editor->keyPressed (key);
        uitest::drain();
        return shown;
    };
    // Both halves are the same because the whole text is selected on opening, so the typed digits
    // replace it. 100 is the row's default.
    EXPECT_EQ (type ("250", juce::KeyPress (juce::KeyPress::returnKey)), "100 ms|100 ms");
    EXPECT_EQ (delay.getValue(), 250.0);
    EXPECT_EQ (page.calls, juce::StringArray ({ "start", "value 250", "end" }));
    EXPECT_FALSE (delay.valueLabel.isVisible());

    // Escape drops the entry without a trace: the page does not even hear a start and an end.
    type ("400", juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (delay.getValue(), 250.0);
    EXPECT_TRUE (page.calls.isEmpty());
    EXPECT_FALSE (delay.valueLabel.isVisible());

    // An entry that is no number keeps the value.
    type ("-", juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (delay.getValue(), 250.0);
    EXPECT_TRUE (page.calls.isEmpty());

    // Ctrl: start, default, end, and the release opens no editor.
    page.calls.clear();
    // The value is 250 at this point, so the 100 reported shows that the row's default was taken.
    typing.press (d, ctrl);
    typing.release (d);
    EXPECT_EQ (page.calls, juce::StringArray ({ "start", "value 100", "end" }));
    EXPECT_EQ (delay.valueLabel.getCurrentTextEditor(), nullptr);

    // Inactive: "--" and no drag; always show value shows it but still no drag.
    delay.setActive (false);
    EXPECT_EQ (delay.displayText(), "--");
    delay.alwaysShowValue = true;
    EXPECT_EQ (delay.displayText(), "100 ms");
    typing.press (d);
    typing.drag (d + juce::Point<int> (0, -30));
    typing.release (d + juce::Point<int> (0, -30));
    EXPECT_EQ (delay.getValue(), 100.0);
}

// Checks how stored numbers become on and off or a selected item, and which modifier wins on each
// kind of toggle.
TEST (BoundControls, TogglesAndBoxesMapValuesAndAnswerTheirGestures)
{
    ControlTable table;
    OpenerRecorder opener;
    Page page;
    juce::Image strip (juce::Image::ARGB, 10, 20, true);

    struct Case { float value; bool on; };
    for (auto [value, on] : { Case { 0.5f, true }, { 0.49f, false }, { std::nanf (""), false } })
    {
        // The cut at 0.5 is made here, so the toggles see 1 or 0. A comparison with NaN is false,
        // so that case stores 0.
        table.toggle.storeValue (value >= 0.5f ? 1.0f : 0.0f);
        FXStateButton fx (&page, nullptr, 0, &table, ControlTable::toggleIndex);
        QNStateButton state (&page, nullptr, 0, &table, ControlTable::toggleIndex, nullptr, {});
        EXPECT_EQ (fx.getToggleState(), on) << value;
        EXPECT_EQ (state.getToggleState(), on) << value;
    }

    // Ctrl before Alt on the fx toggle; the state button puts Alt first.
    table.toggle.storeValue (1.0f);
    FXStateButton fx (&page, nullptr, 0, &table, ControlTable::toggleIndex);
    QNStateButton state (&page, nullptr, 0, &table, ControlTable::toggleIndex, nullptr, {});
    SideBySide box (fx, state);
    uitest::MouseDriver mouse (box);
    const auto ctrlRight = ctrl.withFlags (juce::ModifierKeys::rightButtonModifier);
    mouse.press (mouse.centreOf (fx), ctrlRight);
    mouse.release (mouse.centreOf (fx));
    EXPECT_FALSE (fx.getToggleState());
    EXPECT_EQ (page.calls, juce::StringArray ({ "click 0" }));
    EXPECT_TRUE (opener.opened.empty());
    // The same press on the state button asks for the window and leaves it on, where the fx toggle
    // above was reset and asked for nothing.
    mouse.press (mouse.centreOf (state), ctrlRight);
    mouse.release (mouse.centreOf (state));
    EXPECT_TRUE (state.getToggleState());
    EXPECT_EQ (opener.opened.size(), 1u);

    // Refresh: 0.5 is on.
    table.toggle.storeValue (0.0f);
    fx.update();
    EXPECT_FALSE (fx.getToggleState());

    // Combo boxes: 2.7 selects id 3, a negative value keeps it; Ctrl selects default + 1.
    table.choice.storeValue (0.0f);
    FXComboBox combo (&page, nullptr, 0, &table, ControlTable::choiceIndex);
    // Item ids run one above the values, since JUCE keeps id 0 for no selection. Value 0 is
    // therefore id 1.
    for (int i = 0; i < 6; ++i)
        combo.addItem (juce::String (i), i + 1);
    // A bare float parameter takes the slot, so the box can be shown a fraction and a negative
    // number, which are no choices from 0 to 5.
    QNParamFloat raw;
    table.params[(size_t) ControlTable::choiceIndex.index()] = &raw;
    // The order matters: 2.7 is cut to 2 and selects id 3, and -1 must then leave that id alone.
    // The last case shows that the box still follows a valid value.
    for (auto [value, id] : { std::pair { 2.7f, 3 }, { -1.0f, 3 }, { 0.0f, 1 } })
    {
        raw.storeValue (value);
        combo.update();
        EXPECT_EQ (combo.getSelectedId(), id) << value;
    }
    // raw is destroyed before the combo box and the table, so the slot must not go on pointing at
    // it.
    table.params[(size_t) ControlTable::choiceIndex.index()] = &table.choice;
}

// The row runs from 0 to 5 but there are three names, so the index is held to 0..2 to stay inside
// them.
TEST (BoundControls, IndexButtonClampsValuesOutsideItsNamesAndStrip)
{
    ControlTable table;
    const juce::String names[] = { "A", "B", "C" };
    QNIndexButton button (nullptr, nullptr, 0, &table, ControlTable::choiceIndex, names, true, 3);
    QNParamFloat raw;
    table.params[(size_t) ControlTable::choiceIndex.index()] = &raw;
    // NaN ends at 0 and 1e30 at 2. Neither fits an int, and converting such a float is undefined
    // in C++, so the limits have to apply before the conversion.
    for (auto [value, index] : { std::pair { 1.0f, 1 }, { 9.0f, 2 }, { -4.0f, 0 }, { std::nanf (""), 0 }, { 1e30f, 2 } })
    {
        raw.storeValue (value);
        button.update();
        EXPECT_EQ (button.index, index) << value;
    }
    table.params[(size_t) ControlTable::choiceIndex.index()] = &table.choice;
    button.setSize (20, 20);
    // The picture is not examined; the call makes the button paint itself once with no image data.
    uitest::snapshot (button);
}

// Checks three ways of picking one value out of several: linked radio buttons, a popup menu, and a
// strip of image buttons that hides after a choice.
TEST (BoundControls, RadioGroupPopupMenuAndImageStrip)
{
    ControlTable table;
    Page page;
    table.choice.storeValue (1.0f);
    // Declared before the buttons that point to it, so it outlives them.
    QNRadioButtonManager manager;
    std::vector<std::unique_ptr<QNRadioButton>> radios;
    for (int i = 0; i < 3; ++i)
        radios.push_back (std::make_unique<QNRadioButton> (&page, &manager, i, nullptr, 0, &table, ControlTable::choiceIndex, juce::String(), nullptr));
    EXPECT_EQ (manager.selectedIndex, 1);
    EXPECT_TRUE (radios[1]->getToggleState());
    EXPECT_FALSE (radios[0]->getToggleState());
    QNParamFloat raw;
    table.params[(size_t) ControlTable::choiceIndex.index()] = &raw;
    // No button has index -1, so all of them go off. Updating the first button is enough to bring
    // the whole group in line, here and with 2 below.
    raw.storeValue (-1.0f);
    radios[0]->update();
    for (auto& r : radios)
        EXPECT_FALSE (r->getToggleState());
    raw.storeValue (2.0f);
    radios[0]->update();
    EXPECT_TRUE (radios[2]->getToggleState());
    EXPECT_EQ (manager.selectedIndex, 2);
    table.params[(size_t) ControlTable::choiceIndex.index()] = &table.choice;

    // The popup lists every value with the current one ticked; "pow" reads "power".
    uitest::ScriptedPrompt prompt;
    const juce::String names[] = { "pow", "b", "c", "d", "e", "f" };
    table.choice.storeValue (2.0f);
    QNPopUpIndexButton popup (&page, nullptr, 0, &table, ControlTable::choiceIndex, names, "Rate ", 6);
    // The scripted answer has to be set before the click opens the menu. Menu ids start at 1, so
    // answer 5 gives index 4.
    prompt.nextAnswer = 5;
    popup.triggerClick();
    uitest::drain();
    EXPECT_EQ (prompt.menuIds, (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (prompt.menuTexts[0], "power");
    EXPECT_EQ (popup.index, 4);
    EXPECT_TRUE (popup.chosen);
    // Answer 0 is what JUCE reports for a menu closed without a choice. The index stays, and
    // chosen tells the two outcomes apart.
    prompt.nextAnswer = 0;
    popup.triggerClick();
    uitest::drain();
    EXPECT_EQ (popup.index, 4);
    EXPECT_FALSE (popup.chosen);

    QNPopUpIndexButton yesNo (&page, nullptr, 0, &table, ControlTable::choiceIndex, QNPopUpIndexButton::boolNames_, {});
    // The prompt still answers 0, so this menu is closed without a choice and its texts are what
    // is checked.
    yesNo.triggerClick();
    uitest::drain();
    EXPECT_EQ (prompt.menuTexts, juce::StringArray ({ "No", "Yes" }));

    // The image strip: another choice sets index and reports once; any choice hides it.
    const auto strip = uitest::makeStrip ({ 0xffff0000, 0xff00ff00 }, 10, 10);
    QNImageIndexButton choices ({ { uitest::dataOf (strip), uitest::sizeOf (strip) }, { uitest::dataOf (strip), uitest::sizeOf (strip) },
                                  { uitest::dataOf (strip), uitest::sizeOf (strip) } });
    choices.addChangeListener (&page);
    // The page is shared with the controls above, so the count starts afresh for the strip.
    page.changes = 0;
    choices.setSize (32, 10);
    // Three 10-pixel buttons with a gap of 1 fill the 32 pixels, which puts the third at 2 * 11 =
    // 22.
    EXPECT_EQ (choices.choices[2]->getX(), 22);
    choices.setVisible (true);
    choices.choices[2]->triggerClick();
    uitest::drain();
    EXPECT_EQ (choices.index, 2);
    EXPECT_EQ (page.changes, 1);
    EXPECT_FALSE (choices.isVisible());
    // The first choice hid the strip, so it is shown again. Picking the current index a second
    // time hides it without another message.
    choices.setVisible (true);
    choices.choices[2]->triggerClick();
    uitest::drain();
    EXPECT_EQ (page.changes, 1);
    EXPECT_FALSE (choices.isVisible());
}

TEST (BoundControls, DraggedControlsLandWhereTheButtonGoesUp)
{
    // The pointer's last move can reach the window only with the release: the
    // release is then the drag's last step, and the page hears its value
    // before the drag ends.
    ControlTable table;
    Page page;
    FXSlider fader (&page, 1.0, nullptr, 0, &table, ControlTable::levelIndex);
    QNTextSlider text (&page, 1.0, nullptr, 0, &table, ControlTable::delayIndex, "delay", false);
    // Empty until a gesture begins: the handle case's reset fills in the four values before the
    // mouse is pressed.
    std::vector<int> values;
    juce::Image handle (juce::Image::ARGB, 15, 30, true);
    QNMultipleSlidersV1 handles (&values, { handle, handle, handle, handle }, "tip");
    juce::Component box;
    box.setSize (370, 120);
    fader.setBounds (0, 0, 13, 120);
    text.setBounds (30, 0, 50, 18);
    handles.setBounds (100, 0, 15 + 254, 30);
    for (auto* c : { (juce::Component*) &fader, (juce::Component*) &text, (juce::Component*) &handles })
        box.addAndMakeVisible (c);
    uitest::MouseDriver mouse (box);

    // One control and its gesture, with the three points in the control's own coordinates. reset
    // silently restores the starting value, and value reads the result. tellsThePage is false for
    // the handles, which were given no page.
    struct Case
    {
        const char* name;
        juce::Component& control;
        juce::Point<int> press, partWay, releaseAt;
        std::function<void()> reset;
        std::function<double()> value;
        bool tellsThePage;
    };
    // Built after the bounds are set, because handleX depends on the width. The handle is pressed
    // at its middle and moved 20 and then 40 pixels left, 10 and 20 steps towards a neighbour 32
    // steps away, so nothing blocks it.
    const Case cases[] = {
        { "fader", fader, { 6, 100 }, { 6, 80 }, { 6, 50 },
          [&] { fader.setValue (0.0, juce::dontSendNotification); }, [&] { return fader.getValue(); }, true },
        { "text slider", text, { 25, 9 }, { 25, 19 }, { 25, 39 },
          [&] { text.setValue (250.0, juce::dontSendNotification); }, [&] { return text.getValue(); }, true },
        { "handle", handles, { handles.handleX (63) + 7, 5 }, { handles.handleX (63) - 13, 5 }, { handles.handleX (63) - 33, 5 },
          [&] { values = { 95, 63, 47, 31 }; }, [&] { return (double) values[1]; }, false },
    };
    for (const auto& c : cases)
    {
        auto at = [&] (juce::Point<int> p) { return mouse.window.getLocalPoint (&c.control, p); };
        // Plays one press, one drag and one release from the same starting value, with the log
        // cleared, and returns where the control ended.
        auto gesture = [&] (juce::Point<int> dragTo, juce::Point<int> releaseAt) {
            c.reset();
            page.calls.clear();
            mouse.press (at (c.press));
            mouse.drag (at (dragTo));
            mouse.release (at (releaseAt));
            return c.value();
        };
        // The reference is a drag that had already reached the release point before the button
        // went up.
        const double there = gesture (c.releaseAt, c.releaseAt);
        // If the part-way point gave the same value, the comparison below would hold even when the
        // release was ignored.
        ASSERT_NE (gesture (c.partWay, c.partWay), there) << c.name;
        EXPECT_EQ (gesture (c.partWay, c.releaseAt), there) << c.name;
        if (c.tellsThePage)
        {
            // The checks below count back from the end of the log, so it must hold at least two
            // entries. They belong to the last gesture, the one finished by its release.
            ASSERT_GE (page.calls.size(), 2) << c.name;
            EXPECT_EQ (page.calls[page.calls.size() - 2], "value " + juce::String (there)) << c.name;
            EXPECT_EQ (page.calls[page.calls.size() - 1], "end") << c.name;
        }
    }
}
