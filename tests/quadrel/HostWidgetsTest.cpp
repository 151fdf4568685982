// The host's image widgets and the value box: which frame each state draws,
// where panel mouse events go, and the value box's drag and typing rules.

#include "MouseTransparentComponent.h"
#include "QNHostClickButton.h"
#include "QNRectSlider.h"
#include "QNHostStateButton.h"
#include "QNTabButton.h"

#include <gtest/gtest.h>

#include <optional>

namespace quadrel
{
namespace
{
/** A 4 x 8 two-frame picture, red above and blue below, PNG-encoded. */
const juce::MemoryBlock& twoFramePng()
{
    static const juce::MemoryBlock bytes = []
    {
        juce::Image image (juce::Image::ARGB, 4, 8, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::red);
            g.fillRect (0, 0, 4, 4);
            g.setColour (juce::Colours::blue);
            g.fillRect (0, 4, 4, 4);
        }
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }();
    return bytes;
}

template <typename ButtonType>
juce::Colour centreColour (ButtonType& button, bool over, bool down)
{
    button.setSize (20, 20);
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        button.paintButton (g, over, down);
    }
    return image.getPixelAt (10, 10);
}

TEST (HostWidgets, ButtonsDrawTheFrameOfTheirState)
{
    const auto& png = twoFramePng();
    QNHostClickButton click (nullptr, png.getData(), (int) png.getSize(), {});
    EXPECT_EQ (centreColour (click, false, false), juce::Colours::red);
    EXPECT_EQ (centreColour (click, false, true), juce::Colours::blue);
    click.lit = true;
    EXPECT_EQ (centreColour (click, false, false), juce::Colours::blue);
    const auto hovered = centreColour (click, true, false);
    EXPECT_NEAR (hovered.getFloatAlpha(), 0.75f, 0.01f); // lit and hovered: lower frame at 0.75

    QNHostStateButton state (nullptr, png.getData(), (int) png.getSize(), {});
    EXPECT_FALSE (state.getToggleState());
    EXPECT_EQ (centreColour (state, false, true), juce::Colours::red); // a press alone does not switch the frame
    state.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centreColour (state, false, false), juce::Colours::blue);

    QNTabButton tab (nullptr, {});
    EXPECT_EQ (centreColour (tab, false, false).getAlpha(), 0);
    tab.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centreColour (tab, false, false).getARGB(), 0xff1e1e1eu);

    // Without a picture only the text is drawn.
    QNHostClickButton textOnly (nullptr, nullptr, 0, "Product Page>>");
    EXPECT_FALSE (textOnly.image.isValid());
    textOnly.setSize (20, 20);
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        textOnly.paintButton (g, false, true);
    }
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

/** A top level that records the mouse events that reach it. */
struct RecordingTop : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { downs.add (e.getPosition()); }
    void mouseDrag (const juce::MouseEvent& e) override { drags.add (e.getPosition()); }
    juce::Array<juce::Point<int>> downs, drags;
};

juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, bool dragged,
                          int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now,
                             clicks, dragged);
}

TEST (HostWidgets, PanelPressesReachTheTopLevelInItsCoordinates)
{
    RecordingTop top;
    juce::Component middle;
    MouseTransparentComponent panel;
    top.setSize (400, 300);
    middle.setBounds (50, 40, 300, 200);
    panel.setBounds (10, 20, 100, 100);
    top.addAndMakeVisible (middle);
    middle.addAndMakeVisible (panel);

    panel.mouseDown (eventAt (panel, { 5.0f, 6.0f }, { 5.0f, 6.0f }, false));
    panel.mouseDrag (eventAt (panel, { 7.0f, 9.0f }, { 5.0f, 6.0f }, true));
    ASSERT_EQ (top.downs.size(), 1);
    EXPECT_EQ (top.downs[0], juce::Point<int> (65, 66));
    ASSERT_EQ (top.drags.size(), 1);
    EXPECT_EQ (top.drags[0], juce::Point<int> (67, 69));

    // A panel without a parent is its own top level: it keeps the event.
    MouseTransparentComponent alone;
    alone.setSize (10, 10);
    alone.mouseDown (eventAt (alone, { 1.0f, 1.0f }, { 1.0f, 1.0f }, false));
    alone.mouseUp (eventAt (alone, { 1.0f, 1.0f }, { 1.0f, 1.0f }, false));
}

/** Records the order of the value box's listener calls. */
struct SliderLog : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { calls.add ("changed " + juce::String (s->getValue())); }
    void sliderDragStarted (juce::Slider*) override { calls.add ("started"); }
    void sliderDragEnded (juce::Slider*) override { calls.add ("ended"); }
    juce::StringArray calls;
};

/** A press, one drag dy pixels down and the release releaseDy pixels down
    (where the drag was, unless told otherwise). */
double dragFrom (QNRectSlider& slider, double start, float dy, std::optional<float> releaseDy = {})
{
    slider.setValue (start, juce::dontSendNotification);
    const juce::Point<float> press (30.0f, 16.0f);
    slider.mouseDown (eventAt (slider, press, press, false));
    slider.mouseDrag (eventAt (slider, press + juce::Point<float> (0.0f, dy), press, true));
    slider.mouseUp (eventAt (slider, press + juce::Point<float> (0.0f, releaseDy.value_or (dy)), press, true));
    return slider.getValue();
}

TEST (HostWidgets, ValueBoxDragFollowsTheDistanceFromThePress)
{
    SliderLog log;
    QNRectSlider tempo (&log, 1.0, 999.0, 1.0, nullptr, 0, false);
    tempo.setMouseDragSensitivity (999);
    tempo.setSize (60, 32);
    EXPECT_EQ (tempo.getValue(), 1.0); // 0 clamped into the range
    EXPECT_EQ (dragFrom (tempo, 120.0, -10.0f), 130.0);
    EXPECT_EQ (dragFrom (tempo, 120.0, 5000.0f), 1.0);
    EXPECT_EQ (dragFrom (tempo, 120.0, -5000.0f), 999.0);
    EXPECT_EQ (log.calls[0], "started");
    EXPECT_EQ (log.calls[1], "changed 130");
    EXPECT_EQ (log.calls[2], "ended");

    // A release away from the drag (the pointer's last move came with it):
    // the value is the release point's, heard before the drag ends.
    log.calls.clear();
    EXPECT_EQ (dragFrom (tempo, 120.0, -10.0f, -25.0f), 145.0);
    EXPECT_EQ (log.calls, juce::StringArray ({ "started", "changed 130", "changed 145", "ended" }));

    QNRectSlider volume (&log, 0.0, 1.0, 0.01, nullptr, 0, false);
    volume.setSize (60, 32);
    EXPECT_EQ (volume.getDecimals(), 2);
    EXPECT_NEAR (dragFrom (volume, 0.5, -25.0f), 0.75, 1e-9);
    EXPECT_EQ (volume.getValueText(), "0.75");
    EXPECT_FALSE (volume.isEditing());
}

TEST (HostWidgets, ValueBoxClickOpensTheEditorAndTypedValuesApply)
{
    SliderLog log;
    QNRectSlider tempo (&log, 1.0, 999.0, 1.0, nullptr, 0, false);
    tempo.setSize (60, 32);
    tempo.setValue (120.0, juce::dontSendNotification);

    // A press and release without a drag opens the editor with the value.
    const juce::Point<float> press (30.0f, 16.0f);
    tempo.mouseDown (eventAt (tempo, press, press, false));
    tempo.mouseUp (eventAt (tempo, press, press, false));
    ASSERT_TRUE (tempo.isEditing());
    auto* editor = tempo.getValueLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "120");
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), 3);

    // Typing 90 and Return: drag start, the change, drag end.
    editor->setText ("90", true);
    tempo.getValueLabel().hideEditor (false);
    EXPECT_FALSE (tempo.isEditing());
    EXPECT_EQ (tempo.getValue(), 90.0);
    EXPECT_EQ (log.calls.joinIntoString ("|"), "started|changed 90|ended");

    // Escape leaves the value as it was.
    tempo.mouseDown (eventAt (tempo, press, press, false));
    tempo.mouseUp (eventAt (tempo, press, press, false));
    ASSERT_NE (tempo.getValueLabel().getCurrentTextEditor(), nullptr);
    tempo.getValueLabel().getCurrentTextEditor()->setText ("500", true);
    tempo.getValueLabel().textEditorEscapeKeyPressed (*tempo.getValueLabel().getCurrentTextEditor());
    EXPECT_FALSE (tempo.isEditing());
    EXPECT_EQ (tempo.getValue(), 90.0);
}

TEST (HostWidgets, TypedTextReadsItsLeadingNumber)
{
    const std::pair<const char*, double> cases[] = { { "90", 90.0 }, { "-", 0.0 },     { "12x", 12.0 }, { "", 0.0 },
                                                     { "abc", 0.0 }, { "1e2", 100.0 }, { "-1.5", -1.5 }, { "inf", 0.0 },
                                                     { "nan", 0.0 }, { "0x10", 0.0 } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (QNRectSlider::parseLeadingNumber (text), value) << text;

    // The octave box: a lone minus reads 0 and is set.
    SliderLog log;
    QNRectSlider octave (&log, -2.0, 6.0, 1.0, nullptr, 0, false);
    octave.setValue (3.0, juce::dontSendNotification);
    octave.getValueLabel().setText ("-", juce::sendNotificationSync);
    EXPECT_EQ (octave.getValue(), 0.0);
}
} // namespace
} // namespace quadrel
