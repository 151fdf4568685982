#pragma once

#include "CurveLayerFrame.h"
#include "FXPagePoll.h"
#include "FloatPairShapes.h"
#include "GLSubComponent.h"
#include "QNBoundSliderListener.h"
#include "QNFXPanelV2.h"
#include "QNPivotPoint.h"
#include "QNPoint.h"
#include "QNTripleBuffer.h"
#include "ScrollSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>
#include <vector>

class FXMeter;
class FXSlider;
class FXStateButton;
class QNAutomationControl;
class QNCompressorV1;
class QNGParameterList;
class QNKnob;
class QNParameterList;
class QNPluginExtAPI;
class QNStateButton;
class QNTextSlider;
class QNTransparentComponent;

/** One point of a level history: the level in dB and its x in normalised
    device coordinates (-1 at the page's left edge, 1 at its right edge).
    Packed: amplitude at byte 0, pointX at byte 4, stride 8. */
struct CPVertex
{
    float amplitude = 0.0f;
    float pointX = 0.0f;
};

/** A history drawn as a line: count points. */
struct CPGLObject
{
    int count = 0;
    std::vector<CPVertex> vertices;
};

/** A history drawn as an area: a top row of count points carrying the levels
    and a bottom row at the floor (-61 dB) with the same x positions. */
struct CPTriangleObject : CPGLObject
{
};

/** The uniforms of the wave program, each null when the program has none of that name. */
struct CPUniforms
{
    CPUniforms (juce::OpenGLShaderProgram& program);

    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> sourceColour, yRange, fragYRange;
};

/** The OpenGL part of the compressor page: three scrolling histories (input
    level, output level, gain reduction; one point per page tick time, newest at
    the right end of the wave area) drawn in five translucent layers over the
    page background.

    The histories are the message thread's: each tick shifts them in place and
    publish() hands a copy to the render thread (QNTripleBuffer), so the render
    thread never reads an array the timer is writing. A frame is drawn when a
    publish changed the picture (triggerRepaint of the context).

    Threading: construction, the histories and publish() on the message thread;
    renderOverBackground, the context callbacks and the program on the render
    thread. */
class WaveUIGL : public GLSubComponent
{
public:
    WaveUIGL (juce::OpenGLContext& context, juce::Image background, const juce::Rectangle<int>& pageBounds);
    ~WaveUIGL() override;

    void renderOverBackground (float scale) override;
    juce::Rectangle<int> ownedArea() const override { return ownedArea_; }
    void openGLContextClosing() override;

    /** Deletes the program and its handles (render thread). */
    void freeAllContextObjects();
    /** Compiles and links the wave program; false (and nothing kept) when a step fails. Render thread. */
    bool buildProgram();

    /** Hands the histories and skipRender to the render thread; asks for a
        frame at once when the picture was shown or hidden, else leaves it to
        askForFrame. Message thread. */
    void publish();
    /** Asks for a frame when a publish since the last ask changed the
        picture and no frame comes anyway (frameComing: a control of the page
        was painted again, whose frame draws the histories too). Message thread. */
    void askForFrame (bool frameComing);

    /** Shifts one new value into each history (newest at the right); values
        below the floor count as the floor. Message thread. */
    void scrollHistories (float gainReduction, float outputLevel, float inputLevel);
    /** Tells publish that every point of each history equals its newest one. */
    void markSteady() noexcept { steadyTicks = pointCount + 1; }
    /** After a publish: marks the histories steady when every point of each
        already equals its newest one (shifting the same values in again
        changes nothing on screen). */
    void markSteadyIfFlat();
    /** True once every point of each history equals its newest one. */
    bool isSteady() const noexcept { return steadyTicks > pointCount; }

    /** What the render thread draws. */
    struct Frame
    {
        std::vector<CPVertex> gr, out, in;
        bool skip = true;
    };

    float pointSpacing = 2.0f;
    int pointCount = 0;
    float pointStepX = 0.0f;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<floatpair::Attributes> attributes;
    std::unique_ptr<CPUniforms> uniforms;
    float yRangeNdc[2] {};
    int fragYRangeBase[2] {};
    float inputAreaColour[4] { 1.0f, 1.0f, 1.0f, 0.06f };
    float inputLineColour[4] { 1.0f, 1.0f, 1.0f, 0.15f };
    float outputAreaColour[4] { 1.0f, 1.0f, 1.0f, 0.03f };
    float outputLineColour[4] { 1.0f, 1.0f, 1.0f, 0.5f };
    float grLineColour[4] { 0.93333f, 0.0f, 0.22353f, 0.75f };
    CPGLObject grHistory;
    CPTriangleObject outHistory;
    CPTriangleObject inHistory;
    std::vector<juce::uint32> fillIndices;
    /** The fill drawn each frame (fillUnderCurve; render thread). */
    std::vector<CPVertex> fillVertices;
    std::vector<juce::uint32> fillTriangles;
    bool skipRender = true;

    /** Frames drawn with layers so far (render thread writes; any thread reads). */
    std::atomic<int> layerFrames { 0 };

    static const juce::Rectangle<int> waveArea_;
    /** Where the layers draw: the wave area's columns and two more on the
        right (the lines' width at the newest point), from the page's top
        (levels over 0 dB) to the row under the area. */
    static const juce::Rectangle<int> ownedArea_;
    static const juce::String vertexShader_;
    /** The floor of the histories: a sixtieth of the area below the bottom edge. */
    static constexpr float floorDb = -61.0f;

private:
    QNTripleBuffer<Frame> frames;
    CurveLayerFrame layerFrame;
    std::vector<float> grRows;
    /** Ticks since the newest value of every history last changed (the
        picture stands still once all points are equal). */
    int steadyTicks = 0;
    bool publishedSkip = true;
    /** A publish changed the picture since the last askForFrame. */
    bool pictureWaiting = false;

    JUCE_DECLARE_NON_COPYABLE (WaveUIGL)
};

/** The transfer curve of the compressor page: input against output level in
    dB, shaped by the threshold point (on the diagonal, row "FX-Comp-Thres")
    and the ratio point (at 0 dB input, row "FX-Comp-Ratio"), with a guide line
    at each point's level across the wave display. The curve is the panel's
    own, computed from the rows (threshold, ratio, knee), so it shows the
    settings as soon as they are written. Each accepted drag step writes its
    row and sends "0" (threshold) or "1" (ratio).
    Threading: message thread. */
class CPointPanel : public juce::Component,
                    public juce::ActionBroadcaster
{
public:
    CPointPanel (QNPluginExtAPI* api, QNParameterList* params);
    ~CPointPanel() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Reads the threshold and moves its point (and its hit area and tooltip). */
    void onThresChanged();
    /** Reads the ratio and moves its point (and its hit area and tooltip). */
    void onMaxOutputChanged();
    /** Rebuilds the curve from the rows (threshold, ratio, knee). */
    void rebuildCurvePath();

    /** dB of a pixel, and the pixel of a dB value (panel coordinates). */
    juce::Point<double> pixelToDb (juce::Point<double> p) const;
    juce::Point<double> dbToPixel (juce::Point<double> db) const;

    /** The graph's constant height (the panel's) of both axes. */
    static constexpr int graphSize = 204;

    QNPluginExtAPI* api;
    QNParameterList* paramList;
    juce::Colour curveColour { 0xff00b0ee };
    juce::Path curvePath;
    juce::AffineTransform pixelToDbTransform, dbToPixelTransform;
    QNPoint thresholdPoint, ratioPoint;
    std::unique_ptr<QNTransparentComponent> thresholdArea, ratioArea;
    juce::Image thresholdGuide, outputGuide;
    int dragTarget = -1;
    float maximumRatio = 8.0f;
    double threshold = -18.0, ratio = 2.0;
    juce::Point<int> thresholdPosition, ratioPosition;
    int pointRadius = 0;
    int pointSize = 0;
    /** The curve of the rows, the panel's own. */
    PivotPointCollection curve;

private:
    void placeArea (QNTransparentComponent& area, juce::Point<int> centre);
    bool hits (juce::Point<int> p, juce::Point<int> centre) const;

    juce::Point<int> pressPosition;
    /** The last drag step's offset from the press: a step to the same place does nothing. */
    juce::Point<int> lastDragOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPointPanel)
};

/** The compressor page (page 0 of the effects page): the shared header, the
    transfer curve, the compressor's knobs, switches and text sliders, input,
    gain-reduction and output meters and the make-up fader; the scrolling
    histories drawn in OpenGL by the WaveUIGL part.

    Live while the page is shown (its own visibility and every ancestor's)
    and the rows "FX-Comp-Toggle" and "FX-Bypassed" are on: a 13 ms timer then
    takes values from the compressor's display rings, scrolls the histories
    every tick and moves the meters every fourth tick. Otherwise the timer
    stops, the rack's feed is off, the rings are emptied (by reading) and the
    display is cleared.

    Threading: message thread; the OpenGL parts as WaveUIGL. */
class QNCompUIV1 : public WaveUIGL,
                   public juce::ActionListener,
                   public QNBoundSliderListener,
                   public juce::Button::Listener,
                   public juce::ChangeListener,
                   public juce::ActionBroadcaster,
                   public FXPagePoll
{
public:
    QNCompUIV1 (QNPluginExtAPI* api, QNGParameterList* params, juce::Image background, juce::OpenGLContext& context,
                const juce::Rectangle<int>& pageBounds);
    ~QNCompUIV1() override;

    /** The frame's maker of page 0. */
    static FXPageEntry makePage (FXPageContext& context);

    void visibilityChanged() override;
    void resized() override;
    void newOpenGLContextCreated() override;
    void actionListenerCallback (const juce::String& message) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void clearHistory();
    void onAutoRelStatusChanged();

    static const juce::Rectangle<int> inMeterBound_;
    static const juce::Rectangle<int> outMeterBound_;
    static const juce::Rectangle<int> gainMeterBound_;
    static constexpr int tickMs = 13;
    /** Ticks from one frame to the next: the meters show their levels and
        the histories their points (6 pixels on) together. */
    static constexpr int ticksPerFrame = 3;

    std::unique_ptr<CPointPanel> curvePanel;
    // The preset bar of the compressor kind is placed at FXPageHeader::presetBarBounds_.
    std::unique_ptr<QNKnob> attackKnob, releaseKnob;
    std::unique_ptr<FXStateButton> autoReleaseSwitch, autoGainSwitch, softKneeSwitch;
    std::unique_ptr<QNStateButton> detectorSwitch;
    std::unique_ptr<QNTextSlider> thresholdText, ratioText, attackText, releaseText;
    std::unique_ptr<FXMeter> inputMeter, outputMeter, gainMeter;
    std::unique_ptr<FXSlider> makeupSlider;
    std::unique_ptr<QNTextSlider> makeupText;
    std::unique_ptr<FXPageHeader> header;
    float inputLevelLeft = -70.0f, inputLevelRight = -70.0f, outputLevelLeft = -70.0f, outputLevelRight = -70.0f;
    float gainReduction = 0.0f;
    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    QNCompressorV1* compressor = nullptr;
    int tickCounter = 0;
    /** The clock the histories scroll by (milliseconds): one point per
        tickMs that passed, however late the timer fires. */
    std::function<double()> clock;

private:
    void timerCallback() override;
    void writeSwitch (juce::Button& button);
    bool hasFeed() const override { return compressor != nullptr; }
    void setFeedOn (bool on) override;
    void emptyRings() override;
    void clearDisplay() override { clearHistory(); }

    ScrollSteps scrollSteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNCompUIV1)
};
