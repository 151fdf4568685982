#pragma once

// The equaliser page and the classes it is built from (band editor, live
// spectrum drawing, the page itself) share this header and one source file of
// over 1,000 lines; no class in it reaches 1,000 lines on its own, and the
// drawing code they share is easier to change in one place.

#include "CurveLayerFrame.h"
#include "FXPagePoll.h"
#include "FloatPairShapes.h"
#include "GLSubComponent.h"
#include "MultiParametersAutomationControl.h"
#include "QNBoundSliderListener.h"
#include "QNFXPanelV2.h"
#include "QNGParameterRowNames.h"
#include "QNSpectrum.h"
#include "QNTripleBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BiquadFilter;
class FXClickButton;
class FXComboBox;
class FXImageButton;
class FXLabel;
class FXMeter;
class FXSlider;
class FXStateButton;
class HighPassFilter;
class LowPassFilter;
class QNEQV1;
class QNGParameterList;
class QNImageIndexButton;
class QNParameterList;
class QNPluginExtAPI;
class QNTextSlider;
class QNWaveSimple;
class RBJFilter;

/** One band's settings as its rows hold them. */
struct EQBandRows
{
    int type = 2;
    float frequency = 1000.0f, q = 1.0f, gain = 0.0f;
    int order = 2;
    bool activated = false, enabled = false;

    /** The rows of band b (0..7). */
    static EQBandRows read (QNParameterList& params, int band);
    /** The row of a band's setting, from the first band's row of its family. */
    static QNGRow row (QNGRow firstRow, int band) { return firstRow + band; }
    /** True for the low- and high-cut types, which have no gain. */
    bool isCut() const noexcept { return type == 0 || type == 4; }
};

/** The two pictures of a band point: normal (top half) and selected (bottom half). */
struct PointSprite
{
    juce::Image normal, selected;
    int halfSize = 0;
    bool isSelected = false;
};

/** One band's point and curve on the panel. */
struct BandPoint
{
    int band = 0;
    std::shared_ptr<PointSprite> sprite;
    std::vector<float> response;
    int x = 0, y = 0;
    juce::Path curve;
    int halfSize = 0;
};

/** The band editor of the equaliser page (1020 x 205, over the spectrum): up
    to eight band points, each band's response curve, the summed response with
    its area against 0 dB and the soloed band's range. Hovering selects a
    band; dragging moves frequency and gain (Ctrl: Q; Shift: gain only); a
    double click adds a band.

    The panel follows the rows: it reads every band setting with getParameter
    and computes the responses with filters of its own (the rack's filter
    classes at the equaliser's rate), so what it draws is what was written,
    whenever the audio thread applies it. Writes go through setParameterFromGUI
    with the page as source.

    Threading: message thread. */
class EQControlPanel : public juce::Component,
                       public juce::ChangeBroadcaster,
                       public juce::ChangeListener
{
public:
    EQControlPanel (QNPluginExtAPI* api, QNGParameterList* params, QNEQV1& eq);
    ~EQControlPanel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void updatePoint (int band);
    void updateMagnitudeResponse (int band);
    void updateFinalMagnitudeResponseCurve();
    void updateSoloArea (int band);

    /** Marks band as the selected one (-1: none), unmarking the previous one. */
    void select (int band);
    /** The band whose point covers the pixel, lowest band first, or -1. */
    int hitTest (juce::Point<int> p) const;

    /** Pixel x of a frequency on the curves (one pixel right of the pointer's mapping). */
    float xOfFrequency (float hz) const;
    /** Frequency of a pointer x. */
    float frequencyOfX (float x) const;
    /** Pixel y of a gain, and the gain of a pointer y. */
    float yOfGain (float db) const;
    float gainOfY (float y) const;

    static constexpr int panelWidth = 1020;
    static constexpr int panelHeight = 205;
    /** The opacity of the point of a band that is placed but switched off. */
    static constexpr float disabledPointOpacity = 0.35f;

    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    QNEQV1* eq;
    std::vector<juce::Image> pointImages;
    std::vector<BandPoint> bandPoints;
    int pointSize = 0;
    int pointRadius = 0;
    int selectedBand = -1;
    bool isDragging = false;
    std::pair<float, float> xMapping, yMapping;
    int numResponsePoints = 500;
    juce::Colour summedAreaColour { 0x1700b0ec };
    std::vector<float> angularFrequencies;
    std::vector<float> xPositions;
    juce::Path summedCurve, summedArea;
    juce::Rectangle<int> soloArea;
    float dragStartQ = 1.0f, dragStartGain = 0.0f;
    juce::Point<int> lastDragOffset;
    int zeroDbY = 0;

private:
    void computeFrequencies();
    RBJFilter* filterFor (int band, const EQBandRows& rows);
    void buildCurve (const std::vector<float>& levels, juce::Path& path) const;
    void write (QNParamRow row, float value);
    float sampleRate() const;

    juce::Point<int> pressPosition;
    std::vector<float> summed;
    std::array<std::unique_ptr<BiquadFilter>, 8> biquads;
    std::array<std::unique_ptr<HighPassFilter>, 8> highPasses;
    std::array<std::unique_ptr<LowPassFilter>, 8> lowPasses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQControlPanel)
};

/** The uniforms of the spectrum program, each null when the program lacks it. */
struct EQUniforms
{
    explicit EQUniforms (juce::OpenGLShaderProgram& program);

    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> sourceColour, xRange, yRange, freqInLog10Range, fftLength, fragYRange;
};


/** The spectra of the equaliser page: the input and the output spectrum, each
    a translucent area from the bottom of the spectrum area up to the level
    and a line on top, on the page's log frequency axis (-90..0 dB relative to
    the FFT length).

    The page's timer writes the spectra into inputSpectrum and outputSpectrum
    and publishes a copy (QNTripleBuffer); the render thread draws the newest
    copy, never the arrays the timer writes.

    Threading: construction and the spectra on the message thread; initGL,
    renderGL and releaseGL on the render thread. */
class EQGLCore
{
public:
    EQGLCore (const juce::Rectangle<int>& spectrumBounds, const juce::Rectangle<int>& pageBounds, int fftLength);
    ~EQGLCore();

    bool initGL (juce::OpenGLContext& context);
    /** Draws the spectra. With a valid host layer, the area of it is the
        view's to draw whole: drawPicture draws the page's picture (into the
        current target), appendPictureKey tells when that picture changed
        (GLSubComponent::appendLayerKey), and the spectra go over it. */
    void renderGL (juce::OpenGLContext& context, float scale, const GLOwnedArea::Layer& hostLayer = {},
                   const std::function<void()>& drawPicture = {},
                   const std::function<void (std::vector<juce::uint64>&)>& appendPictureKey = {});
    /** Where the spectra draw: the spectrum area's columns (the smoothed
        lines end at its edges), from the page's top (levels over 0 dB) to
        the row under the area. */
    juce::Rectangle<int> spectrumOwnedArea() const
    {
        return juce::Rectangle<int>::leftTopRightBottom (spectrumBounds.getX(), 0, spectrumBounds.getRight(), spectrumBounds.getBottom() + 1);
    }
    /** Frees the program and its handles (render thread). */
    void releaseGL();

    /** Hands the spectra and noSpectrum to the render thread. Message thread. */
    void publishSpectra();
    /** Puts the top rows back to the floor and sets noSpectrum. Message thread. */
    void flattenSpectra();
    /** The floor amplitude of the bottom rows. */
    float floorAmplitude() const;

    struct SpectrumFrame
    {
        std::vector<EQHistoryData> input, output;
        bool none = true;
    };

    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<floatpair::Attributes> attributes;
    std::unique_ptr<EQUniforms> uniforms;
    juce::Rectangle<int> spectrumBounds;
    juce::Rectangle<int> pageBounds;
    int fragYLimits[2] {};
    int numSpectrumPoints = 501;
    /** Points a run of the areas under the spectra spans (CurveAreas). */
    static constexpr int spectrumPointsPerRun = 64;
    float xRangeNdc[2] {}, yRangeNdc[2] {};
    float freqRangeLog10[2] {};
    float floorDb = -90.0f;
    float inputFillColour[4] { 1.0f, 1.0f, 1.0f, 0.06f };
    float inputLineColour[4] { 1.0f, 1.0f, 1.0f, 0.15f };
    float outputFillColour[4] { 1.0f, 1.0f, 1.0f, 0.03f };
    float outputLineColour[4] { 1.0f, 1.0f, 1.0f, 0.5f };
    std::vector<unsigned int> fillIndices;
    /** The fill drawn each frame (fillUnderCurve; render thread). */
    std::vector<EQHistoryData> fillVertices;
    std::vector<unsigned int> fillTriangles;
    std::vector<EQHistoryData> inputSpectrum, outputSpectrum;
    bool noSpectrum = true;
    int fftLength = 2048;

    /** Frames drawn with spectra so far (render thread writes; any thread reads). */
    std::atomic<int> spectrumFrames { 0 };

    static const juce::String vertexShader_;

private:
    QNTripleBuffer<SpectrumFrame> frames;
    CurveLayerFrame layerFrame;
};

/** The faint vertical grid of the spectrum at fixed frequencies, 20 Hz at the
    left edge and 20 kHz at x = 1002.
    Threading: message thread. */
class FrequencyLines : public juce::Component
{
public:
    FrequencyLines();
    void paint (juce::Graphics&) override;

    std::vector<int> frequencies;
    std::vector<juce::Path> lines;
};

/** The band editing of the equaliser page: the row of controls of the
    selected band (label, on, solo, type with its popup, frequency, gain or
    slope, Q, remove), the frequency grid and the curve panel, kept in step
    with the band rows 75..130 whoever changes them. No component: the page
    adds the controls to itself.
    Threading: message thread. */
class EQUICore : public QNBoundSliderListener,
                 public juce::ComboBox::Listener,
                 public juce::Button::Listener,
                 public juce::ActionBroadcaster,
                 public juce::ChangeListener,
                 public MultiParametersAutomationControl
{
public:
    EQUICore (QNPluginExtAPI* api, QNGParameterList* params, QNEQV1& eq);
    ~EQUICore() override;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void update() override;

    void updateControls();
    void updateFilterGainSlider (int band);
    void updateFilterQSlider (int band);

    std::unique_ptr<FXLabel> bandLabel;
    std::unique_ptr<FXStateButton> enableButton;
    std::unique_ptr<FXStateButton> soloButton;
    std::unique_ptr<FXImageButton> filterTypeButton;
    std::unique_ptr<QNTextSlider> freqSlider;
    std::unique_ptr<QNTextSlider> gainSlider;
    std::unique_ptr<FXComboBox> slopeBox;
    std::unique_ptr<QNTextSlider> qSlider;
    std::unique_ptr<FXClickButton> removeButton;
    std::unique_ptr<FrequencyLines> frequencyLines;
    std::unique_ptr<EQControlPanel> controlPanel;
    std::unique_ptr<QNImageIndexButton> filterTypePopup;
    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    QNEQV1* eq;

    /** Lines of the band row's state for standard error (one place, fixed wording). */
    static void printLine (const char* line);

protected:
    void rebind (juce::Component& control, QNParamRow row);
    void showTypePicture (int type);
    QNParamRow boundRowOf (juce::Component* control) const;
};

/** The equaliser page's header part: tabs, switches, output gain and meter. */
class EQPanel : public EQUICore
{
public:
    EQPanel (QNPluginExtAPI* api, QNGParameterList* params, QNEQV1& eq);
    ~EQPanel() override;

    virtual void onEQStatusChanged() = 0;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static const juce::Rectangle<int> outMeterBound_;

    std::unique_ptr<FXPageHeader> header;
    // The preset bar of the equaliser kind is placed at FXPageHeader::presetBarBounds_.
    std::unique_ptr<QNTextSlider> outputGainText;
    std::unique_ptr<FXSlider> outputGainSlider;
    std::unique_ptr<FXMeter> outputMeter;
};

/** The equaliser page (page 1 of the effects page): live input and output
    spectra drawn in OpenGL behind the frequency grid, the band editor, the
    band row, the shared header, output gain and meter.

    Live while the page is shown (its own visibility and every ancestor's)
    and "FX-EQ-Toggle" and "FX-Bypassed" are above 0.5: a timer at the
    history's rate (50 per second) then takes at most one spectrum frame and
    one level per ring per tick, and the equaliser computes spectra for it.
    Otherwise the timer stops, the feed is off, the spectra lie flat, the
    rings are emptied (by reading) and the analysis starts afresh.

    Threading: message thread; the three OpenGL callbacks on the render thread. */
class QNEQUIV1 : public EQPanel,
                 public EQGLCore,
                 public GLSubComponent,
                 public FXPagePoll
{
public:
    QNEQUIV1 (QNPluginExtAPI* api, QNGParameterList* params, QNEQV1& eq, juce::Image background,
              juce::OpenGLContext& context, const juce::Rectangle<int>& pageBounds);
    ~QNEQUIV1() override;

    /** The frame's maker of page 1. */
    static FXPageEntry makePage (FXPageContext& context);

    void onEQStatusChanged() override { updateLiveDisplay(); }
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void renderOverBackground (float scale) override;
    juce::Rectangle<int> ownedArea() const override { return spectrumOwnedArea(); }
    void openGLContextClosing() override;
    void newOpenGLContextCreated() override;

    QNWaveSimple* meterRingLeft = nullptr;
    QNWaveSimple* meterRingRight = nullptr;
    /** Ticks from one frame to the next: the spectra and the meter that
        arrived meanwhile are shown together. */
    static constexpr int ticksPerFrame = 2;
    int tickCounter = 0;
    int panelInset = 9;

private:
    void timerCallback() override;
    void setFeedOn (bool on) override;
    void emptyRings() override;
    void clearDisplay() override;

    std::vector<EQHistoryData> scratchInput, scratchOutput;

    /** What arrived since the last frame tick and is not shown yet. */
    bool spectraWaiting = false, levelsWaiting = false;
    float levelLeft = -60.0f, levelRight = -60.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNEQUIV1)
};
