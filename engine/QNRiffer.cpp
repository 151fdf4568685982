/*
 * Plays a riff as a step sequencer that runs as a clock of the instrument, and passes editing and
 * MIDI export on to helper objects. Each hit reads the riff copy held by the hand-off, ends and
 * starts the notes of that step, and arms pooled clocks for whatever must happen between hits. The
 * riff being edited is a separate object; edits reach the playing copy when checkAndUpdateRiff
 * takes the newest snapshot. Changes of signature, quantize or tempo recompute the grid at once,
 * but touch the clock directly only while it is stopped. Otherwise they wait as a pending change,
 * and a pair of atomic flags keeps a start and an outside change from writing the clock together.
 */
#include "QNRiffer.h"

#include "QNAppInfo.h"
#include "QNAutoPitchWheel.h"
#include "QNControlModule.h"
#include "QNCtrlMsgDelay.h"
#include "QNInstrument.h"
#include "QNMidiEvent.h"
#include "QNPluginExtAPI.h"
#include "QNRiffEditContext.h"
#include "QNSharedTables.h"
#include "QNStrummer.h"
#include "QNUtility.h"

#include <cmath>

namespace
{
    /** Clocks built with every riffer; the audio thread never makes more. One pass of a riff needs at
        most 18 delays at once (per string one release inside its note, one legato release that fires a
        frame later and one slide inside its note) and 6 pitch wheels (one per bent note, inside it);
        the pools leave room for a riff restarted while the previous pass's delays still run. */
    constexpr int qnRifferDelayPoolSize = 64;
    constexpr int qnRifferPitchWheelPoolSize = 12;
    /** Bend points a pooled pitch wheel holds without allocating. */
    constexpr size_t qnRifferMaxPooledBendPoints = 64;

    inline int qnRifferMod (int value, int modulus) noexcept
    {
        // The C++ remainder keeps the sign of the value, so a negative one is moved up: -1 with
        // modulus 16 gives -1, then 15. The modulus must be positive.
        const int m = value % modulus;
        return m < 0 ? m + modulus : m;
    }
}

QNRiffer::QNRiffer (QNInstrument* inst, QNPluginExtAPI* pluginApi, QNRiff* editedRiff, const QNEngineRows& engineRows,
                    const int* openStrings, const int* channels)
    : openStringNotes (openStrings), channelMap (channels), riff (editedRiff), api (pluginApi),
      instrument (inst), rows (engineRows), vibratoClock (pluginApi, engineRows.vibratoWheel)
{
    // Root, type and position of the riff's strum chord never change; only its frets do.
    riffStrumChord.root = "C";
    riffStrumChord.type = "User";
    riffStrumChord.position = 0;

    // With no table from the caller the pointer is aimed at the riffer's own array, so later
    // lookups need no null check.
    if (openStringNotes == nullptr)
        openStringNotes = ownOpenStrings.data();

    if (channelMap == nullptr)
        channelMap = ownChannels.data();

    delayPool.reserve ((size_t) qnRifferDelayPoolSize);
    for (int i = 0; i < qnRifferDelayPoolSize; ++i)
        delayPool.push_back (std::make_unique<QNCtrlMsgDelay> (inst));

    pitchWheelPool.reserve ((size_t) qnRifferPitchWheelPoolSize);
    for (int i = 0; i < qnRifferPitchWheelPoolSize; ++i)
    {
        auto wheel = std::make_unique<QNAutoPitchWheel> (inst);
        // onHit stops copying points at this same count, so filling the wheel never makes the
        // vector grow on the audio thread.
        wheel->points.reserve (qnRifferMaxPooledBendPoints);
        pitchWheelPool.push_back (std::move (wheel));
    }

}

QNRiffer::~QNRiffer() = default;

//==============================================================================
void QNRiffer::setParameter (const QNEngineRows::Row& row, float value)
{
    // Without an API, or for a row that is none, the change is dropped, so callers need not test
    // for either.
    if (api != nullptr && ! row.row.isNone())
        api->setParameterFromAudio (row.row, value);
}

void QNRiffer::flag (int index)
{
    if (raiseUpdateFlag)
        raiseUpdateFlag (index);
}

void QNRiffer::sendMessage (QNCtrlMsg& msg)
{
    if (instrument != nullptr)
        instrument->deliver (msg);
}

void QNRiffer::sendMidi (uint8_t status, int key, int velocity)
{
    if (instrument == nullptr)
        return;

    QNMidiEvent event;
    event.numBytes = 3;
    event.status = status;
    event.channel = 0;
    // Clamped before the narrowing cast; a key of -3 would otherwise wrap to 253.
    event.data1 = (uint8_t) juce::jlimit (0, 127, key);
    event.data2 = (uint8_t) juce::jlimit (0, 127, velocity);
    event.frameOffset = -1;
    event.tailInt = -1;

    QNCtrlMsg msg;
    if (instrument->controlModule != nullptr)
        instrument->controlModule->processMidi (event, msg);

    msg.processed = true;
    instrument->deliver (msg);
}

void QNRiffer::sendKeySwitch (int key)
{
    // The note-off follows at once, so the key is only tapped and no release has to be scheduled.
    sendMidi (0x90, key, 80);
    sendMidi (0x80, key, 80);
}

int QNRiffer::shapedVelocity (int velocity, bool shape)
{
    if (! shape)
        return velocity;

    // Scales by a percentage first and then adds the random offset: 100 at 80 percent is 80 before
    // humanising. The lower limit is 1 because a MIDI note-on with velocity 0 counts as a
    // note-off.
    const int v = velocity * velocityProportion.load (std::memory_order_relaxed) / 100
                + QNUtility::randomOffset (velocityHumanise.load (std::memory_order_relaxed));
    return juce::jlimit (1, 127, v);
}

// Adds the interval of the natural harmonic at the fret to the open string's note, then drops an
// octave. With an open string of 40, fret 5 gives 40 + 24 - 12 = 52 and fret 12 gives 40. A fret
// outside the table adds nothing, so it gives 28.
int QNRiffer::getHarmonicNote (int string, int fret, int)
{
    int offset = 0;

    switch (fret)
    {
        case 3:  offset = 31; break;
        case 5:  offset = 24; break;
        case 7:  offset = 19; break;
        case 9:  offset = 28; break;
        case 12: offset = 12; break;
        default: break;
    }

    return openStringNotes[juce::jlimit (0, maxStrings - 1, string)] + offset - 12;
}

int QNRiffer::getNumArticulations() const
{
    return 1;
}

int QNRiffer::getNumFxTypes() const
{
    return 9;
}

bool QNRiffer::keySwitchReleasesVoices (int) const
{
    return false;
}

juce::String QNRiffer::getFxAcronym (int) const
{
    return {};
}

juce::String QNRiffer::getArticulationAcronym (int) const
{
    return {};
}

// Maps a lane to the index of its note list. The result is -1 for a lane the riff does not have,
// such as lane 5 with 4 strings, so callers must check the sign before indexing.
int QNRiffer::laneList (int lane, int strings) noexcept
{
    if (lane >= 0 && lane < strings && lane < maxStrings)
        return lane;

    if (lane == fxLane)
        return QNRiff::fxList;

    if (lane == chordLane)
        return QNRiff::chordList;

    return -1;
}

//==============================================================================
QNCtrlMsgDelay* QNRiffer::acquireDelay()
{
    for (auto& d : delayPool)
    {
        if (! d->active)
        {
            // Wipes what the clock carried in its last use. The clock is not marked as taken here,
            // so it must be armed before another one is acquired, or the same one may be returned
            // twice.
            d->actionId = -1;
            d->isMessage = true;
            d->message = QNCtrlMsg();
            d->event = QNMidiEvent();
            return d.get();
        }
    }

    // Every pooled clock is busy: the caller acts at once.
    return nullptr;
}

QNCtrlMsg QNRiffer::stringNoteOff (int string, const QNRiffNote& note) noexcept
{
    QNCtrlMsg m;
    m.type = QNCtrlMsg::noteOff;
    m.ext.string = string;
    m.ext.fret = note.fret;
    m.ext.velocity = note.offVelocity;
    m.ext.generated = true;
    return m;
}

// Returns a clock loaded with the note's release but not yet armed; the caller decides when it
// fires. A null result means the release has already been sent, so the caller has nothing left to
// do.
QNCtrlMsgDelay* QNRiffer::acquireStringRelease (int string, const QNRiffNote& note)
{
    auto* release = acquireDelay();
    if (release == nullptr)
    {
        // No clock left: the note ends now rather than never.
        auto off = stringNoteOff (string, note);
        sendMessage (off);
        return nullptr;
    }
    release->isMessage = true;
    release->message = stringNoteOff (string, note);
    return release;
}

QNAutoPitchWheel* QNRiffer::acquirePitchWheel()
{
    for (auto& w : pitchWheelPool)
        if (! w->active)
            return w.get();

    // Every wheel bends a sounding note: this one plays unbent.
    return nullptr;
}

void QNRiffer::armAndAppend (QNClock& clock, double u, double m, double s, bool immediate, bool follows)
{
    // A clock from a pool stays owned by the riffer; a one-off clock is deleted by the instrument.
    const bool deleteWhenDone = clock.autoDelete;
    // The riffer's own increment pointer is handed on, so the clock advances at the same rate as
    // the riff.
    clock.turnOn (u, m, increment, s, immediate, deleteWhenDone, follows);

    if (instrument != nullptr)
        instrument->addClock (&clock);
}

//==============================================================================
void QNRiffer::turnOn (double u, double m, const double* inc, double s, bool immediate, bool autoDel, bool follows)
{
    // The base call goes first because the start step and the shift below are applied on top of
    // the state it sets.
    QNClock::turnOn (u, m, inc, s, immediate, autoDel, follows);

    const int first = startStep.load (std::memory_order_relaxed);
    if (first != 0)
    {
        hits = first;
        // Places the clock where the start step falls: with s = 0, u = 1, m = 0.25 and a start
        // step of 4, the position is 1.0 and hits is 4.
        position = s + m * u * first;
    }

    // Setting the position back delays the first hit by ten increments, in the same way as onHit
    // delays a legato release.
    if (increment != nullptr)
        position -= 10.0 * *increment;

    playing = true;
    setParameter (rows.autoLegato, 0.0f);
    setParameter (rows.chordMode, 1.0f);
    chordModeOn = false;
    // A flag left from the previous run would make the first note on that string lose its key
    // switch.
    skipKeySwitch.fill (false);
}

void QNRiffer::turnOff()
{
    // Even when the clock is already off, the playing flag is cleared, because updateClock relies
    // on it to decide who may change the clock.
    if (! active)
    {
        playing = false;
        soundingStep = -1;
        return;
    }

    // A parameter change made while stopping may stop the clocks again.
    if (stopping)
        return;

    const juce::ScopedValueSetter<bool> stoppingNow (stopping, true);

    if (instrument != nullptr)
    {
        // The clocks go before the release message, so that neither vibrato nor a strum in
        // progress acts on the instrument after everything has been let go.
        instrument->removeClock (&vibratoClock);

        if (strummer != nullptr)
            instrument->removeClock (strummer);
    }

    QNCtrlMsg release;
    release.type = QNCtrlMsg::fastReleaseAll;
    sendMessage (release);

    sendKeySwitch (24);
    flag (6);
    setParameter (rows.strumToggle, 0.0f);
    setParameter (rows.chordMode, 0.0f);
    QNClock::turnOff();
    // Cleared only after the clock is off: once this is false, another thread may set the clock
    // directly through updateClock.
    playing = false;
    soundingStep = -1;
}

// Handles one step in a fixed order: FX notes, chord strum, string note-ons, string releases with
// legato keys, slide out, metronome, and last the swing of the next hit. String note-ons come
// before the releases because the release pass must know which frets have just been started.
bool QNRiffer::onHit()
{
    // Until a first riff copy has been taken there is nothing to read, and the hit is not counted.
    if (handOff.playing() == nullptr)
        return false;

    const QNRiff& r = *handOff.playing();
    const int total = totalSteps.load (std::memory_order_relaxed);
    const int n = (int) hits;

    // A grid without steps (an unusable riff or time signature) plays nothing.
    if (total < 1)
    {
        hits += 1.0;
        return false;
    }

    const int s = qnRifferMod (n, total);
    // The step before this one, wrapped around the riff: at hit 0 of 16 steps it is 15, so notes
    // ending on the last step are released as the riff loops.
    const int p = qnRifferMod (n - 1, total);
    soundingStep.store (s, std::memory_order_relaxed);
    const int strings = juce::jlimit (0, maxStrings, numStrings);

    // A note's end is inclusive, so it stops on the hit after it: end 3 stops at step 4. The
    // second test catches notes that reach past the grid. With 16 steps, a note from 14 to 17
    // never matches the previous step, so it is stopped at the wrap to step 0.
    auto endsNow = [s, p, total] (const QNRiffNote& note)
    {
        return note.end == p || (s == 0 && note.begin < total && note.end >= total);
    };

    // FX lane: note-offs before note-ons.
    for (const auto* note : r.noteLists[(size_t) QNRiff::fxList])
    {
        const int key = getFxNote (note->articulation);
        const int velocity = note->velocity & 0xff;

        if (endsNow (*note))
            sendMidi (0x80, key, velocity);

        if (s == note->begin)
            sendMidi (0x90, key, velocity);
    }

    // Chord lane.
    bool chordStarted = false;
    const auto& chords = r.noteLists[(size_t) QNRiff::chordList];

    auto chordCovering = [&chords] (int step) -> const QNRiffNote*
    {
        for (const auto* c : chords)
            if (c->begin <= step && step <= c->end)
                return c;
        return nullptr;
    };

    for (const auto* note : chords)
    {
        if (s == note->begin)
        {
            // The chord strummed is the first in the list that covers the step, not necessarily
            // the one beginning here. With chords at 0..7 and 4..7, in that order, step 4 strums
            // the first one again.
            if (const auto* c = chordCovering (s))
                startChordStrum (r, *c, s, p, n);
            chordStarted = true;
            break;
        }

        // The strum toggle goes off only when no other chord takes over at this step, and
        // chordModeOn keeps it from being sent twice.
        if (endsNow (*note) && chordCovering (s) == nullptr && chordModeOn)
        {
            setParameter (rows.strumToggle, 0.0f);
            chordModeOn = false;
        }
    }

    const double stepLength = multiplier;
    std::array<int, maxStrings> startedFret;
    startedFret.fill (-1);

    // String note-ons.
    if (! chordStarted)
    {
        bool first = true;

        for (int str = 0; str < strings; ++str)
        {
            for (const auto* note : r.noteLists[(size_t) str])
            {
                if (note->begin != s)
                    continue;

                // The flag is true only for the first note begun in this step, counted across all
                // strings.
                const int key = getArticulationKeyswitch (note->articulation, first, false);
                first = false;

                // There is one vibrato clock for all strings, so a new note takes it away from the
                // note that used it before.
                if (instrument != nullptr)
                    instrument->removeClock (&vibratoClock);

                // A legato note has already sent its key when it began; the next note on that
                // string skips its own switch so that it does not follow that key.
                if (key != -1 && ! skipKeySwitch[(size_t) str])
                    sendKeySwitch (key);

                QNCtrlMsg msg;
                msg.type = QNCtrlMsg::noteOn;
                msg.ext.string = str;
                msg.ext.fret = note->fret;
                msg.ext.velocity = shapedVelocity (note->velocity, active || exportHumanise.load());
                msg.ext.generated = true;

                // Both ends are included: steps 4 to 7 span 4.
                const double span = (double) (note->end - note->begin + 1);

                // With no wheel free this stays null, and followsBend is left unset along with the
                // curve.
                auto* wheel = note->bendType != 0 && ! note->bendPoints.empty() ? acquirePitchWheel() : nullptr;
                if (wheel != nullptr)
                {
                    msg.ext.followsBend = true;
                    wheel->points.clear();

                    for (const auto& point : note->bendPoints)
                    {
                        if (wheel->points.size() >= qnRifferMaxPooledBendPoints)
                            break;
                        wheel->points.push_back ({ point.position, point.value });
                    }

                    armAndAppend (*wheel, unit * span / 1200.0, stepLength, position, true, true);
                }

                if (note->vibrato > 0)
                {
                    msg.ext.followsMod = true;

                    setParameter (rows.vibratoWheel, (float) note->vibrato / 100.0f);

                    // The length is the sounding part of the span: 50 percent of 4 steps, with
                    // unit 1 and step length 0.25, is 50 * 4 * 0.25 * 0.01 = 0.5.
                    armAndAppend (vibratoClock, note->duration * span * unit * stepLength * 0.01, 1.0, position,
                                  true, true);
                }

                // Sent last, because the bend and vibrato branches above still set flags in this
                // message.
                sendMessage (msg);
                startedFret[(size_t) str] = note->fret;

                // A shortened note gets its release inside its span: 4 steps at 50 percent end
                // after 2. With any legato type the duration is ignored here and the note is
                // released when its span ends.
                if (note->duration < 100 && note->legato == 0)
                {
                    if (auto* release = acquireStringRelease (str, *note))
                        armAndAppend (*release, unit * (span * note->duration) / 100.0, stepLength, position, false,
                                      false);
                }

                // The skip holds for one note only; the legato pass below sets it again if this
                // note is legato too.
                skipKeySwitch[(size_t) str] = false;
            }
        }
    }

    // String note-offs and legato.
    const QNRiffNote* slideOut = nullptr;

    for (int str = 0; str < strings; ++str)
    {
        for (const auto* note : r.noteLists[(size_t) str])
        {
            // Shortened notes were given their release when they started, so sending another here
            // could cut a later note on the same fret.
            if (! endsNow (*note) || (note->duration < 100 && note->legato == 0))
                continue;

            // The release names string and fret, so it would silence a note just started on that
            // same fret. A new note on another fret does not hold the old one's release back.
            // Unstarted strings hold -1, which matches no fret.
            if (! chordStarted && startedFret[(size_t) str] == note->fret)
                continue;

            if (note->legato == 1)
            {
                // Released on the next frame, once the new note of the string has started.
                if (auto* release = acquireStringRelease (str, *note))
                {
                    armAndAppend (*release, 0.0, stepLength, position, true, false);

                    // A clock appended during a hit is ticked in the same frame; start it a frame
                    // and a half back so that it fires on the next frame.
                    if (increment != nullptr)
                        release->position -= 1.5 * *increment;
                }
            }
            else
            {
                QNCtrlMsg msg;
                msg.type = QNCtrlMsg::noteOff;
                msg.ext.string = str;
                msg.ext.fret = note->fret;
                msg.ext.velocity = note->offVelocity;
                msg.ext.generated = true;
                sendMessage (msg);
            }
        }

        // A pass of its own after the releases, so that the legato key goes out after the string's
        // note-on and any note-off sent directly. It also runs when a chord strum replaced the
        // note-ons.
        for (const auto* note : r.noteLists[(size_t) str])
        {
            if (note->begin != s)
                continue;

            if (note->legato == 1 || note->legato == 2)
            {
                sendMidi (0x90, note->legato == 1 ? 28 : 29, 80);
                skipKeySwitch[(size_t) str] = true;
            }
            else if (note->legato == 3 && slideOut == nullptr)
            {
                // One slide per step: the first found wins, which is the one on the lowest string
                // index.
                slideOut = note;
            }
        }
    }

    auto* slide = slideOut != nullptr ? acquireDelay() : nullptr;
    if (slideOut != nullptr && slide == nullptr)
    {
        // No clock left: the slide key goes now.
        sendMidi (0x90, 27, juce::jlimit (0, 127, slideOut->velocity));
    }
    else if (slide != nullptr)
    {
        slide->isMessage = false;
        slide->event.numBytes = 3;
        slide->event.status = 0x90;
        slide->event.data1 = 27;
        slide->event.data2 = (uint8_t) juce::jlimit (0, 127, slideOut->velocity);
        slide->event.frameOffset = -1;
        slide->event.tailInt = -1;
        const double span = (double) (slideOut->end - slideOut->begin + 1);
        // The slide fires at expPos percent of the span: 50 percent of 4 steps is 2 steps after
        // the note began.
        armAndAppend (*slide, unit * span * slideOut->expPos * 0.01, stepLength, position, false, true);
    }

    if (metronomeOn.load (std::memory_order_relaxed))
        playMetronome (n);

    flag (6);

    // Swing: the next hit moves by up to half the swing range in ticks.
    const int sw = juce::jlimit (0, 100, swing.load (std::memory_order_relaxed));
    const int ticks = stepTicks.load (std::memory_order_relaxed);
    const auto draw = QNUtility::nextRandom();
    // A swing of 20 draws 0..40, shifts it to -20..20 and halves it to -10..10 ticks. The modulus
    // is at least 1, so a swing of 0 is valid and gives no offset.
    const int jitter = ((int) (draw % (uint64_t) (2 * sw + 1)) - sw) / 2;
    // Converted from ticks to a fraction of a step: 10 ticks of 120 is about 0.083. Without a
    // usable step length there is no swing.
    hitOffset = ticks > 0 ? (double) jitter / (double) ticks : 0.0;

    hits += 1.0;
    return false;
}

// Strums a chord with the frets of the string notes that begin with it, after releasing what rings
// if the harmony changes. onHit skips its own string note-ons for the step, so the strummer alone
// sounds these notes.
void QNRiffer::startChordStrum (const QNRiff& r, const QNRiffNote& chord, int s, int p, int n)
{
    const auto& chords = r.noteLists[(size_t) QNRiff::chordList];
    const int strings = juce::jlimit (0, maxStrings, numStrings);

    auto firstCovering = [] (const juce::OwnedArray<QNRiffNote>& list, int step) -> const QNRiffNote*
    {
        for (const auto* note : list)
            if (note->begin <= step && step <= note->end)
                return note;
        return nullptr;
    };

    // Before the first hit nothing of the riff can be ringing. Later, everything is released if no
    // chord covered the previous step, or if some string holds different frets in the two steps; a
    // chord repeated with the same frets is strummed over the ringing strings.
    if (n >= 1)
    {
        bool release = firstCovering (chords, p) == nullptr;

        for (int str = 0; str < strings && ! release; ++str)
        {
            const auto& list = r.noteLists[(size_t) str];
            const auto* before = firstCovering (list, p);
            const auto* now = firstCovering (list, s);
            release = before != nullptr && now != nullptr && before->fret != now->fret;
        }

        if (release)
        {
            QNCtrlMsg msg;
            msg.type = QNCtrlMsg::fastReleaseAll;
            sendMessage (msg);
        }
    }

    setParameter (rows.strumToggle, 1.0f);
    chordModeOn = true;
    setParameter (rows.detectedChordType, (float) chord.chordType);

    const int key = getArticulationKeyswitch (chord.articulation, true, false);
    if (key != -1)
        sendKeySwitch (key);

    // The strummer plays a chord of its own for the riff: the chord it points at belongs to the
    // chord bank, which a riff must not change.
    for (int str = 0; str < QNChordV1::numStrings; ++str)
    {
        int fret = -1;

        if (str < strings)
        {
            for (const auto* note : r.noteLists[(size_t) str])
            {
                // Compared with the chord's own begin, not the current step, so an overlapping
                // chord strummed again keeps its original frets. Strings without such a note stay
                // at -1.
                if (note->begin == chord.begin)
                {
                    fret = note->fret;
                    break;
                }
            }
        }

        riffStrumChord.frets[str] = fret;
    }

    if (strummer != nullptr)
    {
        const bool muted = getArticulationAcronym (chord.articulation).contains ("PM");
        auto* bankChord = strummer->currentChord;
        // Swapped in only for the start call and put back right after it. The riff's chord is a
        // member, so it outlives the call.
        strummer->currentChord = &riffStrumChord;
        strummer->start (chord.direction ? QNStrummer::strumDown : QNStrummer::strumUp, muted, chord.velocity, true,
                         false, (double) chord.strumTime, (double) r.tempo, increment, position);
        strummer->currentChord = bankChord;
    }

    flag (chord.direction ? 2 : 3);
}

// Clicks on fixed steps of the measure, chosen by the number of steps, the quantize index and
// whether the signature is a triplet one.
void QNRiffer::playMetronome (int n)
{
    const int steps = measureSteps.load (std::memory_order_relaxed);
    if (steps < 1)
        return;

    const int q = quantize.load (std::memory_order_relaxed);
    int b = qnRifferMod (n, steps);

    // Finer grids are reduced to the grid of quantize 2 by halving, twice for index 0 and once for
    // 1; an odd value lies between its steps and never clicks. In a 32-step measure at index 0,
    // step 16 becomes 8, then 4, and clicks, while step 18 becomes 9 and is dropped.
    if (q <= 1)
    {
        for (int i = 0; i < 2 - q; ++i)
        {
            if ((b & 1) != 0)
                return;
            b /= 2;
        }
    }

    const bool triplet = QNRiff::isTripletSignature (timeSignature.load (std::memory_order_relaxed));
    auto isAnyOf = [b] (std::initializer_list<int> clicks)
    {
        for (int c : clicks)
            if (b == c)
                return true;
        return false;
    };

    bool click = false;

    // The order of the tests matters: 24 is also a multiple of 12, and both are multiples of 3, so
    // the special cases must come before the general ones.
    if (steps == 24 && triplet)
        click = q <= 2 ? isAnyOf ({ 6, 18 }) : (q == 3 && isAnyOf ({ 3, 9, 15, 21 }));
    else if (steps == 24)
        click = q <= 2 && b == 12;
    else if (steps == 28)
        click = q <= 2 ? isAnyOf ({ 4, 12, 20 }) : (q == 3 && isAnyOf ({ 2, 6, 10, 16, 20, 24 }));
    else if (steps % 12 == 0 && triplet)
        click = isAnyOf ({ 3, 9, 15, 21 });
    else if (steps == 12)
        click = q == 2 && b == 0;
    else if (steps % 3 == 0)
        click = q <= 2 ? isAnyOf ({ 6, 12 }) : (q == 3 && isAnyOf ({ 3, 6 }));
    else if (q <= 2)
        click = isAnyOf ({ 4, 12, 20, 28 });
    else if (q == 3)
    {
        // The pattern is repeated from the middle of the measure: with 32 steps the half is 16,
        // which adds clicks at 18, 22, 26 and 30.
        const int half = steps / 2;
        click = isAnyOf ({ 2, 6, 10, 14 }) || isAnyOf ({ half + 2, half + 6, half + 10, half + 14 });
    }

    if (click)
        sendMidi (0x90, getFxNote (1), metronomeVelocity.load (std::memory_order_relaxed));
}

//==============================================================================
void QNRiffer::recomputeGrid()
{
    const int ts = timeSignature.load();
    const int steps = QNRiff::stepsPerMeasure (ts);
    measureSteps = steps;
    // Without a riff the grid is one measure long. A signature with no steps, or a riff with no
    // measures, gives 0, which onHit treats as an unusable grid.
    totalSteps = steps * (riff != nullptr ? juce::jlimit (0, QNRiff::maxMeasures, riff->measures) : 1);
    stepTicks = QNRiff::stepTicksFor (ts, quantize.load());
}

void QNRiffer::rewind()
{
    // Length of a step in beats: 240 ticks at 960 per beat would be 0.25. stepTicks must therefore
    // be up to date before this runs.
    multiplier = (double) stepTicks.load() / (double) ticksPerBeat;

    // A running clock restarts from step 0 where it stands; rewinding it to beat 0 would make it
    // catch up with the host one step per frame.
    if (active)
    {
        start = position;
        hits = 0.0;
    }
    else
    {
        start = 0.0;
        position = 0.0;
        hits = 1.0;
    }

    hitOffset = 0.0;
}

// Restarts the clock on the current grid and, if asked, gives it a new unit, either at once or as
// a pending change. In the pending value bit 1 asks for the rewind and bit 2 for the new unit, so
// 3 means both.
void QNRiffer::updateClock (bool withUnit, double newUnit)
{
    // While the riff plays, the clock belongs to the audio thread: it takes the change at
    // the start of its next chunk (checkAndUpdateRiff).
    if (playing.load())
    {
        // Stored before the bits are raised, so whoever sees bit 2 also finds the unit that
        // belongs to it.
        if (withUnit)
            pendingUnit = newUnit;

        pendingClockChange.fetch_or (withUnit ? 3 : 1);
        return;
    }

    // Stopped: the audio thread does not tick the clock, unless it is starting it right now.
    clockSetOutside.store (true);
    // Each side raises its own flag before reading the other's: clockSetOutside here,
    // clockStarting in beginStart. With the default sequentially consistent order at least one of
    // them sees the other, so both cannot go on to write the clock. If both give way, the change
    // waits here and the start is refused there.
    if (clockStarting.load() || playing.load())
    {
        clockSetOutside.store (false);
        if (withUnit)
            pendingUnit = newUnit;
        pendingClockChange.fetch_or (withUnit ? 3 : 1);
        return;
    }

    // A change deferred while the riff played has not been taken yet: this one
    // takes it along (the audio thread leaves the clock alone meanwhile).
    const int deferred = pendingClockChange.exchange (0);
    rewind();

    // A unit passed now wins over a deferred one. A deferred rewind needs nothing more, as the
    // clock has just been rewound.
    if (withUnit)
        unit = newUnit;
    else if ((deferred & 2) != 0)
        unit = pendingUnit.load();
    clockSetOutside.store (false);
}

// True means the clock is claimed and endStart must follow. False means another thread is setting
// it; the claim has been withdrawn and the caller has to try again later.
bool QNRiffer::beginStart() noexcept
{
    clockStarting.store (true);
    if (! clockSetOutside.load())
        return true;
    clockStarting.store (false);
    return false;
}

void QNRiffer::applyPendingClockChange()
{
    // A plain load first, so that calls with nothing pending skip the hand-shake.
    if (pendingClockChange.load() == 0)
        return;

    // Stopped, another thread may be setting the clock right now (updateClock):
    // the change is taken under the same hand-shake as a start, or at a later
    // block. Inside a start the hand-shake is already held.
    const bool handShake = ! playing.load() && ! clockStarting.load();
    if (handShake && ! beginStart())
        return;

    // Read again with an exchange, because updateClock on another thread may have taken the change
    // between the first test and the hand-shake.
    if (const int change = pendingClockChange.exchange (0); change != 0)
    {
        rewind();

        if ((change & 2) != 0)
            unit = pendingUnit.load();
    }

    if (handShake)
        endStart();
}

void QNRiffer::setTimeSignature (int index)
{
    timeSignature = index;
    // Must come before updateClock, whose rewind derives the step length from the stepTicks set
    // here.
    recomputeGrid();
    updateClock (false, 0.0);
}

void QNRiffer::setQuantize (int quantizeIndex)
{
    quantize = quantizeIndex;
    recomputeGrid();
    updateClock (false, 0.0);
}

void QNRiffer::applySync (bool followHostTempo, double hostTempo)
{
    // A riff's own signature and quantize replace whatever was set before; without a riff the
    // current values stay.
    timeSignature = riff != nullptr ? riff->timeSignature : timeSignature.load();
    quantize = riff != nullptr ? riff->quantize : quantize.load();
    recomputeGrid();

    // The fallback also keeps a tempo of 0 or less out of the division below.
    const int riffTempo = riff != nullptr && riff->tempo > 0 ? riff->tempo : 120;
    // Following the host, a riff beat is one host beat. Otherwise the riff keeps its own tempo: at
    // a host tempo of 90 a riff of 120 gets 90 / 120 = 0.75 host beats per riff beat.
    updateClock (true, followHostTempo ? 1.0 : hostTempo / (double) riffTempo);
}

//==============================================================================
// The strum request in message 17: direction and palm mute in the two spare
// flags, velocity in the velocity, length in the first spare int, tempo in the
// first spare float, and the six frets (+ 1, five bits each) in the second
// spare int.
QNCtrlMsg QNRiffer::makeStrumMessage (const StrumRequest& request) noexcept
{
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::strumNow;
    msg.ext.auxFlag1 = request.downward;
    msg.ext.auxFlag2 = request.muted;
    msg.ext.velocity = request.velocity;
    msg.ext.auxInt1 = request.strumTimeMs;
    msg.ext.auxFloat1 = (float) request.tempoBeatsPerMs;
    int32_t packed = 0;
    // Adding 1 turns -1..30 into 0..31, which just fits five bits; six strings take 30 bits and
    // leave the sign bit clear. Fret 2 on string 1 becomes 3 << 5 = 96.
    for (int s = 0; s < maxStrings; ++s)
        packed |= (int32_t) (juce::jlimit (-1, 30, request.frets[(size_t) s]) + 1) << (5 * s);
    msg.ext.auxInt2 = packed;
    return msg;
}

// Undoes makeStrumMessage. For a message of another type it returns false and leaves the request
// untouched.
bool QNRiffer::readStrumMessage (const QNCtrlMsg& message, StrumRequest& request) noexcept
{
    if (message.type != QNCtrlMsg::strumNow)
        return false;
    request.downward = message.ext.auxFlag1;
    request.muted = message.ext.auxFlag2;
    request.velocity = message.ext.velocity;
    request.strumTimeMs = message.ext.auxInt1;
    request.tempoBeatsPerMs = (double) message.ext.auxFloat1;
    // Takes out five bits per string and removes the added 1: 96 >> 5 is 3, so string 1 gets fret
    // 2 back.
    for (int s = 0; s < maxStrings; ++s)
        request.frets[(size_t) s] = ((message.ext.auxInt2 >> (5 * s)) & 31) - 1;
    return true;
}

//==============================================================================
bool QNRiffer::notifyRiffChanged()
{
    // Hands over a new const copy, so later edits of the riff do not reach the one being played.
    // Without a riff nothing is handed over and the result is false.
    return riff != nullptr && editor.handOver (std::make_shared<const QNRiff> (*riff));
}

bool QNRiffer::notifyRiffChanged (std::shared_ptr<const QNRiff> snapshot)
{
    return riff != nullptr && editor.handOver (std::move (snapshot));
}

// To be called between hits on the audio thread: it may rewind the clock, send messages and
// replace the riff that onHit reads.
bool QNRiffer::checkAndUpdateRiff()
{
    applyPendingClockChange();

    // The stops of notes removed while they played.
    handOff.sendStops ([this] (const QNRiffHandOff::PendingStop& stop)
    {
        if (stop.isMidi)
            sendMidi (0x80, stop.key, stop.velocity);
        else
        {
            // A copy, because the stop is const here and sendMessage takes a message it may
            // change.
            QNCtrlMsg msg = stop.message;
            sendMessage (msg);
        }
    });

    // Taken last, so the stops of removed notes go out before anything of the new riff can play.
    return handOff.takeNewest();
}

// Returns a copy of the first note in list order that covers the step. When nothing matches, or
// the lane does not exist, a default note comes back and only the found flag tells the difference.
QNRiffNote QNRiffer::findNote (const QNRiff& r, int step, int lane, bool& found, int strings)
{
    found = false;
    const int list = laneList (lane, strings);

    if (list >= 0)
    {
        for (const auto* note : r.noteLists[(size_t) list])
        {
            if (note->begin <= step && step <= note->end)
            {
                found = true;
                return *note;
            }
        }
    }

    return {};
}

//==============================================================================
QNRiffNote* QNRiffer::addNote (int step, int lane, int fret, int velocity, bool applyChord)
{
    return editor.addNote (step, lane, fret, velocity, applyChord);
}

// Like the other editing calls around it, this passes straight to the editor object and keeps no
// state of its own in the riffer.
void QNRiffer::removeNote (int step, int lane, bool withStrings) { editor.removeNote (step, lane, withStrings); }
bool QNRiffer::removeNoteById (int lane, QNRiffNote::Id id, bool withStrings)
{
    return editor.removeNoteById (lane, id, withStrings);
}
void QNRiffer::setChord (QNRiffNote* chordNote, bool apply) { editor.setChord (chordNote, apply); }
void QNRiffer::copyNoteOnString (int step, int lane, int offset) { editor.copyNoteOnString (step, lane, offset); }
void QNRiffer::cutInterMeasureNote (int measure, int lane, bool keepOutside) { editor.cutInterMeasureNote (measure, lane, keepOutside); }
void QNRiffer::riffInital (bool notify) { editor.riffInital (notify); }
void QNRiffer::riffModified() { editor.riffModified(); }
bool QNRiffer::undo() { return editor.undo(); }
bool QNRiffer::redo() { return editor.redo(); }

//==============================================================================
bool QNRiffer::renderRiffTrack (juce::MidiMessageSequence& track) { return exporter.renderRiffTrack (track); }

void QNRiffer::exportNoteMidi (juce::MidiMessageSequence& track, QNRiffNote& note, int string, double keyTime,
                               double noteTime, double strumOffset, double offOffset, bool chordStart)
{
    exporter.exportNoteMidi (track, note, string, keyTime, noteTime, strumOffset, offOffset, chordStart);
}

// Returns the full path of the written file, or an empty string. lastExportError is filled only
// when writing fails, so an empty path with no error text means the render failed or gave no
// events.
juce::String QNRiffer::generateFile()
{
    lastExportError.clear();

    juce::MidiMessageSequence track;
    if (! renderRiffTrack (track) || track.getNumEvents() == 0)
        return {};

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    file.addTrack (track);

    const auto target = getExportFolder().getChildFile (exportFileName (riff->name));
    juce::String error;

    if (! writeMidiFile (file, target, error))
    {
        lastExportError = error;
        return {};
    }

    return target.getFullPathName();
}

juce::File QNRiffer::getExportFolder() const
{
    // Only names the folder and does not create it. Without app info it lies under the system's
    // temporary directory.
    const juce::File maker = appInfo != nullptr ? juce::File (appInfo->getQNPath())
                                                : juce::File::getSpecialLocation (juce::File::tempDirectory);
    return maker.getChildFile ("Temp Mid Riff");
}

juce::String QNRiffer::exportFileName (const juce::String& riffName)
{
    // Asterisks at the end of the name are cut before it is made into a file name, so "Solo*" is
    // passed on as "Solo".
    return safeFileName (riffName.trimCharactersAtEnd ("*"), "Riff") + ".mid";
}
