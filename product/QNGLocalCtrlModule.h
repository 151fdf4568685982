#pragma once

#include "QNChordV1.h"
#include "QNGChordKeys.h"
#include "QNGCtrlIds.h"
#include "QNGGeneratorNotes.h"
#include "QNGHarmonicTable.h"
#include "QNGKeyMap.h"
#include "QNGKeySwitches.h"
#include "QNGLegatoHelper.h"
#include "QNGStrumModeKeys.h"
#include "QNControlModule.h"
#include "QNGParameterRows.h"
#include "QNCtrlMsgDelay.h"
#include "QNSlideSmoother.h"
#include "QNStateToggle.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QNGLiveSettings;
class QNGParameterList;
class QNInstrument;
class QNPluginController;
class QNPluginExtAPI;
class QNStrummer;
class QNSequencer;
class QNERiffer;
class QNTabPlayer;

/** The guitar's articulation control: turns MIDI into engine messages with
    the key map (articulation, noise and toggle keys, string and position keys,
    natural harmonics, legato and slides, repeat keys, strum-mode keys), picks
    string, fret and sample group of every note, ends notes with their release
    noises, and completes the messages of the generators and the user interface.

    Articulation, hand position, forced string and the pending position key
    live in the parameter table (the state document saves them); everything else
    is the module's own.

    The strummer, strum sequencer, riffer and tab player are reached through
    pointers that the processor sets once they exist; a key whose generator is
    absent does nothing.

    With its header it is over 1,000 lines: the choice of string, fret and
    sample group, the release noises and the completion of the generators' and
    the pages' messages all work on the same note lists, delay clocks and hand
    state on the audio thread, so they stay one class. The key handling lives
    in its collaborators (QNGKeySwitches, QNGKeyMap, QNGLegatoHelper,
    QNGGeneratorNotes, QNGStrumModeKeys, QNGChordKeys), each reaching back only
    through its own narrow Module interface.

    Threading: every operation runs on the audio thread (inside the
    instrument's loop, its clocks and the callback's host-stop reset), except
    construction and destruction, which run on the message thread while no
    callback runs. Nothing on the playing path allocates: the note lists have
    fixed capacity and the delay clocks come from a pool built here. */
class QNGLocalCtrlModule : public QNControlModule,
                           public QNGCtrlIds,
                           private QNGStrumModeKeys::Module,
                           private QNGChordKeys::Module,
                           private QNGKeySwitches::Module,
                           private QNGKeyMap::Module,
                           private QNGLegatoHelper::Module,
                           private QNGGeneratorNotes::Module
{
public:
    /** String of the natural harmonic of each key, by semitones above E2 (44 entries). */
    static constexpr const int (&nhNoteStrings_)[44] = QNGHarmonicTable::noteStrings;
    /** Fret of the natural harmonic of each key (44 entries). */
    static constexpr const int (&nhNoteFrets_)[44] = QNGHarmonicTable::noteFrets;
    /** Pitch shift of the natural harmonic sample of each key (44 entries). */
    static constexpr const int (&nhNotePitchShifts_)[44] = QNGHarmonicTable::notePitchShifts;
    /** Harmonic string of a fretted natural harmonic, by string then node (3, 5, 7, 9, 12). */
    static constexpr const int (&nhStrings_)[30] = QNGHarmonicTable::frettedStrings;
    /** Harmonic fret of a fretted natural harmonic, by string then node. */
    static constexpr const int (&nhFrets_)[30] = QNGHarmonicTable::frettedFrets;
    /** Fret correction of slide-out notes by sounding pitch (46 entries from pitch 43). */
    static constexpr const int (&soNotePitchShifts_)[46] = QNGHarmonicTable::slideOutPitchShifts;

    /** Builds the module for an instrument, its parameter table and the plug-in
        services (the instrument and the services may be null in tests; without
        services a row the module changes goes straight to the table). Sets the
        articulation to "Sus", the capo to 0, the position to 0, no forced
        string and no pending position.

        The articulation, the hand position, the forced string and the pending
        position live in the table's live settings only, where the pages read
        them; the module keeps no copy. */
    QNGLocalCtrlModule (QNInstrument* instrument, QNGParameterList& params, QNPluginExtAPI* api);
    ~QNGLocalCtrlModule() override;

    void processMidi (QNMidiEvent& event, QNCtrlMsg& msg) override;
    void processCtrlMsg (QNCtrlMsg& msg) override;
    void reset() override;
    /** Installs the newest strum pattern copy of the sequencer (start of every chunk). */
    void checkAndUpdateRiff() override;
    void checkAndUpdatePattern() override;

    //==============================================================================
    /** Sets the articulation (86..92) as the parameter dispatch and the state do. */
    void setArticulation (int articulation) override;
    /** Moves the hand position (clamped between the capo and 10 or 18) and the playing window. */
    void setPosition (int position) override;
    /** Takes a new tuner value (-2..0) of a string. */
    void setStringTuner (int string, int semitones);
    /** The capo changed: releases everything fast (when sendRelease) and moves
        the position by the difference to the capo applied before. */
    void capoChanged (int newCapo, bool sendRelease);
    /** A chord key changed the chord from oldChord to newChord: soft keys end
        only the strings that change, hard keys end everything and sound the
        position-shift noise, LS and HP move the held notes to the new chord. */
    void chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity);
    /** The chord that strum and arpeggio keys play: the selected slot of the
        chord bank in select mode, the detected chord in detection mode. */
    const QNChordV1* currentChord() const;

    /** Strum mode switched: articulation key 24 is played and released, and the
        module and the instrument are reset. */
    void strumModeChanged();
    /** Capo logic switched: limits the position and recomputes the window. */
    void capoLogicChanged (int capoLogic);
    /** The parameter table the module reads its rows from. */
    QNGParameterList& parameters() const noexcept { return params; }

    //==============================================================================
    /** A fixed-capacity list of note descriptions in push order. */
    template <int Capacity>
    using NoteList = QNGNoteList<Capacity>;

    using Notes = NoteList<64>;

    //==============================================================================
    /** @name Playing state (audio thread; public for the tests and the pages' snapshots) */
    ///@{
    QNInstrument* instrument = nullptr;
    std::array<int, 6> openStringNotes { 40, 45, 50, 55, 59, 64 };
    int windowLow = 40, windowHigh = 68, windowSpan = 4;
    int pushedPosition = 0;
    bool stringFollowsPosition = false;
    int savedArticulation = artSus;
    int strokeNoiseIndex = 0;
    QNCtrlExt lastNote, lastReleased;
    Notes heldNotes, harmonicNotes;
    /** The notes the repeat keys play. */
    const Notes& repeatNotes() const noexcept { return keySwitches.repeatNotes(); }
    /** The sustain (24) or palm-mute (26) key held, -1 for none. */
    int heldSusPmKey() const noexcept { return keySwitches.heldSusPmKey(); }
    std::array<NoteList<16>, 6> stringNotes;
    /** The chord keys held for detection, in ascending order. */
    std::span<const int> heldChordKeys() const noexcept { return chordKeys.heldKeys(); }
    int cycleCounters[9][6][23] {};
    std::array<std::unique_ptr<QNCtrlMsgDelay>, 6> stringDelays;
    std::unique_ptr<QNCtrlMsgDelay> sharedDelay;
    QNSlideSmoother monoSlide;
    std::array<QNSlideSmoother, 6> stringSlides;
    ///@}

    /** @name Generators; null until the processor attaches them */
    ///@{
    QNStrummer* strummer = nullptr;
    QNSequencer* sequencer = nullptr;
    QNERiffer* riffer = nullptr;
    QNTabPlayer* tabPlayer = nullptr;
    /** Points the module at the generators it plays and sends its update
        flags and sounding notes to controller. Once, before audio starts. */
    void connect (QNStrummer& strummerToUse, QNSequencer& sequencerToUse, QNERiffer& rifferToUse,
                  QNTabPlayer& tabPlayerToUse, QNPluginController& controller);
    ///@}

    /** Raises a user-interface update flag (the processor connects the controller). */
    std::function<void (int flag)> onUpdateFlag;
    /** Hands a copy of a sounding or ending note to the fretboard's queue. */
    std::function<void (const QNCtrlMsg& msg)> onUiNote;

    /** Number of pooled delay clocks for delayed hammer-ons, pull-offs and their note-offs. */
    static constexpr int delayPoolSize = 32;

    /** The string a note on a string would be played with, given the capo and
        the string tuner: sample note, sample fret and pitch shift. */
    struct SamplePlace
    {
        int note = -1, fret = -1, shift = 0;
    };
    /** Where a real fret of a (tuned) string finds its sample. */
    static SamplePlace samplePlace (int string, int fret, int capo, int tuner) noexcept;

private:
    //==============================================================================
    // parameters
    /** A row's value; the value it starts at when there is no table. */
    float param (QNGRow row) const;
    int iparam (QNGRow row) const { return (int) param (row); }
    bool bparam (QNGRow row) const { return param (row) > 0.5f; }
    void setParam (QNGRow row, float value);
    int capo() const override { return juce::jlimit (0, 11, iparam (QNGRow::mCapo)); }
    int tuner (int s) const override { return openStringNotes[(size_t) s] - standardOpenNotes[s]; }
    int articulation() const override;
    void storeArticulation (int a) override;
    int position() const override;
    int forcedString() const;
    void setForcedString (int s) override;
    bool positionPending() const override;
    void setPositionPending (bool pending) override;
    bool strumMode() const { return bparam (QNGRow::sStrumToggle); }
    void flag (int f) override;
    void uiNote (const QNCtrlMsg& msg);
    void uiNote (const QNCtrlExt& ext, int type);

    void feedSelf (int key, int velocity, uint8_t status = 0x90);
    void sendFastReleaseAll();

    //==============================================================================
    // articulation operations
public:
    /** Fills the group from the articulation when it is -1. */
    void standardArticulationProcess (QNCtrlExt& ext) override;
    /** Note-on given string and fret (generators, fretboard). */
    bool standardNoteOn (QNCtrlExt& ext) override;
    /** Note-on given a key: chooses string and fret. */
    bool midiCapoNoteOn (QNCtrlExt& ext);
    /** Note-on given a key on the forced string. */
    bool midiStrManNoteOn (QNCtrlExt& ext);
    /** Common tail of every standard note-on; false when the note was delayed. */
    bool standardPushNote (QNCtrlExt& ext, bool fromKeyboard) override;
    /** Registers a natural-harmonic note. */
    void nhPushNote (QNCtrlExt& ext) override;
    /** Ends one note (with its harmonic partner when it carries one); withDelayedNote holds the
        note-off back as long as a hammer-on or pull-off that replaces the note. */
    void releaseNote (const QNCtrlExt& ext, bool fast, bool withDelayedNote = false) override;
    /** Arms the fret-release noise of a string that fell silent. */
    void checkRelease (const QNCtrlExt& ext, int velocity) override;
    /** Moves the position for a legato move. */
    void legatoCheckPos (int newAbsoluteFret, const QNCtrlExt& previous) override;

private:
    void recomputeWindow() override;
    /** Moves the hand to pos (already within its bounds). */
    void placeAt (int pos);
    /** Plays a MIDI key's note at string s and fret and keeps it as the string's last note. */
    bool playKey (QNCtrlExt& ext, int s, int fret);

    void applySamplePlace (QNCtrlExt& ext);
    void applyCyclePlus (QNCtrlExt& ext);
    void revertArticulationAfterRelease() override;
    void send (QNCtrlMsg& msg);
    /** Sends a message that carries only its type. */
    void sendType (int type);
    /** Sends a note message given string, fret and velocity; the rest of the note is left to the instrument. */
    void sendFretNote (int type, int string, int fret, int velocity);
    /** Sends a finished note (already articulated) of the given type. */
    void sendProcessed (int type, const QNCtrlExt& ext) override;
    void sendOrDelay (QNCtrlMsg& msg, bool delayed);
    bool armDelay (QNCtrlMsgDelay& clock, const QNCtrlMsg& msg, double ms);
    QNCtrlMsgDelay* freeDelay();
    void armClock (QNClock& clock, double unitMs, bool immediate) override;
    void removeClockIfRunning (QNClock& clock) override;
    void stopKeyboardSlide() override;
    void stopStringSlides() override;
    bool startTimeDelays (int group) const;
    double msToBeats (double ms) const;
    const double* beatIncrement() const;

    QNGParameterList& params;
    QNPluginExtAPI* api = nullptr;
    std::array<std::unique_ptr<QNCtrlMsgDelay>, delayPoolSize> delayPool;
    int appliedCapo = 0;

    // What the strum-mode keyboard asks of the module.
    float rowValue (QNGRow row) const override { return param (row); }
    void setRowValue (QNGRow row, float value) override { setParam (row, value); }
    void setRowNormalised (QNGRow row, float normalised) override;
    void chordKeyDown (int key, int velocity) override;
    void chordKeyUp (int key) override;
    int arpeggioFret (int string) const override;
    void playFretNote (int type, int string, int fret, int velocity) override { sendFretNote (type, string, fret, velocity); }
    void showStrumStop() override { flag (flagStrumStop); }
    void showArpeggio() override { flag (flagArpeggio); }
    void releaseAllFast() override { sendFastReleaseAll(); }
    void feedKey (int key, int velocity) override { feedSelf (key, velocity); }
    bool canStrum() const override;
    void startStrum (int type, bool muted, int velocity, bool strokeNoise, double timeMs) override;
    void stopStrum() override;

    // What the chord keys ask of the module (the rows, the notes and the keyboard as above).
    const QNChordV1* strummerChord() const override;
    QNChordV1* bankChord (int slot) const override;
    QNChordV1* detectedChord() const override;
    bool playsLS() const override { return articulation() == artLS; }
    bool playsHP() const override { return articulation() == artHP; }
    int capoFret() const override { return capo(); }
    int openStringNote (int string) const override { return openStringNotes[(size_t) string]; }
    std::span<const QNCtrlExt> heldNoteList() const override { return { heldNotes.items.data(), (size_t) heldNotes.count }; }
    void sendMessage (QNCtrlMsg& msg) override { send (msg); }

    // What the key switches, the playing keys, legato phrases and generator notes ask of the module.
    void setFollowsPosition (bool follows) override { stringFollowsPosition = follows; }
    bool followsPosition() const override { return stringFollowsPosition; }
    int windowTop() const override { return windowSpan; }
    Notes& held() override { return heldNotes; }
    Notes& harmonics() override { return harmonicNotes; }
    NoteList<16>& onString (int string) override { return stringNotes[(size_t) string]; }
    QNSlideSmoother& keyboardSlide() override { return monoSlide; }
    QNSlideSmoother& stringSlide (int string) override { return stringSlides[(size_t) string]; }
    bool keyNoteOn (QNCtrlExt& ext) override;
    const QNCtrlExt& lastPlayedNote() const override { return lastNote; }
    void showOnFretboard (const QNCtrlMsg& msg) override { uiNote (msg); }
    bool midiGuitarMode() const override;
    int midiGuitarChannel (int string) const override;
    bool legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg) override { return legato.legatoPhraseNote (key, velocity, msg); }
    bool legatoPhraseStarting() const override { return legato.phraseStarting(); }
    void markPlaying() override;
    void releaseNoiseLater (const QNCtrlMsg& noise, double ms) override { armDelay (*sharedDelay, noise, ms); }

    // The jobs of the module, each in its own collaborator.
    QNGKeySwitches keySwitches { *this };
    QNGKeyMap keyMap { *this };
    QNGLegatoHelper legato { *this };
    QNGChordKeys chordKeys { *this };
    QNGStrumModeKeys strumKeys { *this };
    QNGGeneratorNotes generatorNotes { *this };

    JUCE_DECLARE_NON_COPYABLE (QNGLocalCtrlModule)
};
