#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "LocalParameters.h"
#include "ORVOConfigurator.h"
#include "QNGAudioPark.h"
#include "QGLocalPluginController.h"
#include "QNGCtrlParameterHandlers.h"
#include "QNGLocalCtrlModule.h"
#include "QNGEngineParameterHandlers.h"
#include "QNGAmpStageHandlers.h"
#include "QNGRiffCommands.h"
#include "QNGRifferGenerators.h"
#include "QNGStrumGenerators.h"
#include "QNGTabGenerators.h"
#include "QNZuvazaAmpModule.h"
#include "AmpMeterParts.h"
#include "QNConvolutionLoads.h"
#include "QNFxModuleV1.h"
#include "QNGDspSettings.h"
#include "QNGFxRackHandlers.h"
#include "QNInstrument.h"
#include "QNModControl.h"
#include "SRCWrapper.h"
#include "QNMidiKeyboardState.h"
#include "QNPluginExtAPI.h"

/** The plug-in's audio processor: one per plug-in instance, created and owned
    by the host wrapper. It owns every per-instance object, answers the host's
    questions about name, buses and programs, keeps the host state, and serves
    the rest of the plug-in through QNPluginExtAPI.

    The loading thread (run) is the one owner of the voice set: database
    switches, unloads and voice rebuilds (a new "Max Voices", a new rate) are
    jobs it carries out one after another, each with this instance's audio
    parked (QNGAudioPark); the calls that ask for them only queue the job and
    start the thread when it is idle.

    Its source is over 1,000 lines: the host's entry points, the state calls
    and the loading thread's jobs share the processor's locks, work queue and
    parked audio, so the loading thread stays part of the processor; the
    per-instance parts it owns each wire themselves and keep their own code.

    Threading: constructed and destroyed on the message thread. The audio
    callbacks run on the host's audio thread; the state calls on the message
    thread or any other one that is not the audio thread (documents apply one
    at a time). */
class OrvoAudioProcessor : public juce::AudioProcessor,
                           public juce::Thread,
                           public QNPluginExtAPI,
                           public juce::ChangeBroadcaster
{
public:
    OrvoAudioProcessor();
    ~OrvoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Norvik Orvo"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorMaker_.load() != nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return false; }
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    // QNPluginExtAPI
    void setParameterFromGUI (QNParamRow row, float value, QNAutomationControl* source) override;
    void setParameterFromAudio (QNParamRow row, float value) override;
    juce::MidiKeyboardState& getKeyboardState() override { return keyboardState; }
    bool setInstDir (const juce::String& path) override;
    /** Where setInstDir's refusals go while an editor is open (its prompt);
        without one they go to standard output and a message box.
        Message thread. */
    std::function<void (const juce::String&)> showUserMessage;
    bool saveStateToFile (const juce::String& path) override;
    bool loadStateFromFile (const juce::String& path) override;
    void suspendAudioIO (bool suspend) override;
    bool isHostNonRealtime() override { return isNonRealtime(); }
    void updateBpm (double bpm, int timeSigDenominator) override;

    //==============================================================================
    /** The loading thread: carries out the queued jobs (unload, database load,
        voice rebuild) until none is left. */
    void run() override;

    /** Switches to a database: waits for a running load, applies the tuning file
        and, when a reload is needed, queues the load (the loading thread stops
        the voices, releases the previous database when asked to, loads and
        rebuilds the voices). Returns at once. Not on the audio thread. */
    void changeDB (const std::string& dbName, bool removePrevious, bool = false, bool = false);
    /** Applies a tuning file of the chosen database to its samples (a loaded state's). */
    void applyTuningFile (const juce::String& path);
    /** Releases the instance's databases from the pool (voices stopped first) and
        returns when that is done. Not on the audio thread. */
    void unloadInst();
    /** Waits until the loading thread has no job left. */
    void waitForLoad();
    /** Brings the voice set in line with "Max Voices" on the loading thread. From
        the audio thread the request is only noted (the loading thread's next job
        or the message thread's next tick carries it out); from any other thread it
        returns once the voices are rebuilt, or at once while a database load is
        queued or running (the load rebuilds them at its end). */
    void requestVoiceRebuild();
    /** The outcome text of the last load ("Success", or the codes). */
    juce::String getLoadStatus() const;
    /** What went wrong in the last database load, naming the files, and the
        database played instead; empty after a clean load. */
    juce::String getLoadReport() const;
    /** The database chosen for the instance: the instrument's, or the damaged
        one it falls back from. */
    std::string getChosenDatabase() const;
    /** The database the instrument plays (or is loading), read under the
        loading thread's status lock: any thread. */
    std::string getLoadedDatabase() const;
    /** Why the last refused document (host state, state file) was not
        loaded; empty while none was refused. */
    juce::String getDocumentStatus() const;
    /** How many database loads run in this process right now, over all
        instances (any thread). */
    static int loadsRunning() noexcept { return runningLoads.load(); }

    /** Makes the plug-in window for an instance. The window is a layer above
        this one: its maker is handed over before the first instance is asked
        for a window (the plug-in's entry point, a test program's start).
        Until then an instance has no window. */
    using EditorMaker = juce::AudioProcessorEditor* (*) (OrvoAudioProcessor&);
    static void setEditorMaker (EditorMaker maker) noexcept { editorMaker_.store (maker); }
    /** The instrument. */
    QNInstrument& getInstrument() noexcept { return *instrument; }
    /** The handlers of the engine rows; the parameter dispatch calls handle (index, value) after its store. */
    QNGEngineParameterHandlers& getEngineHandlers() noexcept { return engineHandlers; }
    /** The control module (articulation control and generator hand-off). */
    QNGLocalCtrlModule& getControlModule() noexcept { return controlModule; }
    /** The output converter of the current host rate (null before prepareToPlay). */
    SRCWrapper* getSRCWrapper() noexcept { return srcWrapper.get(); }
    /** Path of the instance's current sample tuning file. */
    juce::String tuneFilePath;

    /** Frames preloaded of every streamed sample: the setting "BufSize", or
        16384 when it is missing or not positive. */
    int getBufSize() const noexcept { return bufSize; }

    /** The parameter table. */
    QNGParameterList& getParameterList() noexcept { return parameterList; }
    /** The amplifier stage's meters, for the amplifier page (nothing else of
        the stage is reached from the window). */
    AmpMeterParts getAmpMeters() noexcept;
    /** The tab player and its rows. */
    QNGTabGenerators& getTabGenerators() noexcept { return tabGenerators; }

    /** The path of the loaded tab file. Message thread. */
    juce::String getTabPath() const;
    /** Loads a tab file into the player; on success it becomes the tab path.
        False keeps the previous song and path (the reason is in the tab
        generators' getLastError). Message thread. */
    bool loadTabPath (const juce::String& path);
    /** The riff page's dice, MIDI import and riff file commands. */
    QNGRiffCommands& getRiffCommands() noexcept { return riffCommands; }

    /** The audio/user-interface controller: queues from the pages to the audio
        thread, sounding notes and update flags back. */
    QGLocalPluginController& getController() noexcept { return controller; }
    /** The strummer and the strum sequencer with their chord bank. */
    QNGStrumGenerators& getStrumGenerators() noexcept { return strumGenerators; }

    /** Frames preloaded when the setting "BufSize" is missing or not positive. */
    static constexpr int defaultBufSize = 16384;

    /** Outcome text of the last database load (written under statusLock). */
    juce::String loadStatus;
    /** Events dropped since the instance started: more at one frame than the
        engine's list holds, when the carry to the next block was full too. */
    std::atomic<juce::int64> droppedEvents { 0 };
    /** The same over every instance of the process (any thread). */
    static inline std::atomic<juce::int64> droppedEventsTotal { 0 };
    /** Outcome text of the last refused document (written under statusLock). */
    juce::String documentStatus;
    static inline std::atomic<int> runningLoads { 0 };
    static inline std::atomic<EditorMaker> editorMaker_ { nullptr };

private:
    /** @name The constructor's steps, in the order it takes them */
    ///@{
    void wireSignalChainAndController();
    void storeVersionAndStartValues();
    void wireEngine();
    void wireStateDocument();
    void loadStartingFiles();
    ///@}

    /** The voice count the "Max Voices" row holds. */
    int storedVoiceLimit();
    /** Signals that the instance is being used, so that its first database load goes ahead now. */
    void wantSamples() noexcept { samplesWanted.signal(); }
    /** A host's scanning instance is created and destroyed without being prepared: the first load
        waits this long for a sign of use (prepareToPlay, a state, waitForLoad) before it starts. */
    static constexpr int firstLoadGraceMs = 1000;
    /** The model row's values of the three-channel head and of the circuit-level amplifier. */
    static constexpr int metalTrebleModel = 4;
    static constexpr int mesaDoubleModel = 5;
    /** The longest an offline block waits for a head's build or the circuit-level model's tables (solving them takes seconds). */
    static constexpr int tableWaitMs = 120000;
    juce::WaitableEvent samplesWanted;
    bool firstLoad = true;
    static juce::String loadingThreadName();
    static int readStartUpSettings();
    bool hasActiveEditor();

    /** Parks the audio, stops every voice and lets the disk thread close their files. */
    void stopVoicesForLoad();
    /** The loading thread's jobs. */
    void loadDatabases (const std::string& name, bool removePrevious);
    void rebuildVoiceSet();
    void unloadDatabases();
    /** Queues jobs (under workLock) and starts the loading thread when it is idle. */
    void startWork (std::unique_lock<std::mutex>& lock);
    /** Keeps an event for the start of the next block (audio thread); drops and
        counts it when the carry is full. */
    void carry (const juce::uint8* data, int size) noexcept;
    /** Events a block could not take, in order: a ring of carryCapacity (audio thread). */
    struct CarriedEvent
    {
        std::array<juce::uint8, 3> bytes {};
        juce::uint8 size = 0;
    };
    static constexpr size_t carryCapacity = 16384;
    std::vector<CarriedEvent> carried = std::vector<CarriedEvent> (carryCapacity);
    size_t carriedFirst = 0, carriedCount = 0;
    /** Offline: waits for a database load of this instance to end before a block
        renders (false when it did not end within the stall limit). Audio thread. */
    bool waitForOfflineLoad();
    /** Rendering offline: the work that the changes before a block started on
        other threads (the rack's building jobs, convolution responses) is
        finished and in place before the block renders, so that a render comes
        out the same every time. Audio thread, not in real time. */
    void finishBackgroundWork();
    /** Gives back one use of a database this instance added to the pool. */
    void releaseDatabase (const std::string& name);
    /** The databases this instance added to the pool (one entry per use);
        the loading thread adds, the message thread removes while no load runs. */
    std::vector<std::string> databasesHeld;
    /** A status text field, read or written under statusLock. */
    juce::String readStatus (const juce::String& field) const;
    void writeStatus (juce::String& field, const juce::String& text);
    void setLoadStatus (const juce::String& text);
    void setLoadReport (const juce::String& text);
    /** Loads the first other supported database that loads after the chosen
        one failed; its name, or empty when none loads. Loading thread. */
    std::string loadFallbackDatabase (const std::string& failed, const std::function<int (const std::string&)>& load);
    /** Adds the load status and report to a saved state after a failed load. */
    void addLoadStatus (QNXmlWriter& document) const;
    /** The chosen database while the instrument plays from another (statusLock). */
    std::string fallbackFor;
    juce::String loadReport;
    void setDocumentStatus (const juce::String& text);
    /** Tells standard error and the document status that a document was refused. */
    void reportRefusedDocument (const juce::String& what, const juce::String& reason);
    /** Says on standard error that the sample tuning file at path was refused, and why. */
    static void reportRefusedTuning (const juce::String& path, const juce::String& reason);
    /** Applies a checked state document (empty when refused, error saying why): read
        straight from the text when plain, else through JUCE's parser, whose errors
        get errorPrefix. Reports a refusal as what and returns false. */
    bool applyStateText (std::string_view text, juce::String error, const juce::String& what,
                         const juce::String& errorPrefix);
    /** The text a state is written to and the view a state is read through,
        kept between calls so that their storage (hundreds of kilobytes for a
        full state) is reused. A call that finds them in use, or a document
        above scratchLimit, uses its own. */
    std::atomic<bool> stateScratchInUse { false };
    std::string stateScratchText;
    QNXmlView stateScratchView;
    static constexpr size_t scratchLimit = 1u << 20;
    static void postWaitCursor (bool show);

    QNMidiKeyboardState keyboardState;
    int bufSize = defaultBufSize;
    std::unique_ptr<QNInstrument> instrument;
    QNGParameterList parameterList;
    QNModControl modControl;
    ORVOConfigurator configurator;
    QNGEngineParameterHandlers engineHandlers;
    QNGLocalCtrlModule controlModule;
    /** The strummer and the strum sequencer with the handlers of their rows. */
    QNGStrumGenerators strumGenerators;
    /** Built after the parameter table and the control module, destroyed before them. */
    QGLocalPluginController controller;
    /** The riffer with the handlers of its rows and the default riff. */
    QNGRifferGenerators rifferGenerators;
    /** Dice, MIDI import and riff file commands with the dice rows' handlers. */
    QNGRiffCommands riffCommands;
    /** The tab player with the handlers of its rows. */
    QNGTabGenerators tabGenerators;
    /** The loading thread of this instance's convolutions (amplifier stage and
        reverb): one per instance, since each queue takes its commands from one
        thread at a time. Built before them and destroyed after them. */
    ConvolutionQueue convolutionQueue;
    /** What the effects rack and the amplifier stage read of the table. */
    QNGDspSettings dspSettings;
    /** The effects rack and its rows' handlers, built before the amplifier stage. */
    QNFxModuleV1 fxRack;
    QNGFxRackHandlers fxRackHandlers;
    /** The amplifier stage and its rows' handlers. */
    QNZuvazaAmpModule ampStage;
    QNGAmpStageHandlers ampStageHandlers;
    /** Offline, the convolution loads finish before a block renders. */
    QNConvolutionLoads convolutionLoads;
    std::unique_ptr<SRCWrapper> srcWrapper;
    juce::CriticalSection statusLock;
    /** Held while the engine rate changes or the voices are rebuilt. */
    juce::CriticalSection engineLock;
    /** Keeps the audio callback out while the loading thread works. */
    QNGAudioPark audioPark;
    /** The loading thread's queue: the jobs waiting and whether the thread is
        running or about to (under workLock; workIdle tells when it stops). */
    std::mutex workLock;
    std::condition_variable workIdle;
    bool workerActive = false;
    bool loadQueued = false, removePreviousQueued = false, unloadQueued = false;
    std::string queuedDatabase;
    /** A voice rebuild was asked for (any thread). */
    std::atomic<bool> voicesDue { false };
    /** Database loads of this instance queued or running (any thread). */
    std::atomic<int> ownLoads { 0 };
    /** An offline wait for a load gave up; cleared when a load ends. */
    std::atomic<bool> offlineLoadStalled { false };
    /** Set once the instance is being destroyed: no job starts any more. */
    std::atomic<bool> closing { false };
    /** changeDB callers one at a time; state documents one at a time. */
    std::mutex changeLock, documentLock;
    std::atomic<bool> lostPoolBlock { false };
    /** Where the host position should stand at the next block while it plays on (audio thread). */
    double expectedPpq = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoAudioProcessor)
};
