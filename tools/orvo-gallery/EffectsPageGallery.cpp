/*
 * Runs a real processor with its effects panel, feeds it synthetic guitar chords and hands
 * pictures of the effects pages to a sink. shootEffectsPages first sets the parameters, then
 * visits the four pages with software drawing, and at last repeats three of them through OpenGL if
 * a context comes up. Strums makes the sound, play sends it through the effects rack, and
 * playThrough alternates sound with page ticks until the displays have a history. Messages are
 * dispatched by hand between the steps, because page changes, clicks and finished work arrive
 * through the message queue while this function occupies the message thread.
 */
#include "EffectsPageGallery.h"

#include "FXImageButton.h"
#include "FXRadioButton.h"
#include "PluginProcessor.h"
#include "QNCompUIV2.h"
#include "QNDelayUIV2.h"
#include "QNEQUIV2.h"
#include "QNReverbUIV2.h"
#include "QNFXPanelV2.h"
#include "QNFxModuleV1.h"
#include "QNGParameterRowNames.h"
#include "QNImageControl.h"
#include "QNImageIndexButton.h"
#include "QNLookAndFeelV1.h"
#include "support/FrameBufferPixels.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <BinaryDataCommon.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace juce
{
// Belongs to JUCE's own event code and is declared here so that it can be called directly. With
// true it returns false at once when no message is waiting, instead of blocking.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Keeps the message queue running for a fixed time. It sleeps a millisecond only when the queue is
// empty, so a backlog is worked off without pauses; a slow message can make the call last longer
// than asked.
void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Dispatches messages until the condition holds, and returns false if the time runs out first. The
// condition is tested before the clock, so one that already holds succeeds without any
// dispatching.
template <typename Condition>
bool pumpUntil (Condition done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

/** A part of a page as the page paints it, its children included. */
juce::Image pagePart (juce::Component& page, juce::Rectangle<int> area) { return page.createComponentSnapshot (area, true, 1.0f); }

/** Strummed E major chords, one every 0.6 s: six strings of decaying
    harmonics, struck 15 ms apart. */
class Strums
{
public:
    // Writes the next n samples. The position is kept between calls, so consecutive blocks join
    // without a jump and one Strums object can serve the whole session.
    void fill (float* left, float* right, int n)
    {
        static constexpr double strings[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
        for (int i = 0; i < n; ++i, ++sample)
        {
            // Time since the last chord began. At sample 29760, which is 0.62 s, t is 0.02: the
            // first string has sounded for 20 ms, the second for 5 ms, and the third, due at 30
            // ms, is skipped below.
            const double t = std::fmod ((double) sample / rate, 0.6);
            double v = 0.0;
            for (int s = 0; s < 6; ++s)
            {
                const double ts = t - 0.015 * s;
                if (ts < 0.0)
                    continue;
                // Each harmonic starts at 1/h of the fundamental's strength and fades faster by
                // the square root of h, so the fourth begins at a quarter and decays at rate 6
                // instead of 3. The tone thus grows duller as it rings.
                for (int h = 1; h <= 6; ++h)
                    v += std::sin (juce::MathConstants<double>::twoPi * strings[s] * h * ts) * std::exp (-ts * 3.0 * std::sqrt ((double) h)) / h;
            }
            // The factors scale down the sum of up to 36 partials. The right channel gets 8/9 of
            // the left, about 1 dB less, so the two channels are not identical.
            left[i] = (float) (0.09 * v);
            right[i] = (float) (0.08 * v);
        }
    }

private:
    static constexpr double rate = 48000.0;
    juce::int64 sample = 0;
};

/** Plays blocks of strums through the processor's effects rack, on this
    thread, as the audio thread does. */
void play (OrvoAudioProcessor& processor, Strums& strums, int blocks)
{
    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };
    // The rack is called directly, past the processor's own processBlock, so only the effects
    // shape the sound.
    auto& rack = *processor.getParameterList().fxModule;
    for (int b = 0; b < blocks; ++b)
    {
        strums.fill (left.data(), right.data(), 512);
        // The block refers to the two vectors without copying them, and the rack overwrites them
        // in place. They are refilled on the next pass, so its output is dropped.
        juce::dsp::AudioBlock<float> block (channels, 2, 512);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
    }
}

/** Fills a live page's histories from the rack: ticks of the page with the
    blocks of a tick between them, then more blocks than the rings take, so
    that the page's own ticks meanwhile still find levels. */
template <typename Page>
void playThrough (OrvoAudioProcessor& processor, Strums& strums, Page& page, int ticks)
{
    for (int t = 0; t < ticks; ++t)
    {
        // Five blocks of 512 samples at 48 kHz are about 53 ms of sound for each tick, however
        // quickly the loop itself runs.
        play (processor, strums, 5);
        page.tick();
        // True at ticks 0, 50, 100 and so on, so a run of 60 ticks pauses twice and one of 120
        // three times.
        if (t % 50 == 0)
            pumpFor (5); // the rack's worker hands its spectra over
    }
    play (processor, strums, 200);
    pumpFor (30);
}

/** Five bands a guitarist might set: a low cut, a low shelf, two peaks and a high shelf. */
void setBands (OrvoAudioProcessor& processor)
{
    struct Band
    {
        float type, frequency, gain, q;
    };
    // Each row holds the values of one band in the order of the struct. The row with index 3
    // writes type 2, 2400, 6 and 1.4 to the parameters three places after the first band's.
    const Band bands[] = { { 0, 70, 0, 0.7f }, { 1, 180, 3, 0.7f }, { 2, 650, -5, 2.2f }, { 2, 2400, 6, 1.4f }, { 3, 7000, -3, 0.7f } };
    for (int b = 0; b < 5; ++b)
    {
        // Adding b to the first band's row works only while the five rows of each kind stay
        // consecutive in QNGRow.
        processor.setParameterFromGUI (QNGRow::fxEqFilterType1 + b, bands[b].type, nullptr);
        processor.setParameterFromGUI (QNGRow::fxEqFreq1 + b, bands[b].frequency, nullptr);
        processor.setParameterFromGUI (QNGRow::fxEqGain1 + b, bands[b].gain, nullptr);
        processor.setParameterFromGUI (QNGRow::fxEqQ1 + b, bands[b].q, nullptr);
        processor.setParameterFromGUI (QNGRow::fxEqEnabled1 + b, 1.0f, nullptr);
        processor.setParameterFromGUI (QNGRow::fxEqActivated1 + b, 1.0f, nullptr);
    }
    processor.setParameterFromGUI (QNGRow::fxEqToggle, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxCompToggle, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxCompThres, -18.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxCompRatio, 4.0f, nullptr);
    // The echo: its two default taps and a third one, far right and long.
    processor.setParameterFromGUI (QNGRow::fxDelayTime3, 7.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxDelayPan3, 70.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxDelayEnabled3, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxDelayActivated3, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxDelayToggle, 1.0f, nullptr);
}

/** The frame's own OpenGL drawing of the page shown (its background, then its
    live layers), read back from a frame buffer of the frame's size, with the
    page's controls painted over it as the context paints them. Empty when no
    context came. */
juce::Image drawnInOpenGL (QNFXPanelV1& frame, juce::Component& page)
{
    const int w = frame.getWidth(), h = frame.getHeight();
    std::vector<juce::uint8> rgba;
    std::atomic<bool> done { false };
    // The final false makes this call return at once. The message thread goes on dispatching in
    // pumpUntil meanwhile, so rendering that needs it is not held up.
    frame.openGLContext.executeOnGLThread (
        [&] (juce::OpenGLContext& c) {
            rgba = frameBufferPixels (c, w, h, juce::Colours::black, [&] { frame.renderOpenGL(); });
            // Set only after the pixels are stored: the waiting thread reads rgba once it sees
            // this flag.
            done = true;
        },
        false);
    if (! pumpUntil ([&] { return done.load(); }, 20000) || rgba.empty())
        return {};
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Four bytes per pixel, row after row: with a width of 100, the pixel at x 3, y 2
                // starts at byte (2 * 100 + 3) * 4 = 812. The fourth byte is ignored and the
                // picture made fully opaque.
                const auto* p = rgba.data() + ((size_t) y * (size_t) w + (size_t) x) * 4;
                out.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], (juce::uint8) 255));
            }
    }
    juce::Graphics g (image);
    // Children come in back-to-front order, so overlapping controls cover each other as on screen.
    // Their positions are relative to the page and are used unshifted, which presumes that the
    // page starts at the frame's top left corner.
    for (auto* child : page.getChildren())
        if (child->isVisible())
        {
            g.setOpacity (child->getAlpha()); // as the parent paints it (disabled tabs are faded)
            g.drawImageAt (snapshot (*child), child->getX(), child->getY());
        }
    return image;
}
} // namespace

void shootEffectsPages (const GalleryPictureSink& add)
{
    // Installed before the processor is created and removed only after the inner block has
    // destroyed it, so the processor spends its whole life with the temporary root in place.
    TempRoot::installForProcess();
    installSampleSettings (TempRoot::get().getChildFile ("none"), false, 16384);
    {
        OrvoAudioProcessor processor;
        processor.waitForLoad();
        processor.prepareToPlay (48000.0, 512);
        processor.getParameterList().userSettings().animationsOff = true;
        Strums strums;
        setBands (processor);
        processor.getController().processGuiUpdate();
        {
            // The rows reach the rack at the processor's blocks.
            juce::AudioBuffer<float> silence (2, 512);
            juce::MidiBuffer noNotes;
            for (int b = 0; b < 4; ++b)
            {
                // The processor writes its output into this buffer, so it has to be cleared again
                // before each of the four blocks.
                silence.clear();
                processor.processBlock (silence, noNotes);
            }
        }

        const auto area = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1100, BinaryDataCommon::temp_binary_data_1100Size);
        FXPanelWrapped wrapped (area, &processor, &processor.getParameterList());
        wrapped.setLookAndFeel (&QNLookAndFeelV1::getDefault());
        // A native window is needed for the later OpenGL part, as a JUCE context attaches only to
        // a component that is on the desktop and showing.
        wrapped.addToDesktop (0);
        wrapped.setVisible (true);
        auto& frame = *wrapped.fxPanel;
        // The casts are dereferenced without a test, so each page index must yield a page of
        // exactly this kind or one derived from it.
        auto& comp = *dynamic_cast<QNCompUIV1*> (frame.getPage (FXPageHeader::compressorPage));
        auto& eq = *dynamic_cast<QNEQUIV1*> (frame.getPage (FXPageHeader::equaliserPage));
        auto& echo = *dynamic_cast<QNDelayUIV1*> (frame.getPage (FXPageHeader::delayPage));
        auto& verb = *dynamic_cast<QNReverbUIV1*> (frame.getPage (FXPageHeader::reverbPage));
        pumpFor (100);

        // Software: backgrounds from the pictures, no live layers.
        frame.actionListenerCallback (FXPageHeader::messageOf (FXPageHeader::compressorPage));
        pumpFor (150);
        // Runs 20 ticks more than the page's pointCount, so the number of ticks follows if that
        // count changes.
        playThrough (processor, strums, comp, comp.pointCount + 20);
        add ("fx", "compressor-page-software", snapshot (wrapped));
        add ("fx", "compressor-curve-panel", snapshot (*comp.curvePanel));
        add ("fx", "compressor-meters", pagePart (comp, { 1110, 30, 138, 220 }));

        frame.actionListenerCallback (FXPageHeader::messageOf (FXPageHeader::equaliserPage));
        pumpFor (150);
        playThrough (processor, strums, eq, 60);
        eq.controlPanel->select (3);
        eq.update();
        add ("fx", "eq-page-software", snapshot (wrapped));
        add ("fx", "eq-response-panel", snapshot (*eq.controlPanel));
        add ("fx", "eq-meter", pagePart (eq, { 1200, 30, 48, 220 }));
        // triggerClick only posts a message. The popup opens while the queue is pumped below, so a
        // picture taken straight away would miss it.
        eq.filterTypeButton->triggerClick();
        pumpFor (50);
        add ("fx", "eq-band-row-type-popup-open", pagePart (eq, { 400, 206, 440, 76 }));
        // Closed again so that it does not cover the equaliser page when that is drawn a second
        // time through OpenGL.
        eq.filterTypePopup->setVisible (false);

        frame.actionListenerCallback (FXPageHeader::messageOf (FXPageHeader::delayPage));
        pumpFor (150);
        playThrough (processor, strums, echo, 120);
        add ("fx", "delay-page-software", snapshot (wrapped));
        add ("fx", "delay-tap-panel", snapshot (*echo.pointsPanel));
        add ("fx", "delay-tap-row", pagePart (echo, { 286, 244, 640, 44 }));
        add ("fx", "delay-meters", pagePart (echo, { 1110, 30, 138, 256 }));

        // The reverb page and the picture of each built-in response.
        frame.actionListenerCallback (FXPageHeader::messageOf (FXPageHeader::reverbPage));
        pumpFor (150);
        static const char* const rooms[] = { "room", "small-hall", "hall", "large-hall" };
        for (int t = 0; t < 4; ++t)
        {
            juce::Button* buttons[] = { verb.roomButton.get(), verb.smallHallButton.get(), verb.hallButton.get(), verb.largeHallButton.get() };
            // Taken before the click, so that the wait can tell a new picture from those already
            // received.
            const int before = verb.picturesReceived();
            buttons[t]->triggerClick();
            // Both tests are needed. If one picture was requested and received before the click,
            // the counts are equal at once, and only the first test keeps waiting. If two of three
            // have come, only the second does, so the picture shown answers the latest request.
            pumpUntil ([&] { return verb.picturesReceived() > before && verb.picturesReceived() == verb.picturesRequested(); }, 20000);
            add ("fx", juce::String ("reverb-picture-") + rooms[t], snapshot (*verb.spectrum));
            if (t == 2)
                add ("fx", "reverb-page-software", snapshot (wrapped));
        }

        // OpenGL: the frame's drawing, live layers included.
        frame.enableOpenGL();
        // Without a context within 20 seconds the OpenGL pictures are left out, and the software
        // ones already handed over stand by themselves.
        if (pumpUntil ([&] { return frame.hasContext(); }, 20000))
        {
            for (int page : { (int) FXPageHeader::compressorPage, (int) FXPageHeader::equaliserPage, (int) FXPageHeader::delayPage })
            {
                frame.actionListenerCallback (FXPageHeader::messageOf (page));
                pumpFor (150);
                // Sound is played again for each page, so the live layers are drawn from fresh
                // histories rather than from those of the software pass.
                if (page == FXPageHeader::compressorPage)
                    playThrough (processor, strums, comp, comp.pointCount + 20);
                else if (page == FXPageHeader::equaliserPage)
                    playThrough (processor, strums, eq, 60);
                else
                    playThrough (processor, strums, echo, 120);
                auto image = drawnInOpenGL (frame, *frame.getPage (page));
                // Indexed by the page constant itself, so the compressor, equaliser and delay
                // constants must be 0, 1 and 2 in this order.
                static const char* const names[] = { "compressor-page-gl", "eq-page-gl", "delay-page-gl" };
                if (image.isValid())
                    add ("fx", names[page], image);
            }
        }
        // OpenGL goes first, while the window it is attached to still exists. At the end of the
        // block the wrapper is destroyed before the processor it points to, being declared after
        // it.
        frame.disableOpenGL();
        wrapped.removeFromDesktop();
        wrapped.setLookAndFeel (nullptr);
        processor.releaseResources();
    }
    TempRoot::removeForProcess();
}
