// The host's own settings across restarts, and hostile settings files: the
// host starts on defaults, says so, and leaves a valid file at quit.

#include "QuadrelTestSupport.h"

#include "params/QNGuardedXml.h"

#include <gtest/gtest.h>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
// Simulates restarts in one process: each call of start builds new settings and a new host over
// the same files on disk, so whatever carries over must have been saved.
class HostRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        // The hostile-file test writes straight into this folder before a host exists, so it has
        // to be there already.
        QNHostMainComponent::getSettingsFolder().createDirectory();
        settings = std::make_unique<juce::ApplicationProperties>();
        settings->setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
    }

    std::unique_ptr<QNHostMainComponent> start()
    {
        // A fresh properties object reads the file again instead of reusing cached values. The
        // previous object is destroyed here, so a host built on it must be gone before start is
        // called again; the tests use inner scopes for that.
        settings = std::make_unique<juce::ApplicationProperties>();
        settings->setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
        return std::make_unique<QNHostMainComponent> (*settings);
    }

    static juce::File audioFile() { return QNHostMainComponent::getAudioSettingsOptions().getDefaultFile(); }

    std::unique_ptr<juce::ApplicationProperties> settings;
};

TEST_F (HostRestart, TempoDeviceRateBufferAndFolderComeBack)
{
    const auto folder = TempRoot::get().getChildFile ("My Plugins");
    folder.createDirectory();
    {
        auto host = start();
        ASSERT_EQ (host->deviceManager->getCurrentAudioDeviceType(), "Null");
        // Synchronous notification runs the listeners inside the call. This test pumps no message
        // loop, so an asynchronous change might not arrive before the host is destroyed.
        host->topBar->tempoSlider->setValue (95.0, juce::sendNotificationSync);
        auto& page = *host->settingsPage;
        // Combo box ids start at 1 because 0 means no selection, so the entry at index 2 has id 3.
        // A rate missing from the list gives -1 + 1 = 0 and would select nothing.
        page.sampleRateBox->setSelectedId (page.rates.indexOf (48000.0) + 1, juce::sendNotificationSync);
        page.bufferSizeBox->setSelectedId (page.bufferSizes.indexOf (1024) + 1, juce::sendNotificationSync);
        page.choosePluginsFolder (folder);
        // Lets the plug-in scan finish before the closing brace destroys the host.
        host->pluginManager.waitForScan();
    }
    const auto saved = QNGuardedXml::parseFile (audioFile(), QNGuardedXml::Kind::settings);
    ASSERT_NE (saved.root, nullptr) << saved.error;

    auto host = start();
    EXPECT_EQ (host->topBar->tempoSlider->getValue(), 95.0);
    EXPECT_EQ (host->getHostTempo(), 95.0);
    EXPECT_EQ (host->deviceManager->getCurrentAudioDeviceType(), "Null");
    EXPECT_EQ (host->sampleRate, 48000.0);
    EXPECT_EQ (host->blockSize, 1024);
    // The restored device rate must also reach the recorder, or its files would carry the wrong
    // rate.
    EXPECT_EQ (host->player.recorder.getSampleRate(), 48000.0);
    EXPECT_EQ (host->pluginManager.getPluginsPath(), folder.getFullPathName());
    EXPECT_EQ (host->settingsPage->pluginsPathButton->getButtonText(), folder.getFullPathName());
    host->pluginManager.waitForScan();
}

TEST_F (HostRestart, HostileAudioSettingsStartOnDefaultsAndAreReplacedAtQuit)
{
    // 50 << 20 is 52,428,800 characters, built once because just one case needs it.
    const juce::String bigValue = juce::String::repeatedString ("x", 50 << 20);
    // The cases fail at different depths: the first two are not well-formed, the third is
    // well-formed but huge, and the rest parse yet hold values the host cannot use. The device
    // cases store no tempo, so they expect the default as well.
    const std::pair<const char*, juce::String> cases[] = {
        { "not xml", "this is not a settings file" },
        { "truncated", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"BPM\" val=\"12" },
        { "50 MB", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"junk\" val=\"" + bigValue + "\"/></PROPERTIES>" },
        { "nan tempo", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"BPM\" val=\"nan\"/></PROPERTIES>" },
        { "negative tempo", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"BPM\" val=\"-5\"/></PROPERTIES>" },
        { "unknown device",
          "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"NoSuchType\" "
          "audioOutputDeviceName=\"Nothing\"/></VALUE></PROPERTIES>" },
        { "absurd rate",
          "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"Null\" "
          "audioOutputDeviceName=\"Null Output\" audioDeviceRate=\"1000000000\" audioDeviceBufferSize=\"99999999\"/>"
          "</VALUE></PROPERTIES>" },
    };
    for (const auto& [name, text] : cases)
    {
        // Each case starts from an empty root, so the file the previous host left at quit cannot
        // influence it.
        TempRoot::clear();
        QNHostMainComponent::getSettingsFolder().createDirectory();
        ASSERT_TRUE (audioFile().replaceWithText (text));
        {
            auto host = start();
            EXPECT_EQ (host->getHostTempo(), 60.0) << name;
            ASSERT_NE (host->deviceManager->getCurrentAudioDevice(), nullptr) << name;
            EXPECT_GE (host->sampleRate, 8000.0) << name;
            EXPECT_LE (host->sampleRate, 384000.0) << name;
            EXPECT_LE (host->blockSize, 16384) << name;
            // Capacity is 540 seconds of frames, for example 25,920,000 at 48000 Hz. The upper
            // rate bound matters here: 384000 Hz gives 207,360,000, which fits an int, while the
            // stored 1000000000 Hz would overflow it.
            EXPECT_EQ (host->player.recorder.getCapacity(), (int) (540 * host->sampleRate)) << name;
        }
        // Read after the inner scope, because the host writes its settings while being destroyed.
        const auto written = QNGuardedXml::parseFile (audioFile(), QNGuardedXml::Kind::settings);
        EXPECT_NE (written.root, nullptr) << name << ": " << written.error;
    }
}
} // namespace
