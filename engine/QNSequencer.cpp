/*
 * Steps a looping pattern through the same MIDI entry path as pressed keys and renders one cycle
 * of it to a file. An edited slot is copied by notifyPatternChanged, picked up by
 * checkAndUpdatePattern as playingPattern and read by onHit at each clock hit; references given up
 * on the way go through retire and are dropped by collectRetired. applyGrid sets the step length
 * and cycle that onHit and generateFile share. The export reads the message thread's slot
 * directly, so it does not depend on a hand-off having reached the audio thread.
 */
#include "QNSequencer.h"

#include "QNAppInfo.h"
#include "QNControlModule.h"
#include "QNInstrument.h"
#include "QNPluginController.h"
#include "QNSharedTables.h"
#include "QNUtility.h"

#include <cmath>
#include <limits>

QNSequencer::QNSequencer (QNInstrument* inst) : instrument (inst) {}

QNSequencer::~QNSequencer()
{
    collectRetired();
}

//==============================================================================
void QNSequencer::turnOn (double u, double m, const double* inc, double s, bool immediate, bool autoDel, bool follows)
{
    QNClock::turnOn (u, m, inc, s, immediate, autoDel, follows);
    // This must follow the base call because it replaces the position. With s = 8.0 and *inc =
    // 0.02 the position becomes 7.8; a null inc leaves it as the base class set it.
    if (inc != nullptr)
        position = s - 10.0 * *inc;
}

void QNSequencer::turnOff()
{
    // Notes still held have their offs in later steps that will not be played, so they are all
    // released here.
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::releaseAll;
    if (instrument != nullptr)
        instrument->deliver (msg);
    active = false;
    playingStep.store (-1, std::memory_order_relaxed);
    positionChanged.store (true, std::memory_order_relaxed);
    if (controller != nullptr)
        controller->raiseUpdateFlag (QNPluginController::flagPatternGrid);
}

void QNSequencer::sendKey (int key, int velocity, bool on)
{
    if (instrument == nullptr)
        return;

    QNMidiEvent event;
    event.numBytes = 3;
    event.status = on ? 0x90 : 0x80;
    // The strum-mode keys stand for themselves whatever channel they carry; the
    // first channel keeps them apart from the string channels of MIDI guitar mode.
    event.channel = 0;
    event.data1 = (uint8_t) (key & 0xff);
    event.data2 = (uint8_t) (velocity & 0xff);
    event.frameOffset = -1;
    event.tailInt = -1;

    QNCtrlMsg msg;
    if (instrument->controlModule != nullptr)
        instrument->controlModule->processMidi (event, msg);
    instrument->convertMessageToMidi (msg);
    instrument->audioModule.configVoices (msg);
}

bool QNSequencer::onHit()
{
    const auto pattern = playingPattern; // keeps the copy alive through the step
    if (pattern == nullptr)
        return false;

    const int S = juce::jmax (1, stepsPerCycle.load (std::memory_order_relaxed));
    // hits keeps growing across cycles and only the remainder picks the column. With S = 16, step
    // 17 releases the notes whose end is 0 and starts those whose begin is 1, so a note sounds
    // through its end step. A note with end 20 has no matching column and is cut at the wrap, when
    // s % S is 0.
    const int s = (int) hits;

    // Offs before ons, each in pattern order. C++'s remainder has the sign of the
    // dividend, so (s - 1) % S is -1 on the first step and matches no real end.
    for (const auto& n : pattern->notes)
        if (n.end == (s - 1) % S || (n.end >= S && n.begin < S && s % S == 0))
            sendKey (n.note, n.velocity, false);
    for (const auto& n : pattern->notes)
        if (n.begin == s % S)
            sendKey (n.note, n.velocity, true);

    playingStep.store (s % S, std::memory_order_relaxed);
    positionChanged.store (true, std::memory_order_relaxed);
    if (controller != nullptr)
        controller->raiseUpdateFlag (QNPluginController::flagPatternGrid);

    const int w = swing.load (std::memory_order_relaxed);
    // The offset is a fraction of a step: 24 ticks of a 240-tick step give 0.1. It is redrawn for
    // each step and kept out of hits, so the random timing does not add up to drift.
    hitOffset = (double) QNUtility::randomOffset (w) / (double) juce::jmax (1, stepTicks.load (std::memory_order_relaxed));
    hits += 1.0;
    return false;
}

//==============================================================================
QNSEQPattern* QNSequencer::getEditedPattern() const noexcept
{
    if (patternSlots == nullptr)
        return nullptr;
    return patternSlots + juce::jlimit (0, numSlots - 1, editedSlot.load (std::memory_order_relaxed));
}

QNSEQPattern* QNSequencer::getPattern (int slot) const noexcept
{
    return patternSlots != nullptr ? patternSlots + juce::jlimit (0, numSlots - 1, slot) : nullptr;
}

void QNSequencer::notifyPatternChanged()
{
    notifyPatternChanged (editedSlot.load (std::memory_order_relaxed));
}

bool QNSequencer::notifyPatternChanged (int slot)
{
    if (patternSlots == nullptr || slot < 0 || slot >= numSlots)
        return false;

    // Apart from the destructor, only this call empties the return ring, so references wait there
    // until the next hand-off.
    collectRetired();
    auto copy = std::make_shared<const QNSEQPattern> (patternSlots[slot]);
    int start1, size1, start2, size2;
    // AbstractFifo keeps one position free, so at most 19 copies can wait. On a full ring the new
    // copy is discarded, but the edit itself stays in patternSlots and can be handed over again.
    patternFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return false;

    // The slot's previous occupant (a copy the audio thread has finished with)
    // is released here, on the message thread.
    auto& entry = ring[(size_t) (size1 > 0 ? start1 : start2)];
    entry.pattern = std::move (copy);
    entry.slot = slot;
    patternFifo.finishedWrite (1);
    return true;
}

void QNSequencer::checkAndUpdatePattern()
{
    const int ready = patternFifo.getNumReady();
    if (ready <= 0)
        return;

    int start1, size1, start2, size2;
    patternFifo.prepareToRead (ready, start1, size1, start2, size2);
    auto take = [this] (int start, int size)
    {
        // Entries come oldest first, so when one slot waits twice the later copy replaces the
        // earlier one.
        for (int i = start; i < start + size; ++i)
        {
            const auto& entry = ring[(size_t) i];
            // A shared-pointer copy only counts a reference; the ring keeps its own
            // reference until the message thread reuses the position.
            auto& held = slotCopies[(size_t) entry.slot];
            // Moving out of held empties it, so the assignment below has no old reference to drop
            // on the audio thread.
            retire (std::move (held));
            held = entry.pattern;
        }
    };
    take (start1, size1);
    take (start2, size2);
    patternFifo.finishedRead (size1 + size2);

    // slotCopies and playingPattern hold separate references to one copy, so replacing the playing
    // slot sends two references back. Equal pointers mean that slot got nothing new, and playback
    // keeps its copy.
    const auto& current = slotCopies[(size_t) juce::jlimit (0, numSlots - 1, editedSlot.load (std::memory_order_relaxed))];
    if (current != nullptr && current != playingPattern)
    {
        retire (std::move (playingPattern));
        playingPattern = current;
    }
}

void QNSequencer::retire (std::shared_ptr<const QNSEQPattern> old) noexcept
{
    if (old == nullptr)
        return;
    int start1, size1, start2, size2;
    retiredFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return; // the message thread is far behind: the reference goes here
    // collectRetired resets a position before giving it back, so this assignment overwrites an
    // empty pointer and frees nothing.
    retired[(size_t) (size1 > 0 ? start1 : start2)] = std::move (old);
    retiredFifo.finishedWrite (1);
}

void QNSequencer::collectRetired() noexcept
{
    const int ready = retiredFifo.getNumReady();
    if (ready <= 0)
        return;
    int start1, size1, start2, size2;
    retiredFifo.prepareToRead (ready, start1, size1, start2, size2);
    for (int i = start1; i < start1 + size1; ++i)
        retired[(size_t) i].reset();
    for (int i = start2; i < start2 + size2; ++i)
        retired[(size_t) i].reset();
    retiredFifo.finishedRead (size1 + size2);
}

const QNSEQPattern* QNSequencer::getSlotCopy (int slot) const noexcept
{
    if (slot < 0 || slot >= numSlots)
        return nullptr;
    return slotCopies[(size_t) slot].get();
}

//==============================================================================
int QNSequencer::stepsPerCycleFor (int ts) noexcept
{
    // The order follows TIME_SIGNATURES. The counts fill one bar at 1/16 for the straight grids
    // (4/4: 16 steps of 240 ticks are 4 beats) and at 1/8 for the triplet ones (3/4Tri: 9 steps of
    // 320 ticks are 3 beats).
    static constexpr int stepsBySignature[] = { 8, 12, 16, 12, 12, 9 };
    return ts >= 0 && ts < 6 ? stepsBySignature[ts] : 16;
}

void QNSequencer::applyGrid (int ts, int q) noexcept
{
    q = juce::jlimit (0, 6, q);
    const bool validSignature = ts >= 0 && ts < (int) TIME_SIGNATURES().size();
    const bool triplet = validSignature && TIME_SIGNATURES()[(size_t) ts].contains ("Tri");

    timeSignatureIndex = ts;
    quantizeIndex = q;
    // Each quantize index doubles the step: 60 ticks at index 0, 240 at index 2, 3840 at index 6.
    // Triplet steps are two thirds as long, so 1/8 gives 320 instead of 480. The clamp on q above
    // keeps the shift in range.
    stepTicks = (triplet ? 40 : 60) << q;
    stepsPerCycle = stepsPerCycleFor (ts);

    multiplier = (double) stepTicks.load() / (double) ticksPerBeat;
    rewind();
}

void QNSequencer::rewind() noexcept
{
    // The cycle restarts from where the clock stands. Rewinding to beat 0 would
    // make a clock that follows a playing host catch up on every step since the
    // start of the song, one step per frame.
    start = position;
    hitOffset = 0.0;
    hits = 1.0;
}

double QNSequencer::unitFor (bool followsHostTempo, double hostBpm, int patternBpm, int tempoMode) noexcept
{
    // A host at 120 covers two beats while a pattern at 60 covers one, so the unit is 2.0; tempo
    // mode 1 halves it to 1.0 and mode 2 doubles it to 4.0.
    static constexpr double tempoFactors[] = { 1.0, 2.0, 0.5 };
    const double factor = tempoFactors[juce::jlimit (0, 2, tempoMode)];
    if (followsHostTempo)
        return 1.0 / factor;
    if (patternBpm <= 0)
        return std::numeric_limits<double>::infinity();
    return hostBpm / (double) patternBpm / factor;
}

//==============================================================================
void QNSequencer::setLeadInKeys (const int* keys, int count) noexcept
{
    const juce::SpinLock::ScopedLockType lock (leadInLock);
    // Surplus keys are cut off and a negative count clears the list. Old values past numLeadInKeys
    // stay in the array but are not handed out.
    numLeadInKeys = juce::jlimit (0, maxLeadInKeys, count);
    for (int i = 0; i < numLeadInKeys; ++i)
        leadInKeys[(size_t) i] = keys[i];
}

std::vector<int> QNSequencer::getLeadInKeys() const
{
    std::array<int, maxLeadInKeys> copy;
    int count = 0;
    {
        const juce::SpinLock::ScopedLockType lock (leadInLock);
        // Only a fixed-size copy happens under the spin lock; the vector allocates after it is
        // released, so another thread never spins through an allocation.
        copy = leadInKeys;
        count = numLeadInKeys;
    }
    return std::vector<int> (copy.begin(), copy.begin() + count);
}

//==============================================================================
juce::String QNSequencer::generateFile()
{
    lastExportError.clear();

    const int S = juce::jmax (1, stepsPerCycle.load());
    const int ticks = juce::jmax (1, stepTicks.load());
    const int w = swing.load();

    juce::MidiMessageSequence track;
    for (int key : getLeadInKeys())
    {
        track.addEvent (juce::MidiMessage::noteOn (1, key & 0x7f, (juce::uint8) 80), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, key & 0x7f, (juce::uint8) 80), 60.0);
    }

    const auto* pattern = getEditedPattern();
    // f is the offset of the coming column and N that of the current one, so a note ending just
    // before the next column stops one tick ahead of it. With 240 ticks and f = 10, a note over
    // steps 0 to 3 ends at 4 * 240 + 10 - 1 = 969, and a column at step 4 starts at 970. New
    // offsets are drawn only after columns where a note began.
    int f = QNUtility::randomOffset (w);
    int N = 0;
    if (pattern != nullptr && ! pattern->notes.empty())
    {
        for (int o = 0; o < S; ++o)
        {
            bool began = false;
            for (const auto& n : pattern->notes)
            {
                if (n.begin != o)
                    continue;
                began = true;
                const int key = n.note & 0x7f;
                const auto velocity = (juce::uint8) juce::jmin (127, n.velocity & 0xff);
                // Step 0 starts at tick 1 to stay behind the lead-in note-ons at tick 0.
                const int onTick = o == 0 ? 1 : o * ticks + N;
                // A note whose end lies before its begin (or a swing wider than
                // the step) still stops after it starts.
                const int offTick = juce::jmax (onTick, juce::jmin (n.end + 1, S) * ticks + f - 1);
                track.addEvent (juce::MidiMessage::noteOn (1, key, velocity), onTick);
                track.addEvent (juce::MidiMessage::noteOff (1, key, velocity), offTick);
            }
            if (began)
            {
                N = f;
                f = QNUtility::randomOffset (w);
            }
        }
    }

    // Here lastExportError is still empty, which tells an empty pattern from a failed write.
    // Lead-in keys alone are enough to produce a file.
    if (track.getNumEvents() == 0)
        return {};

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    file.addTrack (track);

    if (appInfo == nullptr)
    {
        lastExportError = "no export folder";
        return {};
    }
    const juce::File folder (appInfo->getQNPath() + "/" + "Temp Mid Strum");
    const auto target = exportTarget (folder, pattern != nullptr ? pattern->name : juce::String(), ".mid", "Pattern");
    if (! writeMidiFile (file, target, lastExportError))
        return {};
    return target.getFullPathName();
}
