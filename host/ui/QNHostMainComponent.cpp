#include "QNHostMainComponent.h"

#include "SettingsPanel.h"
#include "QNHostLookAndFeel.h"

#include "params/QNGuardedXml.h"

#include <iostream>

#include "params/QNSystemFolders.h"

#include <mutex>

namespace quadrel
{
/** One creation request that the loader hands to the message thread. The
    instance is created and, when nobody wants it any more, deleted on the
    message thread: the loader only ever moves it. */
struct QNHostMainComponent::LoadJob
{
    /** Message thread: the format's creation callback. */
    void finish (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message)
    {
        std::unique_ptr<juce::AudioPluginInstance> unwanted;
        {
            std::lock_guard<std::mutex> guard (lock);
            error = message;
            if (abandoned)
                unwanted = std::move (created);
            else
                instance = std::move (created);
            done = true;
        }
        finished.signal();
        // unwanted goes here, on the message thread
    }

    /** Loader thread: true once the creation has finished. */
    bool waitForCreation (int milliseconds) { return finished.wait (milliseconds); }

    /** Loader thread: the created instance (after waitForCreation). */
    std::unique_ptr<juce::AudioPluginInstance> take()
    {
        std::lock_guard<std::mutex> guard (lock);
        return std::move (instance);
    }

    /** Loader thread: gives an instance back to be deleted with the job on the message thread. */
    void giveBack (std::unique_ptr<juce::AudioPluginInstance> unused)
    {
        std::lock_guard<std::mutex> guard (lock);
        abandoned = true;
        instance = std::move (unused);
    }

    /** Loader thread: nobody waits for the creation any more. */
    void abandon()
    {
        std::lock_guard<std::mutex> guard (lock);
        abandoned = true;
    }

    juce::String getError()
    {
        std::lock_guard<std::mutex> guard (lock);
        return error;
    }

    std::mutex lock;
    juce::WaitableEvent finished;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
    bool done = false, abandoned = false;
};

juce::File QNHostMainComponent::getSettingsFolder()
{
    return QNSystemFolders::getUserConfigFolder().getChildFile ("Norvik");
}

juce::PropertiesFile::Options QNHostMainComponent::getHostSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Norvik Host";
    options.filenameSuffix = "settings";
    // An absolute folder name keeps the file below the folder layer's
    // configuration folder instead of JUCE's own default on this platform.
    options.folderName = getSettingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return guardSettingsFile (options);
}

juce::PropertiesFile::Options QNHostMainComponent::getAudioSettingsOptions()
{
    auto options = getHostSettingsOptions();
    options.applicationName = "Quadrel";
    options.filenameSuffix = "xml";
    options.millisecondsBeforeSaving = 0;
    return guardSettingsFile (options);
}

juce::PropertiesFile::Options QNHostMainComponent::guardSettingsFile (juce::PropertiesFile::Options options)
{
    // JUCE's settings file reads its document without the checks of
    // QNGuardedXml: a file the guard refuses is not opened at all. The host
    // then runs on defaults held in memory only, so the user's file stays as
    // it is.
    const auto file = options.getDefaultFile();
    if (! file.existsAsFile() && ! file.exists())
        return options;

    const auto parsed = QNGuardedXml::parseFile (file, QNGuardedXml::Kind::settings);
    if (parsed.root != nullptr)
        return options;

    // The refused file is kept beside a fresh one, which the host then writes.
    const auto kept = file.getSiblingFile (file.getFileName() + ".unreadable");
    kept.deleteFile();
    if (file.moveFileTo (kept))
    {
        juce::Logger::writeToLog ("Quadrel: settings file " + file.getFullPathName() + " not read (" + parsed.error
                                  + "); kept as " + kept.getFileName() + ", defaults used");
        return options;
    }

    std::cerr << "host settings not read: " << parsed.error << std::endl;
    options.folderName = getSettingsFolder().getChildFile (".unread").getFullPathName();
    options.doNotSave = true;
    return options;
}

QNHostMainComponent::QNHostMainComponent (juce::ApplicationProperties& hostSettings)
    : juce::Thread ("loader"),
      pluginManager (hostSettings)
{
    player.recorder.config (44100.0, (int) (540 * 44100.0));
    setWantsKeyboardFocus (true);

    deviceManager = std::make_unique<QNHostDeviceManager>();
    deviceManager->addAudioCallback (&player);
    deviceManager->addMidiInputDeviceCallback ({}, &player);

    getSettingsFolder().createDirectory();
    audioSettings = std::make_unique<juce::PropertiesFile> (getAudioSettingsOptions());
    // The device setup is a document of its own inside the settings file.
    const auto setupText = audioSettings->getValue ("audioSetup").toStdString();
    auto savedSetup = QNGuardedXml::parse (setupText.data(), setupText.size(), QNGuardedXml::Kind::settings).root;
    const double savedTempo = audioSettings->getDoubleValue ("BPM", 0.0);

    const auto deviceError = deviceManager->initialiseForHost (savedSetup.get());
    if (deviceError.isNotEmpty())
    {
        // Not even the null device opened: the user picks one in a page of its own.
        juce::Logger::writeToLog ("Quadrel: " + deviceError);
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        {
            juce::DialogWindow::LaunchOptions dialog;
            auto page = std::make_unique<SettingsPanel> (this, *deviceManager);
            page->setSize (1250, 580);
            dialog.content.setOwned (page.release());
            dialog.dialogTitle = "Select Audio Device";
            dialog.dialogBackgroundColour = juce::Colours::white;
            dialog.escapeKeyTriggersCloseButton = true;
            dialog.useNativeTitleBar = true;
            dialog.resizable = false;
            dialog.launchAsync();
        }
    }

    keepDeviceSetupSane();
    if (auto* device = deviceManager->getCurrentAudioDevice())
    {
        sampleRate = device->getCurrentSampleRate();
        blockSize = device->getCurrentBufferSizeSamples();
        juce::Logger::writeToLog ("Quadrel: audio output " + device->getTypeName() + " / " + device->getName()
                                  + " at " + juce::String (sampleRate) + " Hz, " + juce::String (blockSize) + " samples");
    }

    // The recorder records at the rate the device runs at, loaded plug-in or not.
    player.recorder.config (sampleRate, (int) (540 * sampleRate));

    // The saved tempo comes back as the host tempo, which the next load hands on.
    if (savedTempo > 1.0 && savedTempo <= 999.0)
        hostTempo = savedTempo;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        maximumWidth = juce::jmax (2048, display->userArea.getWidth());

    topBar = std::make_unique<MenuBar> (*this, hostTempo);
    addAndMakeVisible (*topBar);

    keyboard = std::make_unique<QNHostKeyboard> ([this] (const juce::MidiMessage& m)
                                                 { player.getMidiMessageCollector().addMessageToQueue (m); });
    keyboard->onStateChanged = [this] (bool on) { onKeyboardStateChanged (on); };
    addAndMakeVisible (*keyboard);
    browser = std::make_unique<QNPluginSelector> (this, &pluginManager);
    addAndMakeVisible (*browser);
    infoRow = std::make_unique<PluginInfo>();
    addAndMakeVisible (*infoRow);
    tooltips = std::make_unique<juce::TooltipWindow> (nullptr, 600);
    tooltips->setLookAndFeel (&QNHostLookAndFeel::getDefault());
    settingsPage = std::make_unique<SettingsPanel> (this, *deviceManager);
    addChildComponent (*settingsPage);
    editorPanel = std::make_unique<PluginEditorPanel>();
    editorPanel->setSize (1250, 580);
    addChildComponent (*editorPanel);
    pages = { editorPanel.get(), settingsPage.get() };
    pages[(size_t) currentPage]->setVisible (true);

    setSize (1250, 714);
    setLookAndFeel (&QNHostLookAndFeel::getDefault());
    updateSize();
    pluginManager.startScan();
}

QNHostMainComponent::~QNHostMainComponent()
{
    removeKeyListener (this);
    cancelLoad();
    stopThread (-1); // the loader leaves within one wait slice once told to
    stopTimer();

    if (audioSettings != nullptr && deviceManager != nullptr)
    {
        if (auto state = deviceManager->createStateXml())
            audioSettings->setValue ("audioSetup", state.get());
        else
            audioSettings->setValue ("audioSetup", juce::var (juce::String()));
        audioSettings->setValue ("BPM", hostTempo);
        if (! audioSettings->saveIfNeeded())
            juce::Logger::writeToLog ("Quadrel: could not save " + audioSettings->getFile().getFullPathName());
    }

    if (deviceManager != nullptr)
    {
        deviceManager->removeMidiInputDeviceCallback ({}, &player);
        deviceManager->removeAudioCallback (&player);
        deviceManager->closeAudioDevice();
        deviceManager.reset();
    }

    // The editor goes before its instance (its destructor tells the instance).
    editorPanel->releaseEditor().reset();
    player.setProcessor (nullptr);
    pluginInstance.reset();
    job.reset();

    // The visible parts go before the manager they listen to.
    if (tooltips != nullptr)
        tooltips->setLookAndFeel (nullptr);
    tooltips.reset();
    topBar.reset();
    pages.clear();
    browser.reset();
    infoRow.reset();
    keyboard.reset();
    settingsPage.reset();
    editorPanel.reset();
    setLookAndFeel (nullptr);
}

void QNHostMainComponent::reportProblem (const juce::String& title, const juce::String& message)
{
    juce::Logger::writeToLog ("Quadrel: " + title + (message.isNotEmpty() ? ": " + message : juce::String()));
    if (onLoadProblem != nullptr)
        onLoadProblem (title, message);
}

bool QNHostMainComponent::isLoading() const
{
    return isThreadRunning() || isTimerRunning();
}

bool QNHostMainComponent::insertPlugin (const juce::String& path)
{
    const auto lists = pluginManager.getLists();
    const int index = lists->pluginPaths.indexOf (path);
    if (index < 0)
        return false;

    if (isLoading())
    {
        // The plug-in being loaded is not loaded twice; any other request
        // replaces the running load once the loader has stopped.
        if (currentDescription.fileOrIdentifier.equalsIgnoreCase (path) && pendingPath.isEmpty())
            return true;

        pendingPath = path;
        cancelLoad();
        return true;
    }

    startLoad (index, lists);
    return true;
}

void QNHostMainComponent::startLoad (int index, const std::shared_ptr<const QNPluginManager::Lists>& lists)
{
    setMouseCursor (waitCursor);
    currentDescription = lists->installedPlugins[(size_t) index];

    const auto record = QNPluginManager::pluginProperties_.find (currentDescription.name);
    if (record != QNPluginManager::pluginProperties_.end())
        infoRow->showProduct (record->second.productName, record->second.description, record->second.pageUrl);
    else
        infoRow->showProduct (currentDescription.name, {}, {});
    browser->repaint();

    prepareToLoadPlugin();

    job = std::make_shared<LoadJob>();
    loadSampleRate = sampleRate;
    loadBlockSize = blockSize;
    loadError = {};

    startThread();
    startTimer (100);
}

void QNHostMainComponent::showNothingLoaded()
{
    // The load unloaded the previous plug-in first: no browser entry is the
    // current one, and the info row names no product.
    currentDescription = juce::PluginDescription();
    infoRow->showProduct ({}, {}, {});
    browser->repaint();
}

void QNHostMainComponent::cancelLoad()
{
    signalThreadShouldExit();
}

void QNHostMainComponent::prepareToLoadPlugin()
{
    // A take cannot survive the recorder's reconfiguration: it is ended and
    // offered for saving first.
    if (topBar != nullptr)
        topBar->stopRecordingForReconfiguration();

    pluginLoaded = false;
    player.setProcessor (nullptr);

    if (deviceManager != nullptr)
    {
        deviceManager->removeMidiInputDeviceCallback ({}, &player);
        deviceManager->removeAudioCallback (&player);
    }

    if (editorPanel != nullptr && editorPanel->getEditor() != nullptr)
    {
        editorPanel->releaseEditor().reset();
        editorPanel->repaint();
    }

    pluginInstance.reset();
}

void QNHostMainComponent::run()
{
    const auto myJob = job;
    const auto description = currentDescription;

    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : pluginManager.formatManager.getFormats())
    {
        if (f->getName() == description.pluginFormatName && f->fileMightContainThisPluginType (description.fileOrIdentifier))
        {
            format = f;
            break;
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    if (format == nullptr)
    {
        error = "No compatible plug-in format exists for this plug-in";
    }
    else
    {
        format->createPluginInstanceAsync (description, loadSampleRate, loadBlockSize,
                                           [myJob] (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message)
                                           { myJob->finish (std::move (created), message); });

        // Never wait for the message thread without also listening for the
        // request to stop: the message thread may be the one asking.
        while (! myJob->waitForCreation (10))
        {
            if (threadShouldExit())
            {
                myJob->abandon();
                return;
            }
        }

        instance = myJob->take();
        error = myJob->getError();
    }

    if (threadShouldExit())
    {
        myJob->giveBack (std::move (instance));
        return;
    }

    if (instance != nullptr)
    {
        // The play head is in place before the instance can process a block.
        instance->setPlayHead (&player);
        player.setProcessor (instance.get());
    }

    pluginInstance = std::move (instance);
    player.recorder.config (loadSampleRate, (int) (540 * loadSampleRate));
    loadError = error;
    pluginLoaded = true;
}

void QNHostMainComponent::timerCallback()
{
    if (isThreadRunning())
        return;

    stopTimer();
    job.reset(); // an abandoned instance goes here, on the message thread

    if (pendingPath.isNotEmpty())
    {
        const auto path = std::exchange (pendingPath, juce::String());
        const auto lists = pluginManager.getLists();
        const int index = lists->pluginPaths.indexOf (path);

        if (index >= 0)
        {
            startLoad (index, lists);
            return;
        }
    }

    if (! pluginLoaded)
    {
        // A cancelled load whose replacement vanished from the lists: the
        // previous plug-in is gone too.
        showNothingLoaded();
        if (onLoadFinished != nullptr)
            onLoadFinished();
        return;
    }

    // The tempo is in place before the first block reaches the plug-in.
    if (pluginInstance != nullptr && player.getCurrentProcessor() != nullptr)
        player.setTempo (hostTempo);

    if (deviceManager != nullptr)
    {
        deviceManager->addAudioCallback (&player);
        deviceManager->addMidiInputDeviceCallback ({}, &player);
    }

    if (pluginInstance == nullptr)
    {
        showNothingLoaded();
        reportProblem ("Couldn't create plugin", loadError);
    }
    else
        attachEditor();

    showPage (0);
    if (topBar != nullptr)
        topBar->showTab (0);
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (onLoadFinished != nullptr)
        onLoadFinished();
}

void QNHostMainComponent::attachEditor()
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (pluginInstance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        reportProblem ("Couldn't create UI", {});
        return;
    }

    const int ew = editor->getWidth(), eh = editor->getHeight();
    if (editorPanel->getWidth() < ew + 8 || editorPanel->getHeight() < eh + 8)
        editorPanel->setSize (ew + 8, eh + 8);

    int x = (editorPanel->getWidth() - ew) / 2;
    int y = (editorPanel->getHeight() - eh) / 2;
    editor->setTopLeftPosition (x <= 3 ? 4 : x, y <= 3 ? 4 : y);
    editorPanel->setEditor (std::move (editor));
    updateSize();
}

juce::Rectangle<int> QNHostMainComponent::monitorArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay())
        return display->userArea;
    return { 0, 0, 1920, 1080 };
}

void QNHostMainComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    topBar->setBounds (0, 0, w, 36);
    browser->setBounds (4, 38, browser->getWidth(), h - 42);
    const int left = browser->isVisible() ? browser->getRight() + 3 : 4;
    infoRow->setBounds (left, h - 91, w - 618 - left, 87);
    keyboard->setBounds (infoRow->getRight() + 1, infoRow->getY(), 613, 87);

    const juce::Rectangle<int> pageArea (left, 38, w - 4 - left, infoRow->isVisible() ? h - 132 : h - 42);
    if (editorPanel->isVisible())
        editorPanel->setBounds (pageArea);
    settingsPage->setBounds (pageArea);
}

void QNHostMainComponent::updateSize()
{
    int w = 1250, h = 580;
    if (auto* editor = editorPanel->getEditor())
    {
        w = editor->getWidth() + 14;
        h = editor->getHeight() - 9;
    }

    preferredSize.x = w + 7;
    minimumSize.x = w + 6;
    if (browser->isVisible())
    {
        preferredSize.x += browser->getWidth();
        minimumSize.x = w + 300;
    }

    if (infoRow->isVisible())
    {
        preferredSize.y = h + 151;
        minimumSize.y = h + 171;
    }
    else
    {
        preferredSize.y = h + 62;
        minimumSize.y = h + 82;
    }

    const int monitorHeight = monitorArea().getHeight();
    if (preferredSize.y >= monitorHeight)
        preferredSize.y = monitorHeight - (getHeight() == monitorHeight ? 1 : 0);
    // The window never sits below its own minimum: the minimum follows a
    // smaller preferred size.
    minimumSize.y = juce::jmin (minimumSize.y, preferredSize.y);
    minimumSize.x = juce::jmin (minimumSize.x, preferredSize.x);

    const bool fullScreen = isWindowFullScreen != nullptr && isWindowFullScreen();
    if (onSizeChanged != nullptr && ! fullScreen && editorPanel->getEditor() != nullptr)
        onSizeChanged();
    else
        resized();

    editorPanel->resized();
}

void QNHostMainComponent::toggleBrowser()
{
    browser->setVisible (! browser->isVisible());
    updateSize();
}

void QNHostMainComponent::toggleInfoRow()
{
    const bool show = ! infoRow->isVisible();
    infoRow->setVisible (show);
    keyboard->setVisible (show);
    updateSize();
}

void QNHostMainComponent::showPage (int index)
{
    if (index < 0 || index >= (int) pages.size() || index == currentPage)
        return;
    pages[(size_t) currentPage]->setVisible (false);
    pages[(size_t) index]->setVisible (true);

    // A plug-in editor that is a native window of its own is closed while
    // its page is hidden and reopened in the window's corner when shown
    // again; a new editor is placed where it belongs.
    if (index == 0 && editorPanel->getEditor() != nullptr && pluginInstance != nullptr && pluginLoaded)
    {
        const bool wasShown = editorPanel->getEditor()->getParentComponent() == editorPanel.get();
        editorPanel->releaseEditor().reset();
        std::unique_ptr<juce::AudioProcessorEditor> fresh (pluginInstance->createEditorIfNeeded());
        if (fresh != nullptr)
        {
            fresh->setTopLeftPosition (juce::jmax (5, (editorPanel->getWidth() - fresh->getWidth()) / 2),
                                       juce::jmax (5, (editorPanel->getHeight() - fresh->getHeight()) / 2));
            auto* shown = fresh.get();
            editorPanel->setEditor (std::move (fresh));
            if (wasShown)
                editorPanel->addChildComponent (*shown);
        }
    }
    if (auto* top = getTopLevelComponent())
        top->repaint();
    currentPage = index;
    updateSize();
    resized();
}

bool QNHostMainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Shortcuts with Ctrl or Alt belong to the window (quit among them).
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    keyboard->onKeyPressed (key);
    return true;
}

bool QNHostMainComponent::keyStateChanged (bool isKeyDown, juce::Component*)
{
    keyboard->onKeyStateChanged (isKeyDown);
    return true;
}

void QNHostMainComponent::onKeyboardStateChanged (bool on)
{
    removeKeyListener (this);
    if (on)
    {
        addKeyListener (this);
        grabKeyboardFocus();
    }
}

void QNHostMainComponent::focusLost (FocusChangeType)
{
    if (keyboard != nullptr)
        keyboard->releaseAll();
}

void QNHostMainComponent::keepDeviceSetupSane()
{
    // A saved or offered setup with a rate or block size no device really
    // runs at would size the recorder absurdly: the defaults replace it.
    auto* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr)
        return;
    const double rate = device->getCurrentSampleRate();
    const int block = device->getCurrentBufferSizeSamples();
    if (rate >= 8000.0 && rate <= 384000.0 && block >= 16 && block <= 16384)
        return;

    juce::Logger::writeToLog ("Quadrel: audio setup of " + juce::String (rate) + " Hz, " + juce::String (block)
                              + " samples refused; using 44100 Hz, 512 samples");
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.sampleRate = 44100.0;
    setup.bufferSize = 512;
    deviceManager->setAudioDeviceSetup (setup, true);
}

juce::String QNHostMainComponent::changeDeviceSetup (const std::function<juce::String()>& change)
{
    if (topBar != nullptr)
        topBar->stopRecordingForReconfiguration();

    player.setProcessor (nullptr);
    deviceManager->removeMidiInputDeviceCallback ({}, &player);
    deviceManager->removeAudioCallback (&player);

    const auto error = change();
    keepDeviceSetupSane();

    // What is open now, not what was asked for, decides the rates.
    if (auto* device = deviceManager->getCurrentAudioDevice())
    {
        sampleRate = device->getCurrentSampleRate();
        blockSize = device->getCurrentBufferSizeSamples();
    }
    player.recorder.config (sampleRate, (int) (540 * sampleRate));

    if (pluginInstance != nullptr && pluginLoaded && ! isLoading())
    {
        pluginInstance->prepareToPlay (sampleRate, blockSize);
        continuePlaying();
    }
    else
    {
        deviceManager->addAudioCallback (&player);
        deviceManager->addMidiInputDeviceCallback ({}, &player);
    }

    juce::Logger::writeToLog ("Quadrel: audio output now " + juce::String (sampleRate) + " Hz, "
                              + juce::String (blockSize) + " samples" + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));
    return error;
}

void QNHostMainComponent::itemDragMove (const SourceDetails& details)
{
    const bool inside = pages[0]->getBounds().contains (details.localPosition);
    if (inside && editorPanel->isVisible() && ! editorPanel->isDropHighlighted())
    {
        if (auto* editor = editorPanel->getEditor())
            editor->setAlwaysOnTop (false);
        editorPanel->setDropHighlight (true);
    }
    else if (! inside && editorPanel->isVisible() && editorPanel->isDropHighlighted())
    {
        editorPanel->setDropHighlight (false);
    }
}

void QNHostMainComponent::itemDragExit (const SourceDetails&)
{
    editorPanel->setDropHighlight (false);
}

void QNHostMainComponent::itemDropped (const SourceDetails& details)
{
    editorPanel->setDropHighlight (false);
    if (pages[0]->getBounds().contains (details.localPosition))
        insertPlugin (details.description.toString());
}

void QNHostMainComponent::continuePlaying()
{
    if (pluginInstance == nullptr || ! pluginLoaded || isLoading())
        return;

    pluginInstance->setPlayHead (&player);
    player.setProcessor (pluginInstance.get());

    if (player.getCurrentProcessor() != nullptr)
        player.setTempo (hostTempo);

    deviceManager->addAudioCallback (&player);
    deviceManager->addMidiInputDeviceCallback ({}, &player);
}

void QNHostMainComponent::setHostTempo (double bpm)
{
    hostTempo = juce::jlimit (1.0, 999.0, bpm);
    if (player.getCurrentProcessor() != nullptr)
        player.setTempo (hostTempo);
}

void QNHostMainComponent::setVolume (float gain)
{
    player.setVolume (juce::jlimit (0.0f, 1.0f, gain));
}
} // namespace quadrel
