#pragma once

#include "QNHostDeviceManager.h"
#include "QNPluginManager.h"
#include "QNPluginProcessorPlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quadrel
{
/** The hub of the host: owns the plug-in manager, the player with its
    recorder, the audio device manager, the host audio settings file
    ("Quadrel.xml") and the loaded plug-in, and loads plug-ins by bundle path.

    Loading: insertPlugin (message thread) detaches and deletes the current
    plug-in and starts the "loader" thread; the loader asks the message thread
    to create the instance (JUCE creates VST2 instances there) and waits for it
    in short slices, leaving as soon as it is told to stop, so the message
    thread never waits for a loader that waits for it. The loader attaches the
    new instance to the player and raises pluginLoaded; the 100 ms poll on the
    message thread then connects the player to the device. A request for
    another plug-in while a load runs cancels that load and is carried out
    when the loader has stopped; a request for the plug-in being loaded is
    ignored. Destruction cancels a running load without deadlock.

    Threading: everything on the message thread, except run() (loader thread). */
class QNHostMainComponent : public juce::Component,
                            private juce::Thread,
                            private juce::Timer
{
public:
    /** The folder of the host's settings files (Norvik below the user's configuration folder). */
    static juce::File getSettingsFolder();

    /** The options of the host settings file ("Norvik Host.settings"). */
    static juce::PropertiesFile::Options getHostSettingsOptions();

    /** The options of the host audio settings file ("Quadrel.xml"). */
    static juce::PropertiesFile::Options getAudioSettingsOptions();

    /** The options unchanged when their settings file is missing or passes
        QNGuardedXml; otherwise options that read and write no file (the
        reason goes to standard error). */
    static juce::PropertiesFile::Options guardSettingsFile (juce::PropertiesFile::Options options);

    /** Builds the manager, the player and the device manager, opens the
        audio device from "Quadrel.xml" (falling back to the null device
        when no sound card can be opened) and starts the plug-in scan. */
    explicit QNHostMainComponent (juce::ApplicationProperties& hostSettings);

    /** Cancels a running load, saves "audioSetup" and "BPM", closes the
        device and deletes the plug-in. */
    ~QNHostMainComponent() override;

    /** Starts loading the installed plug-in of this bundle path. Returns false
        when the path is not a known installed plug-in. */
    bool insertPlugin (const juce::String& path);

    /** Detaches the player and deletes the current plug-in. */
    void prepareToLoadPlugin();

    /** Re-attaches the loaded plug-in after a device change. */
    void continuePlaying();

    /** The host tempo (the top bar's tempo slider): the player takes it when
        a plug-in is attached, and every plug-in gets it when it is loaded. */
    void setHostTempo (double bpm);
    /** The host tempo; 60 until changed or restored from "BPM". */
    double getHostTempo() const noexcept { return hostTempo; }

    /** Sets the output volume (the top bar's volume slider), 0 to 1. */
    void setVolume (float gain);

    /** True while a load runs (loader thread or poll). */
    bool isLoading() const;

    /** The loaded plug-in instance, or nullptr. Message thread. */
    juce::AudioPluginInstance* getPluginInstance() const noexcept { return pluginLoaded ? pluginInstance.get() : nullptr; }

    /** Called on the message thread with a title and a message when a load
        fails; logs when unset. */
    std::function<void (const juce::String& title, const juce::String& message)> onLoadProblem;

    /** Called on the message thread when a load has ended (attached or failed). */
    std::function<void()> onLoadFinished;

    /** Lays out nothing yet: the widgets come with the pages. */
    void resized() override {}

    /** The plug-in manager (discovery, catalogue, formats). */
    QNPluginManager pluginManager;
    /** The player and its recorder. */
    QNPluginProcessorPlayer player;
    /** The audio and MIDI devices. */
    std::unique_ptr<QNHostDeviceManager> deviceManager;
    /** The description of the plug-in being loaded or loaded. */
    juce::PluginDescription currentDescription;
    /** The device's sample rate and block size, which loads and the recorder use. */
    double sampleRate = 44100.0;
    /** See sampleRate. */
    int blockSize = 512;

private:
    struct LoadJob;

    void run() override;
    void timerCallback() override;
    void startLoad (int index, const std::shared_ptr<const QNPluginManager::Lists>& lists);
    void cancelLoad();
    void reportProblem (const juce::String& title, const juce::String& message);

    std::unique_ptr<juce::PropertiesFile> audioSettings;
    std::unique_ptr<juce::AudioPluginInstance> pluginInstance;
    std::atomic<bool> pluginLoaded { false };
    double hostTempo = 60.0;

    // Loader hand-over: set on the message thread before the loader starts,
    // read by the loader; loadError is written by the loader before pluginLoaded.
    std::shared_ptr<LoadJob> job;
    double loadSampleRate = 44100.0;
    int loadBlockSize = 512;
    juce::String loadError;
    juce::String pendingPath;

    JUCE_DECLARE_NON_COPYABLE (QNHostMainComponent)
};
} // namespace quadrel
