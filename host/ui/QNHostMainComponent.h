#pragma once

#include "MenuBar.h"
#include "PluginEditorPanel.h"
#include "PluginInfo.h"
#include "QNHostKeyboard.h"
#include "QNPluginSelector.h"
#include "SettingsPanel.h"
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

    Layout: the top bar across the top, the browser column at the left, the
    page area (plug-in page or settings page) and, below it, the info row and
    the keyboard row. updateSize computes the window's preferred and minimum
    sizes from the editor's size and what is shown; the window follows them
    while an editor is shown.

    Threading: everything on the message thread, except run() (loader thread). */
class QNHostMainComponent : public juce::Component,
                            public juce::KeyListener,
                            public juce::DragAndDropTarget,
                            public juce::DragAndDropContainer,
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

    /** Lays out the bar, the column, the page area and the bottom row. */
    void resized() override;
    /** Draws nothing: the parts paint themselves. */
    void paint (juce::Graphics&) override {}

    /** Recomputes minimumSize and preferredSize; the window follows them while
        an editor is shown, else only the layout runs. */
    void updateSize();
    /** Shows or hides the browser column, then updateSize. */
    void toggleBrowser();
    /** Shows or hides the info row with the keyboard row, then updateSize. */
    void toggleInfoRow();
    /** Shows page index (0 plug-in page, 1 settings page) when it is not shown. */
    void showPage (int index);

    /** Keys go to the on-screen keyboard while its input is on; keys with
        Ctrl or Alt pass on, so the window's shortcuts keep working. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;
    /** Keyboard input on: this component listens to its own keys and takes the focus. */
    void onKeyboardStateChanged (bool on);
    /** Notes held from the computer keyboard end when the focus goes. */
    void focusLost (FocusChangeType) override;

    /** Changes the audio device setup with the player detached: a running
        take is ended (and offered for saving) first; afterwards sampleRate,
        blockSize and the recorder follow the device actually open, and the
        player is attached again. Returns change's error text. */
    juce::String changeDeviceSetup (const std::function<juce::String()>& change);

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The window's sizes computed by updateSize (width, height). */
    juce::Point<int> minimumSize { 1250, 714 }, preferredSize { 1250, 714 };
    /** Called by updateSize when the window is to follow preferredSize. */
    std::function<void()> onSizeChanged;
    /** Asked by updateSize whether the window is full screen (then it keeps its size). */
    std::function<bool()> isWindowFullScreen;
    /** The largest window width: 2048 or the monitor's width if wider. */
    int maximumWidth = 2048;

    /** The top bar. */
    std::unique_ptr<MenuBar> topBar;
    /** The plug-in page. */
    std::unique_ptr<PluginEditorPanel> editorPanel;
    /** The browser column. */
    std::unique_ptr<QNPluginSelector> browser;
    /** The product info row. */
    std::unique_ptr<PluginInfo> infoRow;
    /** The on-screen keyboard. */
    std::unique_ptr<QNHostKeyboard> keyboard;
    /** The settings page. */
    std::unique_ptr<SettingsPanel> settingsPage;
    /** Shows the tooltips of the window's parts (why a product cannot be used). */
    std::unique_ptr<juce::TooltipWindow> tooltips;
    /** The pages: the plug-in page and the settings page. */
    std::vector<juce::Component*> pages;
    /** The index of the page shown. */
    int currentPage = 0;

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
    /** After a load that ended without a plug-in: the browser and the info row show none. */
    void showNothingLoaded();
    void reportProblem (const juce::String& title, const juce::String& message);
    void attachEditor();
    void keepDeviceSetupSane();
    juce::Rectangle<int> monitorArea() const;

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

    /** Made once: each new wait cursor reads the cursor theme from disk on the
        message thread, at the start of every load. */
    const juce::MouseCursor waitCursor { juce::MouseCursor::WaitCursor };

    JUCE_DECLARE_NON_COPYABLE (QNHostMainComponent)
};
} // namespace quadrel
