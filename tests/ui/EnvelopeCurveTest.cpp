/*
 * Drives the envelope curves with the mouse and checks the parameter values that come out. One
 * object serves as both the parameter table and the plugin API, so the curve reads from it and
 * writes back to it, and the writes are also logged as text in order. After a value changes,
 * updatePositionFromValue() must run before the points are read or aimed at. Hovering picks a
 * point, and a press then drags the one picked, so each drag starts with a move onto its point.
 */
#include "UiTestSupport.h"

#include "QNADSRCurve.h"
#include "QNAHDSCurve.h"
#include "QNParamFloat.h"
#include "QNParameterList.h"
#include "QNPluginExtAPI.h"
#include "support/FakePluginApi.h"
#include "support/StoringParameterTable.h"

#include <gtest/gtest.h>

namespace
{
/** Five envelope parameters and a page-side API that stores what the curve writes. */
class EnvelopeTable : public StoringParameterTable, public FakePluginApi
{
public:
    EnvelopeTable()
    {
        // Sized before its data pointer is taken: growing the vector later could move the slots
        // and leave that pointer dangling.
        params.assign (5, nullptr);
        auto* t = params.data();
        // Each parameter goes into the slot of its row, 0 to 4, given with its lowest, highest and
        // default value. All five slots must be filled, as the loop below uses each without a null
        // check.
        start.assignParam ("Start", QNParamRow::fromIndex (0), 0.0f, 1000.0f, 35.0f, "Start", t, true);
        attack.assignParam ("Attack", QNParamRow::fromIndex (1), 1.0f, 9000.0f, 1.0f, "Attack", t, true);
        decay.assignParam ("Decay", QNParamRow::fromIndex (2), 1.0f, 9000.0f, 500.0f, "Decay", t, true);
        sustain.assignParam ("Sustain", QNParamRow::fromIndex (3), -99.0f, 0.0f, 0.0f, "Sustain", t, true);
        release.assignParam ("Release", QNParamRow::fromIndex (4), 50.0f, 9000.0f, 50.0f, "Release", t, true);
        for (auto* p : params)
        {
            p->owner = this;
            p->storeValue (p->defaultValue);
        }
        table = this;
        offline = false;
    }

    // Lets the base class handle the value first, then logs it as "row=value", for example
    // "1=9000".
    void setParameterFromGUI (QNParamRow index, float value, QNAutomationControl* source) override
    {
        FakePluginApi::setParameterFromGUI (index, value, source);
        writes.add (juce::String (index.index()) + "=" + juce::String (value));
    }
    // Logs the end of a gesture among the writes, so a test can check that the last value came
    // before it.
    void endParameterChangeGesture (QNParamRow index) override { writes.add ("end " + juce::String (index.index())); }

    QNParamFloat start, attack, decay, sustain, release;
    juce::StringArray writes;
};
} // namespace

TEST (EnvelopeCurve, DefaultsDragLimitsAndResets)
{
    EnvelopeTable table;
    QNADSRCurve curve (&table, &table, QNParamRow::fromIndex (0), QNParamRow::fromIndex (4));
    curve.setSize (520, 140);
    curve.updatePositionFromValue();
    // Release has its default of 50, the lowest value it can take, which puts its point 15 to the
    // right of the sustain point.
    EXPECT_FLOAT_EQ (curve.points[4].x, curve.points[3].x + 15.0f) << "release at its leftmost";
    EXPECT_FLOAT_EQ (curve.points[3].y, 90.0f) << "0 dB at the top";
    EXPECT_EQ (curve.hitRadius, 8);
    EXPECT_GT (uitest::countVisible (uitest::snapshot (curve)), 0);

    uitest::MouseDriver mouse (curve);
    const auto at = [&] (float x, float y) { return mouse.window.getLocalPoint (&curve, juce::Point<int> ((int) x, (int) y)); };
    // Points count y upwards from a baseline at 106 in the component, and x from 6. A point with y
    // 90 is therefore drawn 16 below the top edge.
    const auto pointAt = [&] (int i) { return at (curve.points[(size_t) i].x + 6.0f, 106.0f - curve.points[(size_t) i].y); };

    // The attack point dragged to the right end of its stage writes its maximum, to the left end its minimum.
    mouse.move (pointAt (1));
    ASSERT_EQ (curve.selectedPoint, 1);
    // Kept in a constant, because the point moves during the drag and pointAt (1) would then give
    // another place.
    const auto p1 = pointAt (1);
    mouse.press (p1);
    // 300 pixels is meant to overshoot the stage; the point is held at its end, which stands for
    // the highest value, 9000.
    mouse.drag (p1 + juce::Point<int> (300, 0));
    mouse.release (p1 + juce::Point<int> (300, 0));
    EXPECT_FLOAT_EQ (table.attack.getValueAsFloat(), 9000.0f);
    EXPECT_TRUE (table.writes.contains ("1=9000"));
    curve.updatePositionFromValue();
    mouse.move (pointAt (1));
    const auto p1b = pointAt (1);
    mouse.press (p1b);
    mouse.drag (p1b + juce::Point<int> (-300, 0));
    mouse.release (p1b + juce::Point<int> (-300, 0));
    EXPECT_FLOAT_EQ (table.attack.getValueAsFloat(), 1.0f);

    // The sustain point dragged to the baseline writes -99.
    curve.updatePositionFromValue();
    mouse.move (pointAt (3));
    ASSERT_EQ (curve.selectedPoint, 3);
    const auto p3 = pointAt (3);
    mouse.press (p3);
    // The point starts at most 90 above the baseline, so 200 down goes past it and is held there.
    mouse.drag (p3 + juce::Point<int> (0, 200));
    mouse.release (p3 + juce::Point<int> (0, 200));
    EXPECT_FLOAT_EQ (table.sustain.getValueAsFloat(), -99.0f);
    curve.updatePositionFromValue();
    // The decay point ends at the sustain level, so it has come down to the baseline as well.
    EXPECT_FLOAT_EQ (curve.points[2].y, 0.0f);

    // A press without Ctrl changes nothing; Ctrl with no point picked resets all five.
    mouse.move (at (510, 20));
    ASSERT_EQ (curve.selectedPoint, -1);
    table.writes.clear();
    mouse.click (at (510, 20));
    EXPECT_TRUE (table.writes.isEmpty());
    // The reset writes all five defaults from the table, even where the value is unchanged: attack
    // is already back at 1, while sustain really goes from -99 to 0.
    mouse.press (at (510, 20), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    mouse.release (at (510, 20));
    for (auto w : { "0=35", "1=1", "2=500", "3=0", "4=50" })
        EXPECT_TRUE (table.writes.contains (w)) << w;
    EXPECT_FLOAT_EQ (table.attack.getValueAsFloat(), 1.0f);
    EXPECT_FLOAT_EQ (table.sustain.getValueAsFloat(), 0.0f);

    // The modulation envelope: hovering the hold point shows its name and slider.
    QNAHDSCurve ahds (&table, &table, QNParamRow::fromIndex (0), QNParamRow::fromIndex (4));
    ahds.setSize (520, 140);
    ahds.updatePositionFromValue();
    uitest::MouseDriver mouse2 (ahds);
    const auto& hold = ahds.points[2];
    mouse2.move (mouse2.window.getLocalPoint (&ahds, juce::Point<int> ((int) (hold.x + 6.0f), (int) (106.0f - hold.y))));
    EXPECT_EQ (ahds.selectedPoint, 2);
    // The label is the curve's own: no parameter in the table is called EnvHold.
    EXPECT_EQ (ahds.stageLabel.getText(), "EnvHold");
    EXPECT_TRUE (ahds.valueSliders[2]->isVisible());
    EXPECT_EQ (ahds.valueSliders[2]->getTextValueSuffix(), "ms");
    EXPECT_GT (uitest::countVisible (uitest::snapshot (ahds)), 0);
}

TEST (EnvelopeCurve, ReleaseAwayFromTheLastDragLandsThePointThere)
{
    // The pointer's last move can reach the window only with the release: the
    // release is then the drag's last step, written before the gesture ends.
    EnvelopeTable table;
    QNADSRCurve curve (&table, &table, QNParamRow::fromIndex (0), QNParamRow::fromIndex (4));
    curve.setSize (520, 140);
    uitest::MouseDriver mouse (curve);
    // Runs one drag of the decay point and returns the value it leaves. Value, slider and points
    // are first put back to 500, so calls with different distances can be compared.
    auto gesture = [&] (int dragDx, int releaseDx) {
        table.decay.storeValue (500.0f);
        // Set without notifying, so that the reset does not count as an edit by the user.
        curve.valueSliders[2]->setValue (500.0, juce::dontSendNotification);
        curve.update();
        curve.updatePositionFromValue();
        const auto& p = curve.points[2];
        const auto from = mouse.window.getLocalPoint (&curve, juce::Point<int> ((int) (p.x + 6.0f), (int) (106.0f - p.y)));
        mouse.move (from + juce::Point<int> (0, 30)); // a move from elsewhere, whatever came before
        mouse.move (from);
        EXPECT_EQ (curve.selectedPoint, 2);
        // Drops earlier entries; after the call the log holds just this gesture.
        table.writes.clear();
        mouse.press (from);
        mouse.drag (from + juce::Point<int> (dragDx, 0));
        mouse.release (from + juce::Point<int> (releaseDx, 0));
        return table.decay.getValueAsFloat();
    };
    // The reference: dragged and released at 15. It must stay below the maximum, and a drag of 5
    // must give another value, or the comparison below would prove nothing.
    const float there = gesture (15, 15);
    ASSERT_LT (there, 9000.0f) << "inside the stage, not at its end";
    ASSERT_NE (gesture (5, 5), there);
    // Dragged to 5 but released at 15: the value must be that of 15.
    EXPECT_EQ (gesture (5, 15), there);
    ASSERT_GE (table.writes.size(), 2);
    // The log is from the last gesture: its final value is written just before the gesture ends.
    EXPECT_EQ (table.writes[table.writes.size() - 2], "2=" + juce::String (there));
    EXPECT_EQ (table.writes[table.writes.size() - 1], "end 2");
}
