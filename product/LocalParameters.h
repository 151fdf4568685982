#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNGEditorViewState.h"
#include "QNGFilesAndPresets.h"
#include "QNGHostTable.h"
#include "QNGLiveSettings.h"
#include "QNGParameterRows.h"
#include "QNGRowBits.h"
#include "QNGRowUse.h"
#include "QNGStrumFiles.h"
#include "QNGUserSettings.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNPresetManager.h"
#include "QNXmlView.h"
#include "QNXmlWriter.h"

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QNFxModuleV1;
class QNZuvazaAmpModule;
class QNPluginExtAPI;
class QNInstrument;
class QGLocalPluginController;
class QNGStateDocument;

/** The instrument's parameter table: the 468 parameters built from
    QNGParameterRows, the name index, the dispatch through which every change
    of a value passes, and the parts of the instance's state by job.

    The dispatch
    ------------
    Every change ends in doSetParameter (index, value): the pages, presets and
    state documents call it through setParameter, the engine through the
    processor's setParameterFromAudio, host automation through the change
    function of the parameter. It
      1. ignores an index outside the table and the rows that hold nothing
         ("R-Theme", whose value stays 1, and the marker "Num Host Params")
         and the four "Pedal-HM2-" rows, which start at their defaults and
         change only through the amplifier's pedal set-ups;
      2. clamps the value to the row's range (a NaN leaves a number row as it
         was; toggles are on when the value is above 0.5);
      3. stores it: integers truncated toward zero, "S-Mute Depth" in seconds (value /
         1000), "Vel Sensitivity" as a fraction (value / 100), reporting the value to the
         host parameter unless the change came from the host;
      4. hands the change to the row's engine handler, if one is registered
         and its gates (prepared, not loading a state) are open.

    The hand-off to the audio thread
    --------------------------------
    The engine objects belong to the audio thread, but a change may arrive on
    the message thread, on a host thread or on the audio thread. The stored
    value itself is an atomic word, so storing it never races. What a handler
    does to the engine runs on the audio thread only:
      - a change made inside the audio callback (ScopedAudioCallback is alive
        on the calling thread) runs its handler at once;
      - a change made on any other thread sets the row's bit in a lock-free
        pending set; the audio callback takes the set at its start
        (processPendingChanges) and runs each handler once with the row's
        latest value. Several changes before the next block coalesce into one.
    Nothing in this path allocates, locks or waits. A handler registered with
    runsOnCallingThread does its own synchronisation and runs where the change
    is made (for work that must not run on the audio thread, such as a voice
    rebuild that suspends processing). A change of such a row made on a
    marked audio thread (QNGAudioThreadBlocks) other than the message thread
    while processing is real-time, such as host automation, which the VST3
    wrapper applies before the callback begins, runs at the message thread's
    next runMessageThreadChanges instead, with the row's latest value; offline
    it runs at once, and a row registered gateAudioThreadSafe always does.

    Engine handlers are registered with setEngineHandler by the objects they
    drive, while the processor builds them (before the first audio callback).
    A row without a handler is stored and echoed and nothing more.

    Collaborators: the state document (QNGStateDocument), the MIDI
    controller map (QNGControllerMap) and the value texts of documents
    (QNGValueText) are classes of their own; the table forwards to them.

    Threading: built, initialised and destroyed on the message thread.
    setParameter, doSetParameter and getParameter on any thread. The gestures
    on the message thread. handleControllerMessage and processPendingChanges on
    the audio thread (processPendingChanges also from prepareToPlay while no
    callback runs). saveState and loadState on the message thread.

    Parts by job
    ------------
    Besides the dispatch, the list holds parts that each keep their own
    threading note, and code that needs one part takes it alone:
      - host(): the rows' parameter objects and their host side (QNGHostTable);
      - live(): the chord bank, strum patterns, riff and play state the
        instance plays from (QNGLiveSettings);
      - userSettings(): the settings read from the settings store (QNGUserSettings);
      - files(): the file paths and the preset managers (QNGFilesAndPresets);
      - viewState(): what the window shows (QNGEditorViewState). */
class QNGParameterList : public QNParameterList
{
public:
    /** Number of parameter indices of the instrument. */
    static constexpr int numParameters = QNGParameterRows::numParameters;
    /** Indices below this may be offered to the host. */
    static constexpr int numHostRange = QNGParameterRows::numHostRange;

    /** Builds every row, reads the stored settings, creates the preset
        managers and binds every row's change function to doSetParameter.
        The three objects are borrowed and must outlive the table. */
    QNGParameterList (QNPluginExtAPI* api, QNInstrument* instrument, QGLocalPluginController* controller);

    /** Releases the rows, the name index and the preset managers; the host
        parameters belong to the processor and are left alone. */
    ~QNGParameterList() override;

    /** The parts of the list by job (see the class comment). */
    QNGUserSettings& userSettings() noexcept { return settingsPart; }
    const QNGUserSettings& userSettings() const noexcept { return settingsPart; }
    QNGFilesAndPresets& files() noexcept { return filesPart; }
    const QNGFilesAndPresets& files() const noexcept { return filesPart; }
    QNGEditorViewState& viewState() noexcept { return viewPart; }
    const QNGEditorViewState& viewState() const noexcept { return viewPart; }
    QNGLiveSettings& live() noexcept { return livePart; }
    const QNGLiveSettings& live() const noexcept { return livePart; }
    QNGHostTable& host() noexcept { return hostPart; }

    //==============================================================================
    /** Applies a value through doSetParameter; no range test of its own. Any thread. */
    void setParameter (QNParamRow row, float value) override;
    /** The value as presets and states store it: the number, "S-Mute Depth" in
        milliseconds, "Vel Sensitivity" in percent, toggles 1 when on and 0 or -1 when off
        (by row); 0 for "Num Host Params" and for a row outside the table. Any thread. */
    float getParameter (QNParamRow row) override;
    /** Applies every default through setParameter, then creates the 218 host
        parameters on processor in index order. Once, from the processor's
        constructor. */
    void initParams (juce::AudioProcessor& processor) override;
    /** Re-rates the signal chain at every preparation of processing. */
    void initParamsThatNeedSR() override;
    /** Opens the host's change gesture of a host parameter; nothing for a
        row outside the host range, a row without host parameter or an open gesture. */
    void beginParameterChangeGesture (QNParamRow row) override;
    /** Closes a gesture opened by beginParameterChangeGesture. */
    void endParameterChangeGesture (QNParamRow row) override;

    //==============================================================================
    /** The change function of every row: see the class comment. Any thread. */
    void doSetParameter (QNGRow row, float value);

    /** The store of an integer row: reports the value to the host parameter
        (unless the change came from there or the host already holds it) and
        stores it, without clamping and without engine work. For start-up
        values. */
    void storeIntegerValue (QNGRow row, int value);
    /** The stored value of an integer row itself, for a widget that reads it
        as it draws (any thread may write it); null for a row of another kind. */
    const std::atomic<int>* integerValue (QNGRow row) const noexcept;

    /** What a handler of the engine may need to know before it runs. */
    enum Gate
    {
        gateNone       = 0,
        gatePrepared   = 1, /**< only once processing has been prepared */
        gateNotLoading = 2, /**< not while a state document or preset is applied */
        /** A change made while a gate was shut runs once the gates open (at the
            end of a state load, when processing is first prepared): for rows
            whose work brings the engine in line with the stored value. */
        gateReplay = 4,
        /** The work edits what the message thread owns: a change made on any
            other thread (host automation, a MIDI controller) runs it at the
            message thread's next runMessageThreadChanges, with the row's
            latest value. */
        gateMessageThread = 8,
        /** A runsOnCallingThread handler whose work is safe on the audio
            thread (plain or lock-free stores): it runs at once there too, even
            while processing is real-time. */
        gateAudioThreadSafe = 16
    };

    /** Work a change does to the engine: called with the row; reads the
        stored value through getParameter. */
    using EngineHandler = std::function<void (QNGRow row)>;

    /** Registers the engine work of a row, replacing an earlier one. use says
        what the work takes from the row (held against the row table by a
        unit test); gates is a combination of Gate values. Message thread,
        before audio starts. */
    void setEngineHandler (QNGRow row, QNGRowUse use, EngineHandler handler, int gates, bool runsOnCallingThread = false);

    /** True when a row has engine work. */
    bool hasEngineHandler (QNGRow row) const noexcept;
    /** What a row's engine work takes from it, as registered. */
    QNGRowUse engineHandlerUse (QNGRow row) const noexcept;

    /** Registers what a change of a row writes into other rows' stored values
        (without their handlers): it runs on the calling thread when the row's
        engine work is run or handed to the audio thread (gates open), so a
        later change of one of those rows wins. Must not allocate, lock or
        touch the engine. Message thread, before audio starts. */
    void setRowLinks (QNGRow row, EngineHandler links);

    /** Marks the calling thread as the audio thread for the life of the
        object and first runs the changes that other threads made since the
        last block. The processor puts one at the top of every audio callback. */
    class ScopedAudioCallback
    {
    public:
        /** Enters the callback. */
        explicit ScopedAudioCallback (QNGParameterList& list);
        /** Leaves it. */
        ~ScopedAudioCallback();

    private:
        QNGParameterList& list;
        JUCE_DECLARE_NON_COPYABLE (ScopedAudioCallback)
    };

    /** Runs the handlers of the rows changed outside the audio callback. Audio
        thread, or while no callback can run. */
    void processPendingChanges();

    /** Audio thread, from a row's handler: runs that handler again at the start of the
        next callback (a handler that cannot finish its work in this one). */
    void runAgainNextCallback (QNGRow row) noexcept;

    /** True when the calling thread is inside the audio callback. */
    bool isInsideAudioCallback() const noexcept;

    /** Work of the engine objects that runs on the audio thread after the
        rows' handlers, at the start of every callback (set before audio starts). */
    std::function<void()> afterPendingChanges;

    /** Work of the engine objects that runs on the audio thread before the
        rows' handlers, at the start of every callback (set before audio
        starts): the tab player takes over a newly loaded song here, so that
        the rows changed with it apply to the new song. */
    std::function<void()> beforePendingChanges;

    /** Highest value of "T-Track Index": the loaded song's track count - 1
        (the row's own maximum is for the pages). Any thread. */
    std::atomic<int> tabTrackMaximum { 15 };

    /** Runs the work of gateMessageThread rows changed on other threads, and
        of runsOnCallingThread rows changed on a real-time audio thread, since
        the last call (gates open; otherwise held for a gateReplay row and
        dropped for any other, as at the change). Message thread, from its
        timer. */
    void runMessageThreadChanges();

    /** True when the calling thread is the one that built the table. */
    bool isMessageThread() const noexcept { return juce::Thread::getCurrentThreadId() == messageThread; }

    /** True when changes are waiting for the audio thread. Any thread. */
    bool hasPendingChanges() const noexcept;

    //==============================================================================
    /** Applies a MIDI message through the controller map: note-on velocity,
        note-off velocity, channel pressure, pitch bend (14-bit / 16383) or
        controller n (value / 127) sets the parameter its map row names. While
        the learn slot holds a parameter, the message binds its map row to it
        instead. Returns true when the message was used for learning. Audio
        thread. */
    bool handleControllerMessage (const juce::MidiMessage& message);

    /** The controller map row of a message, or -1 when it has none. */
    static int controllerRowOf (const juce::MidiMessage& message) noexcept;

    //==============================================================================
    /** The description of a row (null outside the table). */
    static const QNGParameterRow* getRow (QNGRow row) noexcept;

    /** The row of a short name, compared without case, or none. */
    QNGRow getIndexOfName (const juce::String& shortName) const;

    /** Lower-case short name -> row, one entry per row. */
    juce::HashMap<juce::String, QNGRow> paramIndexByName;

    //==============================================================================
    /** A new plug-in state document (root "QNE_STATE"); the caller owns it.
        Message thread. */
    std::unique_ptr<juce::XmlElement> saveState();
    /** Applies a plug-in state document with the state-loading flag set.
        Returns false, having changed nothing, when the root is not
        "QNE_STATE" (compared without case). Otherwise every element is applied
        in document order: unknown elements, names and out-of-range IDs are
        skipped, values pass through the dispatch, which clamps them. The hand
        position is applied after every other element, with the capo and capo
        logic the document set. Message thread.
        asPresetFile: the document is a whole-instrument preset file, which
        becomes the current preset by its own path; its stored preset name
        and folder are then not taken (a host's state restores them). */
    bool loadState (const juce::XmlElement& state, bool asPresetFile = false);
    /** Writes the document saveState() builds straight to w, as text or a
        tree; moreChildren, when given, adds elements before the root closes. */
    void saveState (QNXmlWriter& w, const std::function<void (QNXmlWriter&)>& moreChildren);
    /** Applies a document as loadState() does, from a parsed view of its text. */
    bool loadState (const QNXmlView::Node& state, bool asPresetFile = false);
    /** The rows the last loadState left as they were because their values were
        no numbers, each with its text, comma-separated; empty when none. */
    juce::String getUnreadStateValues() const;

    /** @name Effect and amplifier presets (see QNGPresetReader)
        Message thread. A reader checks the whole file before it changes
        anything and returns the reason when it refuses it; notice, when given,
        names a user response file a reverb preset skipped. */
    ///@{
    /** Appends a "Parameter" element (Name, Value) to parent for every row first..last. */
    void getParametersXml (juce::XmlElement& parent, QNGRow first, QNGRow last);
    /** A new "Reverb" element with the reverb rows and the user response file. */
    std::unique_ptr<juce::XmlElement> createXmlForReverb();
    /** Applies one "Parameter" element to the row of first..last it names exactly. */
    void loadParameters (const juce::XmlElement& element, QNGRow first, QNGRow last);
    /** Applies the reverb elements from firstChild on and rebuilds the response once. */
    juce::Result loadXmlForReverb (const juce::XmlElement* firstChild, juce::String* notice = nullptr);
    /** Reads an effect preset of kind 1 to 4 (compressor, delay, equaliser, reverb). */
    juce::Result loadFXPreset (const juce::String& path, int kind, juce::String* notice = nullptr);
    /** Reads an amplifier preset (root "amp"). */
    juce::Result loadAmpPreset (const juce::String& path);
    ///@}

    /** The state document's root tag. */
    static constexpr const char* stateTag = "QNE_STATE";
    /** The state document's version text. */
    static constexpr const char* stateVersion = "3.5.0";
    /** The articulation names of the state document, for the values 86 to 92. */
    static const juce::StringArray& articulationNames();

    /** What the state document reads and writes outside the table: set by the
        processor before audio starts. Each may stay empty (tests); the part it
        serves is then neither written nor read. Message thread. */
    struct StateLinks
    {
        /** Writes the chords of the chord bank as children of the open "Chords" element. */
        std::function<void (QNXmlWriter&)> writeChords;
        /** Applies a chord bank read from a "Chords" element; the reason when it was refused. */
        std::function<juce::String (const QNGStrumFiles::ChordBank&)> applyChords;
        /** The path of the loaded tab. */
        std::function<juce::String()> getTabPath;
        /** Loads a tab file; false keeps the previous tab and path. */
        std::function<bool (const juce::String&)> loadTabPath;
        /** The name of the instrument's sample database. */
        std::function<juce::String()> getDatabaseName;
        /** The name of the database the instrument plays now (the loading
            thread changes it: read under its lock). */
        std::function<juce::String()> getLoadedDatabase;
        /** Changes to a supported database (prepared: processing was prepared). */
        std::function<void (const juce::String& name, bool prepared)> changeDatabase;
        /** Applies a tuning file to the samples of the database the instrument
            plays, when the file belongs to it; the file becomes the tune path. */
        std::function<void (const juce::String& path)> applyTuning;
        /** True when an editor is open (GUI flags are raised only then). */
        std::function<bool()> hasEditor;
        /** Tells the user why a part a document named was left as it was. */
        std::function<void (const juce::String& reason)> reportProblem;
    };
    StateLinks stateLinks;

    /** The database the instrument plays now, read safely while a database
        loads; without a link (tests), the field of the instrument given, or
        else of the list's own. */
    juce::String loadedDatabaseName (const QNInstrument* fallback = nullptr) const;

    /** Work a state hands to the audio thread, applied there after the rows'
        handlers (so with the capo and string tuners the document set):
        the articulation (-1 none), the hand position (noPosition none) and the
        velocity-layer thresholds. */
    static constexpr int noPosition = std::numeric_limits<int>::min();
    std::atomic<int> pendingArticulation { -1 };
    std::atomic<int> pendingPosition { noPosition };
    /** Applies the articulation and position: set by the processor. Audio thread. */
    std::function<void (int articulation, int position)> applyArticulationAndPosition;
    /** Most velocity layers a state may set. */
    static constexpr int maxLayers = 16;
    /** Hands a threshold to the audio thread; false for a layer outside the
        instrument's list. Any thread. */
    bool setLayerThreshold (int layer, int value);
    /** The thresholds as the audio thread will see them (pending ones included). */
    std::vector<int> getLayerThresholds() const;

    /** Raises a window update flag through the controller, only while an
        editor is open (the state document's riff and tab). Message thread. */
    void raiseGuiFlag (int flag);

    /** Switches the amplifier stage's mixer channels from the stored solo and
        mute rows: at once on the audio thread, otherwise at the start of the
        next audio callback (the state loader ends with it). */
    void updateAmpChannelStatus();
    /** The work of updateAmpChannelStatus, installed by the stage's handlers. */
    std::function<void()> ampChannelStatusHandler;

    /** The text of a parameter value as stored in state and preset documents:
        a name for the amplifier, microphone, cabinet, sound-mode and pedal
        choices, otherwise the shortest decimal text of 6 to 9 significant
        digits that reads back as the same float. */
    juce::String convertParameterToString (QNGRow row, float value) const;
    /** The value of parameter index from the Value attribute of element (text is
        not used): the position of a name for the named choices (0 for an unknown
        one), otherwise the leading decimal number of the text (0 when none;
        NaN for "nan", "inf" and numbers beyond double, which the dispatch
        ignores). */
    float convertStringToParameter (const juce::String& text, const juce::XmlElement* element, QNGRow row) const;

    /** Rows registered with gateReplay whose stored value changed while a gate
        held back their engine work are run once the gates open: at the end of
        a state load and when processing is first prepared. Runs (or hands to
        the audio thread) the held rows whose gates are open now. Any thread
        but the audio thread. */
    void releaseHeldChanges();
    /** True when the row's pending work replays a change held back by a gate
        (its sounds, such as wheel or pedal noises, stay silent); clears the
        mark. Called by handlers. */
    bool takeQuietChange (QNGRow row) noexcept;
    /** Forgets a held change (its work was done another way). */
    void forgetHeldChange (QNGRow row) noexcept;
    /** Forgets every held change (the engine was built from the stored values). */
    void forgetHeldChanges() noexcept;

    /** The short name of the current global preset, written as the document's Name. */
    juce::String currentPresetName;

    //==============================================================================
    /** Texts of the values of "Sound Mode": "Stereo", "DI". */
    juce::StringArray soundModeNames;

    /** The instance's effects rack, set by the processor that owns both; the
        effect pages reach the compressor, equaliser, delay and reverb through it. */
    QNFxModuleV1* fxModule = nullptr;
    /** The instance's amplifier stage, set by the processor that owns both. */
    QNZuvazaAmpModule* ampModule = nullptr;

    /** File name of the tab a new instance opens, installed in the tab folder. */
    static const char* const welcomeTabFileName;

    /** The audio/GUI controller; not owned. */
    QGLocalPluginController* controller = nullptr;

private:
    QNGUserSettings settingsPart;
    QNGFilesAndPresets filesPart;
    QNGEditorViewState viewPart;
    QNGLiveSettings livePart;
    QNGHostTable hostPart;

    struct Handler
    {
        EngineHandler run;
        EngineHandler links;
        QNGRowUse use;
        int gates = gateNone;
        bool onCallingThread = false;
    };

    void echoToHost (QNParam& p, float value, int intValue, bool flag);
    const Handler& handlerOf (QNGRow row) const noexcept;
    void runOrDefer (QNGRow row, bool changed, bool quiet = false);
    bool gatesOpen (QNGRow row) const noexcept;
    bool isRealtimeAudioThread() const noexcept;

    std::vector<Handler> handlers;

    QNGRowBits pendingChanges;
    QNGRowBits heldChanges;
    QNGRowBits quietChanges;
    QNGRowBits messageThreadChanges;
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    std::unique_ptr<QNGStateDocument> stateDocument;
    std::atomic<void*> audioCallbackThread { nullptr };
    std::atomic<bool> ampChannelStatusDue { false };

    JUCE_DECLARE_NON_COPYABLE (QNGParameterList)
};
