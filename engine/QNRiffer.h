#pragma once

#include "QNAutoModWheelV1.h"
#include "QNChordV1.h"
#include "QNClock.h"
#include "QNCtrlMsg.h"
#include "QNFileExporter.h"
#include "QNRiff.h"
#include "QNRiffEditor.h"
#include "QNRiffExport.h"
#include "QNRiffHandOff.h"
#include "QNRiffHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QNAppInfo;
class QNAutoPitchWheel;
class QNCtrlMsgDelay;
class QNInstrument;
class QNPluginExtAPI;
class QNRiffEditContext;
class QNStrummer;

/** The riffer: plays a riff in time with the host, one clock hit per riff step,
    and owns the riff being edited with its undo history, the hand-off of edited
    riffs to the audio thread and the drag-to-host MIDI export.

    Clock fields: position in host beats; unit 1 when following the host tempo,
    else host tempo / riff tempo; multiplier = stepTicks / 480 (one period is one
    step); hits = the number of the step the next hit plays; hitOffset = the
    swing of the next hit, in steps.

    The riff the audio thread plays is a private copy. The message thread makes
    a copy after every edit (notifyRiffChanged; an edit, a load or an undo step
    hands over the snapshot it keeps in the undo history) and hands it over
    (QNRiffHandOff); a copy not taken yet is replaced by the next, and at the
    start of every engine chunk the audio thread takes the newest
    (checkAndUpdateRiff), so it always ends up with the newest riff. The audio
    thread never drops a reference to a copy: the copy it let go of is freed on
    the message thread at the next hand-off. So playback neither allocates nor
    frees a riff.

    A hand-off while the riff plays also stops the notes of the riff handed over
    before that sound at the playing step and are gone from the new one (a note
    is known by its id), unless removeNote has stopped them already.

    The undo history (QNRiffHistory, on a juce::UndoManager) keeps the snapshots
    it handed over: undo and redo make the edited riff equal to one of them and
    hand that same snapshot over.

    The clocks a hit starts (bend curves, delayed note-offs, slide-outs) come
    from pools that are built with the riffer; only if a pool runs dry is a clock
    allocated (and deleted by the instrument when it ends). They are anchored at
    the riffer's position at the hit, so they keep their timing when the host
    transport moves them along (setPpqStart).

    Its source is over 1,000 lines, most of them the audio thread's playback:
    onHit and the chord strums, key switches, metronome and clock changes it
    drives share the clock's fields, the clock pools and the playing riff
    without a lock, so they stay one class. Editing, the undo history, the
    hand-off and the export live in their own collaborators (QNRiffEditor,
    QNRiffHistory, QNRiffHandOff, QNRiffExport); what else is here is the riff
    page's one-line entry points to them.

    Threading:
    - onHit, turnOn, turnOff and checkAndUpdateRiff: audio thread, inside the
      instrument's per-frame loop or the parameter dispatch's audio-thread
      handlers; clocks are armed there, without a lock.
    - Editing, riffInital, notifyRiffChanged, undo/redo and generateFile: message
      thread; they touch only riff, the history and the producer sides of the riff
      ring and of the ring of note stops (a note removed while it plays is stopped
      by the audio thread).
    - setTimeSignature, setQuantize and applySync read the edited riff's grid:
      message thread (or while no edit runs). The step grid (atomics) changes at
      once; the clock fields change at once only while the riff does not play,
      otherwise the audio thread takes the change at the start of its next chunk,
      so no other thread writes the running clock's fields.
    - The settings (swing, humanisation, proportions, metronome, export options)
      are atomics that any thread may write.
    - The links (strummer, raiseUpdateFlag) are set while nothing plays. */
class QNRiffer : public QNClock, public QNFileExporter
{
public:
    /** Strings the riffer plays. */
    static constexpr int maxStrings = 6;
    /** Lane number of the FX lane. */
    static constexpr int fxLane = 6;
    /** Lane number of the chord-strum lane (its notes live in list 8). */
    static constexpr int chordLane = 7;
    /** Ticks per beat of the riff grid and of the exported file. */
    static constexpr int ticksPerBeat = 480;

    /** Builds an idle riffer.
        @param instrument      the engine the riffer plays into (not owned)
        @param api             processor services: parameter changes from the audio thread (may be null)
        @param riff            the riff being edited, owned by the parameter table (may be null)
        @param rows            where the rows the riffer switches sit in the parameter table
        @param openStringNotes six sounding notes of the open strings (null: standard tuning)
        @param channelMap      six zero-based MIDI channels, one per string, for the export (null: 0..5) */
    QNRiffer (QNInstrument* instrument, QNPluginExtAPI* api, QNRiff* riff, const QNEngineRows& rows,
              const int* openStringNotes = nullptr, const int* channelMap = nullptr);
    ~QNRiffer() override;

    //==============================================================================
    /** As QNClock::turnOn; then starts from startStep when it is not 0, moves the
        first hit ten frames later, switches auto legato off and chord mode on, and
        forgets the chord-mode and key-switch state. Audio thread. */
    /** Audio thread, before it starts the clock: false while another thread is setting
        the stopped clock (start it at the next block instead). Pair with endStart(). */
    bool beginStart() noexcept;
    void endStart() noexcept { clockStarting.store (false); }

    void turnOn (double unit, double multiplier, const double* increment, double start, bool immediate,
                 bool autoDelete, bool followsHost) override;

    /** When active: stops the vibrato timer and the strummer, releases every
        voice fast, restores the sustain key switch, switches strum and chord mode
        off and becomes inactive. Audio thread. */
    void turnOff() override;

    /** Plays one step of the playing riff; never finishes by itself. Audio thread. */
    bool onHit() override;

    //==============================================================================
    /** The key switch of an articulation, or -1. firstOfHit tells whether the
        note is the first of its hit; force asks for the key without side effects
        (the export asks so). */
    virtual int getArticulationKeyswitch (int articulation, bool firstOfHit, bool force) = 0;

    /** True when the instrument releases every sounding voice before an
        articulation's key switch (a caller asking with force does that itself). */
    virtual bool keySwitchReleasesVoices (int articulation) const;

    /** Number of string articulations (valid articulation indices of string notes
        and chord strums are 0 .. this - 1). */
    virtual int getNumArticulations() const;

    /** Number of FX types (valid articulation indices of FX notes). */
    virtual int getNumFxTypes() const;

    /** The key of an FX type. */
    virtual int getFxNote (int type) = 0;

    /** The key that plays a natural harmonic of a string and fret. */
    virtual int getHarmonicNote (int string, int fret, int velocity);

    /** The FX type of newly drawn FX notes. */
    virtual int getDefaultFxArticulation() = 0;

    /** The articulation short names used for the palm-mute and harmonic tests;
        index = articulation. Empty by default. */
    virtual juce::String getArticulationAcronym (int articulation) const;

    /** The short name of an FX type, as note labels show it; empty by default and
        for a type without one. */
    virtual juce::String getFxAcronym (int type) const;

    //==============================================================================
    /** Sets the time-signature grid (steps per measure, total steps, step ticks
        with the stored quantize, multiplier) and rewinds the clock: a stopped
        clock to beat 0 and step 1, a running one to step 0 where it stands. */
    void setTimeSignature (int index);

    /** Sets the quantize, recomputes the step ticks and the multiplier and rewinds
        the clock as setTimeSignature does. */
    void setQuantize (int quantizeIndex);

    /** Follows or leaves the host tempo: the grid from the edited riff, then unit
        1 (sync) or host tempo / riff tempo; the clock is rewound. */
    void applySync (bool followHostTempo, double hostTempo);

    /** Restarts the undo history with the current riff (every note's lane field
        set from its list, the riff marked saved) and, when notify is set, hands
        it to the audio thread. Message thread. */
    void riffInital (bool notify);

    /** Hands a copy of the edited riff to the audio thread; false without a
        riff. Message thread. */
    bool notifyRiffChanged();
    /** Hands a snapshot equal to the edited riff to the audio thread as it is
        (the undo history's, without another copy); false without a riff or a
        snapshot. Message thread. */
    bool notifyRiffChanged (std::shared_ptr<const QNRiff> snapshot);

    /** Applies a grid or tempo change made while playing, sends the stops of notes
        removed while playing, then takes the newest copy handed over, which
        becomes the playing riff. True when a copy was taken. Audio thread (start of
        every chunk). */
    bool checkAndUpdateRiff();

    /** The copy the audio thread plays (null until the first hand-off). Audio thread. */
    const QNRiff* getPlayingRiff() const noexcept { return handOff.playing(); }

    /** The first note of a lane of a riff whose span covers step, copied; found
        is false (and the note a default one) when none covers it. */
    static QNRiffNote findNote (const QNRiff& riff, int step, int lane, bool& found, int numStrings = maxStrings);

    //==============================================================================
    /** @name Editing (message thread) */
    ///@{
    /** Inserts a new note at step on a lane after the notes that begin there;
        null for a lane that addresses nothing. */
    QNRiffNote* addNote (int step, int lane, int fret, int velocity, bool applyChord);

    /** Removes the first note of a lane covering step. While the riffer plays, the
        note's stop is queued for the audio thread, which sends it at the start of
        its next chunk (unless stops are held). A chord strum with withStrings also
        removes the string notes covering step. */
    void removeNote (int step, int lane, bool withStrings);

    /** Removes the note of a lane that has this id, as removeNote does; false
        when the lane holds no such note. */
    bool removeNoteById (int lane, QNRiffNote::Id id, bool withStrings);

    /** While held, removeNote queues no stops of its own: an edit gesture removes
        and adds notes many times before it hands one riff over, and that hand-off
        stops the removed notes that sound (see the class comment). Message thread. */
    void holdStops (bool hold) noexcept { stopsHeld = hold; }

    /** Writes a chord strum's voicing onto the strings (apply) or names the chord
        that the strings hold under it (detect). */
    void setChord (QNRiffNote* chordNote, bool apply);

    /** Copies the first note of a lane covering step to begin + offset (positions clamped into the riff). */
    void copyNoteOnString (int step, int lane, int offset);

    /** Trims the notes of a lane at the boundaries of a measure. */
    void cutInterMeasureNote (int measure, int lane, bool keepOutside);

    /** Records the current state in the undo history (one transaction of the
        undo manager) and hands it to the audio thread. */
    void riffModified();

    /** Steps back in the history; false at the start. */
    bool undo();

    /** Steps forward in the history; false at the end. */
    bool redo();

    /** Number of states of the undo history (one more than the steps recorded). */
    int getHistorySize() const { return history.size(); }

    /** Position of the current state in the history, 0 = the oldest. */
    int getHistoryIndex() const { return history.index(); }

    /** The snapshot of the current state (what the audio thread was last handed by
        the history); null before the first riffInital. */
    std::shared_ptr<const QNRiff> getHistorySnapshot() const { return history.current(); }

    /** The undo manager behind the history. */
    juce::UndoManager& getUndoManager() noexcept { return history.getUndoManager(); }
    ///@}

    //==============================================================================
    /** Writes the edited riff as a MIDI file into the maker folder's "Temp Mid
        Riff" and returns its path; empty when the riff has no events or the file
        could not be written (lastExportError says why). Message thread. */
    juce::String generateFile() override;

    /** Renders the edited riff into a track (the body of generateFile). False when
        the riff cannot be rendered (its grid is invalid). Message thread. */
    bool renderRiffTrack (juce::MidiMessageSequence& track);

    /** Adds one string note of the export. */
    void exportNoteMidi (juce::MidiMessageSequence& track, QNRiffNote& note, int string, double keyTime,
                         double noteTime, double strumOffset, double offOffset, bool chordStart);

    /** Why the last generateFile returned no path (empty after a success or an empty riff). */
    juce::String lastExportError;

    /** The folder the export writes into: "Temp Mid Riff" in the maker folder (the
        system's temporary folder when no application info is set). */
    juce::File getExportFolder() const;

    /** The export file name of a riff name: the trailing "*" removed, reduced to one
        harmless file-name component ("Riff" when nothing is left), plus ".mid". */
    static juce::String exportFileName (const juce::String& riffName);

    /** Folders of the product; used to find the maker folder. May be null. */
    QNAppInfo* appInfo = nullptr;

    //==============================================================================
    /** A chord strum the riff page asks the strummer to play (controller message
        17, "strum now"). The request travels inside the message, so the audio
        thread never reads what the page may be writing. */
    struct StrumRequest
    {
        /** Strum downward. */
        bool downward = false;
        /** Palm-muted strum. */
        bool muted = false;
        /** Strum velocity. */
        int velocity = 0;
        /** Strum length in milliseconds. */
        int strumTimeMs = 0;
        /** Riff tempo in beats per millisecond. */
        double tempoBeatsPerMs = 0.0;
        /** The fret of each string, lowest first; -1 leaves the string out. */
        std::array<int, maxStrings> frets { -1, -1, -1, -1, -1, -1 };
    };

    /** The message 17 that carries a strum request (frets held to -1 .. 30). */
    static QNCtrlMsg makeStrumMessage (const StrumRequest& request) noexcept;

    /** The request a message 17 carries; false for any other message. Any thread. */
    static bool readStrumMessage (const QNCtrlMsg& message, StrumRequest& request) noexcept;

    /** The control module's strummer, which plays the riff's chord strums (not owned;
        null: chord strums only switch the chord mode). Set while nothing plays. */
    QNStrummer* strummer = nullptr;

    /** Raises a user-interface update flag (2 down strum, 3 up strum, 6 riff
        position, 7 riff changed) when an editor is open. Any thread; must not
        block or allocate. Unset: nothing. */
    std::function<void (int)> raiseUpdateFlag;

    //==============================================================================
    /** Time-signature index of the grid. */
    std::atomic<int> timeSignature { 0 };
    /** Quantize index of the grid. */
    std::atomic<int> quantize { 0 };
    /** Step length in ticks of 480 per beat. */
    std::atomic<int> stepTicks { 0 };
    /** Timing jitter range in ticks, 0..100. */
    std::atomic<int> swing { 0 };
    /** Velocity humanisation range, 0..50. */
    std::atomic<int> velocityHumanise { 0 };
    /** Velocity proportion in percent. */
    std::atomic<int> velocityProportion { 100 };
    /** Duration proportion in percent (kept for the pages; notes use their own duration). */
    std::atomic<int> durationProportion { 100 };
    /** Steps of the whole riff. */
    std::atomic<int> totalSteps { 0 };
    /** Steps per measure. */
    std::atomic<int> measureSteps { 0 };
    /** String lanes played. */
    int numStrings = maxStrings;
    /** Sounding note of each open string. */
    const int* openStringNotes = nullptr;
    /** Zero-based MIDI channel of each string for the per-string export. */
    const int* channelMap = nullptr;
    /** String-force key of the highest string. */
    int stringForceBaseKey = 36;
    /** 0: each string on its own channel; 1: everything on channel 1 with string-force keys. */
    std::atomic<int> exportChannelMode { 1 };
    /** The export writes string-force keys. */
    std::atomic<bool> exportStringForce { true };
    /** The export humanises velocities and timing. */
    std::atomic<bool> exportHumanise { true };
    /** The riffer plays (follows the clock's active flag; readable from any thread). */
    std::atomic<bool> playing { false };
    /** Step playback starts from. */
    std::atomic<int> startStep { 0 };
    /** The step that played last while the riff plays (0 .. steps - 1), -1 while
        it is stopped: written by the audio thread at every hit, read by the views. */
    std::atomic<int> soundingStep { -1 };
    /** A riff chord strum has switched strum mode on. */
    bool chordModeOn = false;
    /** Per string: the next note-on sends no articulation key switch. */
    std::array<bool, maxStrings> skipKeySwitch {};
    /** The riff being edited (not owned). */
    QNRiff* riff = nullptr;
    /** Velocity of newly drawn notes. */
    std::atomic<int> insertVelocity { 70 };
    /** The metronome clicks. */
    std::atomic<bool> metronomeOn { false };
    /** Metronome sound index. */
    std::atomic<int> metronomeSound { 0 };
    /** Metronome click velocity. */
    std::atomic<int> metronomeVelocity { 100 };
    /** Processor services. */
    QNPluginExtAPI* api = nullptr;
    /** The engine. */
    QNInstrument* instrument = nullptr;
    /** Where the rows the riffer switches sit. */
    QNEngineRows rows;
    /** Lets go of the vibrato after a note. */
    QNAutoModWheelV1 vibratoClock;

private:
    void sendMidi (uint8_t status, int key, int velocity);
    void sendKeySwitch (int key);
    void sendMessage (QNCtrlMsg& msg);
    void setParameter (const QNEngineRows::Row& row, float value);
    void flag (int index);
    int shapedVelocity (int velocity, bool shape);
    void startChordStrum (const QNRiff& r, const QNRiffNote& chord, int s, int p, int n);
    void playMetronome (int n);
    void recomputeGrid();
    void rewind();
    void updateClock (bool withUnit, double newUnit);
    void applyPendingClockChange();

    /** A grid or tempo change for the running clock: bit 0 rewind with the new grid, bit 1 take pendingUnit. */
    std::atomic<int> pendingClockChange { 0 };
    std::atomic<double> pendingUnit { 1.0 };
    /** A stopped clock is set by the thread that changes the grid or the tempo rule, while
        the audio thread may be starting it: each side raises its flag, then looks at the
        other's (sequentially consistent, so at least one of them sees the other). The
        grid side then leaves the change to the audio thread; the audio side starts the
        riff one block later. Neither waits. */
    std::atomic<bool> clockSetOutside { false };
    std::atomic<bool> clockStarting { false };

    QNCtrlMsgDelay* acquireDelay();
    QNAutoPitchWheel* acquirePitchWheel();
    void armAndAppend (QNClock& clock, double unit, double multiplier, double start, bool immediate,
                       bool followsHost);

    static int laneList (int lane, int numStrings) noexcept;

    /** The note-off the riffer sends for a riff note on a string. */
    static QNCtrlMsg stringNoteOff (int string, const QNRiffNote& note) noexcept;
    /** A delay clock that will send the note-off of a riff note on a string (not yet armed). */
    QNCtrlMsgDelay* acquireStringRelease (int string, const QNRiffNote& note);

    // The riffer's jobs besides playback, each in its own collaborator.
    friend class QNRiffEditor;
    friend class QNRiffExport;
    QNRiffHandOff handOff;
    QNRiffEditor editor { *this };
    /** The undo history: snapshots of the edited riff, never changed once
        made, which the audio thread's copies share. Message thread. */
    QNRiffHistory history { [this] (const QNRiffHistory::Snapshot& s) { editor.applySnapshot (s); } };
    /** removeNote queues no stops (holdStops). Message thread. */
    bool stopsHeld = false;
    QNRiffExport exporter { *this };

    /** The chord a riff chord strum plays; the strummer points at it only while the strum starts. */
    QNChordV1 riffStrumChord;

    std::array<int, maxStrings> ownOpenStrings { 40, 45, 50, 55, 59, 64 };
    std::array<int, maxStrings> ownChannels { 0, 1, 2, 3, 4, 5 };

    std::vector<std::unique_ptr<QNCtrlMsgDelay>> delayPool;
    std::vector<std::unique_ptr<QNAutoPitchWheel>> pitchWheelPool;

    int exportStrokeKey = 93;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE (QNRiffer)
};
