#include "QNHostMainComponent.h"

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
        reportProblem ("Select Audio Device", deviceError);

    if (auto* device = deviceManager->getCurrentAudioDevice())
    {
        sampleRate = device->getCurrentSampleRate();
        blockSize = device->getCurrentBufferSizeSamples();
        juce::Logger::writeToLog ("Quadrel: audio output " + device->getTypeName() + " / " + device->getName()
                                  + " at " + juce::String (sampleRate) + " Hz, " + juce::String (blockSize) + " samples");
    }

    // The saved tempo comes back as the host tempo, which the next load hands on.
    if (savedTempo > 1.0 && savedTempo <= 999.0)
        hostTempo = savedTempo;

    setSize (1250, 714);
    pluginManager.startScan();
}

QNHostMainComponent::~QNHostMainComponent()
{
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

    player.setProcessor (nullptr);
    pluginInstance.reset();
    job.reset();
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
    currentDescription = lists->installedPlugins[(size_t) index];
    prepareToLoadPlugin();

    job = std::make_shared<LoadJob>();
    loadSampleRate = sampleRate;
    loadBlockSize = blockSize;
    loadError = {};

    startThread();
    startTimer (100);
}

void QNHostMainComponent::cancelLoad()
{
    signalThreadShouldExit();
}

void QNHostMainComponent::prepareToLoadPlugin()
{
    pluginLoaded = false;
    player.setProcessor (nullptr);

    if (deviceManager != nullptr)
    {
        deviceManager->removeMidiInputDeviceCallback ({}, &player);
        deviceManager->removeAudioCallback (&player);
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
        // A cancelled load whose replacement vanished from the lists.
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
        reportProblem ("Couldn't create plugin", loadError);

    if (onLoadFinished != nullptr)
        onLoadFinished();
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
