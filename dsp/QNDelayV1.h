#pragma once

#include "QNBuffer.h"
#include "QNWaveHistory.h"
#include "UntouchedZeroAllocator.h"

#include <array>
#include <atomic>
#include <vector>

/** One tempo-synchronised feedback line of the delay: a length of a number of
    note values at the host tempo, feedback of the unfiltered delayed sample,
    pan, volume and optional low-cut and high-cut filters on its output.

    Lengths count quarter notes: time = time factor x 4 x note length in whole
    notes x 60 / tempo, whatever the time signature. A tempo change keeps the
    stored echoes; a time-factor, note-value or rate change starts silent.

    Storage only grows, and only off the audio thread (growStorage). When a
    slower tempo asks for more than the storage holds, the line plays at its
    storage length until the owner has grown it. Storage is made of untouched
    zero pages: a line that never sounds costs no resident memory.

    Threading: the owner's audio thread, or the thread that prepares it while
    no audio runs; see QNDelayV1. */
class QNDelayCore
{
public:
    /** A channel's storage (see UntouchedZeroAllocator). */
    using Samples = std::vector<float, UntouchedZeroAllocator<float>>;

    QNDelayCore();

    /** Note lengths in whole notes, by note value 0..17, and their names. */
    static const double vecCoeffDelay_[18];
    static const char* const slapNames[18];

    /** New rate: filters redesigned, length recomputed, buffers silent (allocates when longer). */
    void setSampleRate (double fs);
    void initLowCutFilter() noexcept;
    void initHighCutFilter() noexcept;
    /** Tempo (truncated, 1..300); the denominator is kept for display only. Keeps the echoes. */
    void setBPM (double bpm, int denominator) noexcept;
    /** Time factor 1..8 and note value 0..17 (clamped); the line restarts silent. Off the audio thread. */
    void setTimeFactor (int factor);
    void setNoteValue (int value);
    /** Recomputes the length; clears the buffers when `clear` is set (storage that is
        still silent is left alone). Storage is grown here only when `mayAllocate`;
        otherwise the length is held at the storage. */
    void updateLength (bool clear, bool mayAllocate);
    /** The samples a line of the given time factor and note value holds at a tempo and rate. */
    static int lengthFor (int timeFactor, int noteValue, double tempo, float sampleRate) noexcept;

    /** True when the wanted length exceeds the storage. */
    bool needsStorage() const noexcept { return wantedLength > (int) left.size(); }
    /** The wanted length in samples. */
    int getWantedLength() const noexcept { return wantedLength; }
    /** Swaps in storage of at least the wanted length, keeping the stored samples
        (the caller allocated it and frees what comes back). */
    void adoptStorage (Samples& newLeft, Samples& newRight) noexcept;
    /** Silence in the used part of the buffers, position 0. */
    void clear() noexcept;

    void setFeedbackPercent (float percent) noexcept;
    void setPan (float value) noexcept;
    void setVolumeDb (float db) noexcept;

    /** One sample pair in, the wet pair out. */
    void process (float* l, float* r) noexcept
    {
        if (length <= 0 || (int) left.size() < length)
        {
            *l = *r = 0.0f;
            return;
        }
        holdsSound = true;
        const auto p = (size_t) position;
        float yL = left[p], yR = right[p];
        left[p] = feedback * yL + *l;
        right[p] = feedback * yR + *r;
        ++position;
        if (lowCutOn)
        {
            yL = lowCutL.run (yL, lowCut);
            yR = lowCutR.run (yR, lowCut);
        }
        if (highCutOn)
        {
            yL = highCutL.run (yL, highCut);
            yR = highCutR.run (yR, highCut);
        }
        *l = yL * panLeft * outputGain;
        *r = yR * panRight * outputGain;
        if (position >= length)
            position = 0;
    }

    /** Second-order coefficients (a0 = 1). */
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    /** Transposed direct form II state. */
    struct Tdf2
    {
        float s1 = 0.0f, s2 = 0.0f;
        float run (float x, const Coefficients& c) noexcept
        {
            const float y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    int position = 0;
    int length = 0;
    double tempo = 60.0;
    int denominator = 1;
    float delayTime = 0.0f;
    float feedback = 0.5f;
    float outputGain = 1.0f;
    Samples left, right;
    float sampleRate = 0.0f;
    float panLeft = 1.0f, panRight = 1.0f, pan = 0.0f;
    Tdf2 lowCutL, lowCutR, highCutL, highCutR;
    Coefficients lowCut, highCut;
    float highCutFrequency = 3000.0f, lowCutFrequency = 150.0f, feedbackPercent = 50.0f, volumeDb = 0.0f;
    int timeFactor = 2;
    int noteValue = 1;
    bool enabled = false, lowCutOn = false, highCutOn = false, activated = false;

private:
    int wantedLength = 0;
    /** False while the storage is known to be silent (nothing was processed
        since it was made or cleared): a restart then has nothing to clear. */
    bool holdsSound = false;
};

/** The delay page's meters: input, output (with the output gain as companion)
    and reverb send of both channels, 50 values per second.
    Threading: producer on the audio thread, rings read lock-free. */
class QNDelayHistory
{
public:
    QNDelayHistory();
    void updateHistoryStereo (float inL, float inR, float outL, float outR, float sendL, float sendR, float gain) noexcept;
    /** The same for n samples of each signal, all with one output gain: each
        value takes the peaks of the samples up to and including the one at
        which it falls due. */
    void updateHistoryStereo (const float* inL, const float* inR, const float* outL, const float* outR, const float* sendL,
                              const float* sendR, float gain, int n) noexcept;

    QNWaveHistory inputLeft, inputRight;
    QNWaveSend outputLeft, outputRight;
    QNWaveHistory sendLeft, sendRight;
    std::atomic<bool> historyEnabled { false };
};

/** The six-line delay of the effects rack. The active lines take the block
    (the right input 7 ms late when two or more are active); their sum goes to
    the rack output times gO and to the reverb times gS, both divided by the
    number of active lines.

    Threading: the lines, their flags and the offset line belong to the audio
    thread (the rack's block and the parameter hand-off), or to the thread that
    prepares the delay while no audio runs. The note value and the time
    factors come from other threads: they are handed over with the storage
    their lengths need (made on the calling thread) through atomics, and the
    audio thread takes both at its next block (applyPendingChanges); storage
    it lets go is freed by growStorage, off the audio thread. No lock is taken
    anywhere.

    The lines' storage stays out of resident memory until the delay first
    sounds: the audio thread then asks for it (takeStorageRequest), growStorage
    makes the lines' pages resident, and from then on new storage is made
    resident before it is handed over. */
class QNDelayV1
{
public:
    static constexpr int numLines = 6;

    QNDelayV1();
    ~QNDelayV1();

    /** Recounts the lines and sets both gain targets. Audio thread. */
    void updateInstanceNumber_() noexcept;
    /** The output level and reverb-send level in dB (nothing while the send lock is set). */
    void setOutputLevel (float db) noexcept;
    void setSendLevel (float db) noexcept;

    /** Re-rates the lines and the offset line. Preparation only (allocates). */
    void setSampleRate (double fs);
    /** Tempo for every line, keeping the echoes; true when a line now waits for
        longer storage. Audio thread. */
    bool setBPM (double bpm, int denominator) noexcept;
    /** True when a line waits for longer storage. Audio thread. */
    bool needsStorage() const noexcept;
    /** Makes the storage each line waits for and hands it over, frees what the
        audio thread let go, and makes the lines' storage resident once the delay
        has sounded. Off the audio thread. */
    void growStorage();
    /** Note value (all lines) or one line's time factor: the lines restart
        silent at the audio thread's next block, with storage made here. Off the
        audio thread. */
    void setNoteValue (int value);
    void setTimeFactor (int line, int factor);
    /** Takes the note value, time factors and storage handed over (processBlock
        does it first). Audio thread, or while none runs. */
    void applyPendingChanges() noexcept;
    /** True (once) when growStorage should run: a line waits for storage or the
        audio thread let storage go. Audio thread. */
    bool takeStorageRequest() noexcept { return storageRequested.exchange (false); }
    /** Silences every line and the offset line. Audio thread. */
    void clearLines() noexcept;

    /** The number of active lines (both activated and enabled). */
    int getActiveCount() const noexcept { return activeCount.load(); }

    /** The delay loop of a block (after applyPendingChanges): writes the wet sum
        times gO and times gS. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, float* sendL, float* sendR,
                       int n) noexcept;

    QNDelayHistory history;
    std::array<QNDelayCore, numLines> lines;
    std::array<QNDelayCore*, numLines> activeLines {};
    int numActiveLines = 0;
    float perLineGain = 0.0f;
    int activatedCount = 0;
    std::atomic<int> activeCount { 0 };
    std::atomic<bool> sendLock { false };
    float gO = 0.0f, gS = 0.0f;
    CircularBufferMono offsetLine { 44100.0f, 0.007f };
    float sampleRate = 0.0f;
    float outputLevel = -9.0f, sendLevel = -9.0f;

    /** The gain of a level: 10^(dB/20) in single precision, 0 at or below -100 dB. */
    static float gainOf (float db) noexcept;

private:
    /** Storage handed between the threads. */
    struct Storage
    {
        QNDelayCore::Samples left, right;
    };
    /** Makes the pages of a pair of channels resident (off the audio thread). */
    static void makeResident (float* left, float* right, size_t size) noexcept;
    /** Makes storage of at least `length` for a line unless it has that much (off the audio thread). */
    void offerStorage (int line, int length);
    /** Hands storage the audio thread let go to growStorage (audio thread). */
    void letGo (int line, Storage* storage) noexcept;
    /** What the other threads read of the lines (written by the audio thread). */
    void publish() noexcept;

    std::atomic<int> requestedNoteValue { -1 };
    std::array<std::atomic<int>, numLines> requestedFactors;
    std::array<std::atomic<Storage*>, numLines> offered {}, spent {};
    /** Storage let go that found the spent slot taken (audio thread). */
    std::array<Storage*, numLines> keptBack {};
    std::atomic<bool> storageRequested { false };
    /** Set by the audio thread when lines first sound: storage is kept resident from then on. */
    std::atomic<bool> keepResident { false };
    /** The lines as the other threads see them. */
    std::atomic<double> publishedTempo { 60.0 };
    std::atomic<float> publishedRate { 0.0f };
    std::array<std::atomic<int>, numLines> publishedFactors, publishedNotes, publishedWanted, publishedStorage;
    /** The lines' storage; each is published before its size, and storage only grows. */
    std::array<std::atomic<float*>, numLines> publishedLeft {}, publishedRight {};
};
