#pragma once

#include "QNChordBankHandOff.h"
#include "QNChordFile.h"
#include "QNChordV1.h"
#include "QNRiff.h"
#include "QNSEQPattern.h"
#include "QNXmlView.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QNERiffer;
class QNGParameterList;
class QNSequencer;
class QNStrummer;

/** What the instance plays from besides its parameter rows: the chord bank
    (the copy the message thread edits and the one the audio thread plays),
    the chord bank file, the eight strum pattern slots, the riff, and the play
    state the processor and the control module keep beside the rows.

    It reads and writes rows (a chord slot's root, type and position, the
    pattern index, the sequencer toggles) through the parameter list it
    belongs to, and nothing else of it.

    Threading:
    - the chord bank: editedChordBank, setChord and publishChords on the
      message thread; chordBank and takePublishedChords on the audio thread
      once processing was prepared (the hand-off between them is lock-free);
    - the chord bank file, the pattern slots, their loaders and the riffs:
      message thread (the audio thread sees them only as the sequencer's and
      the riffer's copies);
    - the play state: atomics, written by the processor and the control module
      on the audio thread and read anywhere; savedPlayMode and savedAutoLegato
      belong to the message thread. */
class QNGLiveSettings
{
public:
    /** Works on the rows of list, which owns this part and outlives it. */
    explicit QNGLiveSettings (QNGParameterList& list);

    /** @name Chord bank: slots 0..23 of the chord map and slot 24, the detected chord */
    ///@{
    /** Number of chord slots, the detected chord included. */
    static constexpr int numChordSlots = 25;
    /** Slot of the detected chord. */
    static constexpr int detectedChordSlot = 24;
    /** The chords the audio thread plays: a copy of editedChordBank that
        takes its changes at block starts (takePublishedChords), and whose slot 24
        the control module's detection writes. */
    std::array<QNChordV1, numChordSlots> chordBank;
    /** The chord bank as the message thread edits, saves, loads and
        transposes it. */
    std::array<QNChordV1, numChordSlots> editedChordBank;
    /** Rebuilds a chord slot (0..24) of editedChordBank from its root (QNGRow::sChordRoot1 + slot), type
        (QNGRow::sChordType1 + slot) and position (QNGRow::sChordPos1 + slot) rows; a user chord or user voicing keeps its
        frets. Marks the chord bank file unsaved while processing is prepared
        and no state is applied, and hands the slot to the audio thread.
        Message thread (the rows' handlers run where the rows change). */
    void setChord (int slot);
    /** Hands the slots of mask (bit n = slot n) of editedChordBank to the
        audio thread's chordBank: at the next block start, or at once while
        processing was never prepared. Message thread. */
    void publishChords (juce::uint32 mask = (1u << numChordSlots) - 1);
    /** True when a published chord bank waits for the next block start. */
    bool hasPendingChords() const noexcept { return chordHandOff.isPending(); }
    /** Takes the latest published chords into chordBank. Audio thread, at the
        start of every callback. */
    void takePublishedChords() { chordHandOff.take (chordBank); }
    ///@}

    /** @name Strum patterns and chord bank files
        Every loader checks the whole document before it changes anything: a
        bad file leaves the slot or the bank as it was and the reason is
        returned (empty text = success). */
    ///@{
    /** The current chord bank file. */
    QNChordFile chordFile;
    /** The eight strum pattern slots. */
    std::array<QNSEQPattern, 8> patterns;
    /** The strum sequencer and the strummer (not owned; null until set). */
    QNSequencer* sequencer = nullptr;
    QNStrummer* strummer = nullptr;

    /** A new "Pattern" element of a slot; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createPatternXml (QNSEQPattern& pattern);
    /** Applies a "Pattern" element to the slot that "S-Pattern Index" names. */
    juce::String loadPatternFromXml (juce::XmlElement* root);
    /** The same, from a parsed view of the text. */
    juce::String loadPatternFromXml (const QNXmlView::Node& root);
    /** Reads a pattern into the slot "S-Pattern Index" names with read, then
        makes the sequencer follow it; read's reason when it refuses. */
    juce::String usePattern (const std::function<juce::String (QNSEQPattern&)>& read);
    /** Reads record's folder + "/" + name + ".strumseq" into the slot "S-Pattern Index" names; on success
        the slot takes the record's folder and name as well. */
    juce::String loadPattern (QNSEQPattern record);
    /** Writes a slot to its folder + "/" + name + ".strumseq" through a
        temporary file; the slot's saved mark is set only after the write. */
    juce::String savePattern (int slot);
    ///@}

    /** @name Riff */
    ///@{
    /** The riff being edited. */
    QNRiff riff;
    /** Folder and name of the default riff. */
    QNRiff defaultRiff;
    /** The riffer (not owned; null until set). */
    QNERiffer* riffer = nullptr;
    ///@}

    /** @name Play state kept beside the rows */
    ///@{
    /** Value of "Play Mode" while a riff plays. */
    float savedPlayMode = 0.0f;
    /** Value of "Auto Legato" while a riff plays. */
    float savedAutoLegato = 0.0f;
    /** Current articulation id (86 to 92); set by the processor. */
    std::atomic<int> articulation { 0 };
    /** The control module's hand position; set by the processor from "M-Capo". */
    std::atomic<int> position { 0 };
    /** The control module's pending key (-1 none); set by the processor. */
    std::atomic<int> ctrlModuleKey { -1 };
    /** The control module's flag that goes with ctrlModuleKey. */
    std::atomic<bool> ctrlModuleFlag { false };
    ///@}

private:
    QNGParameterList& list;
    QNChordBankHandOff chordHandOff;

    QNGLiveSettings (const QNGLiveSettings&) = delete;
    QNGLiveSettings& operator= (const QNGLiveSettings&) = delete;
};
