#pragma once

#include "FXPagePoll.h"
#include "FloatPairShapes.h"
#include "GLOwnedArea.h"
#include "GLSubComponent.h"
#include "MultiParametersAutomationControl.h"
#include "QNBoundSliderListener.h"
#include "QNFXPanelV2.h"
#include "QNGParameterRowNames.h"
#include "QNTripleBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class FXClickButton;
class FXComboBox;
class FXLabel;
class FXMeter;
class FXRoundPoint;
class FXSlider;
class FXStateButton;
class QNDelayV1;
class QNGParameterList;
class QNPluginExtAPI;
class QNTextSlider;

/** The grid of the tap panel: eight rings around a centre near the bottom
    edge, in the coordinates of a point's top-left corner (w = point width).
    Rings are 25 pixels apart; a position snaps to the nearest ring and to its
    angle on it. Threading: any (a value). */
class FanSector
{
public:
    explicit FanSector (int pointWidth);

    /** Snaps p onto the grid: the ring by distance from the centre (below
        37.5 px ring 0, from 187.5 px ring 7), the pan by angle (-100 at the
        left end, 0 straight above, 100 at the right end). Positions at or
        below lowestRow are refused (false, nothing changed); positions below
        the centre row snap onto the ends of the half circle. */
    bool snapTo (juce::Point<int>& p, int& ring, float& pan) const;

    int lowestRow;
    float centreX, centreY;
    std::vector<float> radii;
    float ringSpacing = 25.0f;
};

/** The six taps of the delay as points on the half-circle grid: radius = the
    tap's time in grid steps (row "FX-Delay-Time1" + tap), angle = its pan
    ("FX-Delay-Pan1" + tap). A double click places the first free tap, a drag
    moves a tap, hovering selects the tap whose controls the page shows.

    Everything is read from and written to the rows: a tap is shown while its
    "FX-Delay-Activated" row is on; the engine follows the rows at its next
    block. A drag opens the time and pan gestures of the pressed tap and
    closes the same two at release.

    Threading: message thread. */
class PointsPanel : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    static constexpr int numTaps = 6;

    /** One tap: its point, its ring (time - 1) and pan as last read or written,
        and the point's top-left corner in panel coordinates. */
    struct TapPoint
    {
        int tap = 0;
        std::shared_ptr<FXRoundPoint> point;
        int ring = 0;
        float pan = 0.0f;
        juce::Point<int> position;
    };

    PointsPanel (QNPluginExtAPI* api, QNGParameterList* params);
    ~PointsPanel() override;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Reads tap t's rows, moves its point and shows or hides it; a selected
        tap that went away hands the selection to the highest placed tap (and
        a change message goes out). Nothing for t outside 0..5. */
    void updatePoint (int t);

    /** True when tap t's "Activated" row is on. */
    bool isPlaced (int t) const;
    /** The number of placed taps. */
    int placedCount() const;
    /** Selects the highest placed tap, if any (its point shown and highlighted). */
    void selectHighestPlaced();
    /** The placed tap whose point holds p (panel coordinates), or -1. */
    int tapAt (juce::Point<int> p) const;
    /** The corner of a point on ring at pan (what updatePoint places). */
    juce::Point<int> cornerOf (int ring, float pan) const;

    std::vector<TapPoint> points;
    std::vector<juce::Image> pointImages;
    int selectedTap = -1;
    bool dragging = false;
    /** The tap the drag moves: the one pressed, whatever the pointer hovers later. */
    int pressedTap = -1;
    int pointHalfWidth = 0;
    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    std::unique_ptr<FanSector> fanSector;
    juce::Point<int> lastDragOffset;

private:
    void setHighlight (int t, bool on);
    void select (int t);
    juce::Point<int> downPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointsPanel)
};

/** One vertex of a fan: its radius (y units of normalised device
    coordinates) and its angle index (0 at the left end of the half circle,
    100 at the right end). Packed: radius at byte 0, angleIndex at byte 4. */
struct DelayVertex
{
    float radius = 0.0f;
    float angleIndex = 0.0f;
};

/** The vertices of one fan: the outer edge (n + 1 vertices carrying the
    level history, newest at the right end) then the inner edge (n + 1 at the
    base radius). The size never changes after construction. */
struct GLObjectCW
{
    GLObjectCW (float radius, int n, int unused);

    /** Shifts the outer edge one place left and puts r at its right end. */
    void push (float r) noexcept;
    /** Every outer vertex back to the inner radius. */
    void collapse() noexcept;

    int arcCount;
    std::vector<DelayVertex> vertices;
};

/** The uniforms of the fan program, each null when the program has none of that name. */
struct DelayUniforms
{
    explicit DelayUniforms (juce::OpenGLShaderProgram& program);
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> centerPosition, heightOverWidth;
};


/** The OpenGL part of the delay page: two level fans (left and right wet
    output) hanging below two centres near the page's top edge, drawn over
    the page background. The page's timer pushes values into the message
    thread's fans and publish() hands a copy to the render thread, so the
    render thread never reads an array the timer writes; a frame is asked for
    only when the copy changed.
    The fans are translucent and show only the levels of now: every frame
    draws the picture under them again before the fans (the host leaves the
    fans' area to the page), so nothing of an earlier frame stays in the
    window's kept frame buffer, and a hidden fan leaves the plain picture.

    Threading: construction, push, collapse, show/hide and publish on the
    message thread; renderOverBackground, the context callbacks and the
    program on the render thread. */
class DelayPanel : public GLSubComponent
{
public:
    DelayPanel (juce::OpenGLContext& context, juce::Image background, const juce::Rectangle<int>& pageBounds);
    ~DelayPanel() override;

    void renderOverBackground (float scale) override;
    void openGLContextClosing() override;
    /** The rectangle the fans can reach at their highest level (page pixels). */
    juce::Rectangle<int> ownedArea() const override { return fanArea; }

    /** Deletes the program and its handles (render thread). */
    void freeAllContextObjects();
    /** Compiles and links the fan program; false (nothing kept) when a step fails. Render thread. */
    bool buildProgram();

    /** The outer radius of a fan value in dB: the inner radius below -80 dB,
        otherwise the inner radius plus min(10^(dB/20), 1.2) of the scale. */
    float radiusOf (float db) const noexcept;
    /** Pushes one value (dB) into each fan. Message thread. */
    void pushFans (float leftDb, float rightDb);
    /** Both fans back to the inner radius, hidden. Message thread. */
    void collapseFans();
    /** Hands the fans to the render thread; asks for a frame when they
        changed, unless frameComing (a control of the page was painted again,
        whose frame draws the fans too). Message thread. */
    void publish (bool frameComing = false);

    /** What the render thread draws. */
    struct Frame
    {
        std::vector<DelayVertex> left, right;
        bool hidden = true;
    };

    float pageAspect = 0.0f;
    float leftFanCentre[2] {};
    float rightFanCentre[2] {};
    float baseRadius = 0.0f;
    float radiusScale = 0.0f;
    bool fansHidden = true;
    int arcVertexCount = 101;
    std::vector<juce::uint32> indices;
    GLObjectCW leftFan, rightFan;
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::unique_ptr<floatpair::Attributes> attributes;
    std::unique_ptr<DelayUniforms> uniforms;

    /** Frames drawn with fans so far (render thread writes; any thread reads). */
    std::atomic<int> fanFrames { 0 };

    static const juce::String vertexShader_;
    static const juce::String fragmentShader_;

private:
    QNTripleBuffer<Frame> frames;
    juce::Rectangle<int> fanArea;
    /** The picture under the fans and the fans over it, copied into the frame in one piece. */
    GLOwnedArea ownedFrame;
    std::vector<juce::uint64> pictureKey;
    /** Pushes since the newest value last differed from the one before it:
        once every outer vertex holds the same radius, a push moves nothing. */
    int steadyPushes = 0;
    bool publishedHidden = true;

    JUCE_DECLARE_NON_COPYABLE (DelayPanel)
};

/** The delay page (page 2 of the effects page): the shared header, the tap
    panel with the row of the selected tap's controls, the grid note value,
    the wet level and reverb send with their faders, the send lock, three
    meters (input, reverb send, wet output) and the two level fans in OpenGL.

    Live while the page is shown (its own visibility and every ancestor's)
    and the rows "FX-Delay-Toggle" and "FX-Bypassed" are on: a 20 ms timer
    then takes one entry a tick from the delay's display rings. Otherwise the
    timer stops, the delay's feed is off, the rings are emptied and the fans
    and meters are cleared.

    The send lock shows and sets the delay's own flag; opening the page
    leaves it as it is. Unlocking applies the wet level and reverb send rows
    again, so the engine holds what the rows hold.

    Threading: message thread; the OpenGL parts as DelayPanel. */
class QNDelayUIV1 : public DelayPanel,
                    public QNBoundSliderListener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::ChangeListener,
                    public MultiParametersAutomationControl,
                    public juce::ActionBroadcaster,
                    public FXPagePoll
{
public:
    QNDelayUIV1 (QNPluginExtAPI* api, QNGParameterList* params, juce::Image background, juce::OpenGLContext& context,
                 const juce::Rectangle<int>& pageBounds);
    ~QNDelayUIV1() override;

    /** The frame's maker of page 2. */
    static FXPageEntry makePage (FXPageContext& context);

    void visibilityChanged() override;
    void resized() override;
    void newOpenGLContextCreated() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update() override;

    /** Binds the tap row to the selected tap (disabled and unbound with none). */
    void updateControls();
    /** Fans collapsed and hidden, meters at -60 dB, rings emptied. */
    void clearHistory();

    static const juce::Rectangle<int> inMeterBound_;
    static const juce::Rectangle<int> sendMeterBound_;
    static const juce::Rectangle<int> sendReverbMeterBound_;
    static constexpr int tickMs = 20;
    /** Ticks from one frame to the next: every tick's levels go into the
        fans, the fans and the meters are shown together. */
    static constexpr int ticksPerFrame = 2;
    int tickCounter = 0;

    std::unique_ptr<FXPageHeader> header;
    std::unique_ptr<FXMeter> inMeter, sendMeter, sendReverbMeter;
    std::unique_ptr<FXLabel> tapLabel, panIcon, volumeIcon, feedbackIcon;
    std::unique_ptr<QNTextSlider> timeSlider, panSlider, volumeSlider, feedbackSlider, lowCutSlider, highCutSlider;
    std::unique_ptr<FXStateButton> tapOnButton, lowCutButton, highCutButton, lockButton;
    std::unique_ptr<FXClickButton> removeButton;
    std::unique_ptr<QNTextSlider> sendText, sendReverbText;
    std::unique_ptr<FXSlider> sendFader, sendReverbFader;
    std::unique_ptr<PointsPanel> pointsPanel;
    std::unique_ptr<FXComboBox> gridBox;
    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    QNDelayV1* delay;
    float inLevels[2] { -60.0f, -60.0f };
    float sendReverbLevels[2] { -60.0f, -60.0f };
    float sendLevels[2] { -60.0f, -60.0f };

private:
    void timerCallback() override;
    void setFeedOn (bool on) override;
    void emptyRings() override;
    void clearDisplay() override { clearHistory(); }
    /** The page's tap-row control whose rows start at first, bound to tap s or unbound. */
    void bindTapControl (juce::Component& control, QNGRow first, int s);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNDelayUIV1)
};
