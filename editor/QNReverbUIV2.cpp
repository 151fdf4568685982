/*
 * Shows the convolution reverb's page and draws its impulse response as a stack of spectrum
 * curves. A change of type, size or gain asks for a picture: a worker copies the response under
 * its lock, analyses the copy and posts the result to the message thread, where the curves are
 * rebuilt. Pre-delay only shifts the curves among the flat lines, so it reuses the last analysis.
 * Request numbers discard answers that a later request has overtaken. Separately, a poll moves
 * levels from the reverb's meter rings to the two meters.
 */
#include "QNReverbUIV2.h"
#include "QNErrorLine.h"

#include "FXLabel.h"
#include "FXMeter.h"
#include "FXPageControls.h"
#include "FXRadioButton.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "QNFxModuleV1.h"
#include "QNImageControl.h"
#include "QNKnob.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginExtAPI.h"
#include "QNReverbV1.h"
#include "QNTextSlider.h"

#include <BinaryDataCommon.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <iostream>

// Expands to two arguments, the data pointer and its size, so one use fills two parameters: 427
// gives temp_binary_data_427 and temp_binary_data_427Size.
#define ORVO_FX_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

namespace
{
void reverbLine (const char* line)
{
    QNErrorLine::write (line);
}
} // namespace

//==============================================================================
IRAnalysis IRAnalysis::analyse (const float* samples, int n, float rate)
{
    // Takes sliceCount windowed spectra along the response, converts them to decibels and shifts
    // them all by one common offset, so the level differences between slices survive.
    IRAnalysis a;
    a.ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    // A rate of zero or less falls back to 44100, which keeps the bin width positive; levelAt
    // divides by it. At 44100 Hz and 2048 points a bin is about 21.5 Hz wide.
    a.sampleRate = rate > 0.0f ? rate : 44100.0f;
    a.binWidthHz = (double) a.sampleRate / fftSize;

    // Order 11 means 2048 points, so fftSize has to be 2048 as well. The real-only transform works
    // in place and needs a buffer of twice that many floats.
    juce::dsp::FFT fft (11);
    juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, true);
    std::vector<float> buffer ((size_t) (2 * fftSize));
    // Slices are 5 % of the length apart and begin at k = 1, so the very start is skipped: with
    // 44100 samples the first slice starts at 2205. Below 20 samples the hop is 0 and every slice
    // reads from the start.
    const int hop = (int) ((double) std::max (0, n) * 0.05);
    double peak = -80.0;
    for (int k = 1; k <= sliceCount; ++k)
    {
        // Past the end of the response the window reads silence.
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        const int start = k * hop;
        const int available = juce::jlimit (0, fftSize, n - start);
        if (available > 0)
            std::copy (samples + start, samples + start + available, buffer.begin());
        window.multiplyWithWindowingTable (buffer.data(), (size_t) fftSize);
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        std::vector<double> values ((size_t) binCount);
        for (int j = 0; j < binCount; ++j)
        {
            const float magnitude = std::hypot (buffer[(size_t) (2 * j)], buffer[(size_t) (2 * j + 1)]) * (1.0f / (float) fftSize);
            // A zero magnitude gives minus infinity here; the next line replaces that, and
            // everything under -130 dB, with -130 so that the minimum and the offset stay finite.
            const float level = 20.0f * std::log10 (magnitude);
            values[(size_t) j] = magnitude > 0.0f && level > -130.0f ? (double) level : -130.0;
        }
        peak = std::max (peak, *std::max_element (values.begin(), values.end()));
        a.slices.push_back (std::move (values));
    }
    // Puts the loudest bin of all slices at -25 dB: a peak of -40 gives an offset of +15. The peak
    // starts at -80, so the offset never exceeds +55 and a silent response ends up at -75
    // throughout.
    const double offset = -25.0 - peak;
    for (auto& s : a.slices)
    {
        for (auto& v : s)
            v += offset;
        // Taken after the offset, so a floor is at most -25 and never zero; updatePaths divides by
        // its absolute value.
        a.floors.push_back ((float) *std::min_element (s.begin(), s.end()));
    }
    return a;
}

double IRAnalysis::levelAt (int slice, double hz) const
{
    // Interpolates linearly between the two bins around hz. With 21.5 Hz bins, 30 Hz lies between
    // bins 1 and 2 and takes about 60 % of bin 1 and 40 % of bin 2. The slice index is not
    // checked.
    const auto& v = slices[(size_t) slice];
    const double last = (double) (binCount - 1) * binWidthHz;
    hz = juce::jlimit (0.0, last, hz);
    // Stopping at binCount - 2 keeps index + 1 inside the slice, even when hz sits exactly on the
    // last bin.
    const int index = juce::jlimit (0, binCount - 2, (int) std::floor (hz / binWidthHz));
    const double f0 = (double) index * binWidthHz, f1 = (double) (index + 1) * binWidthHz;
    return (v[(size_t) index] * (f1 - hz) + v[(size_t) index + 1] * (hz - f0)) / binWidthHz;
}

//==============================================================================
IRSpectrumUI::IRSpectrumUI()
{
    setInterceptsMouseClicks (false, false);
    for (int i = 0; i < lineCount; ++i)
    {
        // Fixed geometry for each line: the left end moves one pixel left per line, the curve
        // start moves by lineStepX, and the right ends are spaced by lineStepX so that the last
        // line ends at rightX.
        lineStartX.push_back (originX - i);
        curveStartX.push_back (originX + lineStepX * i);
        lineEndX.push_back (rightX - (lineCount - 1 - i) * lineStepX);
        lineY.push_back (baseHeight + lineStepY * i - 1);
    }
}

IRSpectrumUI::~IRSpectrumUI() = default;

void IRSpectrumUI::takeAnalysis (IRAnalysis a)
{
    analysis = std::move (a);
    // Only a full set of slices counts, because updatePaths indexes all sliceCount of them without
    // further checks. The picture changes once updatePaths has run.
    hasAnalysis = (int) analysis.slices.size() == IRAnalysis::sliceCount;
}

void IRSpectrumUI::updatePaths()
{
    // Rebuilds every line from the stored analysis: preDelayLines flat ones, then one curve per
    // slice, then flat ones for the rest. preDelayLines + sliceCount must not exceed lineCount,
    // the size of the position tables. Without an analysis the paths stay empty and paint draws
    // nothing.
    paths.assign ((size_t) lineCount, juce::Path());
    sliceHeights.clear();
    if (hasAnalysis)
    {
        auto flat = [this] (int i) {
            paths[(size_t) i].startNewSubPath ((float) lineStartX[(size_t) i], (float) lineY[(size_t) i]);
            paths[(size_t) i].lineTo ((float) lineEndX[(size_t) i], (float) lineY[(size_t) i]);
        };
        for (int i = 0; i < preDelayLines; ++i)
            flat (i);
        for (int s = 0; s < IRAnalysis::sliceCount; ++s)
        {
            const int i = preDelayLines + s;
            const int a = curveStartX[(size_t) i], b = lineEndX[(size_t) i], y0 = lineY[(size_t) i];
            const int w = b - a;
            const int n = (int) ((double) w * 0.5);
            // The frequency axis is logarithmic, from 50 Hz (log10 is 1.699) to half the sample
            // rate, with a point every 2 pixels. At 44100 Hz and a width of 400 that makes 200
            // points, each about 0.0132 further in the exponent.
            const float logStep = (std::log10 (analysis.sampleRate * 0.5f) - 1.699f) * (2.0f / (float) w);
            // Later slices get less height: 100 % of baseHeight for the first, 85 % for the
            // second, about 72 % for the third.
            const int h = (int) (std::pow (0.85, (double) s) * baseHeight);
            sliceHeights.push_back (h);
            const float m = analysis.floors[(size_t) s];
            auto& p = paths[(size_t) i];
            p.startNewSubPath ((float) lineStartX[(size_t) i], (float) y0);
            p.lineTo ((float) a, (float) y0);
            float exponent = 1.699f;
            bool first = true;
            for (int k = 0; k < n; ++k, exponent += logStep)
            {
                const int x = a + 2 * (k + 1);
                // Points closer than 35 pixels are left out to make room for the rounded rise, so
                // the first one drawn is at a + 36 (k = 17). The exponent still advances on
                // skipped points, which keeps the frequencies in place.
                if (x - a < 35)
                    continue;
                const double level = analysis.levelAt (s, std::pow (10.0, (double) exponent));
                // The rise is the level's distance from the slice's floor as a share of the
                // floor's size. With a floor of -75, a level of -25 and h = 100 it is 50 / 75 of
                // 100, so 66 pixels. As levels end at -25, the curve stays below h.
                const int y = level <= (double) m ? y0 : y0 - (int) ((level - (double) m) / std::abs ((double) m) * h);
                if (first)
                {
                    // The first point is reached by a bend from the base line, with its control
                    // point already at the target height; later points are joined by straight
                    // lines.
                    p.quadraticTo ((float) (a + 17), (float) y, (float) x, (float) y);
                    first = false;
                }
                else
                    p.lineTo ((float) x, (float) y);
            }
            p.lineTo ((float) b, (float) y0);
        }
        for (int i = preDelayLines + IRAnalysis::sliceCount; i < lineCount; ++i)
            flat (i);
    }
    repaint();
}

void IRSpectrumUI::paint (juce::Graphics& g)
{
    // Covers the time before the first usable analysis, when the paths are missing or empty.
    if (paths.empty() || paths[0].isEmpty())
        return;
    const int count = (int) paths.size();
    for (int i = 0; i < count; ++i)
    {
        if (paths[(size_t) i].isEmpty())
            break;
        // Pre-delay lines fade in with 0.1, 0.2 and 0.3; the first slice is opaque and each later
        // line loses 0.9 / (count - 1), which would be 0.05 with 19 lines. This reads
        // preDelayLines directly, so updatePaths has to follow any change of it.
        const float a = i < preDelayLines ? (float) (i + 1) * 0.1f : 1.0f - (float) (i - preDelayLines) * 0.9f / (float) (count - 1);
        g.setColour (juce::Colour (0xff00b0ee).withAlpha (a));
        g.strokePath (paths[(size_t) i], juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

//==============================================================================
const juce::Rectangle<int> QNReverbUIV1::inMeterBound_ { 1165, 43, 35, 201 };
const juce::Rectangle<int> QNReverbUIV1::outMeterBound_ { 1211, 43, 35, 201 };

FXPageEntry QNReverbUIV1::makePage (FXPageContext& c)
{
    // The constructor takes the reverb's address through fxModule, so without a list or a module
    // the entry is returned empty.
    if (c.params == nullptr || c.params->fxModule == nullptr)
        return {};
    return FXPageControls::entryOf<juce::ImageComponent> (std::make_unique<QNReverbUIV1> (c.api, c.params, c.background));
}

QNReverbUIV1::QNReverbUIV1 (QNPluginExtAPI* apiToUse, QNGParameterList* params, juce::Image image)
    : QNBoundSliderListener (*params),
      QNAutomationControl (params, QNGRow::fxReverbIRType, nullptr),
      FXPagePoll (*this, *params, QNGRow::fxReverbToggle, tickMs),
      api (apiToUse),
      paramList (params),
      reverb (&params->fxModule->reverb),
      pageImage (image)
{
    setOpaque (true);
    header = std::make_unique<FXPageHeader> (FXPageHeader::reverbPage, this, *paramList, QNGRow::fxReverbToggle);

    const auto levelBar = QNImageControl::loadImage (ORVO_FX_IMAGE (1115));
    inMeter = std::make_unique<FXMeter> (levelBar, -60.0f);
    outMeter = std::make_unique<FXMeter> (levelBar, -60.0f);
    inMeter->setTooltip (juce::translate ("InMeter"));
    outMeter->setTooltip (juce::translate ("OutMeter"));

    // Each knob shares its row with a text field made further down; partnerOf pairs them. Size and
    // pre-delay move in whole steps, the gains in tenths.
    auto knob = [this] (double step, QNGRow row, const char* tip) {
        auto k = std::make_unique<QNKnob> (this, step, ORVO_FX_IMAGE (427), paramList, row, juce::String(), juce::String());
        k->setTooltip (juce::translate (tip));
        return k;
    };
    sizeKnob = knob (1.0, QNGRow::fxReverbSize, "ReverbRoomSize");
    preDelayKnob = knob (1.0, QNGRow::fxReverbPreDelay, "ReverbPreDelay");
    bassKnob = knob (0.1, QNGRow::fxReverbBassGain, "ReverbBassGain");
    trebleKnob = knob (0.1, QNGRow::fxReverbTrebleGain, "ReverbTrebleGain");

    auto room = [this] (const char* data, int size, const char* tip) {
        auto b = std::make_unique<FXRadioButton> (this, data, size);
        b->setTooltip (juce::translate (tip));
        return b;
    };
    roomButton = room (ORVO_FX_IMAGE (2005), "ReverbRoom");
    smallHallButton = room (ORVO_FX_IMAGE (2006), "ReverbSHall");
    hallButton = room (ORVO_FX_IMAGE (2007), "ReverbHall");
    largeHallButton = room (ORVO_FX_IMAGE (2008), "ReverbLHall");

    typeLabel = std::make_unique<FXLabel> (nullptr, 0, juce::String());
    typeLabel->setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    typeLabel->setJustificationType (juce::Justification::centred);
    typeLabel->setColour (juce::Label::textColourId, juce::Colour (0xff00b0ec));
    preDelayIcon = std::make_unique<FXLabel> (ORVO_FX_IMAGE (2009), juce::String());
    volumeIcon = std::make_unique<FXLabel> (ORVO_FX_IMAGE (2002), "VolumeLabel");

    auto text = [this] (double step, QNGRow row, const char* name, const char* suffix, const char* tip) {
        auto t = FXPageControls::makeValueField (this, step, paramList, row, name, tip);
        if (*suffix != 0)
            t->setSuffix (suffix);
        return t;
    };
    sizeTextSlider = text (1.0, QNGRow::fxReverbSize, "SizeSlider", "", "ReverbRoomSize");
    preDelayTextSlider = text (1.0, QNGRow::fxReverbPreDelay, "PreDelaySlider", "ms", "ReverbPreDelay");
    bassTextSlider = text (0.1, QNGRow::fxReverbBassGain, "BassSlider", "dB", "ReverbBassGain");
    trebleTextSlider = text (0.1, QNGRow::fxReverbTrebleGain, "TrebleSlider", "dB", "ReverbTrebleGain");
    sendSlider = std::make_unique<FXSlider> (this, 0.1, ORVO_FX_IMAGE (51), paramList, QNGRow::fxReverbSend);
    sendSlider->setTooltip (juce::translate ("ReverbSendLevel"));
    sendTextSlider = text (0.1, QNGRow::fxReverbSend, "SendSlider", "", "ReverbSendLevel");
    volumeTextSlider = text (0.1, QNGRow::fxReverbVolumeGain, "VolGainSlider", "dB", "ReverbVolGain");

    bassSwitch = FXPageControls::makeSwitch (this, paramList, QNGRow::fxReverbBassGainEnabled, "ReverbBassGainSwitch");
    trebleSwitch = FXPageControls::makeSwitch (this, paramList, QNGRow::fxReverbTrebleGainEnabled, "ReverbTrebleGainSwitch");
    // The lock has no parameter row. Its state lives in the reverb, and buttonClicked writes it
    // there.
    sendLockButton = std::make_unique<FXStateButton> (this, ORVO_FX_IMAGE (2003), nullptr, QNGRow::none);
    sendLockButton->setTooltip (juce::translate ("ReverbSendLock"));
    // The page shows the reverb's lock as it is: opening a window changes nothing.
    sendLockButton->setToggleState (reverb->sendLocked.load(), juce::dontSendNotification);

    spectrum = std::make_unique<IRSpectrumUI>();

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             inMeter.get(), outMeter.get(), sizeKnob.get(), preDelayKnob.get(), trebleKnob.get(), bassKnob.get(),
             roomButton.get(), smallHallButton.get(), hallButton.get(), largeHallButton.get(), typeLabel.get(),
             preDelayIcon.get(), sizeTextSlider.get(), preDelayTextSlider.get(), bassTextSlider.get(), trebleTextSlider.get(),
             sendSlider.get(), sendTextSlider.get(), volumeIcon.get(), volumeTextSlider.get(), bassSwitch.get(),
             trebleSwitch.get(), sendLockButton.get(), spectrum.get() })
        addAndMakeVisible (child);
    header->addTo (*this);
    // The slider covers x 1199 to 1212 and overlaps both meters by a pixel, as the input meter
    // ends at 1200 and the output meter starts at 1211.
    sendSlider->setAlwaysOnTop (true);
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    setEnabled (true);
    setImage (pageImage);
}

QNReverbUIV1::~QNReverbUIV1()
{
    // Polling ends while the children still exist, because timerCallback and clearDisplay write to
    // the meters.
    endPolling();
    // A running analysis ends before the page goes (one waiting for the
    // response lock gives up); its answer finds no page.
    worker.reset();
    setLookAndFeel (nullptr);
}

void QNReverbUIV1::resized()
{
    header->layOut();
    const FXPageControls::Place places[] = {
        { roomButton.get(), { 184, 72, 60, 60 } },           { smallHallButton.get(), { 264, 72, 60, 60 } },
        { hallButton.get(), { 184, 152, 60, 60 } },          { largeHallButton.get(), { 264, 152, 60, 60 } },
        { spectrum.get(), { 368, 42, 479, 180 } },           { sizeKnob.get(), { 929, 80, 54, 58 } },
        { preDelayKnob.get(), { 929, 168, 54, 58 } },        { bassKnob.get(), { 1015, 80, 54, 58 } },
        { trebleKnob.get(), { 1015, 168, 54, 58 } },         { typeLabel.get(), { 350, 250, 80, 26 } },
        { sizeTextSlider.get(), { 426, 250, 60, 26 } },      { volumeIcon.get(), { 493, 250, 26, 26 } },
        { volumeTextSlider.get(), { 521, 250, 60, 26 } },    { preDelayIcon.get(), { 587, 250, 26, 26 } },
        { preDelayTextSlider.get(), { 616, 250, 60, 26 } },  { bassSwitch.get(), { 682, 250, 26, 26 } },
        { bassTextSlider.get(), { 711, 250, 60, 26 } },      { trebleSwitch.get(), { 777, 250, 26, 26 } },
        { trebleTextSlider.get(), { 806, 250, 60, 26 } },    { sendLockButton.get(), { 1151, 263, 18, 18 } },
        { inMeter.get(), inMeterBound_ },                    { sendSlider.get(), { 1199, 43, 13, 201 } },
        { outMeter.get(), outMeterBound_ },                  { sendTextSlider.get(), { 1175, 258, 60, 26 } },
    };
    FXPageControls::place (places);
    // The constructor requests no picture itself; laying out does, so each resize also starts a
    // new analysis.
    onRevTypeChanged();
}

void QNReverbUIV1::visibilityChanged()
{
    updateLiveDisplay();
}

//==============================================================================
const char* QNReverbUIV1::typeName (int type)
{
    // Type 4 has a name but no button: typeButton covers 0 to 3 only, so choosing it turns all
    // four buttons off.
    static const char* const names[] = { "Room", "Small Hall", "Hall", "Large Hall", "3rd Party" };
    return type >= 0 && type <= 4 ? names[type] : nullptr;
}

int QNReverbUIV1::preDelayLinesOf (float ms)
{
    // One line for each full 125 ms, three at the most: 124.9 gives 0, 260 gives 2, and 375 or
    // more gives 3.
    const int p = (int) ms;
    return p < 125 ? 0 : p < 250 ? 1 : p < 375 ? 2 : 3;
}

FXRadioButton* QNReverbUIV1::typeButton (int type) const
{
    FXRadioButton* buttons[] = { roomButton.get(), smallHallButton.get(), hallButton.get(), largeHallButton.get() };
    return type >= 0 && type < 4 ? buttons[type] : nullptr;
}

void QNReverbUIV1::onRevTypeChanged()
{
    // A type outside 0 to 4 leaves the label and buttons as they were, but a picture is still
    // requested. The controls are set without notification, so this display update does not come
    // back as a click.
    const int t = (int) paramList->getParameter (QNGRow::fxReverbIRType);
    if (const auto* name = typeName (t))
    {
        typeLabel->setText (name, juce::dontSendNotification);
        for (int b = 0; b < 4; ++b)
            typeButton (b)->setToggleState (b == t, juce::dontSendNotification);
    }
    requestPicture();
}

void QNReverbUIV1::onRoomSizeOrFreqRespChanged()
{
    requestPicture();
}

void QNReverbUIV1::requestPicture()
{
    // Parameters are read here, on the calling thread, and go to the worker by value. The job uses
    // the raw reverb pointer, which is why the destructor ends the worker first.
    const int t = (int) paramList->getParameter (QNGRow::fxReverbIRType);
    // The newest number wins: if request 8 is made while 7 is being analysed, the answer to 7 is
    // dropped on arrival. That also holds when 8 finds no response.
    const int request = ++latestRequest;
    juce::Component::SafePointer<QNReverbUIV1> page (this);
    auto* r = reverb;
    worker->add ([page, r, t, request] (PageWorker& w) {
        // A copy of the variant in effect, after its lead-in, under the
        // response lock; the analysis runs on the copy without it. A closing
        // page does not wait for the lock.
        std::vector<float> copy;
        float rate = 44100.0f;
        {
            // On success the mutex is already held, so the guard below adopts it and only releases
            // it at the end of the block.
            if (! w.lockUnlessStopping (r->getResponseLock()))
                return;
            std::lock_guard<std::mutex> hold (r->getResponseLock(), std::adopt_lock);
            auto* response = r->getResponse (t);
            if (response == nullptr)
                return; // no such response (type 4 without a file): the picture stays
            juce::AudioBuffer<float> view;
            response->getProcessedAudioBuffer (view);
            // Only the first channel is drawn. With no channels the copy stays empty, and the
            // analysis then yields flat curves.
            if (view.getNumChannels() > 0)
                copy.assign (view.getReadPointer (0), view.getReadPointer (0) + view.getNumSamples());
            rate = response->sampleRate;
        }
        if (w.shouldStop())
            return;
        auto result = std::make_shared<IRAnalysis> (IRAnalysis::analyse (copy.data(), (int) copy.size(), rate));
        result->request = request;
        // The page pointer is tested only on the message thread, where the page is also destroyed,
        // so the page cannot go between the test and its use.
        juce::MessageManager::callAsync ([page, result] {
            if (page == nullptr || result->request != page->latestRequest)
                return; // closed, or a newer picture is on its way
            ++page->receivedPictures;
            page->spectrum->takeAnalysis (std::move (*result));
            // Pre-delay is read when the answer arrives, so a change made during the analysis is
            // included. It has to be set before updatePaths, which places the curves by it.
            page->spectrum->preDelayLines = preDelayLinesOf (page->paramList->getParameter (QNGRow::fxReverbPreDelay));
            page->spectrum->updatePaths();
        });
    });
}

void QNReverbUIV1::updatePreDelayLines()
{
    const int lines = preDelayLinesOf (paramList->getParameter (QNGRow::fxReverbPreDelay));
    // Most small moves keep the line count, such as 130 to 240 ms (both 1), and then nothing is
    // redrawn. Otherwise the stored analysis is laid out again without the worker.
    if (lines == spectrum->preDelayLines)
        return;
    spectrum->preDelayLines = lines;
    spectrum->updatePaths();
}

void QNReverbUIV1::update()
{
    // Reached through the binding to the type row, so the label, buttons and picture follow
    // changes made outside this page.
    onRevTypeChanged();
}

//==============================================================================
juce::Slider* QNReverbUIV1::partnerOf (juce::Slider* s) const
{
    // Works in both directions. The send and volume sliders have no partner here, and that null
    // result is what makes sliderValueChanged write them during the drag.
    const std::pair<juce::Slider*, juce::Slider*> pairs[] = {
        { sizeKnob.get(), sizeTextSlider.get() },
        { preDelayKnob.get(), preDelayTextSlider.get() },
        { bassKnob.get(), bassTextSlider.get() },
        { trebleKnob.get(), trebleTextSlider.get() },
    };
    for (const auto& p : pairs)
    {
        if (s == p.first)
            return p.second;
        if (s == p.second)
            return p.first;
    }
    return nullptr;
}

void QNReverbUIV1::sliderValueChanged (juce::Slider* s)
{
    if (auto* partner = partnerOf (s))
    {
        // Both show the value while the drag goes on; the row is written when it ends.
        partner->setValue (s->getValue(), juce::dontSendNotification);
        return;
    }
    if (s == sendSlider.get() || s == sendTextSlider.get() || s == volumeTextSlider.get())
        api->setParameterFromGUI (FXPageControls::rowOf (s), (float) s->getValue(), FXPageControls::boundPartOf (s));
}

void QNReverbUIV1::sliderDragEnded (juce::Slider* s)
{
    const auto row = FXPageControls::rowOf (s);
    if (partnerOf (s) != nullptr)
    {
        // The row is written before the display is refreshed, because updatePreDelayLines and the
        // worker take their values from the list and the reverb, not from the slider.
        api->setParameterFromGUI (row, (float) s->getValue(), FXPageControls::boundPartOf (s));
        if (row == QNParamRow (QNGRow::fxReverbPreDelay))
            updatePreDelayLines();
        else
            onRoomSizeOrFreqRespChanged();
    }
    QNBoundSliderListener::sliderDragEnded (s);
}

void QNReverbUIV1::buttonClicked (juce::Button* button)
{
    if (FXPageControls::writeHeaderSwitch (*header, button, *api))
    {
        updateLiveDisplay();
        return;
    }
    if (FXPageControls::sendTabMessage (*header, button, *this))
        return;
    if (button == bassSwitch.get() || button == trebleSwitch.get())
    {
        reverbLine ("reverb:gain button");
        api->setParameterFromGUI (FXPageControls::rowOf (button), button->getToggleState() ? 1.0f : 0.0f, nullptr);
        onRoomSizeOrFreqRespChanged();
        return;
    }
    if (button == sendLockButton.get())
    {
        reverbLine ("reverb:lock button");
        const bool locked = button->getToggleState();
        // The lock has to be cleared before the row is written again below, or that write would
        // still meet a locked send.
        reverb->sendLocked = locked;
        if (! locked) // what the row took while locked reaches the engine now
            paramList->setParameter (QNGRow::fxReverbSend, paramList->getParameter (QNGRow::fxReverbSend));
        return;
    }
    static const char* const lines[] = { "reverb:room button", "reverb:small hall button", "reverb:hall button",
                                         "reverb:large hall button" };
    // The button's index is the type value itself, 0 to 3, so the order in typeButton, typeName
    // and lines must stay the same.
    for (int t = 0; t < 4; ++t)
        if (button == typeButton (t))
        {
            reverbLine (lines[t]);
            paramList->setParameter (QNGRow::fxReverbIRType, (float) t);
            onRevTypeChanged();
            return;
        }
}

void QNReverbUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Sorts change messages by what they affect: the header switches the live display, pre-delay
    // the line count, size and gains the analysis. Send and volume are not listed, as the picture
    // does not depend on them.
    auto from = [source] (juce::Component* c) { return FXPageControls::isFrom (source, c); };
    if (from (header->pageSwitch.get()) || from (header->rackSwitch.get()))
        updateLiveDisplay();
    else if (from (preDelayKnob.get()) || from (preDelayTextSlider.get()))
        updatePreDelayLines();
    else if (from (sizeKnob.get()) || from (sizeTextSlider.get()) || from (bassKnob.get()) || from (bassTextSlider.get())
             || from (trebleKnob.get()) || from (trebleTextSlider.get()) || from (bassSwitch.get()) || from (trebleSwitch.get()))
        onRoomSizeOrFreqRespChanged();
}

//==============================================================================
void QNReverbUIV1::setFeedOn (bool on)
{
    reverb->metersOn = on;
}

void QNReverbUIV1::clearDisplay()
{
    // Both meters drop to -60, the value they were built with, and the rings are emptied so that
    // old levels do not show up when the feed resumes.
    FXPageControls::showLevels (*inMeter, -60.0f, -60.0f);
    FXPageControls::showLevels (*outMeter, -60.0f, -60.0f);
    emptyRings();
}

void QNReverbUIV1::emptyRings()
{
    for (auto& ring : reverb->meters)
        ring.discardReady();
}

void QNReverbUIV1::timerCallback()
{
    auto& m = reverb->meters;
    // The first ring speaks for all four, which relies on the reverb filling them together. The
    // pace is set before the early return, so an empty poll counts too.
    paceNextPoll (m[0].getSize() >= 1);
    if (m[0].getSize() < 1)
        return;
    float levels[4];
    for (size_t i = 0; i < 4; ++i)
        levels[i] = m[i].getValue();
    // Rings 0 and 1 hold the input pair, 2 and 3 the output pair.
    FXPageControls::showLevels (*inMeter, levels[0], levels[1]);
    FXPageControls::showLevels (*outMeter, levels[2], levels[3]);
}
