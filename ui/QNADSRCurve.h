#pragma once

#include "MultiParametersAutomationControl.h"
#include "QNTextSlider.h"

#include <functional>

class QNPluginExtAPI;

/** An envelope of five consecutive parameters edited as a curve: time points
    move sideways (a stage's width follows its time through a fourth-root
    taper), the sustain point moves up and down; one text slider per parameter
    (the one of the hovered point shows) types values. Every change goes
    through setParameterFromGUI; changes from elsewhere come back through the
    range binding. A point's drag, a typed value and a reset each write
    inside a host gesture of the row, so a host records them as changes of
    the user's. This class is the sample envelope (start, attack, decay,
    sustain in dB, release); QNAHDSCurve is the modulation envelope.
    Threading: message thread. */
class QNADSRCurve : public juce::Component,
                    public juce::Slider::Listener,
                    public MultiParametersAutomationControl
{
public:
    QNADSRCurve (QNParameterList* list, QNPluginExtAPI* api, QNParamRow firstIndex, QNParamRow lastIndex);
    ~QNADSRCurve() override;

    struct Point
    {
        float x = 0.0f, y = 0.0f, value = 0.0f, minimum = 0.0f, maximum = 1.0f;
    };

    void updatePositionFromValue();
    void update() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::vector<std::pair<int, int>> stageWidths;
    std::vector<Point> points;
    juce::Array<juce::Image> pointImages;
    int selectedPoint = -1;
    int grabOffsetX = 0, grabOffsetY = 0;
    int hitRadius = 8;
    int pointSize = 15;
    float pickMouseX = 0.0f, pickMouseY = 0.0f;
    juce::Label stageLabel;
    juce::OwnedArray<QNTextSlider> valueSliders;
    QNPluginExtAPI* api = nullptr;
    QNParameterList* parameters = nullptr;
    juce::StringArray stageNames;

protected:
    /** What tells the modulation envelope apart. */
    struct Layout
    {
        juce::StringArray names;
        std::vector<juce::uint32> colours;
        std::vector<juce::Point<float>> initial;
        int sustainIndex = 3;
        bool levelInDecibels = true;
        bool hasRelease = true;
        juce::Rectangle<int> labelBounds, sliderBounds; // y from the bottom
        juce::String sustainSuffix;
        double sustainStep = 0.1;
    };
    QNADSRCurve (QNParameterList* list, QNPluginExtAPI* api, QNParamRow firstIndex, QNParamRow lastIndex, const Layout& layout);

    /** Sustain level y (0..90) for a value, and back. */
    float levelY (float value) const;
    float levelValue (float y) const;
    /** The curve through the points, in component pixels. */
    virtual juce::Path curvePath() const;
    /** The curve from the start point, one pixel a step over steps 0..n: the
        level of step i (0..1) is levelAt (i, the level of step i - 1), the
        level before the first step 0. */
    juce::Path traceFromStart (int n, const std::function<double (int, double)>& levelAt) const;
    /** Taper position 0..1 of point i. */
    float taper (int i) const;

    Layout layout;

private:
    static Layout adsrLayout();
    void select (int i);
    void writeValue (int i, float value, juce::NotificationType);
    /** Opens the host gesture of point i's row, closing another point's first. */
    void beginGesture (int i);
    /** Closes the open host gesture, if any. */
    void endGesture();

    /** The point whose row is inside a host gesture, or -1. */
    int gesturePoint = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNADSRCurve)
};
