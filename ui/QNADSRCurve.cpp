/*
 * Shows five parameters as draggable points on an envelope curve, with one value slider per stage.
 * Values are the source of the picture: update and sliderValueChanged store them in points, and
 * paint turns them into positions before it traces the curve. Editing runs the other way:
 * mouseMove picks the point, mouseDrag turns the pointer's position into a value for that stage's
 * slider, and sliderValueChanged passes slider values to the api. A drag or reset is wrapped in a
 * parameter gesture, of which at most one is open. Point coordinates count upwards from a base
 * line, offset by 6 and 106 pixels from the component's.
 */
#include "QNADSRCurve.h"

#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNPluginExtAPI.h"

#include <BinaryDataCommon.h>

#include <numbers>
#include <utility>

namespace
{
juce::Image envelopePointImage (juce::uint32 colour)
{
    // The number is an index into the pictures, not an ARGB colour; anything above 3 gets the last
    // one.
    switch (colour)
    {
        case 0: return QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_970, BinaryDataCommon::temp_binary_data_970Size);
        case 1: return QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_971, BinaryDataCommon::temp_binary_data_971Size);
        case 2: return QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_972, BinaryDataCommon::temp_binary_data_972Size);
        case 3: return QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_973, BinaryDataCommon::temp_binary_data_973Size);
        default: return QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_974, BinaryDataCommon::temp_binary_data_974Size);
    }
}
} // namespace

QNADSRCurve::Layout QNADSRCurve::adsrLayout()
{
    Layout l;
    l.names = { "EnvStart", "EnvAtt", "EnvDec", "EnvSus", "EnvRel" };
    l.colours = { 0, 1, 2, 3, 4 }; // yellow, red, purple, blue, green
    // Only the heights of points 0, 1 and 4 last: updatePositionFromValue replaces every x, and
    // the y of the decay and sustain points.
    l.initial = { { 40, 0 }, { 100, 90 }, { 180, 30 }, { 195, 30 }, { 300, 0 } };
    l.sustainIndex = 3;
    l.levelInDecibels = true;
    l.hasRelease = true;
    // The y of these bounds and the slider's counts up from the bottom edge: in a component 150
    // high, 24 puts the label at 126.
    l.labelBounds = { 7, 24, 100, 16 };
    l.sliderBounds = { 95, 25, 57, 16 };
    l.sustainSuffix = "db";
    l.sustainStep = 0.1;
    return l;
}

QNADSRCurve::QNADSRCurve (QNParameterList* list, QNPluginExtAPI* a, QNParamRow first, QNParamRow last)
    : QNADSRCurve (list, a, first, last, adsrLayout())
{
}

QNADSRCurve::QNADSRCurve (QNParameterList* list, QNPluginExtAPI* a, QNParamRow first, QNParamRow last, const Layout& l)
    : MultiParametersAutomationControl (list, first, last, nullptr),
      api (a),
      parameters (list),
      layout (l)
{
    for (auto c : layout.colours)
        pointImages.add (envelopePointImage (c));
    if (pointImages[0].isValid())
    {
        pointSize = pointImages[0].getWidth();
        // Rounded up, so a picture 15 wide is caught within 8 pixels of its centre.
        hitRadius = (pointSize + 1) / 2;
    }
    for (auto& name : layout.names)
        stageNames.add (juce::translate (name));

    const int w = pointSize;
    // The least and greatest distance of each point from the one before it. With pictures 15 wide
    // the start may lie 6 to 120 pixels in and the other time stages 15 to 120 apart; sustain has
    // no range of its own, as it moves only vertically.
    for (int i = 0; i < 5; ++i)
        stageWidths.push_back (i == layout.sustainIndex ? std::pair { 0, 0 } : (i == 0 ? std::pair { w / 2 - 1, 120 } : std::pair { w, 120 }));

    for (int i = 0; i < 5; ++i)
    {
        Point p;
        p.x = layout.initial[(size_t) i].x;
        p.y = layout.initial[(size_t) i].y;
        // Without a list or a parameter, the point keeps the defaults of its type.
        if (auto* param = list != nullptr ? list->getParam (rows[i]) : nullptr)
        {
            p.minimum = (float) (int) param->min;
            p.maximum = (float) (int) param->max;
            p.value = list->getParameter (rows[i]);
        }
        points.push_back (p);
    }

    stageLabel.setBorderSize ({});
    stageLabel.setJustificationType (juce::Justification::centredLeft);
    stageLabel.setFont (QNLookAndFeelWhite::textENFontInfo_.getFont());
    stageLabel.setText (stageNames[0], juce::dontSendNotification);
    addAndMakeVisible (stageLabel);

    for (int i = 0; i < 5; ++i)
    {
        const bool sustain = i == layout.sustainIndex;
        auto* s = valueSliders.add (new QNTextSlider (this, sustain ? layout.sustainStep : 1.0, nullptr, 0, list, rows[i], {}, false));
        s->setSuffix (sustain ? layout.sustainSuffix : juce::String ("ms"));
        s->setTooltip ({});
        addChildComponent (s);
    }
    // Matches the label's first text, so a stage is shown before the pointer has picked any point.
    valueSliders[0]->setVisible (true);
    updatePositionFromValue();
    selectedPoint = -1;
}

QNADSRCurve::~QNADSRCurve()
{
    // Taken away in the middle of a drag: the host does not keep the row touched.
    endGesture();
}

void QNADSRCurve::beginGesture (int i)
{
    // mouseDrag calls this at every move, so a gesture already open on the same row is left alone;
    // one open on another row is closed first.
    if (gesturePoint == i || parameters == nullptr)
        return;
    endGesture();
    gesturePoint = i;
    parameters->beginParameterChangeGesture (rows[i]);
}

void QNADSRCurve::endGesture()
{
    if (gesturePoint < 0 || parameters == nullptr)
        return;
    // The index is reset as it is read, so a second call, such as the destructor's after a
    // finished drag, ends nothing twice.
    parameters->endParameterChangeGesture (rows[std::exchange (gesturePoint, -1)]);
}

float QNADSRCurve::taper (int i) const
{
    const auto& p = points[(size_t) i];
    // An empty range would divide by zero below.
    if (! (p.maximum > p.minimum))
        return 0.0f;
    // The fourth root gives short times more room: in a range of 0 to 10000, the value 625 is
    // 0.0625 of the way and lands at 0.5. mouseDrag applies the fourth power to get back.
    return std::pow (juce::jlimit (0.0f, 1.0f, (p.value - p.minimum) / (p.maximum - p.minimum)), 0.25f);
}

float QNADSRCurve::levelY (float value) const
{
    const auto& s = points[(size_t) layout.sustainIndex];
    if (value <= s.minimum)
        return 0.0f;
    // Full level is 90 pixels high: 0 dB gives 90 and -20 dB gives 9, while on the linear scale 50
    // gives 45.
    return layout.levelInDecibels ? 90.0f * std::pow (10.0f, value / 20.0f) : 0.9f * value;
}

float QNADSRCurve::levelValue (float y) const
{
    if (! layout.levelInDecibels)
        return y / 90.0f * 100.0f;
    // The inverse of levelY, so 9 pixels give -20 dB. Height 0 has no logarithm and becomes the
    // floor of -99.
    return y <= 0.0f ? -99.0f : juce::jmax (-99.0f, 20.0f * std::log10 (y / 90.0f));
}

void QNADSRCurve::updatePositionFromValue()
{
    // Each stage starts where the one before it ended, so the loop must run from left to right,
    // and a longer attack pushes all later points along.
    float previous = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        auto& p = points[(size_t) i];
        if (i == layout.sustainIndex)
            p.x = points[(size_t) i - 1].x + (float) pointSize;
        else
        {
            const auto [lo, hi] = stageWidths[(size_t) i];
            // With a range of 15 to 120 and a taper of 0.5 the point lies 67.5 pixels after the
            // previous one.
            p.x = previous + (float) lo + (float) (hi - lo) * taper (i);
        }
        previous = p.x;
    }
    // The decay ends at the sustain level, so both points share one height.
    const float level = levelY (points[(size_t) layout.sustainIndex].value);
    points[(size_t) layout.sustainIndex].y = level;
    points[(size_t) layout.sustainIndex - 1].y = level;
}

void QNADSRCurve::update()
{
    if (parameters == nullptr)
        return;
    // Only values are copied here; paint moves the points to match.
    for (int i = 0; i < 5; ++i)
        points[(size_t) i].value = parameters->getParameter (rows[i]);
    repaint();
}

void QNADSRCurve::sliderValueChanged (juce::Slider* slider)
{
    // A slider of another type casts to null, is not found and is ignored.
    const int i = valueSliders.indexOf (dynamic_cast<QNTextSlider*> (slider));
    if (i < 0)
        return;
    points[(size_t) i].value = (float) slider->getValue();
    if (api != nullptr)
        api->setParameterFromGUI (rows[i], points[(size_t) i].value, valueSliders[i]);
}

void QNADSRCurve::sliderDragStarted (juce::Slider* slider)
{
    if (const int i = valueSliders.indexOf (dynamic_cast<QNTextSlider*> (slider)); i >= 0)
        beginGesture (i);
}

void QNADSRCurve::sliderDragEnded (juce::Slider*)
{
    endGesture();
}

void QNADSRCurve::select (int i)
{
    stageLabel.setText (stageNames[i], juce::dontSendNotification);
    for (int k = 0; k < valueSliders.size(); ++k)
        valueSliders[k]->setVisible (k == i);
}

void QNADSRCurve::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Turns the pointer into point coordinates, the reverse of what paint does: the pixel (46,
    // 106) is the point (40, 0).
    const float cx = (float) e.x - 6.0f, cy = 90.0f - ((float) e.y - 16.0f);
    for (int i = 0; i < 5; ++i)
    {
        const auto& p = points[(size_t) i];
        // The catch area is a square, and where two overlap the earlier stage wins.
        if (std::abs (cx - p.x) <= (float) hitRadius && std::abs (cy - p.y) <= (float) hitRadius)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            selectedPoint = i;
            pickMouseX = (float) e.x;
            pickMouseY = (float) e.y;
            // Keeps the point from jumping to the pointer when dragged: caught at pixel row 13, a
            // point at height 90 has an offset of 3, and mouseDrag computes 106 - 13 - 3 = 90
            // again.
            grabOffsetY = (int) (cy - p.y);
            grabOffsetX = (int) (cx - p.x);
            select (i);
            repaint();
            return;
        }
    }
    // Only the highlight goes; the label and slider of the last stage stay on show.
    if (selectedPoint != -1)
        repaint();
    selectedPoint = -1;
}

void QNADSRCurve::writeValue (int i, float value, juce::NotificationType notification)
{
    points[(size_t) i].value = value;
    valueSliders[i]->setValue (value, notification);
}

void QNADSRCurve::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isCtrlDown() || parameters == nullptr)
        return;
    for (int i = 0; i < 5; ++i)
    {
        // Ctrl-click resets the picked point, or all five when none is picked.
        if (selectedPoint != -1 && i != selectedPoint)
            continue;
        auto* param = parameters->getParam (rows[i]);
        if (param == nullptr)
            continue;
        beginGesture (i);
        writeValue (i, param->defaultValue, juce::sendNotificationAsync);
        // The slider's own notification is asynchronous and may come after the gesture has ended,
        // so the value is sent directly while it is open.
        if (api != nullptr)
            api->setParameterFromGUI (rows[i], param->defaultValue, valueSliders[i]);
        endGesture();
    }
    updatePositionFromValue();
    repaint();
}

void QNADSRCurve::mouseDrag (const juce::MouseEvent& e)
{
    // Needs a point picked by mouseMove. A pointer still where it picked the point writes nothing,
    // so a plain click leaves the value alone.
    if (selectedPoint < 0 || ((float) e.x == pickMouseX && (float) e.y == pickMouseY))
        return;
    const int i = selectedPoint;
    float value;
    if (i == layout.sustainIndex)
    {
        const float y = juce::jlimit (0.0f, 90.0f, 90.0f - (float) (e.y + grabOffsetY - 16));
        // The decay point moves along, as it sits at the sustain level.
        points[(size_t) i].y = points[(size_t) i - 1].y = y;
        value = levelValue (y);
    }
    else
    {
        const auto [lo, hi] = stageWidths[(size_t) i];
        const float previous = i == 0 ? 0.0f : points[(size_t) i - 1].x;
        // Clamped to the stage's range, measured from the previous point, so points cannot pass
        // each other.
        const float x = juce::jlimit (previous + (float) lo, previous + (float) hi, (float) (e.x - grabOffsetX - 6));
        const auto& p = points[(size_t) i];
        const float t = hi > lo ? (x - previous - (float) lo) / (float) (hi - lo) : 0.0f;
        // Undoes taper: halfway along the range, t is 0.5 and the value lies 0.0625 of the way up
        // from the minimum.
        value = p.minimum + (p.maximum - p.minimum) * t * t * t * t;
    }
    // The drag's gesture opens with its first move and closes on release.
    beginGesture (i);
    // points is not given the value here; the synchronous notification lets listeners act on it
    // before the gesture closes.
    valueSliders[i]->setValue (value, juce::sendNotificationSync);
}

void QNADSRCurve::mouseUp (const juce::MouseEvent& e)
{
    // The point lands where the button is let go, also when the pointer's
    // last move reached the window only with the release; the host hears it
    // before the gesture ends.
    mouseDrag (e);
    endGesture();
}

void QNADSRCurve::resized()
{
    const int h = getHeight();
    stageLabel.setBounds (layout.labelBounds.getX(), h - layout.labelBounds.getY(), layout.labelBounds.getWidth(), layout.labelBounds.getHeight());
    for (auto* s : valueSliders)
        s->setBounds (layout.sliderBounds.getX(), h - layout.sliderBounds.getY(), layout.sliderBounds.getWidth(), layout.sliderBounds.getHeight());
}

juce::Path QNADSRCurve::curvePath() const
{
    const double e = std::numbers::e;
    // Widths of the four segments in pixels. Time stages start at pointSize and sustain equals it,
    // which keeps the divisions below away from zero.
    const double A = points[1].x - points[0].x, D = points[2].x - points[1].x, Sw = points[3].x - points[2].x,
                 R = points[4].x - points[3].x;
    const double S = std::pow (10.0, points[3].value / 20.0);
    const double eA = std::exp (-1.0 / (100.0 * A)), eD = std::exp (-1.0 / (100.0 * D)), eR = std::exp (-1.0 / (100.0 * R));
    // Targets the exponentials aim for beyond their ends: dA makes the decay pass exactly through
    // S after D pixels, and b, below zero, makes the release reach 0 after R pixels.
    const double dA = (e * S - 1.0) / (e - 1.0), b = -S / (e - 1.0);
    const int attackSteps = (int) (100.0 * A);
    const int decayEnd = (int) (A + D);
    const double sustainEnd = (int) (A + D) + Sw;
    return traceFromStart ((int) (sustainEnd + R), [&] (int i, double v) {
        // Rises from 0 to 1 over A pixels, steepest at first: with A = 60, pixel 30 is already at
        // about 0.62.
        if (i <= decayEnd && 100 * i < attackSteps)
            return (e / (e - 1.0)) * (1.0 - std::pow (eA, 100.0 * i));
        if (i <= decayEnd)
            return dA + (1.0 - dA) * std::pow (eD, 100.0 * i - attackSteps);
        if (i < sustainEnd)
            return v; // sustain: flat
        // The clamp catches a step past the end, where the curve would dip below zero towards b.
        return juce::jlimit (0.0, 1.0, b + (S - b) * std::pow (eR, (double) (int) (100.0 * (i - A - D - Sw))));
    });
}

juce::Path QNADSRCurve::traceFromStart (int n, const std::function<double (int, double)>& levelAt) const
{
    const auto& start = points[0];
    const int x0 = (int) (start.x + 6.0f), y0 = (int) (106.0f - start.y);
    double v = 0.0;
    juce::Path path;
    path.startNewSubPath (start.x + 6.0f, 106.0f - start.y);
    path.lineTo ((float) x0, (float) y0);
    // One step per pixel. levelAt also gets the level before it, which is how the sustain holds
    // its height; a level of 1 is drawn 90 pixels above the start.
    for (int i = 0; i <= n; ++i)
    {
        v = levelAt (i, v);
        path.lineTo ((float) (x0 + i), (float) (y0 - 90.0 * v));
    }
    return path;
}

void QNADSRCurve::paint (juce::Graphics& g)
{
    updatePositionFromValue();
    g.setColour (juce::Colour (0xffd4d4d4));
    g.fillRect (6, 105, 503, 1);
    g.setColour (juce::Colour (0xff00b0ee));
    g.strokePath (curvePath(), juce::PathStrokeType (2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    for (int i = 0; i < 5; ++i)
    {
        const auto& p = points[(size_t) i];
        // The picked point shows its track: upright over the full 90 pixels for sustain, otherwise
        // as long as the stage's range.
        if (i == selectedPoint)
        {
            g.setColour (juce::Colour (0xffd4d4d4));
            juce::Rectangle<float> track;
            const auto [lo, hi] = stageWidths[(size_t) i];
            if (i == 0)
                track = { (float) hitRadius + 6.5f, 111.5f - p.y - (float) hitRadius, (float) (hi - lo), 4.0f };
            else if (i == layout.sustainIndex)
                track = { (float) ((int) (p.x + 6.0f) - hitRadius) + 5.5f, 16.5f, 4.0f, 90.0f };
            else
                track = { points[(size_t) i - 1].x + 6.0f + (float) lo + 0.5f, 111.5f - p.y - (float) hitRadius, (float) (hi - lo), 4.0f };
            g.drawRoundedRectangle (track, 2.0f, 1.0f);
        }
        // The picture holds two states, one above the other; the lower half is drawn for the
        // picked point.
        const auto& image = pointImages.getReference (i);
        if (image.isValid())
            g.drawImage (image, (int) (p.x + 6.0f - (float) hitRadius), (int) (106.0f - p.y - (float) hitRadius), 15, 15, 0,
                         i == selectedPoint ? image.getHeight() / 2 : 0, image.getWidth(), image.getHeight() / 2);
    }
}
