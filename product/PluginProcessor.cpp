#include "PluginProcessor.h"
#include "QNErrorLine.h"

#include "LocalAppInfo.h"
#include "QNGAudioThreadBlocks.h"
#include "QNChordV1.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNDSHelper.h"
#include "QNGControllerMap.h"
#include "QNGParameterRows.h"
#include "QNLocalisedStrings.h"
#include "QNParam.h"
#include "QNPluginController.h"
#include "QNProperty.h"
#include "QNSamplePool.h"
#include "QNSharedTables.h"
#include "QNStateChunk.h"
#include "QNGuardedXml.h"
#include "QNSafeFileWriter.h"
#include "QNXmlTextWriter.h"
#include "QNXmlView.h"
#include "QNUtility.h"

#include "QNScratchClaim.h"
#include "QNFolderEntries.h"
#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <utility>

namespace
{
const char* const appVersion = "3.5.0";

juce::String appCode() { return juce::String (LocalAppInfo::getInstance()->getAppName()); }

/** Settings text that is a marker of the settings store rather than a value. */
bool isMarkerText (const juce::String& text)
{
    return text.contains ("NotFound");
}
} // namespace

juce::String OrvoAudioProcessor::loadingThreadName()
{
    return appCode() + " Loading Thread " + juce::String (QNUtility::instanceCount.load() + 1);
}

int OrvoAudioProcessor::readStartUpSettings()
{
    auto* info = LocalAppInfo::getInstance();
    QNLocalisedStrings::initialiseLanguage (appCode(), info->getLocalisationPath());

    // The installer writes "BufSize"; a missing or unusable value means the default.
    const int stored = QNProperty::readInt ("info", appCode(), "BufSize", 0);

    QNSamplePool::setAppInfo (info);
    QNSamplePool::getInstance();
    return stored > 0 ? stored : defaultBufSize;
}

OrvoAudioProcessor::OrvoAudioProcessor()
    // The output is active from the start, so that a host that activates only
    // the buses flagged so still hears the instrument; the input waits for the
    // host to activate it.
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      juce::Thread (loadingThreadName()),
      bufSize (readStartUpSettings()),
      instrument (std::make_unique<QNInstrument> (LocalAppInfo::getInstance()->getInstNumChnls(), bufSize)),
      parameterList (this, instrument.get(), nullptr),
      modControl (instrument.get(), &parameterList, QNGParameterRows::engineRows()),
      configurator (instrument.get(), &parameterList, &modControl),
      engineHandlers (*instrument, configurator, modControl, *this, &parameterList),
      controlModule (instrument.get(), parameterList, this),
      strumGenerators (parameterList, *instrument, *this),
      controller (*this, *this, *instrument, parameterList),
      rifferGenerators (parameterList, *instrument, *this),
      riffCommands (parameterList),
      tabGenerators (parameterList, *instrument, *this),
      dspSettings (parameterList),
      // The rack's reverb and the stage's cabinets wait for prepareToPlay()'s rate.
      fxRack (&dspSettings, &convolutionQueue, false),
      fxRackHandlers (parameterList, fxRack, *instrument),
      ampStage (&dspSettings, QNZuvazaAmpDouble::Build::whenSelected, &convolutionQueue, false),
      ampStageHandlers (parameterList, ampStage),
      convolutionLoads (convolutionQueue)
{
    // Each part links itself to the parts it works with and installs its rows'
    // handlers; the order is the order in which the rows' handlers are installed.
    wireSignalChainAndController();
    storeVersionAndStartValues();
    wireEngine();
    auto& strummer = strumGenerators.strummer;
    auto& riffer = rifferGenerators.riffer;
    auto& tabPlayer = tabGenerators.player;
    strumGenerators.wire (controller);
    controlModule.connect (strummer, strumGenerators.sequencer, riffer, tabPlayer, controller);
    rifferGenerators.wire (controlModule.openStringNotes.data(), strummer, controller);
    riffCommands.wire (riffer, controller, tabPlayer);
    ampStageHandlers.registerHandlers();
    fxRackHandlers.registerHandlers();
    wireStateDocument();
    // Samples of an earlier session may be dropped from the cache first.
    QNSamplePool::purgeAtStart_ = QNProperty::readKey ("info", appCode(), "PurgeAtStart") == juce::var (true);
    tabGenerators.wire (strummer, riffer, controller);
    parameterList.initParams (*this);
    loadStartingFiles();
    QNDSHelper::registerInstrument (instrument.get());

    ++QNUtility::instanceCount;

    if (wrapperType == wrapperType_Standalone)
        prepareToPlay (44100.0, 512);

    // Refreshes start once everything the timer reads is built and wired.
    controller.startTimer (QNPluginController::timerPeriodMs);
}

//==============================================================================
// Wires the stage, the rack and the controller (part of the constructor).
void OrvoAudioProcessor::wireSignalChainAndController()
{
    // The signal chain: the configurator runs the stage and the rack after the
    // instrument's voices, the pages and the state reach them through the table.
    configurator.setStages (&ampStage, &fxRack);
    parameterList.ampModule = &ampStage;
    parameterList.fxModule = &fxRack;
    // The pages and the engine meet in the controller; the control module
    // sends its update flags and sounding notes there once it is connected.
    parameterList.controller = &controller;
    controller.strumBusy = [this] { return strumGenerators.strummer.active; };
    controller.onStrumNow = [this] (const QNCtrlMsg& msg) { strumGenerators.strumNow (msg); };
    controller.tabTransport = &tabGenerators.player;
    controller.onGuiTick = [this]
    {
        // A voice limit changed from the audio thread is rebuilt from here.
        if (voicesDue.load())
            requestVoiceRebuild();
        parameterList.host().sendHostReports();
        parameterList.runMessageThreadChanges();
        keyboardState.showHostNotes();
    };
}

//==============================================================================
// Writes the settings version and the product's start values (part of the constructor).
void OrvoAudioProcessor::storeVersionAndStartValues()
{
    {
        // The settings key "Version" is written under the instrument's creation lock.
        static std::recursive_mutex instrumentCreateFinishCS;
        const std::lock_guard<std::recursive_mutex> g (instrumentCreateFinishCS);
        QNProperty::updateKey ("info", appCode(), "Version", appVersion);
        instrument->sampleVersion = QNProperty::readInt ("inst", appCode(), "SampleVersion", 0);
    }

    // The product's own defaults, before any default is applied.
    for (const auto& v : QNGParameterRows::startValues())
        parameterList.getParam (v.row)->defaultValue = v.value;

    parameterList.live().articulation = 86;
    parameterList.storeIntegerValue (QNGRow::mCapo, 0);
    parameterList.live().position = juce::jmax (0, (int) parameterList.getParameter (QNGRow::mCapo));
    parameterList.live().ctrlModuleKey = -1;
    parameterList.live().ctrlModuleFlag = false;

    std::cout << "processor const" << std::endl;

    initialiseSharedTables();
    QNChordV1::initialisePresetTables();
    QNUtility::fillPowerOf2Table();
}

//==============================================================================
// Hands the instrument its hooks and registers the engine and control rows (part of the constructor).
void OrvoAudioProcessor::wireEngine()
{
    instrument->pluginApi = this;
    instrument->controlModule = &controlModule;
    instrument->configurator = &configurator;
    instrument->modControl = &modControl;
    configurator.handlers = &engineHandlers;
    engineHandlers.voiceLimitChanged = [this] { requestVoiceRebuild(); };
    if (instrument->velocityThresholds.empty())
        instrument->velocityThresholds = { 95, 63, 31 };

    // The rows that drive the instrument, its voices and the converter. The
    // voice limit asks the loading thread for a rebuild, so it runs on the
    // thread that changes it, never inside the callback's hand-off.
    for (const auto& [row, use] : QNGEngineParameterHandlers::handledRows)
        parameterList.setEngineHandler (
            row, use,
            [this] (QNGRow r) { engineHandlers.handle (r, parameterList.getParameter (r), parameterList.takeQuietChange (r)); },
            QNGParameterList::gatePrepared | QNGParameterList::gateNotLoading | QNGParameterList::gateReplay,
            row == QNGRow::maxVoices);

    QNGCtrlParameterHandlers::registerHandlers (parameterList, controlModule);
}

//==============================================================================
// Links the state document to what it reads and writes beyond the table (part of the constructor).
void OrvoAudioProcessor::wireStateDocument()
{
    // What the state document reads and writes beyond the table.
    auto& links = parameterList.stateLinks;
    // The message thread's chord bank; the audio thread takes a loaded one at its next block.
    links.writeChords = [this] (QNXmlWriter& w)
    { strumGenerators.writeChordsChildren (w, parameterList.live().editedChordBank.data()); };
    links.applyChords = [this] (const QNGStrumFiles::ChordBank& bank) { return strumGenerators.applyChordBank (bank); };
    links.getTabPath = [this] { return getTabPath(); };
    links.loadTabPath = [this] (const juce::String& path)
    {
        const bool loaded = loadTabPath (path);
        if (loaded)
            controller.raiseUpdateFlag (11);
        return loaded;
    };
    links.getDatabaseName = [this] { return juce::String (getChosenDatabase()); };
    links.getLoadedDatabase = [this] { return juce::String (getLoadedDatabase()); };
    links.changeDatabase = [this] (const juce::String& name, bool prepared) { changeDB (name.toStdString(), prepared); };
    links.applyTuning = [this] (const juce::String& path) { applyTuningFile (path); };
    links.hasEditor = [this] { return hasActiveEditor(); };
    links.reportProblem = [this] (const juce::String& reason)
    {
        QNErrorLine::write (reason);
        setDocumentStatus (reason);
    };
    parameterList.applyArticulationAndPosition = [this] (int articulation, int position)
    {
        if (articulation >= 0)
            controlModule.setArticulation (articulation);
        if (position != QNGParameterList::noPosition)
            controlModule.setPosition (position);
    };
}

//==============================================================================
// Loads the default preset, patterns, riff, chord bank and tab (part of the constructor).
void OrvoAudioProcessor::loadStartingFiles()
{
    // The default whole-instrument preset names the database; without it the default database.
    auto* info = LocalAppInfo::getInstance();
    auto& globalPresets = *parameterList.files().globalPresetManager;
    const juce::File defaultPreset (info->getPresetsPath() + "/Default." + globalPresets.extensions[0]);
    if (const auto loaded = globalPresets.loadPreset (defaultPreset.getFullPathName()); loaded.failed())
    {
        // No default preset is normal; one that is there and refused is said,
        // in one write so that the effects' log thread cannot split the line.
        if (defaultPreset.exists() || QNGuardedXml::whyNotARegularFile (defaultPreset).isNotEmpty())
            QNErrorLine::write ("default preset not loaded: ", loaded.getErrorMessage());
        changeDB (info->getDefaultDBName(), false);
    }

    // The eight default strum patterns; the generators then follow the parameters.
    strumGenerators.loadDefaults();
    rifferGenerators.loadDefaultRiff();
    auto presetPath = [] (QNPresetManager& m, const juce::String& folder, const juce::String& name)
    {
        m.usePreset (folder + "/" + name + "." + m.extensions[0], true);
    };
    presetPath (*parameterList.files().chordPresetManager, parameterList.live().chordFile.path, parameterList.live().chordFile.name);
    presetPath (*parameterList.files().patternPresetManager, parameterList.live().patterns[0].path, parameterList.live().patterns[0].name);
    presetPath (*parameterList.files().riffPresetManager, parameterList.live().riff.path, parameterList.live().riff.name);
    // The default tab, unless a song is there already; a missing file leaves the player empty.
    if (tabGenerators.player.getLoadedSong() == nullptr)
        loadTabPath (parameterList.files().tabFilePath);
}

juce::AudioProcessorEditor* OrvoAudioProcessor::createEditor()
{
    const auto maker = editorMaker_.load();
    return maker != nullptr ? maker (*this) : nullptr;
}

OrvoAudioProcessor::~OrvoAudioProcessor()
{
    std::cout << "processor dest" << std::endl;

    // A load in progress stops before its next sample and leaves nothing in the
    // pool; the jobs still queued are dropped and no new one starts.
    closing = true;
    signalThreadShouldExit();
    waitForLoad();

    QNDSHelper::unregisterInstrument (instrument.get());
    // The databases leave the pool once no other instance plays them.
    unloadDatabases();

    // The last processor stops and joins the disk-streaming thread, so that
    // nothing of ours runs once the host unloads the library.
    if (--QNUtility::instanceCount <= 0 && QNDSHelper::getNumInstruments() == 0)
    {
        QNSamplePool::getInstance()->releaseSpareMemory();
        QNDSHelper::stop();
    }

    // The stage and the rack go before the instrument and the table.
    configurator.setStages (nullptr, nullptr);
    parameterList.ampModule = nullptr;
    parameterList.fxModule = nullptr;
}

//==============================================================================
void OrvoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    wantSamples();
    // No audio callback runs meanwhile, so this thread may act as the audio
    // thread and run the changes that are still waiting.
    QNGParameterList::ScopedAudioCallback asAudioThread (parameterList);

    // The loading thread may be rebuilding the voices, which read the engine rate.
    const int hostRate = (int) sampleRate;
    auto wrapper = std::make_unique<SRCWrapper> (*instrument, hostRate);
    const int engineRate = wrapper->src->engineRate;
    {
        const juce::ScopedLock sl (engineLock);
        instrument->setSamplerate ((float) engineRate);
        instrument->eventOffsetScale = wrapper->isConverting ? (float) engineRate / (float) wrapper->src->hostRate : 1.0f;
        srcWrapper = std::move (wrapper);
    }

    fxRack.reInit ((double) instrument->sampleRate);
    fxRack.updateBPM (parameterList.bpm.load(), parameterList.timeSigDenominator.load());
    ampStage.reset();
    ampStage.setSampleRate ((float) engineRate);

    controlModule.engineRate = engineRate;
    controlModule.msPerFrame = 1000.0f / (float) engineRate;

    keyboardState.reset();
    parameterList.setEngineSampleRate (engineRate);
    parameterList.initParamsThatNeedSR();

    // "Max Voices" set before the plug-in was prepared (a restored state) was
    // only stored: the voices follow it now, before the first callback.
    voicesDue = true;
    {
        std::unique_lock<std::mutex> lock (workLock);
        startWork (lock);
        if (! loadQueued && ownLoads.load() == 0)
            workIdle.wait (lock, [this] { return ! workerActive; });
    }
    parameterList.forgetHeldChange (QNGRow::maxVoices);
    parameterList.prepared = 1;
    parameterList.host().openReports();

    // Rows a state or preset set before the engine was ready take effect now.
    parameterList.releaseHeldChanges();
    parameterList.processPendingChanges();
    tabGenerators.player.publishStrummerChord();
}

int OrvoAudioProcessor::storedVoiceLimit()
{
    return juce::jlimit (2, 256, (int) parameterList.getParameter (QNGRow::maxVoices));
}

void OrvoAudioProcessor::releaseResources()
{
    // A host may end its controller, and with it the listeners of the
    // parameters, right after this.
    parameterList.host().closeReports();
}

void OrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    QNGAudioThreadBlocks::markAudioThread();
    const int numFrames = buffer.getNumSamples();

    // While the host suspends processing the wrapper skips the callback; a direct caller gets the same.
    if (isSuspended())
        return;

    // While the loading thread changes the voices or the databases this instance is parked
    // and renders silence; offline the block waits for the load instead, as it waits for
    // late disk data.
    if ((isNonRealtime() && (ownLoads.load() > 0 || audioPark.isParked()) && ! waitForOfflineLoad())
        || ! audioPark.enter())
    {
        buffer.clear();
        midi.clear();
        return;
    }
    struct Leave
    {
        QNGAudioPark& park;
        ~Leave() { park.leave(); }
    } leave { audioPark };
    QNGParameterList::ScopedAudioCallback audioCallback (parameterList);
    // The tab page's conversions read the strummer's chord as numbers.
    tabGenerators.player.publishStrummerChord();

    if (srcWrapper == nullptr)
    {
        buffer.clear();
        midi.clear();
        return;
    }
    // The groups this instance plays stay while the block reads them, whatever other instances load.
    const QNSamplePool::ScopedRead poolRead;

    // Host position: 120 BPM, 4/4 and stopped when the host tells nothing.
    bool playing = false;
    double ppq = 0.0;
    double hostBpm = 120.0;
    int hostDenominator = 4;
    juce::AudioPlayHead::TimeSignature signature;
    if (auto* head = getPlayHead())
    {
        if (auto position = head->getPosition())
        {
            hostBpm = position->getBpm().orFallback (120.0);
            signature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});
            hostDenominator = signature.denominator;
            playing = position->getIsPlaying() || position->getIsRecording();
            ppq = position->getPpqPosition().orFallback (0.0);
        }
    }
    updateBpm (hostBpm, hostDenominator);
    const bool tabFollows = parameterList.getParameter (QNGRow::tPlaybackToggle) > 0.5f;
    if (playing)
    {
        // The host jumped while the tab played with it: the tab stops here and
        // the following below places it at the new position.
        if (parameterList.hostPlaying && tabFollows && parameterList.getParameter (QNGRow::tPlayToggle) > 0.5f)
        {
            const bool back = ppq < parameterList.ppqPosition.load();
            const bool forward = expectedPpq >= 0.0 && ppq > expectedPpq + 0.1;
            if (back || forward)
                setParameterFromAudio (QNGRow::tPlayToggle, 0.0f);
        }
        const double hostRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
        expectedPpq = ppq + numFrames / hostRate * hostBpm / 60.0;
        parameterList.ppqPosition = ppq;
        parameterList.hostPlaying = true;
        instrument->setPpqStart (ppq);
    }
    else if (parameterList.hostPlaying)
    {
        parameterList.hostPlaying = false;
        parameterList.ppqPosition = 0.0;
        controlModule.reset();
        instrument->reset();
    }
    if (! playing)
        expectedPpq = -1.0;

    // Tab following: the stopped tab stands at the host position and starts with the host.
    if (tabFollows && parameterList.getParameter (QNGRow::tPlayToggle) <= 0.5f && tabGenerators.player.hasSong())
        tabGenerators.followHost (ppq, signature.numerator, signature.denominator, parameterList.hostPlaying.load());

    // Keys played on the on-screen keyboard join the block at its first frame,
    // after the host's events there. One walk over the block: controller
    // assignments (pitch bend, controllers, pressure and velocities) reach the
    // rows that the controller map names, keys included; the host's notes go to
    // the keyboard display.
    std::array<QNMidiKeyboardState::Note, 64> keys;
    size_t numKeys = 0;
    while (numKeys < keys.size() && keyboardState.takeNextKeyboardNote (keys[numKeys]))
        ++numKeys;
    bool keysAssigned = false;
    const auto assignKeys = [&]
    {
        for (size_t k = 0; k < numKeys; ++k)
            parameterList.handleControllerMessage (juce::MidiMessage (keys[k].data(), 3));
        keysAssigned = true;
    };
    for (const auto metadata : midi)
    {
        if (! keysAssigned && metadata.samplePosition > 0)
            assignKeys();
        if (QNGControllerMap::reads (metadata.data, metadata.numBytes))
            parameterList.handleControllerMessage (juce::MidiMessage (metadata.data, metadata.numBytes));
        keyboardState.showNoteFromHost (metadata.data, metadata.numBytes);
    }
    if (! keysAssigned)
        assignKeys();

    if (isNonRealtime())
        finishBackgroundWork();

    // The block renders in segments when it holds more events than the
    // engine's list: each segment ends before the frame at which the list
    // would overflow. Events beyond the list's size at one single frame are
    // carried to the start of the next block, after those carried before;
    // only what the carry cannot hold either is dropped, and counted.
    auto& events = instrument->events;
    const int channels = buffer.getNumChannels();
    auto next = midi.cbegin();
    for (int segmentStart = 0; segmentStart < numFrames;)
    {
        events.clear();
        if (segmentStart == 0)
            while (carriedCount > 0 && events.size() < events.capacity())
            {
                const auto& e = carried[carriedFirst];
                events.push_back (QNMidiEvent::fromHostBytes (e.bytes.data(), e.size, 0));
                carriedFirst = (carriedFirst + 1) % carried.size();
                --carriedCount;
            }
        int segmentEnd = numFrames;
        auto firstAtFrame = next;
        int frameOfFirst = -1;
        for (; next != midi.cend(); ++next)
        {
            const auto metadata = *next;
            const int size = metadata.numBytes;
            if (size != 2 && size != 3)
                continue;
            const int frame = juce::jlimit (segmentStart, numFrames - 1, metadata.samplePosition);
            if (frame != frameOfFirst)
            {
                firstAtFrame = next;
                frameOfFirst = frame;
            }
            if (events.size() == events.capacity() || (frame == segmentStart && carriedCount > 0))
            {
                if (frame > segmentStart)
                {
                    // This frame's events start the next segment.
                    while (! events.empty() && events.back().frameOffset == frame - segmentStart)
                        events.pop_back();
                    next = firstAtFrame;
                    segmentEnd = frame;
                    break;
                }
                carry (metadata.data, size);
                continue;
            }
            events.push_back (QNMidiEvent::fromHostBytes (metadata.data, size, frame - segmentStart));
        }
        // The on-screen keyboard's keys play at the block's first frame, after
        // the host's events there (the engine orders the list stably by frame).
        if (segmentStart == 0)
            for (size_t k = 0; k < numKeys; ++k)
            {
                if (events.size() == events.capacity() || carriedCount > 0)
                {
                    carry (keys[k].data(), 3);
                    continue;
                }
                events.push_back (QNMidiEvent::fromHostBytes (keys[k].data(), 3, 0));
            }

        if (channels == 1 || channels == 2)
        {
            if (srcWrapper->isConverting)
                for (auto& e : events)
                    e.frameOffset = (int) ((float) e.frameOffset * instrument->eventOffsetScale);
            juce::AudioBuffer<float> segment (buffer.getArrayOfWritePointers(), channels, segmentStart,
                                              segmentEnd - segmentStart);
            srcWrapper->process (segment, segment.getNumSamples());
        }
        else
            buffer.clear (segmentStart, segmentEnd - segmentStart);
        segmentStart = segmentEnd;
    }
    events.clear();

    midi.clear();
    if (! instrument->midiOut.isEmpty())
    {
        if (parameterList.userSettings().midiOutEnabled.load (std::memory_order_relaxed))
            midi.addEvents (instrument->midiOut, 0, numFrames, 0);
        instrument->midiOut.clear();
    }

    // What the pages queued meanwhile plays now and sounds from the next block.
    controller.processProcUpdate();
}

void OrvoAudioProcessor::carry (const juce::uint8* data, int size) noexcept
{
    if (carriedCount == carried.size())
    {
        droppedEvents.fetch_add (1, std::memory_order_relaxed);
        droppedEventsTotal.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    auto& e = carried[(carriedFirst + carriedCount) % carried.size()];
    e.size = (juce::uint8) size;
    std::copy (data, data + size, e.bytes.begin());
    ++carriedCount;
}

void OrvoAudioProcessor::finishBackgroundWork()
{
    // In real time each of these lands in whatever block follows its end;
    // offline, the block waits for them.
    fxRack.runPendingWork();
    // The reverb takes a new response when it plays (a rack switched off
    // builds none), as its own process() would.
    if (fxRack.needsProcessing() && fxRack.reverb.isActive())
        fxRack.reverb.takePendingResponse();
    convolutionLoads.finishPending();
    // The two heavy heads are built when first chosen; the circuit-level one
    // solves directly until its tables are in.
    const int model = (int) parameterList.getParameter (QNGRow::ampTypeIndex);
    if (model == metalTrebleModel)
        ampStage.ampTriple.waitForBuild (tableWaitMs);
    if (model == mesaDoubleModel)
    {
        ampStage.ampDouble.waitForBuild (tableWaitMs);
        ampStage.ampDouble.waitForTables (tableWaitMs);
    }
}

bool OrvoAudioProcessor::waitForOfflineLoad()
{
    // The load goes on as long as it makes progress (its samples come in); a load that
    // stalls for the disk's stall limit ends the wait, and the block renders without it,
    // counted as missing audio and said once.
    if (offlineLoadStalled.load())
        return false;
    wantSamples();
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    auto lastBytes = QNSamplePool::getMemoryUsage();
    while (ownLoads.load() > 0 || audioPark.isParked())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        const auto now = Clock::now();
        if (const auto bytes = QNSamplePool::getMemoryUsage(); bytes != lastBytes)
        {
            lastBytes = bytes;
            lastProgress = now;
        }
        else if (now - lastProgress > std::chrono::milliseconds (QNDSHelper::offlineStallLimitMs_.load()))
        {
            offlineLoadStalled = true;
            QNDSHelper::offlineTimeouts_.fetch_add (1);
            QNErrorLine::write ("offline render: the sample database load made no progress for ",
                                QNDSHelper::offlineStallLimitMs_.load(), " ms; blocks render without it");
            return false;
        }
    }
    return true;
}

void OrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    QNGAudioThreadBlocks::markAudioThread();
    QNGParameterList::ScopedAudioCallback audioCallback (parameterList);
    const int n = srcWrapper != nullptr ? srcWrapper->engineFramesFor (buffer.getNumSamples()) : buffer.getNumSamples();
    controlModule.advanceFrameClock (n);
    controlModule.checkAndUpdateRiff();
    controlModule.checkAndUpdatePattern();
    tabGenerators.player.publishStrummerChord();
}

//==============================================================================
void OrvoAudioProcessor::postWaitCursor (bool show)
{
    // The cursor belongs to the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync ([show]
    {
        // Only over a window of ours: without one there is nothing to show it on, and the
        // desktop's first use (which asks the system for its theme in a child process)
        // would only slow a load down. Shown and hidden once however many loads overlap.
        static bool shown = false;
        if (show && ! shown && QNPluginController::anyEditorPresent())
        {
            juce::MouseCursor::showWaitCursor();
            shown = true;
        }
        else if (! show && shown)
        {
            juce::MouseCursor::hideWaitCursor();
            shown = false;
        }
    });
}

juce::String OrvoAudioProcessor::readStatus (const juce::String& field) const
{
    const juce::ScopedLock sl (statusLock);
    return field;
}

void OrvoAudioProcessor::writeStatus (juce::String& field, const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    field = text;
}

void OrvoAudioProcessor::setLoadStatus (const juce::String& text) { writeStatus (loadStatus, text); }
void OrvoAudioProcessor::setLoadReport (const juce::String& text) { writeStatus (loadReport, text); }
void OrvoAudioProcessor::setDocumentStatus (const juce::String& text) { writeStatus (documentStatus, text); }
juce::String OrvoAudioProcessor::getLoadStatus() const { return readStatus (loadStatus); }
juce::String OrvoAudioProcessor::getLoadReport() const { return readStatus (loadReport); }
juce::String OrvoAudioProcessor::getDocumentStatus() const { return readStatus (documentStatus); }

std::string OrvoAudioProcessor::getLoadedDatabase() const
{
    const juce::ScopedLock sl (statusLock);
    return instrument->dbName;
}

std::string OrvoAudioProcessor::getChosenDatabase() const
{
    const juce::ScopedLock sl (statusLock);
    if (! queuedDatabase.empty())
        return queuedDatabase;
    return fallbackFor.empty() ? instrument->dbName : fallbackFor;
}

std::string OrvoAudioProcessor::loadFallbackDatabase (const std::string& failed,
                                                      const std::function<int (const std::string&)>& load)
{
    auto* info = LocalAppInfo::getInstance();
    for (int i = 0; i < info->getNumSupportedDB() && ! threadShouldExit(); ++i)
    {
        const auto name = info->getSupportedDBName (i);
        if (name == failed || load (name) != QNSamplePool::loadOK)
            continue;
        QNErrorLine::write ("sample database ", failed, " is damaged: playing ", name, " instead");
        // No block runs while the loading thread works; the saved state keeps the choice.
        const juce::ScopedLock sl (statusLock);
        fallbackFor = failed;
        instrument->dbName = name;
        return name;
    }
    return {};
}

void OrvoAudioProcessor::waitForLoad()
{
    if (isThreadRunning())
        wantSamples();
    {
        std::unique_lock<std::mutex> lock (workLock);
        workIdle.wait (lock, [this] { return ! workerActive; });
    }
    // The thread's own end follows its last job at once.
    waitForThreadToExit (-1);
}

void OrvoAudioProcessor::startWork (std::unique_lock<std::mutex>& lock)
{
    if (workerActive || closing.load())
        return;
    workerActive = true;
    lock.unlock();
    // A thread that just finished its last job may still be on its way out.
    waitForThreadToExit (-1);
    if (! startThread (juce::Thread::Priority::low))
        run(); // no thread to be had: the jobs run here
    lock.lock();
}

void OrvoAudioProcessor::requestVoiceRebuild()
{
    voicesDue = true;
    // The audio thread neither waits nor starts threads: the next job or tick takes it up
    // (as the loading thread's own loop does).
    if (parameterList.isInsideAudioCallback() || juce::Thread::getCurrentThread() == this)
        return;
    std::unique_lock<std::mutex> lock (workLock);
    startWork (lock);
    // A load rebuilds the voices at its end; a rebuild alone is quick and is waited for.
    if (ownLoads.load() == 0)
        workIdle.wait (lock, [this] { return ! workerActive; });
}

void OrvoAudioProcessor::stopVoicesForLoad()
{
    audioPark.park();
    instrument->audioModule.stopAllVoices();
    // The disk thread closes the files of the stopped voices before any database goes.
    QNDSHelper::drainInstrument (*instrument);
}

void OrvoAudioProcessor::applyTuningFile (const juce::String& path)
{
    const std::lock_guard<std::mutex> oneAtATime (changeLock);
    waitForLoad();
    const juce::File file (path);
    const auto database = juce::String (getChosenDatabase());
    auto* pool = QNSamplePool::getInstance();
    // A file of another database, or one the pool refuses, leaves the
    // samples and the current path as they were, and says why.
    juce::String reason;
    if (pool == nullptr)
        reason = "no sample pool";
    else if (! file.existsAsFile())
        reason = "the file does not exist";
    else if (file.getFileExtension().fromFirstOccurrenceOf (".", false, false) != database)
        reason = "it is not a tuning file of the " + database + " samples";
    else
        pool->loadTuning (path, &reason);
    if (reason.isNotEmpty())
    {
        reportRefusedTuning (path, reason);
        parameterList.files().tunePath = tuneFilePath;
        return;
    }
    tuneFilePath = path;
    parameterList.files().tunePath = path;
    // An open sample editor lists the values of before.
    if (hasActiveEditor())
        controller.raiseUpdateFlag (QNPluginController::flagDatabaseChanged);
}

void OrvoAudioProcessor::changeDB (const std::string& dbName, bool removePrevious, bool, bool)
{
    const std::lock_guard<std::mutex> oneAtATime (changeLock);
    waitForLoad();
    {
        // A new choice ends any fallback.
        const juce::ScopedLock sl (statusLock);
        fallbackFor.clear();
    }

    // The list's path is the latest choice: a loaded state's or the tuning bar's.
    if (parameterList.files().tunePath.isNotEmpty())
        tuneFilePath = parameterList.files().tunePath;
    auto* info = LocalAppInfo::getInstance();
    const juce::File current (tuneFilePath);
    if (! (tuneFilePath.isNotEmpty() && current.existsAsFile()
           && current.getFileExtension().fromFirstOccurrenceOf (".", false, false) == juce::String (dbName)))
        tuneFilePath = info->getTunePath() + "/Tune_Default." + juce::String (dbName);

    parameterList.files().tunePath = tuneFilePath;
    auto* pool = QNSamplePool::getInstance();
    if (juce::String reason; juce::File (tuneFilePath).exists() && ! pool->loadTuning (tuneFilePath, &reason))
        reportRefusedTuning (tuneFilePath, reason);

    if (dbName == getChosenDatabase() && QNSamplePool::getMemoryUsage() > 50.0f)
        return;

    std::unique_lock<std::mutex> lock (workLock);
    if (closing.load())
        return;
    {
        // The name is the instance's choice from now on (a state saved meanwhile keeps it).
        const juce::ScopedLock sl (statusLock);
        queuedDatabase = dbName;
    }
    removePreviousQueued = removePrevious;
    if (! std::exchange (loadQueued, true))
    {
        ++ownLoads;
        ++runningLoads; // counted before the thread starts, so no one sees a gap
    }
    startWork (lock);
}

void OrvoAudioProcessor::unloadInst()
{
    std::unique_lock<std::mutex> lock (workLock);
    unloadQueued = true;
    startWork (lock);
    workIdle.wait (lock, [this] { return ! workerActive; });
}

void OrvoAudioProcessor::releaseDatabase (const std::string& name)
{
    const auto held = std::find (databasesHeld.begin(), databasesHeld.end(), name);
    if (held == databasesHeld.end())
        return;
    databasesHeld.erase (held);
    QNSamplePool::getInstance()->removeDB (name);
}

void OrvoAudioProcessor::run()
{
    for (;;)
    {
        bool unload = false, load = false, removePrevious = false;
        std::string name;
        {
            std::unique_lock<std::mutex> lock (workLock);
            if (threadShouldExit())
            {
                // A closing instance drops what is still queued.
                if (std::exchange (loadQueued, false))
                {
                    --ownLoads;
                    --runningLoads;
                }
                unloadQueued = false;
                voicesDue = false;
                const juce::ScopedLock sl (statusLock);
                queuedDatabase.clear();
            }
            unload = std::exchange (unloadQueued, false);
            load = std::exchange (loadQueued, false);
            removePrevious = std::exchange (removePreviousQueued, false);
            if (load)
            {
                // The queued name stays the instance's choice until the load takes it over.
                const juce::ScopedLock sl (statusLock);
                name = queuedDatabase;
            }
            const bool voices = voicesDue.exchange (false);
            if (! unload && ! load && ! voices)
            {
                workerActive = false;
                workIdle.notify_all();
                return;
            }
        }
        if (unload)
            unloadDatabases();
        if (load)
        {
            loadDatabases (name, removePrevious);
            --ownLoads;
            --runningLoads;
            offlineLoadStalled = false;
        }
        else
            rebuildVoiceSet();
    }
}

void OrvoAudioProcessor::unloadDatabases()
{
    stopVoicesForLoad();
    // Only what this instance added: the pool counts its users.
    auto* pool = QNSamplePool::getInstance();
    for (const auto& name : databasesHeld)
        pool->removeDB (name);
    databasesHeld.clear();
    audioPark.unpark();
}

void OrvoAudioProcessor::rebuildVoiceSet()
{
    const int wanted = storedVoiceLimit();
    if (wanted == instrument->polyphony && instrument->audioModule.voiceCount == wanted)
        return;
    audioPark.park();
    {
        const juce::ScopedLock sl (engineLock);
        instrument->polyphony = wanted;
        instrument->audioModule.reInitVoices();
    }
    audioPark.unpark();
}

void OrvoAudioProcessor::loadDatabases (const std::string& chosen, bool removePrevious)
{
    if (std::exchange (firstLoad, false))
    {
        samplesWanted.wait (firstLoadGraceMs);
        // Destroyed before anyone used it: nothing to load.
        if (threadShouldExit())
        {
            const juce::ScopedLock sl (statusLock);
            queuedDatabase.clear();
            return;
        }
    }
    postWaitCursor (true);
    stopVoicesForLoad();
    if (removePrevious)
        releaseDatabase (instrument->dbName);
    {
        const juce::ScopedLock sl (statusLock);
        instrument->dbName = chosen;
        queuedDatabase.clear();
    }

    juce::String status, report;
    auto* info = LocalAppInfo::getInstance();
    auto* pool = QNSamplePool::getInstance();

    const auto folderValue = QNProperty::readKey ("inst", appCode(), "InstDir").toString();
    const bool folderUsable = folderValue.isNotEmpty() && ! isMarkerText (folderValue);
    if (! folderUsable)
    {
        std::cout << "Get Inst Dir Error\n";
        status << "InstDir Read Error; ";
    }
    const int hasCommon = QNProperty::readInt ("info", appCode(), "HasCmInst", 0);
    configurator.sampleFolder = folderUsable ? folderValue : juce::String();

    auto load = [&] (const std::string& name)
    {
        // A marker text is never taken as a folder: the configuration counts as missing.
        if (! folderUsable || threadShouldExit())
            return (int) QNSamplePool::loadNoConfigFile;
        const auto path = folderValue + "/" + juce::String (name) + "_DBConfig.cf";
        // A closing instance stops its load between two samples; the pool keeps nothing of it.
        const int code = pool->addDB (path, name, bufSize, *instrument, [this] { return threadShouldExit(); });
        if (code == QNSamplePool::loadOK)
            databasesHeld.push_back (name);
        // Without an editor nobody would hear of a damaged database but through the log.
        if (code != QNSamplePool::loadOK && code != QNSamplePool::loadCancelled)
        {
            QNErrorLine::write ("sample database ", path, " did not load (code ", code, ")");
            report << path << " did not load (code " << code << "); ";
        }
        return code;
    };

    int total = 0, commonCode = 0;
    if (hasCommon != 0)
    {
        total = commonCode = load (info->getCommonDBName());
        status << juce::String (total) << "; ";
    }
    const int ownCode = load (chosen);
    total += ownCode;
    status << juce::String (total) << "; ";

    // A damaged database leaves the instrument playing from another one that loads.
    const auto fallback = ownCode != QNSamplePool::loadOK && ownCode != QNSamplePool::loadCancelled && commonCode == 0
                              ? loadFallbackDatabase (chosen, load)
                              : std::string();
    if (! fallback.empty())
        report << "playing " << fallback << " instead; ";

    if (total == 0 || ! fallback.empty())
    {
        // Playing from another database is no success: the status keeps the codes.
        if (fallback.empty())
            status = "Success";
        {
            const juce::ScopedLock sl (engineLock);
            instrument->polyphony = storedVoiceLimit();
            instrument->audioModule.reInitVoices();
        }

        const juce::File tuneFolder (info->getTunePath());
        const auto commonExtension = "." + juce::String (info->getCommonDBName());
        for (const auto& file : QNFolderEntries::list (tuneFolder, QNFolderEntries::files, "Tune*"))
            if (file.getFileExtension() == commonExtension)
                pool->loadTuning (file.getFullPathName());
        pool->loadTuning (fallback.empty() ? tuneFilePath : info->getTunePath() + "/Tune_Default." + juce::String (fallback));
    }
    else if (ownCode != QNSamplePool::loadOK && std::find (databasesHeld.begin(), databasesHeld.end(), chosen) == databasesHeld.end())
    {
        // Nothing of the chosen database is this instance's: it plays none rather than another
        // instance's copy, which may go at any time. The choice stays the instance's.
        const juce::ScopedLock sl (statusLock);
        fallbackFor = chosen;
        instrument->dbName.clear();
    }
    // What an earlier database held and this load did not take goes back to the system.
    pool->releaseSpareMemory();
    setLoadStatus (status);
    setLoadReport (report.trim());

    audioPark.unpark();
    postWaitCursor (false);
    sendChangeMessage();
}

//==============================================================================
const juce::String OrvoAudioProcessor::getProgramName (int) { return "Default"; }
const juce::String OrvoAudioProcessor::getInputChannelName (int i) const { return juce::String (i + 1); }
const juce::String OrvoAudioProcessor::getOutputChannelName (int i) const { return juce::String (i + 1); }

bool OrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (layouts.getMainInputChannelSet().isDisabled()
            || layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo());
}

//==============================================================================
void OrvoAudioProcessor::getStateInformation (juce::MemoryBlock& block)
{
    // The document is written straight to text, without building its tree.
    const QNScratchClaim scratch (stateScratchInUse, true);
    std::string ownText;
    auto& text = scratch.owned ? stateScratchText : ownText;
    text.clear();
    text.reserve (1 << 19);
    QNXmlTextWriter writer (text);
    writer.header();
    parameterList.saveState (writer, [this] (QNXmlWriter& w) { addLoadStatus (w); });
    QNStateChunk::wrapText (text, block);
    if (text.capacity() > scratchLimit)
        std::string().swap (text);
}

void OrvoAudioProcessor::addLoadStatus (QNXmlWriter& document) const
{
    // After a failed sample load the host keeps what went wrong; nothing reads it
    // back, and a clean load leaves the state as it always was.
    const auto report = getLoadReport();
    if (report.isEmpty())
        return;
    document.startElement ("Load-Status");
    document.attribute ("Value", getLoadStatus());
    document.attribute ("Report", report);
    document.endElement();
}

juce::String OrvoAudioProcessor::getTabPath() const
{
    return parameterList.files().tabFilePath;
}

bool OrvoAudioProcessor::loadTabPath (const juce::String& path)
{
    if (! tabGenerators.loadTab (path))
    {
        QNErrorLine::write ("tab ", path, ": ", tabGenerators.getLastError());
        return false;
    }
    parameterList.files().tabFilePath = path;
    return true;
}

void OrvoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    wantSamples();
    juce::String error;
    const auto text = QNStateChunk::getText (data, sizeInBytes, error);

    // Documents apply one at a time; a database load started earlier finishes first.
    const std::lock_guard<std::mutex> oneAtATime (documentLock);
    waitForLoad();

    applyStateText (text, error, "the host's state", {});
}

bool OrvoAudioProcessor::applyStateText (std::string_view text, juce::String error, const juce::String& what,
                                         const juce::String& errorPrefix)
{
    // A plain document is read straight from the text; any other goes
    // through JUCE's parser.
    const QNScratchClaim scratch (stateScratchInUse, text.size() <= scratchLimit);
    std::unique_ptr<QNXmlView> ownView;
    if (! scratch.owned)
        ownView = std::make_unique<QNXmlView>();
    auto& view = ownView != nullptr ? *ownView : stateScratchView;
    std::unique_ptr<juce::XmlElement> document;
    if (! text.empty() && ! view.parse (text.data(), text.size()))
    {
        auto result = QNGuardedXml::parse (text.data(), text.size(), QNGuardedXml::Kind::state);
        document = std::move (result.root);
        if (result.error.isNotEmpty())
            error = errorPrefix + result.error;
    }
    // (The view keeps its last document until it parses another.)
    const auto* plain = text.empty() ? nullptr : view.getDocumentElement();
    if (plain == nullptr && document == nullptr)
    {
        reportRefusedDocument (what, error);
        return false;
    }
    if (plain != nullptr ? ! parameterList.loadState (*plain) : ! parameterList.loadState (*document))
    {
        reportRefusedDocument (what, "not a state document (root \""
                                         + (plain != nullptr ? plain->getTagName().toString() : document->getTagName())
                                         + "\")");
        return false;
    }
    // A row whose value is no number keeps its value, and the load says which.
    if (const auto unread = parameterList.getUnreadStateValues(); unread.isNotEmpty())
    {
        const auto message = "Loaded " + what + " with rows left as they were (values that are no numbers): " + unread;
        QNErrorLine::write (message);
        setDocumentStatus (message);
    }
    return true;
}

//==============================================================================
bool OrvoAudioProcessor::hasActiveEditor()
{
    // On the audio thread this must not wait for JUCE's editor lock, which the
    // message thread holds while it builds an editor: the controller answers.
    return controller.hasActiveEditor();
}

AmpMeterParts OrvoAudioProcessor::getAmpMeters() noexcept
{
    AmpMeterParts parts;
    parts.stage = &ampStage;
    parts.channels[AmpMeterParts::microphone1] = ampStage.micChannel1.get();
    parts.channels[AmpMeterParts::microphone2] = ampStage.micChannel2.get();
    parts.channels[AmpMeterParts::room] = ampStage.roomChannel.get();
    parts.channels[AmpMeterParts::direct] = ampStage.directChannel.get();
    return parts;
}

void OrvoAudioProcessor::setParameterFromGUI (QNParamRow row, float value, QNAutomationControl* source)
{
    if (! QNGRows::isRow (QNGRows::of (row)))
        return;
    parameterList.setParameter (row, value);
    parameterList.triggerControlUpdates (row, source);
}

void OrvoAudioProcessor::setParameterFromAudio (QNParamRow row, float value)
{
    if (! QNGRows::isRow (QNGRows::of (row)))
        return;
    parameterList.setParameter (row, value);
    if (hasActiveEditor())
        parameterList.triggerControlUpdates (row, nullptr);
}

bool OrvoAudioProcessor::setInstDir (const juce::String& path)
{
    auto showMessage = [this] (const juce::String& text)
    {
        if (showUserMessage)
        {
            showUserMessage (text);
            return;
        }
        std::cout << text << std::endl;
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([text]
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Norvik", text);
            });
    };
    if (QNUtility::instanceCount.load() != 1 || QNDSHelper::getNumInstruments() != 1)
    {
        showMessage ("It seems there are more than 1 instance of " + appCode()
                     + " running. Instrument path setting requires only 1 instance running.");
        return false;
    }
    const auto current = QNProperty::readKey ("inst", appCode(), "InstDir").toString();
    if (path == current)
    {
        showMessage ("This is the same path as existed.");
        return false;
    }
    QNProperty::setKey ("inst", appCode(), "InstDir", path);
    unloadInst();
    changeDB (instrument->dbName, false);
    return true;
}

bool OrvoAudioProcessor::saveStateToFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    // The document is written straight to text laid out as JUCE lays out a
    // tree (line ends, indentation, long start tags wrapped), without building
    // the tree; the file is written through a temporary file that replaces it.
    std::string text;
    text.reserve (1 << 19);
    QNXmlTextWriter writer (text, "\r\n", juce::XmlElement::TextFormat().lineWrapLength);
    writer.header();
    parameterList.saveState (writer, {});

    const juce::File target (path);
    juce::String error;
    if (! QNSafeFileWriter::replace (target, text.data(), text.size(), error, QNSafeFileWriter::TemporaryName::visible))
    {
        QNErrorLine::write ("cannot write the state file: ", error);
        return false;
    }
    return true;
}

bool OrvoAudioProcessor::loadStateFromFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);

    // Checked as a host's state is, then read as one.
    juce::MemoryBlock bytes;
    juce::String error;
    std::string_view text;
    if (QNGuardedXml::readFile (file, QNGuardedXml::Kind::state, bytes, error))
    {
        const auto* data = static_cast<const char*> (bytes.getData());
        error = QNGuardedXml::check (data, bytes.getSize(), QNGuardedXml::Kind::state);
        if (error.isEmpty())
            text = { data, bytes.getSize() };
        else
            error = file.getFullPathName() + ": " + error;
    }
    const std::lock_guard<std::mutex> oneAtATime (documentLock);
    if (! applyStateText (text, error, "a state file", file.getFullPathName() + ": "))
        return false;
    // The file becomes the current whole-instrument preset.
    parameterList.files().globalPresetManager->usePreset (juce::File (path).getFullPathName(), true);
    return true;
}

void OrvoAudioProcessor::reportRefusedTuning (const juce::String& path, const juce::String& reason)
{
    QNErrorLine::write ("sample tuning file ", path, " not loaded: ", reason);
}

void OrvoAudioProcessor::reportRefusedDocument (const juce::String& what, const juce::String& reason)
{
    const auto message = "Not loaded: " + what + " (" + reason + ")";
    QNErrorLine::write (message);
    setDocumentStatus (message);
}

void OrvoAudioProcessor::suspendAudioIO (bool suspend)
{
    suspendProcessing (suspend);
}

void OrvoAudioProcessor::updateBpm (double bpm, int timeSigDenominator)
{
    // The table keeps the tempo; the rack follows each change of it.
    if (! parameterList.setTempo (bpm, timeSigDenominator))
        return;
    fxRack.updateBPM (bpm, timeSigDenominator);
    controller.raiseUpdateFlag (QNPluginController::flagTempo);
}
