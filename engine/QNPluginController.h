#pragma once

#include "QNCtrlExt.h"
#include "QNCtrlMsg.h"
#include "QNLockFreeQueue.h"
#include "QNMidiEvent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <limits>
#include <list>
#include <mutex>

/** The message hub of one plug-in instance between the editor's pages (message
    thread) and the engine (audio thread), for everything other than parameter
    values:
      - two queues from the user interface to the audio thread, short MIDI
        events and engine messages, drained at the end of every audio callback
        by processProcUpdate;
      - one queue back from the audio thread: copies of the note messages the
        control module wants shown, turned on the message thread into the list
        of notes that sound (fretboard and pick display);
      - 25 update flags that any thread may raise and that the 100 ms timer
        consumes, each standing for one refresh of the editor.

    The queues have a fixed capacity and never block or allocate after
    construction: the audio thread never waits for the message thread. A push
    into a full queue is refused (the record is dropped and the push says so);
    a sounding-note copy that finds the queue full is dropped and the display
    list is emptied at the next tick, so that the display never shows a note
    whose release was lost.

    Threading:
      - pushMidiEvent and pushCtrlMsg: any thread except the audio thread (the
        producers serialise among themselves on a lock the audio thread never
        takes);
      - notifyUiNoteUpdate and processProcUpdate: the audio thread;
      - timerCallback, processGuiUpdate and getUiNoteList: the message thread;
      - the update flags: raised by any thread, tested and cleared by the
        message thread (atomics);
      - hasActiveEditor: any thread; off the message thread it answers from
        what the message thread last saw, so it never waits for JUCE's editor
        lock (held by the message thread while it builds an editor).
    Built and destroyed on the message thread. */
class QNPluginController : public juce::Timer
{
public:
    /** Number of update flags. */
    static constexpr int numUpdateFlags = 25;
    /** Capacity of the queue of MIDI events from the user interface. */
    static constexpr int midiQueueCapacity = 512;
    /** Capacity of the queue of engine messages from the user interface. */
    static constexpr int msgQueueCapacity = 1024;
    /** Capacity of the queue of note messages for the display. */
    static constexpr int guiQueueCapacity = 2048;
    /** Period of the refresh timer in milliseconds. */
    static constexpr int timerPeriodMs = 100;

    /** The update flags by meaning; 8, 9 and 21 to 23 are raised by nobody. */
    enum UpdateFlag
    {
        flagTempo = 0,            /**< host tempo or time-signature denominator changed */
        flagKeyboardSkin = 1,     /**< the on-screen keyboard's skin changed */
        flagPickDown = 2,         /**< pick stroke from the lowest string to the highest */
        flagPickUp = 3,           /**< pick stroke from the highest string to the lowest */
        flagPickToLastNote = 4,   /**< the pick moves to the string of the newest sounding note */
        flagPatternGrid = 5,      /**< the strum pattern grid repaints */
        flagRiffGrid = 6,         /**< the riff grid repaints and follows playback */
        flagRiffChanged = 7,      /**< the riff was replaced (dice, import, file) */
        flagTabCursor = 10,       /**< the tab cursor moves */
        flagSongLoaded = 11,      /**< a tab song was loaded */
        flagAlwaysOnTop = 12,     /**< the always-on-top setting changed */
        flagTooltips = 13,        /**< the tooltip setting changed */
        flagSoundingNotes = 14,   /**< the sounding notes changed */
        flagKeyboardState = 15,   /**< the key-switch keyboard and the fretboard refresh */
        flagFretboard = 16,       /**< the fretboard repaints */
        flagStringMode = 17,      /**< the forced string changed */
        flagKeyboardState2 = 18,  /**< the key-switch keyboard refreshes */
        flagPatternChanged = 19,  /**< a strum pattern was loaded */
        flagDatabaseChanged = 20, /**< the sample database changed */
        flagRiffPage = 24         /**< the riff page repaints */
    };

    /** Builds the controller of a processor (kept, not owned): queues empty,
        flags cleared. The owner starts the timer (startTimer (timerPeriodMs))
        once it has built and wired everything the timer reaches: a timer
        started here could call processGuiUpdate before the derived class is
        constructed. Message thread. */
    explicit QNPluginController (juce::AudioProcessor& processor);

    /** Stops the timer; records still queued are discarded unprocessed. */
    ~QNPluginController() override;

    //==============================================================================
    /** Queues a short MIDI event (key-switch buttons, note audition) for the
        audio thread; false, and nothing queued, when the queue is full. Any
        thread but the audio thread. */
    bool pushMidiEvent (const QNMidiEvent& event);

    /** Queues two MIDI events that belong together (a key switch's note-on and
        note-off), first before second: both are queued, or neither when the
        queue has no room for two. The audio thread may still take them in
        different blocks. Any thread but the audio thread. */
    bool pushMidiEventPair (const QNMidiEvent& first, const QNMidiEvent& second);

    /** Queues an engine message (copied whole, its processed flag included)
        for the audio thread; false, and nothing queued, when the queue is full.
        Any thread but the audio thread. */
    bool pushCtrlMsg (const QNCtrlMsg& msg);

    /** Queues a copy of a note message for the display of sounding notes.
        Audio thread; never waits or allocates. */
    void notifyUiNoteUpdate (const QNCtrlMsg& msg);

    /** Plays what the user interface queued: called at the end of every audio
        callback. Audio thread. */
    virtual void processProcUpdate() = 0;

    /** The timer's work: sounding notes, update flags, dirty controls. Message thread. */
    virtual void processGuiUpdate() = 0;

    /** Calls processGuiUpdate. Message thread, every 100 ms; while an open
        window's display frames time the tick (displayFrame) it only watches,
        every frameWatchMs, that they still come. */
    void timerCallback() override;
    /** The same at a time nowMs on the clock of displayFrame (QNTimeBase). */
    void timerCallbackAt (double nowMs);

    /** A display frame of an open window (its peer's vertical blank). While
        the timer runs, the frames take over timing the tick: it runs at the
        first frame at least timerPeriodMs - frameSlackMs after the last one,
        in the same wake-up as the window's own repaint, and the timer slows
        to a watch that takes the tick back when no frame came for
        frameWatchMs. A stopped timer stays stopped: frames run nothing then.
        Message thread. */
    void displayFrame();
    /** The same for a frame at nowMs on the controller's clock (QNTimeBase::nowMs). */
    void displayFrame (double nowMs);

    /** The window that sent frames goes: the timer times the tick again at
        once. Message thread. */
    void displayFramesEnded();

    /** Period of the watch while display frames time the tick. */
    static constexpr int frameWatchMs = 1000;
    /** A frame this much early still runs the tick (about half a frame). */
    static constexpr int frameSlackMs = 8;

    /** True while display frames time the tick. */
    bool isTickOnDisplayFrames() const noexcept { return framesTimeTick; }

    //==============================================================================
    /** True while the processor has an editor (getActiveEditor() != nullptr).
        On the message thread the processor is asked; elsewhere the answer the
        message thread last saw is returned. */
    bool hasActiveEditor() noexcept;

    /** The editor counts itself present from the start of its constructor
        (editorOpening) to the start of its destructor (editorClosing), so that
        what changes while it is being built reaches it, on every thread,
        before JUCE has made it the active editor. Message thread. */
    void editorOpening() noexcept;
    void editorClosing() noexcept;
    /** True while any instance in the process has an editor present (between
        editorOpening and editorClosing). Any thread. */
    static bool anyEditorPresent() noexcept { return editorsInProcess.load() > 0; }

    /** Raises an update flag when the processor has an editor; a flag outside
        0..24 is ignored. Any thread. */
    void raiseUpdateFlag (int flag) noexcept;

    /** Clears a flag and tells whether it was raised. Message thread. */
    bool takeUpdateFlag (int flag) noexcept;

    /** True while a flag is raised. Any thread. */
    bool isUpdateFlagRaised (int flag) const noexcept;

private:
    /** The flags' storage, built before guiUpdateFlags points into it. */
    std::array<std::atomic<bool>, numUpdateFlags> updateFlags;

public:
    /** The 25 update flags, indexed 0 to 24. Code that has made sure an editor
        exists may raise entry i directly (guiUpdateFlags[i] = true). */
    std::atomic<bool>* const guiUpdateFlags;

    /** The notes that currently sound, oldest first, as the display sees them.
        Message thread. */
    const std::list<QNCtrlExt>& getUiNoteList() const noexcept { return uiNoteList; }

    /** Records waiting in the MIDI event queue. Any thread; a snapshot. */
    int getNumQueuedMidiEvents() const noexcept { return procMidiQueue.getNumReady(); }
    /** Records waiting in the engine message queue. Any thread; a snapshot. */
    int getNumQueuedMessages() const noexcept { return procMsgQueue.getNumReady(); }

    /** The owning processor; not owned. */
    juce::AudioProcessor& processor;

protected:
    /** Takes the oldest queued MIDI event. Audio thread. */
    bool popMidiEvent (QNMidiEvent& event) noexcept { return procMidiQueue.pop (event); }
    /** Takes the oldest queued engine message. Audio thread. */
    bool popCtrlMsg (QNCtrlMsg& msg) noexcept { return procMsgQueue.pop (msg); }

    /** Applies the queued note messages to the list of sounding notes: a
        note-on appends its note description; a note-off (types 1 and 3) removes
        every entry with the same display string, absolute fret and capo offset;
        a release of everything (types 4 and 5) empties the list; other types
        change nothing. Raises flagSoundingNotes when the list changed, so
        the fretboard follows every note whatever played it. Message thread. */
    void drainSoundingNotes();

    /** Notes currently sounding; message thread only. */
    std::list<QNCtrlExt> uiNoteList;

private:
    QNLockFreeQueue<QNCtrlMsg> procMsgQueue { msgQueueCapacity };
    QNLockFreeQueue<QNMidiEvent> procMidiQueue { midiQueueCapacity };
    /** Serialises the producers of procMsgQueue and procMidiQueue; the audio thread never takes it. */
    std::mutex procQueueLock;
    QNLockFreeQueue<QNCtrlMsg> guiMsgQueue { guiQueueCapacity };
    /** Only ever try-locked: guards the producer side of guiMsgQueue against an unexpected second producer. */
    juce::SpinLock guiQueueLock;
    std::atomic<bool> guiQueueOverflow { false };
    std::atomic<bool> editorSeen { false };
    /** Editors between editorOpening and editorClosing. */
    std::atomic<int> editorsPresent { 0 };
    /** The editorsPresent of every instance together. */
    static inline std::atomic<int> editorsInProcess { 0 };
    /** The thread that built the controller: the message thread. */
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();

    /** Runs processGuiUpdate and notes when (message thread). */
    void tick (double nowMs);
    /** Message thread: the tick is timed by display frames; the period the
        timer had before; when the tick and the last frame ran (never, at
        first: the first frame ticks whatever the clock reads). */
    bool framesTimeTick = false;
    int timerTickMs = timerPeriodMs;
    double lastTickMs = -std::numeric_limits<double>::infinity(), lastFrameMs = lastTickMs;

    JUCE_DECLARE_NON_COPYABLE (QNPluginController)
};
