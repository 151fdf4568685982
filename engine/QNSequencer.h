#pragma once

#include "QNClock.h"
#include "QNFileExporter.h"
#include "QNSEQPattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QNAppInfo;
class QNInstrument;
class QNPluginController;

/** The strum sequencer: plays the selected strum pattern in a loop as live
    strum-mode key presses (so that a held chord is strummed in rhythm), in time
    with the host or at the pattern's own tempo, and renders one cycle of the
    pattern as a MIDI file for a drag to the host. One clock unit is one step.

    The eight pattern slots belong to the parameter table and to the message
    thread. Edits reach the audio thread only as private copies: the message
    thread copies a slot (notifyPatternChanged) into a lock-free ring of 20
    positions; the audio thread takes the copies (checkAndUpdatePattern, also
    called before the grid rule reads a pattern) and keeps the newest copy of
    every slot, so that switching slots on the audio thread needs no copy and no
    allocation. The references the audio thread lets go of travel back through
    a second ring and are dropped by the message thread, so copies are freed
    there.

    Threading:
    - onHit, turnOn, turnOff, checkAndUpdatePattern, applyGrid and the clock
      fields: audio thread (QNInstrument::startClock arms it there).
      applyGrid may also run on the message thread while
      the sequencer is not in the clock list (start-up).
    - notifyPatternChanged, generateFile, getEditedPattern, setPatternSlots:
      message thread.
    - the grid fields, editedSlot, swing: atomics, read on any thread (the
      export reads the grid on the message thread).
    - leadInKeys: behind leadInLock, any thread. */
class QNSequencer : public QNClock, public QNFileExporter
{
public:
    /** Number of pattern slots. */
    static constexpr int numSlots = 8;
    /** Positions of the hand-off ring. */
    static constexpr int fifoSize = 20;
    /** Most lead-in keys kept. */
    static constexpr int maxLeadInKeys = 48;
    /** Ticks per beat of the step grid and of the exported file. */
    static constexpr int ticksPerBeat = 960;

    explicit QNSequencer (QNInstrument* instrument = nullptr);
    ~QNSequencer() override;

    /** As QNClock::turnOn; then the position moves ten frames before start, so
        the first step falls ten frames after it. */
    void turnOn (double unit, double multiplier, const double* increment, double start, bool immediate,
                 bool autoDelete, bool followsHost) override;
    /** Releases every note (type 4) and stops the clock. */
    void turnOff() override;
    /** Plays one step; never finishes by itself. */
    bool onHit() override;
    /** Writes one cycle of the edited pattern as a MIDI file into the maker
        folder's "Temp Mid Strum"; the path, or empty when there is nothing to
        write or the write failed (lastExportError says why). */
    juce::String generateFile() override;

    //==============================================================================
    /** Points the sequencer at the parameter table's eight pattern slots. */
    void setPatternSlots (QNSEQPattern* slots) noexcept { patternSlots = slots; }
    /** The slot selected by "S-Pattern Index", or null before setPatternSlots. Message thread. */
    QNSEQPattern* getEditedPattern() const noexcept;
    /** One of the eight slots (clamped to 0..7), or null before setPatternSlots. Message thread. */
    QNSEQPattern* getPattern (int slot) const noexcept;
    /** Hands a copy of the edited slot to the audio thread; dropped when the ring is full. */
    void notifyPatternChanged();
    /** Hands a copy of one slot to the audio thread; false when it was dropped. */
    bool notifyPatternChanged (int slot);
    /** Takes every copy waiting in the ring; the newest copy of the edited slot
        becomes the playing pattern. Audio thread, start of every chunk. */
    void checkAndUpdatePattern();
    /** The pattern the audio thread plays (null until the first hand-off). Audio thread. */
    const QNSEQPattern* getPlayingPattern() const noexcept { return playingPattern.get(); }
    /** The newest copy of a slot that the audio thread holds (null when none). Audio thread. */
    const QNSEQPattern* getSlotCopy (int slot) const noexcept;

    /** The grid rule: time signature ts (0..10; any other index counts as 16 steps
        of the straight grid) and quantize q (clamped to 0..6) give the step
        length and the steps per cycle; the clock multiplier becomes step ticks /
        960 and the clock is rewound. */
    void applyGrid (int timeSignatureIndex, int quantizeIndex) noexcept;
    /** The steps per cycle of time signature ts: the six grids the sequencer
        plays (0..5), 16 for any other index. */
    static int stepsPerCycleFor (int timeSignatureIndex) noexcept;
    /** Restarts the cycle at the clock's current position: the next step (step
        1) falls one step length from now. */
    void rewind() noexcept;
    /** The clock unit for a host tempo: 1 when following the host, else host tempo /
        the pattern's tempo; divided by the tempo factor of tempo mode 0, 1, 2 (1, 2,
        0.5). A pattern without a usable tempo gives an infinite unit (no step is
        ever reached). */
    static double unitFor (bool followsHostTempo, double hostBpm, int patternBpm, int tempoMode) noexcept;

    /** Replaces the lead-in keys (at most maxLeadInKeys are kept). Any thread. */
    void setLeadInKeys (const int* keys, int count) noexcept;
    /** A copy of the lead-in keys. */
    std::vector<int> getLeadInKeys() const;

    //==============================================================================
    /** Time-signature index of the grid. */
    std::atomic<int> timeSignatureIndex { 2 };
    /** Quantize index of the grid. */
    std::atomic<int> quantizeIndex { 2 };
    /** Length of one step in ticks of 960 per beat. */
    std::atomic<int> stepTicks { 240 };
    /** Steps before the pattern repeats. */
    std::atomic<int> stepsPerCycle { 16 };
    /** ± ticks of random timing per step (0..100). */
    std::atomic<int> swing { 0 };
    /** Slot index of the edited pattern (0..7). */
    std::atomic<int> editedSlot { 0 };
    /** Where the messages go. */
    QNInstrument* instrument = nullptr;
    /** The maker folder for exports. */
    QNAppInfo* appInfo = nullptr;
    /** Raised after every step and stop for the strum page's play position; the
        page clears it. */
    std::atomic<bool> positionChanged { false };
    /** The step that sounds now (0 .. steps per cycle - 1), -1 while stopped.
        Written by the audio thread at every step; the grid's highlight reads it. */
    std::atomic<int> playingStep { -1 };
    /** Tells the open editor that the play position moved (update flag 5); may be null. */
    QNPluginController* controller = nullptr;
    /** Why the last export wrote nothing (empty after a successful export). Message thread. */
    juce::String lastExportError;

private:
    struct Handoff
    {
        std::shared_ptr<const QNSEQPattern> pattern;
        int slot = 0;
    };

    void sendKey (int key, int velocity, bool on);
    /** Audio thread: hands a reference it lets go of to the message thread. */
    void retire (std::shared_ptr<const QNSEQPattern> old) noexcept;
    /** Message thread: drops the references the audio thread let go of. */
    void collectRetired() noexcept;

    QNSEQPattern* patternSlots = nullptr;
    std::shared_ptr<const QNSEQPattern> playingPattern;
    std::array<std::shared_ptr<const QNSEQPattern>, numSlots> slotCopies;
    juce::AbstractFifo patternFifo { fifoSize };
    std::array<Handoff, fifoSize> ring;
    /** Copies the audio thread no longer uses, on their way back to be freed. */
    static constexpr int retiredSize = 64;
    juce::AbstractFifo retiredFifo { retiredSize };
    std::array<std::shared_ptr<const QNSEQPattern>, retiredSize> retired;

    mutable juce::SpinLock leadInLock;
    std::array<int, maxLeadInKeys> leadInKeys {};
    int numLeadInKeys = 0;

    JUCE_DECLARE_NON_COPYABLE (QNSequencer)
};
