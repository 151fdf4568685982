#pragma once

#include "FXPagePoll.h"
#include "QNAutomationControl.h"
#include "QNBoundSliderListener.h"
#include "QNFXPanelV2.h"
#include "QNGParameterRowNames.h"
#include "PageWorker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class FXLabel;
class FXMeter;
class FXRadioButton;
class FXSlider;
class FXStateButton;
class QNGParameterList;
class QNKnob;
class QNPluginExtAPI;
class QNReverbV1;
class QNTextSlider;

/** The spectra of one response: nine short-time spectra taken at 5 %, 10 %
    ... 45 % of its length, in dB, normalised so that the loudest bin of the
    whole response lies at -25 dB. */
struct IRAnalysis
{
    static constexpr int fftSize = 2048;
    static constexpr int binCount = fftSize / 2 + 1;
    static constexpr int sliceCount = 9;

    std::vector<std::vector<double>> slices;
    /** Per slice, its lowest value. */
    std::vector<float> floors;
    float sampleRate = 44100.0f;
    /** The spacing of the bins: the response's rate / fftSize. */
    double binWidthHz = 44100.0 / fftSize;
    /** Which request of the page this answers. */
    int request = 0;
    /** True when the analysis ran on the message thread (it must not). */
    bool ranOnMessageThread = false;

    /** Analyses n samples at a rate. Windows that run past the end of the
        response read silence there. Any thread; allocates. */
    static IRAnalysis analyse (const float* samples, int n, float rate);
    /** The level of a slice at a frequency, between its two neighbouring
        bins; frequencies beyond the last bin take the last bin's level. */
    double levelAt (int slice, double hz) const;
};

/** The picture of the selected response: its nine spectra as stacked lines in
    an oblique view, among twelve lines in all (flat lines before them stand
    for the pre-delay, flat lines after them fill the rest). Takes no input.
    The analysis comes from elsewhere (takeAnalysis); the lines are rebuilt
    from it and the pre-delay lines by updatePaths.
    Threading: message thread. */
class IRSpectrumUI : public juce::Component
{
public:
    IRSpectrumUI();
    ~IRSpectrumUI() override;

    void paint (juce::Graphics&) override;

    /** Keeps an analysis as the picture's spectra (does not redraw). */
    void takeAnalysis (IRAnalysis analysis);
    /** Rebuilds the lines from the spectra and preDelayLines, then repaints. */
    void updatePaths();

    static constexpr int lineStepY = 5, lineStepX = 10, lineCount = 12, baseHeight = 125, originX = 11, rightX = 478;

    IRAnalysis analysis;
    bool hasAnalysis = false;
    std::vector<juce::Path> paths;
    /** Leading flat lines, 0 to 3 (the page sets them from the pre-delay). */
    int preDelayLines = 0;
    std::vector<int> lineStartX, curveStartX, lineEndX, lineY;
    /** The slice heights of the last updatePaths (tests). */
    std::vector<int> sliceHeights;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRSpectrumUI)
};

/** The reverb page (page 3 of the effects page): the shared header, the four
    room buttons with the type's name, the picture of the response in use,
    size, pre-delay and shelf knobs with their values, volume, send with its
    fader and lock, input and output meters. Painted in software.

    The picture is analysed on the page's worker: it copies the response
    variant in effect under the reverb's response lock (which the audio thread
    never takes), analyses the copy and hands the result back by a message
    that a closed page never receives; a result older than the latest request
    is dropped. Closing the page stops the worker: an analysis that still
    waits for the lock gives up, and the page waits for the worker's thread
    to end, never for a time limit.

    Row "FX-Reverb-IRType" holds 0 room ... 3 large hall and 4 for the user's
    response ("3rd Party", no room button lit), which reverb presets load.

    Threading: message thread; the analysis on the page's worker. */
class QNReverbUIV1 : public juce::ImageComponent,
                     public QNBoundSliderListener,
                     public juce::Button::Listener,
                     public juce::ActionBroadcaster,
                     public juce::ChangeListener,
                     public QNAutomationControl,
                     public FXPagePoll
{
public:
    QNReverbUIV1 (QNPluginExtAPI* api, QNGParameterList* params, juce::Image pageImage);
    ~QNReverbUIV1() override;

    /** The frame's maker of page 3. */
    static FXPageEntry makePage (FXPageContext& context);

    void visibilityChanged() override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update() override;

    /** Type buttons, label and picture from row "FX-Reverb-IRType". */
    void onRevTypeChanged();
    /** The picture again (size or shelves changed). */
    void onRoomSizeOrFreqRespChanged();
    /** The pre-delay lines from the row: 0 below 125 ms ... 3 from 375 ms; the
        lines are rebuilt (no analysis) when they change. */
    void updatePreDelayLines();
    /** The number of pictures asked for so far and answered so far. */
    int picturesRequested() const noexcept { return latestRequest; }
    int picturesReceived() const noexcept { return receivedPictures; }
    /** The number of analyses the worker has begun (tests). */
    int picturesStarted() const noexcept { return worker->jobsStarted(); }

    /** The pre-delay lines of a pre-delay in ms. */
    static int preDelayLinesOf (float ms);
    static const char* typeName (int type);

    static const juce::Rectangle<int> inMeterBound_;
    static const juce::Rectangle<int> outMeterBound_;
    static constexpr int tickMs = 50;

    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    QNReverbV1* reverb;
    juce::Image pageImage;
    std::unique_ptr<FXPageHeader> header;
    std::unique_ptr<QNKnob> sizeKnob, bassKnob, preDelayKnob, trebleKnob;
    std::unique_ptr<FXRadioButton> roomButton, smallHallButton, hallButton, largeHallButton;
    std::unique_ptr<FXLabel> typeLabel, preDelayIcon, volumeIcon;
    std::unique_ptr<QNTextSlider> sizeTextSlider, preDelayTextSlider, bassTextSlider, trebleTextSlider, sendTextSlider,
        volumeTextSlider;
    std::unique_ptr<FXSlider> sendSlider;
    std::unique_ptr<FXStateButton> bassSwitch, trebleSwitch, sendLockButton;
    std::unique_ptr<FXMeter> inMeter, outMeter;
    std::unique_ptr<IRSpectrumUI> spectrum;

private:
    void timerCallback() override;
    void setFeedOn (bool on) override;
    void emptyRings() override;
    void clearDisplay() override;
    void requestPicture();
    FXRadioButton* typeButton (int type) const;
    /** The knob or text slider paired with a control of the same row, or null. */
    juce::Slider* partnerOf (juce::Slider* s) const;

    /** Stopped and joined first when the page goes. */
    std::unique_ptr<PageWorker> worker = std::make_unique<PageWorker>();
    int latestRequest = 0;
    int receivedPictures = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNReverbUIV1)
};
