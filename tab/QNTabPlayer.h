#pragma once

#include "QNChordV1.h"
#include "QNClock.h"
#include "QNCtrlMsg.h"
#include "QNFileExporter.h"
#include "QNHandOff.h"
#include "QNParamRow.h"
#include "QNTabBeatPlayer.h"
#include "QNTabBendModule.h"
#include "QNTabNoteModule.h"
#include "QNTabSong.h"
#include "QNTabTransport.h"
#include "QNTabTremoloPickingModule.h"
#include "QNTabTrillModule.h"
#include "QNTabVibratoModule.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QNInstrument;
class QNParameterList;
class QNPluginExtAPI;
class QNRiffer;
class QNStrummer;

/** The tab player of one plug-in instance: plays one track of a loaded tab
    song beat by beat through the instrument, in time with the host, with
    repeats, alternate endings, brush strokes and per-note effect clocks, and
    renders the track as a MIDI file for a drag into the host.

    Clock: one elapsed unit is one tab quarter note; the unit turns it into
    host beats (1 when the tab follows the host tempo, else host tempo / song
    tempo); the multiplier is 1.

    Songs and threads
    -----------------
    load reads a file on the calling thread (message thread or start-up) into
    a new song and hands it to the audio thread (QNHandOff; a song not taken
    yet is replaced by the next one): the audio thread takes it over in adoptPendingSong at the start of its next
    callback, before the deferred parameter changes of that callback run, so a
    track chosen after the load (a restored state) applies to the new song. A
    running player then ends the old song's notes and clocks and goes on at the
    new song's first beat. The song it lets go of returns to the loading side
    once its notes are ended and is freed by the next load on the loading
    thread (or by the destructor); the audio thread neither allocates nor frees
    a song.

    Playing never allocates: the effect clocks come from pools built here
    (an effect whose pool is empty is dropped), let-ring notes are held as
    references into the song, and strokes play the player's own chord on the
    strummer.

    Its source is over 1,000 lines: the song hand-off, the transport (hits,
    repeats, endings, jumps), the tuners and the effect-clock pools all work on
    the song, track and cursor that the audio thread holds without a lock, so
    they stay one class. A beat's notes (QNTabBeatPlayer), the effect clocks
    (the QNTab...Module classes), reading files (QNTabLoader) and the MIDI
    export (QNTabMidiExport) are classes of their own.

    Threading: load, getLastError, getLoadedSong, getLoadedTrackIndex and
    generateFile on the message thread (one loading thread at a time). Every
    other call on the audio thread (the instrument's clock loop, the parameter
    handlers, the callback's tab following and the controller's drain). The
    cursor atomics may be read anywhere. */
class QNTabPlayer : public QNClock, public QNFileExporter, public QNTabTransport
{
public:
    /** The parameter rows the player reads and writes; the product fills in its
        rows. A row left at none reads as 0 and is never written. */
    struct Rows
    {
        QNParamRow pitchBend, vibratoWheel, strumToggle, strumTime, chordMode;
        QNParamRow sync, loop, velocityProportion, velocityHumanise, swing;
        QNParamRow strumTimeProportion, strumTimeFixed;
        /** The six string tuners, string 6 (the lowest) first: string s is entry 6 - s. */
        QNParamRowRun stringTuners;
        QNParamRow playMode, autoLegato, bendRange, autoModulation, detectedChordType;
        QNParamRow patternPlay, riffPlay, tabPlay, trackIndex;
    };

    /** Key switches of the control module. */
    enum Key
    {
        keySustain = 24,
        keyHarmonic = 25,
        keyPalmMute = 26,
        keySlide = 27,
        keyLegatoSlide = 28,
        keyHammer = 29,
        keyMutedStroke = 77
    };

    /** User-interface update flags the player raises. */
    enum UpdateFlag
    {
        flagPickDown = 2,
        flagPickOther = 3,
        flagPosition = 10
    };

    /** Open-string notes of standard tuning, lowest string first. */
    static constexpr int openStringNotes[6] = { 40, 45, 50, 55, 59, 64 };
    /** Highest sounding fret. */
    static constexpr int maxFret = 22;
    /** Tab ticks per quarter note. */
    static constexpr int ticksPerQuarter = 960;

    QNTabPlayer (QNInstrument* instrument, QNPluginExtAPI* api, QNParameterList* parameters, const Rows& rows);
    ~QNTabPlayer() override;

    //==============================================================================
    /** @name Loading (message thread) */
    ///@{
    /** Reads a tab file and hands the song to the audio thread. False (with the
        reason in getLastError) when the file cannot be read or has no playable
        track; then nothing changes. */
    bool load (const juce::String& path);

    /** Where a reloaded song starts: a track to choose again and a measure to
        start at with its repeat and ending counters. A track that is missing
        or cannot be played leaves the first playable one; a measure outside
        the track leaves the first measure and fresh counters. */
    struct Resume
    {
        int track = -1;
        int measure = -1;
        int repeatCount = 0, endingCount = 0;
    };
    /** Loads as load does; the song then starts as resume says. */
    bool load (const juce::String& path, Resume resume);
    /** The place of the loaded song the player stands at now (the target of a
        pending jump, else the measure played last) with the counters, for a
        reload to restore. Message thread. */
    Resume getResume() const noexcept;
    /** Hands a song read elsewhere to the player as load does; false when it
        has no playable track. */
    bool loadSong (std::unique_ptr<QNTabSong> song);
    bool loadSong (std::unique_ptr<QNTabSong> song, Resume resume);
    /** Why the last load failed; empty after a success. */
    juce::String getLastError() const { return lastError; }
    /** The song of the last successful load, or null. */
    const QNTabSong* getLoadedSong() const noexcept;
    /** The first playable track of that song (-1 without a song). */
    int getLoadedTrackIndex() const noexcept;
    ///@}

    //==============================================================================
    /** @name Playing (audio thread) */
    ///@{
    /** Takes over a song waiting from load; true when one was taken. */
    bool adoptPendingSong();
    /** Plays track k from now on when it exists and is playable; true then. */
    bool selectTrack (int k);
    /** The track being played (-1 without a song). */
    int getTrackIndex() const noexcept { return song != nullptr ? trackIndex : -1; }
    /** Starts playing at the given host beat (the tab play switch). False
        without a song; nothing happens while playing already. */
    bool startPlaying (double hostBeat);
    /** Stops playing (the tab play switch off). */
    void stopPlaying();
    /** The tab sync switch: the unit follows the host tempo (on) or the song's
        tempo; a running player keeps its place and the time to its next hit. */
    void setSync (bool on);
    /** The unit the sync switch gives now. */
    double currentUnit() const;
    /** The song being played, or null. */
    const QNTabSong* getSong() const noexcept { return song; }
    /** The track being played, or null. */
    const QNTabTrack* getTrack() const noexcept { return track; }
    ///@}

    //==============================================================================
    // QNClock
    bool tick() override;
    void setPpqStart (double hostBeats) override;
    void turnOn (double unit, double multiplier, const double* increment, double start, bool immediate,
                 bool autoDelete, bool followsHost) override;
    void turnOff() override;
    bool onHit() override;
    int quietFrames (int limit) const override;

    // QNTabTransport
    bool hasSong() override { return song != nullptr; }
    uint32_t getSongGeneration() override { return current != nullptr ? current->generation : 0u; }
    int getReferenceMeasure() override { return jumped ? measureIndex : lastMeasureIndex; }
    int getNumMeasures() override { return track != nullptr ? (int) track->measures.size() : 0; }
    bool measureHasMarker (int measure) override;
    bool jumpToBeat (int measure, int beat) override;

    // QNFileExporter
    juce::String generateFile() override;

    //==============================================================================
    /** @name Beat playback and helpers of the effect clocks (audio thread) */
    ///@{
    void beatOn();
    void beatOff();
    /** One note-on of a tab note (string 1..6, tab fret) with its velocity;
        accent, harmonic and fade-in as the beat and note say. */
    void simpleNoteOn (const QNTabNote& note, int tabVelocity);
    /** A note message for a tab string (1..6) and tab fret (the capo is added);
        velocity and group -1 leave them to the control module. */
    void sendNote (int type, int string, int tabFret, int velocity, int group);
    /** A key switch or noise note on the MIDI path. */
    void sendKey (int key, bool on, int velocity);
    /** A message that carries only its type. */
    void sendType (int type);
    /** The humanised velocity of a tab velocity (1..127). */
    int humanise (int tabVelocity) const;
    /** Parameter 16, the pitch bend (-1..1). */
    void setPitchBend (double value);
    /** Parameter 17, the vibrato wheel (0..1). */
    void setVibratoWheel (double value);
    ///@}

    /** Remaps a tab velocity to the instrument's dynamics. */
    static int remapVelocity (int v) noexcept;
    /** A beat's length in tab ticks with its triplet feel. */
    static double beatTicks (const QNTabBeat& beat) noexcept;
    /** The string tuner values a track's tuning asks for, string 1 first; a
        string whose tuner stays as it is gets 1. */
    static std::array<int, 6> tunerValues (const QNTabTrack& track) noexcept;

    //==============================================================================
    /** @name Links, set while nothing plays */
    ///@{
    QNStrummer* strummer = nullptr;
    QNRiffer* riffer = nullptr;
    /** Raises a user-interface update flag (the owner asks about the editor). */
    std::function<void (int flag)> raiseUpdateFlag;
    ///@}

    /** @name Export settings (message thread) */
    ///@{
    struct ExportSettings
    {
        /** One channel per string ("channel"); otherwise string keys ("strman"). */
        bool byChannel = false;
        /** Zero-based channel of each string, string 1 first. */
        std::array<int, 6> channels { 0, 1, 2, 3, 4, 5 };
    };
    /** Fills the export settings when an export starts; null: the defaults. */
    std::function<void (ExportSettings&)> readExportSettings;
    /** Folder the MIDI files are written to. */
    juce::File exportFolder;
    /** Why the last export wrote nothing; empty after a success. */
    juce::String lastExportError;
    ///@}

    /** Measure and beat played last, for the tab view; -1 before the first beat. */
    std::atomic<int> cursorMeasure { -1 }, cursorBeat { -1 };

    /** Where the player stands, as the views see it: the song's generation,
        the measure and beat (the jump target while a jump is pending, else
        the beat played last) and whether a jump is pending. */
    struct Place
    {
        uint32_t generation = 0;
        int measure = -1;
        int beat = -1;
        bool jumpPending = false;

        /** One word: generation 16 bits, jump 1 bit, measure + 1 in 23 bits,
            beat + 1 in 24 bits (values outside read as -1). */
        uint64_t pack() const noexcept;
        static Place unpack (uint64_t word) noexcept;
    };
    /** The place published by the audio thread at every move. Any thread. */
    Place getPublishedPlace() const noexcept { return Place::unpack (publishedPlace.load (std::memory_order_acquire)); }
    /** The generation of getLoadedSong (0 without one). Message thread. */
    uint32_t getLoadedGeneration() const noexcept;

    /** The chord the strummer holds, as numbers: root (index into NOTE_NAMES),
        type (index into CHORD_TYPE_NAMES) and voicing position, each -1 while
        the strummer holds no chord or the name is not in its table. */
    struct ChordNumbers
    {
        int root = -1, type = -1, position = -1;

        /** One word: root + 1, type + 1 and position + 1 in a byte each. */
        uint32_t pack() const noexcept;
        static ChordNumbers unpack (uint32_t word) noexcept;
    };
    /** The strummer's chord whole: whether it holds one, its numbers and the
        fret of each string (-1 = not played; all -1 without a chord). */
    struct HeldChord
    {
        bool held = false;
        ChordNumbers numbers;
        QNChordV1::Voicing frets { -1, -1, -1, -1, -1, -1 };
    };
    /** Publishes the strummer's chord (numbers and frets) for the views. Audio
        thread, once a callback after its parameter changes (the chord bank's
        owner points the strummer at its chord there), or the message thread
        while audio is stopped; one writer at a time. Allocates nothing, waits
        for nothing, and writes only when the chord changed. */
    void publishStrummerChord() noexcept;
    /** The numbers of the chord published last. Any thread. */
    ChordNumbers getPublishedChord() const noexcept
    {
        return ChordNumbers::unpack (publishedChord.load (std::memory_order_acquire));
    }
    /** The chord published last, numbers and frets from one publication. Any
        thread; retries while a publication is being written (never long: the
        writer only stores a few words). */
    HeldChord getPublishedStrummerChord() const noexcept;

    /** Sizes of the effect-clock pools. */
    static constexpr int notePoolSize = 24, smallPoolSize = 8, maxModules = 64;
    /** Let-ring notes kept per string. */
    static constexpr int maxRinging = 4;
    /** Effects dropped because a pool was empty (diagnostics). */
    std::atomic<int> droppedEffects { 0 };

    /** @name Play state (audio thread; public for tests) */
    ///@{
    int trackIndex = 0;
    int measureIndex = -1, beatIndex = -1, lastMeasureIndex = -1, lastBeatIndex = -1;
    const QNTabBeat* nextBeat = nullptr;
    const QNTabBeat* lastBeat = nullptr;
    bool jumped = false;
    int repeatCount = -1, endingCount = -1;
    /** The clocks that run now, ticked in order. */
    std::array<QNTabModule*, maxModules> modules {};
    int numModules = 0;
    ///@}

private:
    struct LoadedSong
    {
        std::unique_ptr<QNTabSong> song;
        int firstTrack = -1;
        /** Where playing starts: -1 for the first measure with beats. */
        int startMeasure = -1;
        int repeatCount = 0, endingCount = 0;
        /** Counts the loads (1 ... 0xffff, then round again). */
        uint32_t generation = 0;
    };

    /** The legato flags of the note started last on a string. */
    struct StringEffect
    {
        bool hammer = false, slide = false;
        int slideType = 6;
    };

    struct Ringing
    {
        std::array<const QNTabNote*, maxRinging> notes {};
        int count = 0;
        bool empty() const noexcept { return count == 0; }
        const QNTabNote* first() const noexcept { return notes[0]; }
        void clear() noexcept { count = 0; }
        void push (const QNTabNote* n) noexcept
        {
            if (count < maxRinging)
                notes[(size_t) count++] = n;
        }
    };

    void replaceSong (LoadedSong* next);
    void endEngineState (bool endLastBeat);
    void resetPlayState();
    void advance();
    void skipEmptyMeasures();
    void raisePosition();
    std::atomic<uint64_t> publishedPlace { 0 };
    std::atomic<uint32_t> publishedChord { 0 };
    /** The frets and the held flag go with publishedChord under a sequence
        count: odd while the writer stores them, so that a reader that saw it
        change reads again. */
    std::atomic<uint32_t> chordSequence { 0 };
    std::array<std::atomic<int>, QNChordV1::numStrings> publishedFrets { -1, -1, -1, -1, -1, -1 };
    std::atomic<bool> publishedHeld { false };
    /** What the writer published last (writer only). */
    HeldChord lastPublishedChord;
    /** Repeat and ending counters + 1, 16 bits each. */
    std::atomic<uint32_t> publishedCounters { 0 };
    uint32_t loadCount = 0;
    void retune();
    void restoreTuners();

    float param (QNParamRow row) const;
    void setParam (QNParamRow row, float value);
    /** The value of a row at a normalised position of its range. */
    float normalisedValue (QNParamRow row, float x) const;
    int capo() const noexcept { return track != nullptr ? track->capo : 0; }
    static bool validString (int s) noexcept { return s >= 1 && s <= 6; }
    static int slotOf (int s) noexcept { return 6 - s; }
    const QNTabBeat* beatAfter (int measure, int beat) const noexcept;
    double spanOf (const QNTabBeat& b, int measure, int beat) const noexcept;

    void arm (QNTabModule& module, double unitQuarters);
    void releaseModule (int index);
    void clearModules();
    static QNTabModule::Note noteFields (const QNTabNote& n) noexcept;

    QNInstrument* instrument = nullptr;
    QNPluginExtAPI* api = nullptr;
    QNParameterList* parameters = nullptr;
    Rows rows;

    /** The song being played (audio thread) and its entry. */
    LoadedSong* current = nullptr;
    const QNTabSong* song = nullptr;
    const QNTabTrack* track = nullptr;

    std::array<StringEffect, 6> stringEffects {};
    std::array<Ringing, 6> ringingNotes {};
    QNChordV1 strokeChord;
    double fallbackIncrement = 0.0;

    std::array<QNTabNoteModule, notePoolSize> notePool;
    std::array<QNTabTrillModule, smallPoolSize> trillPool;
    std::array<QNTabTremoloPickingModule, smallPoolSize> tremoloPool;
    std::array<QNTabBendModule, smallPoolSize> bendPool;
    std::array<QNTabVibratoModule, smallPoolSize> vibratoPool;
    /** A note of no string for the beat-level clocks. */
    QNTabNote plainNote;

    /** The songs on their way from the loading side to the audio thread and back. */
    QNHandOff<LoadedSong> songs;
    juce::String lastError;

    // Playing a beat: note-ons, effect clocks, strokes and note-offs.
    friend class QNTabBeatPlayer;
    QNTabBeatPlayer beatPlayer { *this };

    JUCE_DECLARE_NON_COPYABLE (QNTabPlayer)
};
