#include "FXLabel.h"
#include "FXMeter.h"
#include "FXRadioButton.h"
#include "FXStateButton.h"
#include "QNGStateDocument.h"
#include "QNPresetManager.h"
#include "QNKnob.h"
#include "QNReverbUIV2.h"
#include "QNReverbV1.h"
#include "QNTextSlider.h"
#include "support/EffectsPageRig.h"

#include <cmath>

// The reverb page in process: the response picture's geometry and analysis
// (off the message thread), the room buttons and the user response, the
// pre-delay lines, the drag rule of the costly rows, closing while the
// picture waits for the response lock, the state's user response path, and
// reverb presets whose user response is read off the message thread.

namespace
{
using ReverbPage = EffectsPageRig;

/** A response of one impulse at a sample, at a rate. */
std::vector<float> impulseAt (int n, int at)
{
    std::vector<float> v ((size_t) n, 0.0f);
    if (at >= 0 && at < n)
        v[(size_t) at] = 1.0f;
    return v;
}

/** Writes a mono 16-bit WAV of the samples. */
juce::File writeWav (const juce::File& file, const std::vector<float>& samples, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, (int) samples.size());
    b.copyFrom (0, 0, samples.data(), (int) samples.size());
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    return file;
}

QNReverbUIV1& waitForPicture (QNReverbUIV1& page, int received)
{
    // The worker answers by a message: wait for it without a clock.
    for (int i = 0; i < 100000 && page.picturesReceived() < received; ++i)
    {
        uitest::drain();
        juce::Thread::yield();
    }
    return page;
}

//==============================================================================
TEST_F (ReverbPage, PictureAnalysisTable)
{
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        float rate;
    };
    std::vector<float> noise (44100);
    juce::Random rng (3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (rng.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 8000.0f);
    const Case cases[] = {
        { "decaying noise", noise, 44100.0f },
        { "3000 samples", std::vector<float> (noise.begin(), noise.begin() + 3000), 44100.0f },
        { "silence", std::vector<float> (8000, 0.0f), 44100.0f },
        { "48 kHz", noise, 48000.0f },
    };
    for (const auto& c : cases)
    {
        const auto a = IRAnalysis::analyse (c.samples.data(), (int) c.samples.size(), c.rate);
        ASSERT_EQ ((int) a.slices.size(), IRAnalysis::sliceCount) << c.what;
        double loudest = -1000.0;
        for (const auto& s : a.slices)
            for (double v : s)
                loudest = std::max (loudest, v);
        if (c.what == std::string ("silence"))
        {
            EXPECT_DOUBLE_EQ (loudest, -75.0) << "every bin at -130 raised by 55 dB";
            EXPECT_FLOAT_EQ (a.floors[0], -75.0f);
        }
        else
            EXPECT_NEAR (loudest, -25.0, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ (a.binWidthHz, c.rate / 2048.0) << c.what;
        // Beyond the last bin the level is the last bin's, not an extrapolation.
        EXPECT_DOUBLE_EQ (a.levelAt (0, c.rate), a.slices[0].back()) << c.what;
    }

    // A 1 kHz tone at 48 kHz peaks at 1 kHz on the picture's axis.
    std::vector<float> tone (48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f);
    const auto a = IRAnalysis::analyse (tone.data(), (int) tone.size(), 48000.0f);
    EXPECT_NEAR (a.levelAt (3, 1000.0), -25.0, 0.5);
    EXPECT_LT (a.levelAt (3, 1300.0), -60.0);
}

TEST_F (ReverbPage, PictureGeometryAndPreDelayLines)
{
    IRSpectrumUI picture;
    EXPECT_EQ (picture.lineStartX.front(), 11);
    EXPECT_EQ (picture.lineStartX.back(), 0);
    EXPECT_EQ (picture.curveStartX.back(), 121);
    EXPECT_EQ (picture.lineEndX.front(), 368);
    EXPECT_EQ (picture.lineY.front(), 124);
    EXPECT_EQ (picture.lineY.back(), 179);
    picture.updatePaths();
    EXPECT_TRUE (picture.paths[0].isEmpty()) << "no analysis: nothing drawn";

    const auto noise = impulseAt (20000, 100);
    picture.takeAnalysis (IRAnalysis::analyse (noise.data(), (int) noise.size(), 44100.0f));
    picture.updatePaths();
    ASSERT_EQ (picture.sliceHeights.size(), 9u);
    EXPECT_EQ (picture.sliceHeights.front(), 125);
    EXPECT_EQ (picture.sliceHeights.back(), 34);
    for (int lines : { 0, 3 })
    {
        picture.preDelayLines = lines;
        picture.updatePaths();
        for (int i = 0; i < 12; ++i)
        {
            const auto bounds = picture.paths[(size_t) i].getBounds();
            const bool flat = i < lines || i >= lines + 9;
            if (flat)
            {
                EXPECT_EQ (bounds.getHeight(), 0.0f) << lines << " " << i;
            }
            EXPECT_EQ (bounds.getX(), (float) picture.lineStartX[(size_t) i]) << i;
            EXPECT_EQ (bounds.getRight(), (float) picture.lineEndX[(size_t) i]) << i;
        }
    }
    struct Case
    {
        float ms;
        int lines;
    };
    for (const auto& c : { Case { 124, 0 }, Case { 125, 1 }, Case { 374, 2 }, Case { 375, 3 }, Case { 500, 3 } })
        EXPECT_EQ (QNReverbUIV1::preDelayLinesOf (c.ms), c.lines) << c.ms;
}

TEST_F (ReverbPage, RoomButtonsWriteTheTypeAndThePictureComesFromTheWorker)
{
    open (true);
    showPage (FXPageHeader::reverbPage);
    auto& page = dynamic_cast<QNReverbUIV1&> (*frame().getPage (FXPageHeader::reverbPage));
    EXPECT_TRUE (page.header->reverbTab.getToggleState());
    waitForPicture (page, 1);
    ASSERT_GE (page.picturesReceived(), 1);
    EXPECT_FALSE (page.spectrum->analysis.ranOnMessageThread);
    EXPECT_FALSE (page.spectrum->paths[0].isEmpty());

    FXRadioButton* buttons[] = { page.roomButton.get(), page.smallHallButton.get(), page.hallButton.get(), page.largeHallButton.get() };
    const char* names[] = { "Room", "Small Hall", "Hall", "Large Hall" };
    for (int t = 0; t < 4; ++t)
    {
        const int before = page.picturesRequested();
        mouse->click (centreOf (*buttons[t]));
        EXPECT_FLOAT_EQ (read (QNGRow::fxReverbIRType), (float) t);
        EXPECT_EQ (page.typeLabel->getText(), names[t]);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (buttons[b]->getToggleState(), b == t) << t << " " << b;
        EXPECT_GT (page.picturesRequested(), before);
    }
    waitForPicture (page, page.picturesRequested());

    // Type 4 set elsewhere: "3rd Party", no button lit, the picture stays (no response 4).
    write (QNGRow::fxReverbIRType, 4.0f);
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbIRType), 4.0f) << "the user response is reachable";
    refresh();
    EXPECT_EQ (page.typeLabel->getText(), "3rd Party");
    for (auto* b : buttons)
        EXPECT_FALSE (b->getToggleState());
}

TEST_F (ReverbPage, SizeDragWritesItsRowOnceAtTheEnd)
{
    open (true);
    showPage (FXPageHeader::reverbPage);
    auto& page = dynamic_cast<QNReverbUIV1&> (*frame().getPage (FXPageHeader::reverbPage));
    const float before = read (QNGRow::fxReverbSize);
    const auto c = centreOf (*page.sizeTextSlider);
    mouse->press (c);
    mouse->drag (c + juce::Point<int> (0, -10));
    mouse->drag (c + juce::Point<int> (0, -20));
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbSize), before) << "nothing written during the drag";
    EXPECT_NE (page.sizeKnob->getValue(), (double) before) << "the knob follows";
    const int requested = page.picturesRequested();
    mouse->release (c + juce::Point<int> (0, -20));
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbSize), (float) page.sizeTextSlider->getValue());
    // A new picture is asked for once the drag ends (a refresh tick may ask again).
    EXPECT_GT (page.picturesRequested(), requested);
}

// The window closes while the picture's analysis waits for the response lock
// (held here as the message thread holds it while it remakes a response): the
// page stops its worker, which gives up the wait, and goes at once; no thread is
// left running or ended by force, and the reverb's response work goes on.
TEST_F (ReverbPage, ClosesWhileItsPictureWaitsForTheResponseLock)
{
    open();
    showPage (FXPageHeader::reverbPage);
    auto& page = reverbPage();
    waitForPicture (page, 1);
    auto& reverb = rack().reverb;
    {
        std::unique_lock<std::mutex> hold (reverb.getResponseLock());
        const int started = page.picturesStarted();
        page.onRoomSizeOrFreqRespChanged();
        for (int i = 0; i < 10000000 && page.picturesStarted() == started; ++i)
            juce::Thread::yield();
        ASSERT_GT (page.picturesStarted(), started) << "the analysis is under way, waiting for the lock";
        fx = nullptr;
        editor.reset();
        EXPECT_TRUE (hold.owns_lock());
    }
    uitest::drain(); // no answer finds the closed page

    reverb.setResponseIndex (0);
    EXPECT_EQ (reverb.getResponseIndex(), 0);
    const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
    ASSERT_NE (reverb.getResponse (0), nullptr);
    EXPECT_GT (reverb.getResponse (0)->getLength(), 0);
}

/** Runs the message loop until the user responses loaded states named are in. */
void waitForStateResponses()
{
    for (int i = 0; i < 100000 && QNGStateDocument::responseReadsWaiting() > 0; ++i)
    {
        uitest::drain();
        juce::Thread::yield();
    }
}

// A project reopened in another instance brings its user response back: the
// file is read off the message thread and installed on it; a file gone
// unreadable keeps the response there is and the load says why.
TEST_F (ReverbPage, StateKeepsTheUserResponseByItsPath)
{
    const auto dir = TempRoot::get().getChildFile ("responses");
    dir.createDirectory();
    const auto file = writeWav (dir.getChildFile ("quarter.wav"), impulseAt (48000, 12000), 48000.0);
    auto& reverb = rack().reverb;
    std::unique_ptr<QNIRData> response;
    ASSERT_TRUE (QNReverbV1::readUserResponse (file, response).wasOk());
    reverb.installUserResponse (std::move (response));
    reverb.userResponsePath = file.getFullPathName();
    write (QNGRow::fxReverbIRType, 4.0f);
    QNGStateDocument document (list());
    const auto saved = document.save();
    ASSERT_NE (saved->getChildByName ("third_IR"), nullptr);

    OrvoAudioProcessor other;
    other.waitForLoad();
    auto& otherReverb = other.getParameterList().fxModule->reverb;
    ASSERT_TRUE (other.getParameterList().loadState (*saved));
    EXPECT_EQ (otherReverb.getNumResponses(), 4) << "read on the message thread";
    EXPECT_GT (QNGStateDocument::responseReadsWaiting(), 0);
    waitForStateResponses();
    EXPECT_EQ (QNGStateDocument::responseReadsWaiting(), 0);
    EXPECT_EQ (otherReverb.userResponsePath, file.getFullPathName());
    EXPECT_EQ (otherReverb.getNumResponses(), 5);
    EXPECT_FLOAT_EQ (other.getParameterList().getParameter (QNGRow::fxReverbIRType), 4.0f);

    juce::File hostile = dir.getChildFile ("text.wav");
    hostile.replaceWithText ("not a wave");
    auto changed = std::make_unique<juce::XmlElement> (*saved);
    changed->getChildByName ("third_IR")->setAttribute ("path", hostile.getFullPathName());
    ASSERT_TRUE (other.getParameterList().loadState (*changed));
    waitForStateResponses();
    EXPECT_EQ (otherReverb.userResponsePath, file.getFullPathName());
    EXPECT_EQ (otherReverb.getUserResponseName(), file.getFullPathName());
    EXPECT_TRUE (other.getDocumentStatus().contains (hostile.getFullPathName())) << other.getDocumentStatus();

    // Two loads in a row, the first naming another file, the second the one
    // in place: the second's file stays, though the first's read ends later.
    const auto second = writeWav (dir.getChildFile ("eighth.wav"), impulseAt (48000, 6000), 48000.0);
    auto naming = std::make_unique<juce::XmlElement> (*saved);
    naming->getChildByName ("third_IR")->setAttribute ("path", second.getFullPathName());
    ASSERT_TRUE (other.getParameterList().loadState (*naming));
    ASSERT_TRUE (other.getParameterList().loadState (*saved));
    waitForStateResponses();
    EXPECT_EQ (otherReverb.userResponsePath, file.getFullPathName());
    EXPECT_EQ (otherReverb.getUserResponseName(), file.getFullPathName());
}

/** Waits for the reverb preset manager's response read to be answered. */
void waitForResponse (QNPresetManager& manager)
{
    for (int i = 0; i < 100000 && manager.isWaitingForResponse(); ++i)
    {
        uitest::drain();
        juce::Thread::yield();
    }
}

TEST_F (ReverbPage, PresetResponseIsReadOffTheMessageThreadAndAnUnusableOneChangesNothing)
{
    const auto dir = TempRoot::get().getChildFile ("responses");
    dir.createDirectory();
    const auto good = writeWav (dir.getChildFile ("quarter.wav"), impulseAt (48000, 12000), 48000.0);
    const auto other = writeWav (dir.getChildFile ("half.wav"), impulseAt (48000, 24000), 48000.0);
    const auto text = dir.getChildFile ("text.wav");
    text.replaceWithText ("not a wave");
    auto& manager = *list().files().getPresetManager (presetReverb);
    ASSERT_TRUE (manager.root.path.isNotEmpty());
    const juce::File folder (manager.root.path);
    folder.createDirectory();
    auto preset = [&] (const char* name, const juce::File& response) {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("<Reverb><Parameter Name=\"" + list().getParam (QNGRow::fxReverbIRType)->name
                              + "\" Value=\"4\"/><third_IR path=\"" + response.getFullPathName() + "\"/></Reverb>");
        return file.getFullPathName();
    };
    const auto goodPreset = preset ("good.fxreverbstate", good), hostile = preset ("hostile.fxreverbstate", text),
               badPreset = preset ("bad.fxreverbstate", text), otherPreset = preset ("other.fxreverbstate", other);
    manager.refreshContent();
    EffectsPageMessages messages;
    manager.addActionListener (&messages);
    auto& reverb = rack().reverb;
    write (QNGRow::fxReverbIRType, 1.0f);

    // Accepted at once, applied once the rack's worker has read the file.
    ASSERT_TRUE (manager.loadPreset (goodPreset).wasOk());
    EXPECT_TRUE (manager.isWaitingForResponse());
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbIRType), 1.0f);
    EXPECT_TRUE (reverb.getUserResponseName().isEmpty());
    waitForResponse (manager);
    EXPECT_FALSE (manager.isWaitingForResponse());
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbIRType), 4.0f);
    EXPECT_EQ (reverb.getUserResponseName(), good.getFullPathName());
    EXPECT_EQ (reverb.userResponsePath, good.getFullPathName());
    EXPECT_EQ (manager.current.name, "good");

    // An unreadable file the preset plays: a warning with the reason, the
    // preset marked damaged, rows and response as they were.
    write (QNGRow::fxReverbIRType, 2.0f);
    messages.received.clear();
    ASSERT_TRUE (manager.loadPreset (hostile).wasOk());
    waitForResponse (manager);
    uitest::drain();
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbIRType), 2.0f);
    EXPECT_EQ (reverb.getUserResponseName(), good.getFullPathName());
    EXPECT_EQ (reverb.userResponsePath, good.getFullPathName());
    const auto warnings = messages.received.joinIntoString ("|");
    EXPECT_TRUE (warnings.contains ("6:hostile: ")) << warnings;
    EXPECT_TRUE (warnings.contains ("not a WAV")) << warnings;
    EXPECT_TRUE (manager.loadPreset (hostile).failed()); // now listed as damaged

    // The latest load wins: a read overtaken by another load is dropped.
    messages.received.clear();
    ASSERT_TRUE (manager.loadPreset (badPreset).wasOk());
    ASSERT_TRUE (manager.loadPreset (otherPreset).wasOk());
    waitForResponse (manager);
    uitest::drain();
    EXPECT_EQ (reverb.getUserResponseName(), other.getFullPathName());
    EXPECT_FLOAT_EQ (read (QNGRow::fxReverbIRType), 4.0f);
    EXPECT_FALSE (messages.received.joinIntoString ("|").contains ("6:")) << messages.received.joinIntoString ("|");
    manager.removeActionListener (&messages);

    // A read still on its way when the instance goes: its answer finds no one.
    ASSERT_TRUE (manager.loadPreset (goodPreset).wasOk());
    EXPECT_TRUE (manager.isWaitingForResponse());
    processor.reset();
    for (int i = 0; i < 20; ++i)
    {
        uitest::drain();
        juce::Thread::yield();
    }
}
} // namespace
