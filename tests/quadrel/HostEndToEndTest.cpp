/*
 * Takes a real host from scan to quit with a test instrument: load, play a note, record it, write
 * a WAV, then read back what the file, the instrument and the saved settings say. The set-up
 * writes the plug-in path, selects the null audio device and names the report file, all before
 * startHost constructs the host. insertPlugin only starts a load, so tests pump messages through
 * waitForLoad before they look at the instance. The other tests cover a binary that won't load,
 * quitting during a load, and requests and scans that overlap one.
 */
#include "QuadrelTestSupport.h"

#include "QuadrelTestPaths.h"
#include "support/SineFrequency.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
class HostEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        const juce::File binary (QUADREL_TEST_TONE_BINARY);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so a missing
        // instrument is reported here and not as a series of failed loads.
        ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();

        plugins = TempRoot::get().getChildFile ("plugins");
        cedar = makeBundle (plugins, "AZC.vst", makePlist ("Norvik Cedar"), binary);
        spruce = makeBundle (plugins, "AZS.vst", makePlist ("Norvik Spruce"), binary);
        broken = makeBundle (plugins, "AZP.vst", makePlist ("Norvik Parlor")); // its .so is not a library
        writePluginsPath (plugins.getFullPathName());

        // The host plays through the null device.
        ASSERT_TRUE (useNullAudioDevice());

        // The instrument gets this path through the environment, so it is set before any host
        // loads one. TearDown removes it again so that later tests in the process don't inherit
        // it.
        report = TempRoot::get().getChildFile ("tone-report.txt");
        ::setenv ("QUADREL_TONE_REPORT", report.getFullPathName().toRawUTF8(), 1);
        settings.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
    }

    void TearDown() override
    {
        ::unsetenv ("QUADREL_TONE_REPORT");
    }

    // The checks in here are EXPECTs because ASSERT can only be used in functions that return
    // void. The callback stores into the fixture's problems, which outlive the host a test holds
    // as a local.
    std::unique_ptr<QNHostMainComponent> startHost()
    {
        auto host = std::make_unique<QNHostMainComponent> (settings);
        host->onLoadProblem = [this] (const juce::String& title, const juce::String& message)
        { problems.add (title + ": " + message); };
        EXPECT_EQ (host->deviceManager->getCurrentAudioDeviceType(), "Null");
        // The count of three includes the bundle with the broken binary: the scan accepts it, and
        // the fault shows only when it is loaded.
        EXPECT_TRUE (pumpUntil ([&] { return host->pluginManager.getLists()->pluginPaths.size() == 3; }))
            << host->pluginManager.getLists()->problems.joinIntoString ("\n");
        return host;
    }

    // True means that loading has ended, not that it succeeded, so callers check getPluginInstance
    // as well. False means it was still loading after 30 seconds.
    static bool waitForLoad (QNHostMainComponent& host)
    {
        return pumpUntil ([&] { return ! host.isLoading(); }, 30000);
    }

    // Splits each line at its first equals sign, so a value may contain further ones. If the
    // report is missing the result is empty, and the checks on its values then fail.
    juce::StringPairArray readReport() const
    {
        juce::StringPairArray values;
        juce::StringArray lines;
        lines.addLines (report.loadFileAsString());
        for (const auto& line : lines)
            if (line.contains ("="))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        return values;
    }

    juce::ApplicationProperties settings;
    juce::File plugins, cedar, spruce, broken, report;
    juce::StringArray problems;
};

TEST_F (HostEndToEnd, ScansLoadsPlaysRecordsAndWritesTheWav)
{
    auto host = startHost();
    host->setHostTempo (133.0);

    ASSERT_TRUE (host->insertPlugin (cedar.getFullPathName()));
    ASSERT_TRUE (waitForLoad (*host));
    ASSERT_NE (host->getPluginInstance(), nullptr) << problems.joinIntoString ("\n");
    EXPECT_EQ (host->currentDescription.name, "Norvik Cedar");
    EXPECT_EQ (host->player.getTempo(), 133.0);
    // That is 540 seconds at 44,100 frames a second, or 23,814,000.
    EXPECT_EQ (host->player.recorder.getCapacity(), 540 * 44100);

    host->setVolume (0.5f);
    // Recording starts before the note is queued, so the take opens with some silence, which is
    // skipped further down.
    host->player.recorder.start();
    auto noteOn = juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100);
    // JUCE's collector places a message by its own clock: stamp it with that one.
    noteOn.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    host->player.getMidiMessageCollector().addMessageToQueue (noteOn);
    pumpFor (1200);

    const auto take = TempRoot::get().getChildFile ("take.wav");
    const auto written = host->player.recorder.writeWav (take);
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    // The frame count is read while the host still exists, because the recorder goes with it.
    const int frames = host->player.recorder.getWritePosition();

    host.reset(); // quit: the instance reports what it saw as it goes

    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true has it deleted even if no reader can
    // be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (take.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, frames);
    EXPECT_GT (frames, 44100 / 2);
    EXPECT_EQ (frames % 256, 0) << "whole device blocks";

    juce::AudioBuffer<float> audio (2, frames);
    reader->read (&audio, 0, frames, 0, true, true);

    // Skip the silence before the note, then check pitch and level on both channels.
    int onset = 0;
    // The bounds test comes first, so a silent take stops at frames without reading past the
    // buffer, and the ASSERT below then fails.
    while (onset < frames && std::abs (audio.getSample (0, onset)) < 0.01f)
        ++onset;
    ASSERT_LT (onset + 22050, frames) << "the note sounds for at least half a second";
    for (int c = 0; c < 2; ++c)
    {
        // Measured from the onset on, so the silence before the note doesn't count towards the
        // frequency.
        EXPECT_NEAR (sineFrequency (audio.getReadPointer (c, onset), (size_t) (frames - onset), 44100.0), 440.0, 0.5);
        EXPECT_NEAR (audio.getMagnitude (c, onset, frames - onset), 0.125f, 0.003f) << "0.25 at volume 0.5";
    }

    const auto seen = readReport();
    EXPECT_EQ (seen["notes"], "1");
    EXPECT_GT (seen["blocksWithTempo"].getIntValue(), 0);
    EXPECT_EQ (seen["bpm"].getDoubleValue(), 133.0);
    EXPECT_EQ (seen["numerator"], "4");
    EXPECT_EQ (seen["denominator"], "4");

    // Quitting kept the device setup and the host tempo.
    juce::PropertiesFile audioSettings (QNHostMainComponent::getAudioSettingsOptions());
    // This PropertiesFile is loaded from disk after the host has gone, so the values are the ones
    // the host saved.
    EXPECT_EQ (audioSettings.getDoubleValue ("BPM"), 133.0);
    auto setup = audioSettings.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "Null");
}

TEST_F (HostEndToEnd, ABrokenBinaryIsReportedAndTheHostCarriesOn)
{
    auto host = startHost();
    ASSERT_TRUE (host->insertPlugin (broken.getFullPathName()));
    ASSERT_TRUE (waitForLoad (*host));
    EXPECT_EQ (host->getPluginInstance(), nullptr);
    // The failed load must be reported exactly once, through the callback set in startHost.
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].startsWith ("Couldn't create plugin")) << problems[0];

    // A path with no bundle is refused by the return value at once and starts no load, whereas the
    // broken bundle was accepted and failed later.
    EXPECT_FALSE (host->insertPlugin (plugins.getChildFile ("nothing.vst").getFullPathName()));
    EXPECT_FALSE (host->isLoading());

    // The same host is used again, to show that neither the failed load nor the refused request
    // blocks the next one.
    ASSERT_TRUE (host->insertPlugin (cedar.getFullPathName()));
    ASSERT_TRUE (waitForLoad (*host));
    EXPECT_NE (host->getPluginInstance(), nullptr);
}

TEST_F (HostEndToEnd, LoadThenQuitNeitherRacesNorDeadlocks)
{
    // The delays make the quit fall at different moments of the load; with 0 it follows directly
    // on the request.
    for (int pumpMs : { 0, 5, 30 })
    {
        auto host = startHost();
        ASSERT_TRUE (host->insertPlugin (cedar.getFullPathName()));
        pumpFor (pumpMs);
        // A deadlock never ends; under the sanitizer on a loaded machine the
        // load the quit waits for takes seconds.
        const testclock::Stopwatch quit;
        host.reset();
        EXPECT_LT (quit.elapsedMs(), 30000.0);
        pumpFor (50); // a creation request still queued finds no format and is dropped
    }
}

TEST_F (HostEndToEnd, RequestsDuringALoadAndScansDuringALoadStaySerialised)
{
    auto host = startHost();
    int finished = 0;
    host->onLoadFinished = [&] { ++finished; };

    // A second request for the same plug-in is ignored; another plug-in replaces the load.
    ASSERT_TRUE (host->insertPlugin (cedar.getFullPathName()));
    // The ignored request still returns true, since this plug-in is already being loaded.
    ASSERT_TRUE (host->insertPlugin (cedar.getFullPathName()));
    ASSERT_TRUE (host->insertPlugin (spruce.getFullPathName()));

    for (int i = 0; i < 5; ++i)
    {
        // The five scans are started about 10 ms apart while the load is pending, so they can
        // overlap it and each other.
        host->pluginManager.startScan();
        pumpFor (10);
    }

    ASSERT_TRUE (waitForLoad (*host));
    // Three accepted requests end in a single finish: the replaced load must not report one of its
    // own.
    EXPECT_EQ (finished, 1);
    ASSERT_NE (host->getPluginInstance(), nullptr) << problems.joinIntoString ("\n");
    EXPECT_EQ (host->currentDescription.name, "Norvik Spruce");
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // A scan started while a plug-in plays leaves it playing.
    host->pluginManager.startScan();
    host->pluginManager.waitForScan();
    EXPECT_EQ (host->pluginManager.getLists()->pluginPaths.size(), 3);
    EXPECT_NE (host->getPluginInstance(), nullptr);
}
} // namespace
