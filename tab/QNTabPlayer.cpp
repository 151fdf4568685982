/*
 * Plays a tab song as a clock measured in host beats and hands its notes to the instrument. A
 * loaded song is posted to a hand-off, adopted from there by replaceSong, and played by tick,
 * which runs the effect clocks first and then calls onHit when a beat is due. onHit starts the
 * beat, ends the previous one, lets advance choose the next through repeats and endings, and
 * schedules it. The flag jumped is shared by nearly all of this: it marks nextBeat as a chosen
 * target rather than the continuation of lastBeat. Position and chord reach other threads only as
 * packed atomic words.
 */
#include "QNTabPlayer.h"

#include "QNControlModule.h"
#include "QNInstrument.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNPluginExtAPI.h"
#include "QNStrummer.h"
#include "QNTabLoader.h"
#include "QNTabMidiExport.h"
#include "QNUtility.h"

#include <algorithm>
#include <cmath>
#include <thread>

QNTabPlayer::QNTabPlayer (QNInstrument* inst, QNPluginExtAPI* a, QNParameterList* p, const Rows& r)
    : instrument (inst), api (a), parameters (p), rows (r)
{
    // The stroke chord starts with -1 on each string, so no fret is set before a beat fills it.
    strokeChord.root = "C";
    strokeChord.type = "User";
    strokeChord.position = 0;
    for (auto& f : strokeChord.frets)
        f = -1;
    // Two beats per second at 44100 frames per second, that is 120 bpm; used as the step when no
    // parameter list supplies one.
    fallbackIncrement = 2.0 / 44100.0;
}

// Every song lives in the hand-off, which frees them.
QNTabPlayer::~QNTabPlayer() = default;

//==============================================================================
// Loading

const QNTabSong* QNTabPlayer::getLoadedSong() const noexcept
{
    const auto* loaded = songs.latest();
    return loaded != nullptr ? loaded->song.get() : nullptr;
}

uint32_t QNTabPlayer::getLoadedGeneration() const noexcept
{
    const auto* loaded = songs.latest();
    return loaded != nullptr ? loaded->generation : 0u;
}

// Puts the whole place into one word so that a single atomic store publishes it: generation in
// bits 48 to 63, the jump flag in bit 47, measure in 24 to 46 and beat in 0 to 23.
uint64_t QNTabPlayer::Place::pack() const noexcept
{
    // Values are stored plus one, so -1 becomes 0 and measure 4 becomes 5. A value that does not
    // fit its field is also stored as 0 and reads back as -1, instead of spilling into the
    // neighbouring field.
    const auto field = [] (int v, int bits) -> uint64_t {
        const int64_t shifted = (int64_t) v + 1;
        return shifted >= 0 && shifted < ((int64_t) 1 << bits) ? (uint64_t) shifted : 0u;
    };
    return ((uint64_t) (generation & 0xffffu) << 48) | ((uint64_t) (jumpPending ? 1 : 0) << 47) | (field (measure, 23) << 24)
           | field (beat, 24);
}

QNTabPlayer::Place QNTabPlayer::Place::unpack (uint64_t w) noexcept
{
    Place p;
    p.generation = (uint32_t) (w >> 48) & 0xffffu;
    p.jumpPending = ((w >> 47) & 1u) != 0;
    p.measure = (int) ((w >> 24) & 0x7fffffu) - 1;
    p.beat = (int) (w & 0xffffffu) - 1;
    return p;
}

// Each number takes one byte, stored plus one: 0 to 254 survive the round trip, and anything else
// becomes 0, which unpack returns as -1.
uint32_t QNTabPlayer::ChordNumbers::pack() const noexcept
{
    const auto field = [] (int v) -> uint32_t { return v >= 0 && v < 0xff ? (uint32_t) (v + 1) : 0u; };
    return field (root) << 16 | field (type) << 8 | field (position);
}

QNTabPlayer::ChordNumbers QNTabPlayer::ChordNumbers::unpack (uint32_t w) noexcept
{
    ChordNumbers c;
    c.root = (int) ((w >> 16) & 0xffu) - 1;
    c.type = (int) ((w >> 8) & 0xffu) - 1;
    c.position = (int) (w & 0xffu) - 1;
    return c;
}

void QNTabPlayer::publishStrummerChord() noexcept
{
    // Without a strummer or a current chord, the defaults of HeldChord are what gets published.
    HeldChord next;
    if (strummer != nullptr && strummer->currentChord != nullptr)
    {
        const auto& chord = *strummer->currentChord;
        next.held = true;
        next.numbers.root = chord.getRootIndex();
        next.numbers.type = chord.getTypeIndex();
        next.numbers.position = chord.position;
        std::copy (std::begin (chord.frets), std::end (chord.frets), next.frets.begin());
    }

    // An unchanged chord leaves the sequence count alone, so readers are not made to retry for
    // nothing. The comparison uses the packed numbers, the form in which readers receive them.
    const auto& last = lastPublishedChord;
    if (next.held == last.held && next.frets == last.frets && next.numbers.pack() == last.numbers.pack())
        return;

    // A sequence lock without fences: the odd count is stored before the words,
    // whose release stores keep it ahead of them; a reader loads the words with
    // acquire, so a word from this publication shows it the odd count, or the
    // even one after it, when it looks again.
    const auto sequence = chordSequence.load (std::memory_order_relaxed);
    chordSequence.store (sequence + 1, std::memory_order_relaxed);
    publishedHeld.store (next.held, std::memory_order_release);
    for (size_t s = 0; s < next.frets.size(); ++s)
        publishedFrets[s].store (next.frets[s], std::memory_order_release);
    publishedChord.store (next.numbers.pack(), std::memory_order_release);
    // The even count goes out last with release order: a reader that sees it with acquire also
    // sees the words stored before it.
    chordSequence.store (sequence + 2, std::memory_order_release);
    lastPublishedChord = next;
}

// Retries until the count is even and the same before and after the words were read, so frets of
// one chord never mix with numbers of another. It may yield its thread while a publication is
// under way.
QNTabPlayer::HeldChord QNTabPlayer::getPublishedStrummerChord() const noexcept
{
    for (;;)
    {
        const auto before = chordSequence.load (std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            HeldChord chord;
            chord.held = publishedHeld.load (std::memory_order_acquire);
            for (size_t s = 0; s < chord.frets.size(); ++s)
                chord.frets[s] = publishedFrets[s].load (std::memory_order_acquire);
            chord.numbers = ChordNumbers::unpack (publishedChord.load (std::memory_order_acquire));
            // Relaxed order is enough here, since the acquire loads above cannot move below this
            // second look at the count.
            if (chordSequence.load (std::memory_order_relaxed) == before)
                return chord;
        }
        std::this_thread::yield();
    }
}

int QNTabPlayer::getLoadedTrackIndex() const noexcept
{
    const auto* loaded = songs.latest();
    return loaded != nullptr ? loaded->firstTrack : -1;
}

bool QNTabPlayer::load (const juce::String& path) { return load (path, Resume {}); }

// Describes where playback stands so that a reload can go on there. The published place may still
// belong to an earlier song than the one loaded last; the generations then differ and the default
// Resume is returned.
QNTabPlayer::Resume QNTabPlayer::getResume() const noexcept
{
    Resume r;
    const auto place = getPublishedPlace();
    if (place.generation == 0 || place.generation != getLoadedGeneration())
        return r;
    r.measure = place.measure;
    // The counters are read after the place because raisePosition stores them before it. Both
    // halves carry the count plus one, hence the subtraction.
    const auto counters = publishedCounters.load (std::memory_order_acquire);
    r.repeatCount = (int) (counters >> 16) - 1;
    r.endingCount = (int) (counters & 0xffffu) - 1;
    return r;
}

bool QNTabPlayer::load (const juce::String& path, Resume resume)
{
    songs.collect();

    // juce::File expects an absolute path, so an empty or relative one is refused before a File is
    // made from it.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        lastError = "The tab file " + path.quoted() + " cannot be opened.";
        return false;
    }

    // The loader reads regular files only, without blocking: it says why anything else is refused.
    auto result = QNTabLoader::loadFile (juce::File (path));
    if (! result.wasOk())
    {
        lastError = result.error.isNotEmpty() ? result.error : juce::String ("The tab file could not be read.");
        return false;
    }
    return loadSong (std::move (result.song), resume);
}

bool QNTabPlayer::loadSong (std::unique_ptr<QNTabSong> newSong) { return loadSong (std::move (newSong), Resume {}); }

// Checks the song and posts it for the audio side to adopt. When it fails, nothing is posted and
// the song loaded before stays in place, with the reason in lastError.
bool QNTabPlayer::loadSong (std::unique_ptr<QNTabSong> newSong, Resume resume)
{
    songs.collect();
    int first = newSong != nullptr ? QNTabLoader::findPlayableTrack (*newSong) : -1;
    if (first < 0)
    {
        lastError = "The tab has no track that can be played (six strings, with notes).";
        return false;
    }

    LoadedSong entry;
    entry.song = std::move (newSong);
    // The resume track replaces the first playable one only when this song has it and it can be
    // played, because the new song may have fewer tracks than the old.
    if (resume.track >= 0 && resume.track < (int) entry.song->tracks.size() && entry.song->tracks[(size_t) resume.track].isPlayable())
        first = resume.track;
    entry.firstTrack = first;
    const auto& measures = entry.song->tracks[(size_t) first].measures;
    // The measure is checked against the chosen track and must hold beats. The repeat and ending
    // counts are taken only together with it, as they mean nothing at another place.
    if (resume.measure >= 0 && resume.measure < (int) measures.size() && ! measures[(size_t) resume.measure].beats.empty())
    {
        entry.startMeasure = resume.measure;
        entry.repeatCount = resume.repeatCount;
        entry.endingCount = resume.endingCount;
    }
    // Runs from 1 to 65535 and then back to 1: 65535 % 65535 + 1 is 1. It therefore fits the 16
    // bits of a packed place and never becomes 0, which stands for no song.
    loadCount = loadCount % 0xffffu + 1u;
    entry.generation = loadCount;
    // A song that waited and was never taken is replaced and freed: nobody else holds it.
    songs.post (std::move (entry));
    lastError.clear();
    return true;
}

bool QNTabPlayer::adoptPendingSong()
{
    // The song let go of goes back to the loading side once its notes are ended.
    return songs.take ([this] (LoadedSong& next, LoadedSong*) noexcept { replaceSong (&next); });
}

void QNTabPlayer::replaceSong (LoadedSong* next)
{
    // The old beat's notes must end before the pointers change, because lastBeat and the effect
    // clocks still refer to the old song here.
    const bool wasPlaying = active;
    if (wasPlaying)
        endEngineState (true);

    current = next;
    song = next->song.get();
    trackIndex = next->firstTrack;
    track = &song->tracks[(size_t) trackIndex];
    measureIndex = 0;
    beatIndex = 0;
    repeatCount = endingCount = 0;
    if (next->startMeasure >= 0)
    {
        measureIndex = next->startMeasure;
        repeatCount = next->repeatCount;
        endingCount = next->endingCount;
    }
    // Has to come before the beats[0] below, which needs a measure that is not empty.
    skipEmptyMeasures();
    nextBeat = &track->measures[(size_t) measureIndex].beats[0];
    lastBeat = nullptr;
    lastMeasureIndex = lastBeatIndex = -1;
    // Marks the first beat as a target, so onHit does not try to end a previous beat that belonged
    // to the old song.
    jumped = true;

    if (wasPlaying)
    {
        // Goes on at the new song's first beat from where the clock stands.
        start = position;
        // With no hits counted, the due time equals the current position, so the new song's first
        // beat falls on the next tick. The unit is taken anew because the song's tempo may differ.
        hits = 0.0;
        hitOffset = 0.0;
        unit = currentUnit();
        retune();
    }
    raisePosition();
}

// Switches tracks within the song, keeping the current measure where the new track has it and
// starting at that measure's first beat. The repeat counts stay. A track that cannot be played is
// refused and changes nothing.
bool QNTabPlayer::selectTrack (int k)
{
    if (song == nullptr || k < 0 || k >= (int) song->tracks.size() || ! song->tracks[(size_t) k].isPlayable())
        return false;

    const bool wasPlaying = active;
    // Sounding notes are ended only on a real change of track. With a jump pending, the last beat
    // is not ended again.
    if (wasPlaying && k != trackIndex)
        endEngineState (! jumped);

    trackIndex = k;
    track = &song->tracks[(size_t) k];
    if (measureIndex < 0 || measureIndex >= (int) track->measures.size())
        measureIndex = 0;
    beatIndex = 0;
    skipEmptyMeasures();
    nextBeat = &track->measures[(size_t) measureIndex].beats[0];
    jumped = true;
    if (wasPlaying)
        retune();
    return true;
}

//==============================================================================
// Parameters

float QNTabPlayer::param (QNParamRow row) const
{
    return ! row.isNone() && parameters != nullptr ? parameters->getParameter (row) : 0.0f;
}

void QNTabPlayer::setParam (QNParamRow row, float value)
{
    if (! row.isNone() && api != nullptr)
        api->setParameterFromAudio (row, value);
}

float QNTabPlayer::normalisedValue (QNParamRow row, float x) const
{
    if (row.isNone() || parameters == nullptr)
        return 0.0f;
    if (auto* p = parameters->getParam (row))
    {
        const float v = p->min + x * (p->max - p->min);
        return p->kind == QNParam::kindInt ? std::round (v) : v;
    }
    return 0.0f;
}

void QNTabPlayer::setPitchBend (double value)
{
    setParam (rows.pitchBend, (float) juce::jlimit (-1.0, 1.0, value));
}

void QNTabPlayer::setVibratoWheel (double value)
{
    setParam (rows.vibratoWheel, (float) juce::jlimit (0.0, 1.0, value));
}

// Length of one tab quarter note in host beats. With sync on, it is one beat. Otherwise the tab
// keeps its own tempo: at host tempo 120 and tab tempo 90 a quarter lasts 120 / 90 = 1.33 host
// beats.
double QNTabPlayer::currentUnit() const
{
    if (param (rows.sync) > 0.5f || parameters == nullptr)
        return 1.0;
    const int tempo = song != nullptr ? song->getPlaybackTempo() : 120;
    return parameters->bpm.load() / tempo;
}

// Replaces six of the tab's dynamic steps by rounder values; others, such as 95, pass through
// unchanged.
int QNTabPlayer::remapVelocity (int v) noexcept
{
    switch (v)
    {
        case 31: return 30;
        case 47: return 50;
        case 63: return 60;
        case 79: return 80;
        case 111: return 110;
        case 127: return 125;
        default: return v;
    }
}

// Scales first and varies afterwards, so the random range is not scaled: 79 becomes 80, at 50
// percent 40, then the offset is added. The lower limit is 1 because a MIDI note-on with velocity
// 0 counts as a note-off.
int QNTabPlayer::humanise (int v) const
{
    const int h = (int) (remapVelocity (v) * (param (rows.velocityProportion) / 100.0));
    const int g = (int) param (rows.velocityHumanise);
    return juce::jlimit (1, 127, h + QNUtility::randomOffset (g));
}

// Triplet feel lengthens the first beat of a pair and shortens the second without changing their
// sum: two beats of 240 ticks become 360 and 120, still 480 together.
double QNTabPlayer::beatTicks (const QNTabBeat& b) noexcept
{
    const double feel = b.tripletFeelRole == 1 ? 1.5 : (b.tripletFeelRole == 2 ? 0.5 : 1.0);
    return b.getDuration().getTicks() * feel;
}

// The next beat in written order, ignoring repeats and endings. It looks no further than the
// following measure and returns null when that one is empty or absent.
const QNTabBeat* QNTabPlayer::beatAfter (int m, int b) const noexcept
{
    if (track == nullptr || m < 0 || m >= (int) track->measures.size())
        return nullptr;
    const auto& beats = track->measures[(size_t) m].beats;
    if (b + 1 < (int) beats.size())
        return &beats[(size_t) b + 1];
    if (m + 1 < (int) track->measures.size() && ! track->measures[(size_t) m + 1].beats.empty())
        return &track->measures[(size_t) m + 1].beats.front();
    return nullptr;
}

// Length in quarter notes, including the following beat when that has tied notes. Only one beat
// ahead is looked at, so a longer chain of ties is not added up.
double QNTabPlayer::spanOf (const QNTabBeat& b, int m, int i) const noexcept
{
    double d = beatTicks (b) / ticksPerQuarter;
    if (auto* after = beatAfter (m, i); after != nullptr && after->notesTied != 0)
        d += beatTicks (*after) / ticksPerQuarter;
    return d;
}

//==============================================================================
// Engine paths

void QNTabPlayer::sendNote (int type, int string, int tabFret, int velocity, int group)
{
    if (instrument == nullptr || ! validString (string))
        return;
    QNCtrlMsg m;
    m.type = type;
    m.ext.string = slotOf (string);
    // Tab frets count from the capo, so fret 2 with a capo value of 3 is sent as 5.
    m.ext.fret = capo() + tabFret;
    // A negative velocity leaves the message's own default, as the note-offs do by passing -1.
    if (velocity >= 0)
        m.ext.velocity = velocity;
    m.ext.group = group;
    m.ext.generated = true;
    instrument->deliver (m);
}

void QNTabPlayer::sendType (int type)
{
    if (instrument == nullptr)
        return;
    QNCtrlMsg m;
    m.type = type;
    instrument->deliver (m);
}

void QNTabPlayer::sendKey (int key, bool on, int velocity)
{
    if (instrument == nullptr || instrument->controlModule == nullptr)
        return;
    // Builds a three-byte MIDI note and passes it through the control module, so a key switch
    // takes the same steps as a key arriving as a MIDI event. The order of the three calls
    // matters: each one uses the message the previous one worked on.
    QNMidiEvent e;
    e.numBytes = 3;
    e.status = on ? 0x90 : 0x80;
    e.channel = 0;
    e.data1 = (uint8_t) juce::jlimit (0, 127, key);
    e.data2 = (uint8_t) juce::jlimit (0, 127, velocity);
    e.frameOffset = -1;
    e.tailWord = 0;
    e.tailInt = -1;
    QNCtrlMsg m;
    instrument->controlModule->processMidi (e, m);
    instrument->convertMessageToMidi (m);
    instrument->audioModule.configVoices (m);
}

void QNTabPlayer::raisePosition()
{
    cursorMeasure.store (lastMeasureIndex, std::memory_order_relaxed);
    cursorBeat.store (lastBeatIndex, std::memory_order_relaxed);
    Place place;
    place.generation = current != nullptr ? current->generation : 0u;
    place.jumpPending = jumped;
    // While a jump is pending, the target is published instead of the last beat, so the display
    // and getResume show where playback will go on.
    place.measure = jumped ? measureIndex : lastMeasureIndex;
    place.beat = jumped ? beatIndex : lastBeatIndex;
    const auto counter = [] (int v) { return (uint32_t) juce::jlimit (0, 0xffff, v + 1); };
    // The counters are stored first and the place afterwards with release order, so a reader that
    // acquires the place finds counters at least as recent as it.
    publishedCounters.store (counter (repeatCount) << 16 | counter (endingCount), std::memory_order_relaxed);
    publishedPlace.store (place.pack(), std::memory_order_release);
    if (raiseUpdateFlag)
        raiseUpdateFlag (flagPosition);
}

//==============================================================================
// Effect clocks

void QNTabPlayer::arm (QNTabModule& m, double unitQuarters)
{
    // Anchored at the player's own position: the clock keeps its timing when
    // the host position moves both along.
    const double* inc = increment != nullptr ? increment : &fallbackIncrement;
    // The length is given in tab quarter notes and converted to host beats: a quarter of a note at
    // unit 1.33 lasts 0.33 beats.
    m.QNClock::turnOn (unitQuarters * unit, 1.0, inc, position, false, false, true);
    modules[(size_t) numModules++] = &m;
}

// Closes the gap so that the remaining clocks keep their order. Index i then holds the next clock,
// so a loop going forwards must not step on after a release.
void QNTabPlayer::releaseModule (int i)
{
    auto* m = modules[(size_t) i];
    m->QNClock::turnOff();
    m->taken = false;
    for (int j = i; j + 1 < numModules; ++j)
        modules[(size_t) j] = modules[(size_t) j + 1];
    --numModules;
}

void QNTabPlayer::clearModules()
{
    // Releasing from the back means no entry has to be moved.
    while (numModules > 0)
        releaseModule (numModules - 1);
}

QNTabModule::Note QNTabPlayer::noteFields (const QNTabNote& n) noexcept
{
    QNTabModule::Note f;
    f.string = n.string;
    f.fret = n.fret;
    f.velocity = n.velocity;
    // The type counts only when the slide flag is set; otherwise 6, no slide, keeps the note
    // module from acting on a leftover type.
    f.slideType = n.effect.slide ? n.effect.slideType : 6;
    f.vibrato = n.effect.vibrato;
    f.bend = n.effect.bend;
    f.grace = n.effect.grace;
    f.graceTransition = n.effect.graceTransition;
    f.trillFret = n.effect.trillFret;
    // This points into the song itself, so the fields must not be used once the song is gone.
    f.points = &n.effect.bendPoints;
    return f;
}

//==============================================================================
// Clock

bool QNTabPlayer::tick()
{
    // The effect clocks run before the player's own hit, so one that is due in the same frame
    // still acts before the next beat begins. They also run when the player itself is not active.
    for (int i = 0; i < numModules;)
    {
        auto* m = modules[(size_t) i];
        if (m->tick() || ! m->active)
            releaseModule (i);
        else
            ++i;
    }

    if (! active || increment == nullptr)
        return false;
    position += *increment;
    // The due time is counted from start rather than from the previous hit: with start 8, unit 1
    // and 2.5 hits the beat falls at 10.5. Rounding in single steps therefore does not shift later
    // beats.
    if (position >= (hits + hitOffset) * multiplier * unit + start)
        return onHit();
    return false;
}

int QNTabPlayer::quietFrames (int limit) const
{
    // The smallest answer wins, because skipping more frames than any one clock allows would miss
    // its hit. A player that is not active sets no limit.
    int frames = limit;
    if (active)
        frames = std::min (frames, QNTabModule::quietFramesOf (*this, limit));
    for (int i = 0; i < numModules; ++i)
        frames = std::min (frames, modules[(size_t) i]->quietFrames (limit));
    return frames;
}

void QNTabPlayer::setPpqStart (double hostBeats)
{
    for (int i = 0; i < numModules; ++i)
        modules[(size_t) i]->setPpqStart (hostBeats);

    if (! followsHost)
        return;
    // A host position that moved away from the clock in either direction
    // re-anchors it there: the next hit keeps its distance instead of every
    // frame firing a beat until the clock catches up.
    if (std::abs (position - hostBeats) > 0.1f)
        start += hostBeats - position;
    // Smaller differences move the position alone and leave the due time, so slight drift is
    // corrected towards the host. After a move from 10 to 20, a beat due at 10.5 is due at 20.5.
    position = hostBeats;
}

void QNTabPlayer::turnOn (double u, double m, const double* inc, double s, bool immediate, bool autoDel, bool follows)
{
    if (active)
        return;
    QNClock::turnOn (u, m, inc, s, immediate, autoDel, follows);

    // After a stop, nextBeat already points past the beat that was cut off. Stepping back to
    // lastBeat plays that one again, and marking it as a jump keeps onHit from ending it first.
    if (! jumped && lastBeat != nullptr)
    {
        measureIndex = lastMeasureIndex;
        beatIndex = lastBeatIndex;
        nextBeat = lastBeat;
        jumped = true;
    }

    setParam (rows.playMode, 0.0f);
    setParam (rows.autoLegato, 0.0f);
    // The bend range opens to its maximum for the bends of the tab; turnOff sets it back to a
    // tenth of the way up its range.
    setParam (rows.bendRange, normalisedValue (rows.bendRange, 1.0f));
    setParam (rows.autoModulation, 0.0f);
    setParam (rows.chordMode, 1.0f);
    retune();
}

// Silences everything the player started, for a stop or a change of track or song. The last beat
// is ended first, while its data is still valid. The strummer's clock and the effect clocks go
// too, as they could otherwise sound notes later.
void QNTabPlayer::endEngineState (bool endLastBeat)
{
    if (endLastBeat && lastBeat != nullptr)
        beatPlayer.beatOff();
    if (strummer != nullptr && strummer->active && instrument != nullptr)
        instrument->removeClock (strummer);
    sendType (QNCtrlMsg::fastReleaseAll);
    clearModules();
    // Pressing the sustain key and letting it go leaves it released, whatever state a brush stroke
    // left it in.
    sendKey (keySustain, true, 80);
    sendKey (keySustain, false, 80);
    for (auto& e : stringEffects)
        e = {};
    for (auto& r : ringingNotes)
        r.clear();
}

void QNTabPlayer::turnOff()
{
    if (! active)
        return;
    endEngineState (! jumped);

    setParam (rows.bendRange, normalisedValue (rows.bendRange, 0.1f));
    // Half of the range is the middle of the wheel, so a bend that was cut off does not stay.
    setParam (rows.pitchBend, normalisedValue (rows.pitchBend, 0.5f));
    setParam (rows.vibratoWheel, 0.0f);
    setParam (rows.autoLegato, 1.0f);
    setParam (rows.chordMode, 0.0f);
    setParam (rows.strumToggle, 0.0f);
    active = false;
    restoreTuners();
}

// Gives each string's tuner value in semitones relative to openStringNotes, whose order is the
// reverse of the track's. Values from -2 to 0 can be set; 1 marks a string whose tuning is out of
// reach, which retune then skips.
std::array<int, 6> QNTabPlayer::tunerValues (const QNTabTrack& t) noexcept
{
    std::array<int, 6> result { 1, 1, 1, 1, 1, 1 };
    const int n = std::min (6, (int) t.strings.size());
    std::array<int, 6> d {};
    int low = 0, high = -1000;
    for (int i = 0; i < n; ++i)
    {
        d[(size_t) i] = t.strings[(size_t) i].tuning - openStringNotes[5 - i];
        low = std::min (low, d[(size_t) i]);
        high = std::max (high, d[(size_t) i]);
    }
    // A tuning that goes three or more semitones down is taken relative to its highest string.
    // Offsets of -2 on five strings and -4 on the lowest give a shift of -2, leaving 0 on five and
    // -2 on the lowest.
    const int shift = low <= -3 ? high : 0;
    for (int i = 0; i < n; ++i)
    {
        const int v = d[(size_t) i] - shift;
        if (v >= -2 && v <= 0)
            result[(size_t) i] = v;
    }
    return result;
}

void QNTabPlayer::retune()
{
    if (track == nullptr || rows.stringTuners.count == 0)
        return;
    const auto values = tunerValues (*track);
    for (int i = 0; i < 6; ++i)
        if (values[(size_t) i] <= 0)
            setParam (rows.stringTuners[5 - i], (float) values[(size_t) i]);
}

void QNTabPlayer::restoreTuners()
{
    if (rows.stringTuners.count == 0)
        return;
    for (int i = 0; i < 6; ++i)
        setParam (rows.stringTuners[i], 0.0f);
}

bool QNTabPlayer::startPlaying (double hostBeat)
{
    if (song == nullptr)
        return false;
    if (active)
        return true;
    setParam (rows.patternPlay, 0.0f);
    setParam (rows.riffPlay, 0.0f);
    // The clock keeps the pointer and reads the step on every tick, so a change of host tempo acts
    // at once.
    const double* inc = parameters != nullptr ? &parameters->beatsPerFrame : &fallbackIncrement;
    turnOn (currentUnit(), 1.0, inc, hostBeat, true, false, true);
    if (instrument != nullptr)
    {
        // Armed already: the request only lists the player (once).
        QNInstrument::ClockStart how;
        how.unit = unit;
        how.multiplier = multiplier;
        how.increment = increment;
        how.start = start;
        instrument->startClock (this, how);
    }
    return true;
}

// With an instrument, the clock must leave its list; without one there is no list, and the player
// is turned off directly.
void QNTabPlayer::stopPlaying()
{
    if (active && instrument != nullptr)
        instrument->removeClock (this);
    else if (active)
        turnOff();
}

void QNTabPlayer::setSync (bool)
{
    // The argument is not read: currentUnit looks at the sync row, which must already hold the new
    // value.
    const double newUnit = currentUnit();
    if (active && unit > 0.0)
    {
        // The time to the next hit, in tab quarter notes, stays; the clock counts on from here.
        const double due = (hits + hitOffset) * multiplier * unit + start;
        // If half a quarter remains and the unit goes from 1 to 1.33, the next beat comes after
        // 0.67 host beats. An overdue beat counts as due now instead of giving a negative
        // distance.
        const double remaining = std::max (0.0, (due - position) / (multiplier * unit));
        start = position;
        hits = remaining;
        hitOffset = 0.0;
    }
    unit = newUnit;
}

bool QNTabPlayer::measureHasMarker (int m)
{
    if (song == nullptr || m < 0 || m >= (int) song->measureHeaders.size())
        return false;
    // A marker of a single character counts as none.
    return song->measureHeaders[(size_t) m].marker.length() > 1;
}

bool QNTabPlayer::jumpToBeat (int measure, int beat)
{
    // The casts turn negative indices into very large ones, so one comparison checks both ends.
    if (song == nullptr || track == nullptr || (unsigned) measure >= track->measures.size()
        || (unsigned) beat >= track->measures[(size_t) measure].beats.size())
        return false;

    if (active)
    {
        // Unit and increment are kept from before the stop, so the restarted clock runs at the
        // same speed from the host's position.
        const double u = unit;
        const auto* inc = increment;
        turnOff();
        jumped = true; // the jump target, not the last beat, plays next
        turnOn (u, 1.0, inc, parameters != nullptr ? parameters->ppqPosition.load() : position, true, false, true);
    }
    measureIndex = measure;
    beatIndex = beat;
    nextBeat = &track->measures[(size_t) measure].beats[(size_t) beat];
    jumped = true;
    // The start of the song and a repeat opening begin a fresh round of repeats; a jump to any
    // other place keeps the counts.
    if ((measure == 0 && beat == 0) || track->measures[(size_t) measure].header.repeatOpen)
        repeatCount = endingCount = 0;
    raisePosition();
    return true;
}

// Plays the due beat and schedules the one after it. Returning true ends the clock.
bool QNTabPlayer::onHit()
{
    if (track == nullptr || nextBeat == nullptr)
        return true;

    if (beatIndex == 0 && ! jumped)
    {
        // Reaching the first measure with both counts at zero and no jump means the track has run
        // out and wrapped. A repeat that leads back to the first measure has a count of at least 1
        // and plays on.
        if (measureIndex == 0 && param (rows.loop) < 0.5f && repeatCount == 0 && endingCount == 0)
        {
            turnOff();
            // Set after turnOff, which needs the old value to end the last beat. The next start
            // then begins with the first beat instead of repeating the last.
            jumped = true;
            setParam (rows.tabPlay, 0.0f);
            raisePosition();
            return true;
        }
        for (int slot = 0; slot < 6; ++slot)
        {
            auto& ring = ringingNotes[(size_t) slot];
            // At a new measure, ringing strings are ended unless a later tie continues the note.
            // Slot 0 is string 6, slot 5 string 1.
            if (! ring.empty() && ! ring.first()->tieOrigin)
            {
                sendNote (QNCtrlMsg::noteOff, 6 - slot, ring.first()->fret, -1, -1);
                ring.clear();
            }
        }
    }

    // The new beat starts before the old one ends, and both calls come before lastBeat is
    // replaced. After a jump there is no preceding beat to end.
    beatPlayer.beatOn();
    if (jumped)
        jumped = false;
    else
        beatPlayer.beatOff();

    lastBeat = nextBeat;
    lastMeasureIndex = measureIndex;
    lastBeatIndex = beatIndex;

    const double ticks = beatTicks (*lastBeat);
    advance();
    nextBeat = &track->measures[(size_t) measureIndex].beats[(size_t) beatIndex];

    // The exact length is added to hits while the jitter goes into hitOffset and is replaced at
    // each beat, so it never adds up. An offset of 24 ticks moves one beat by 24 / 480 = 0.05
    // quarters.
    hits += ticks / ticksPerQuarter;
    const int g = (int) param (rows.swing);
    hitOffset = QNUtility::randomOffset (g) / (double) ticksPerQuarter;

    raisePosition();
    return false;
}

// Moves to the next beat as played: on within the measure, back for a repeat, to the start after
// the last measure, or on to the next measure or the fitting alternate ending.
void QNTabPlayer::advance()
{
    const auto& measures = track->measures;
    const int n = (int) measures.size();
    if (beatIndex + 1 < (int) measures[(size_t) measureIndex].beats.size())
    {
        ++beatIndex;
        return;
    }

    const auto& header = measures[(size_t) measureIndex].header;
    // repeatClose counts the extra passes: with 1, the first pass goes back and the second goes
    // on. Without an opening, the search ends at the first measure. The counts survive this way
    // back, although the measure opens a repeat.
    if (repeatCount < header.repeatClose)
    {
        int j = measureIndex;
        while (j > 0 && ! measures[(size_t) j].header.repeatOpen)
            --j;
        measureIndex = j;
        ++repeatCount;
    }
    else if (measureIndex >= n - 1)
    {
        measureIndex = 0;
        repeatCount = endingCount = 0;
    }
    else
    {
        int m = measureIndex + 1;
        bool wrapped = false;
        const int mask = measures[(size_t) m].header.alternateEndings;
        if (mask != 0)
        {
            // Each ending is a bit in the mask and endingCount says which is next. With endings 1
            // and 2 in neighbouring measures, the first pass takes bit 1; the second tests bit 2,
            // skips the first ending and finds the second. Beyond 31 no bit is used, since the
            // shift would overflow.
            const int bit = endingCount >= 0 && endingCount < 31 ? (1 << endingCount) : 0;
            if ((mask & bit) != 0)
                ++endingCount;
            else
            {
                int j = m + 1;
                for (; j < n; ++j)
                {
                    if ((measures[(size_t) j].header.alternateEndings & bit) != 0)
                    {
                        ++endingCount;
                        break;
                    }
                    // With no match before the repeat closes, playback goes on in the measure
                    // after the close.
                    if (measures[(size_t) j - 1].header.repeatClose > 0)
                        break;
                }
                if (j >= n)
                {
                    j = 0;
                    wrapped = true;
                    repeatCount = endingCount = 0;
                }
                m = j;
            }
        }
        measureIndex = m;
        // Entering a new repeated section from the front starts its counts at zero; a wrap has
        // already cleared them.
        if (! wrapped && measures[(size_t) m].header.repeatOpen)
            repeatCount = endingCount = 0;
    }
    beatIndex = 0;
    skipEmptyMeasures();
}

void QNTabPlayer::skipEmptyMeasures()
{
    // A playable song has a measure with beats; past the last measure the
    // search wraps to the start as the end of the track does.
    const int n = (int) track->measures.size();
    // The guard bounds the search to n + 1 steps, so it ends even when every measure is empty.
    for (int guard = 0; guard <= n && track->measures[(size_t) measureIndex].beats.empty(); ++guard)
    {
        if (++measureIndex >= n)
        {
            measureIndex = 0;
            repeatCount = endingCount = 0;
        }
    }
    beatIndex = 0;
}

//==============================================================================
// Beats





void QNTabPlayer::beatOn() { beatPlayer.beatOn(); }
void QNTabPlayer::beatOff() { beatPlayer.beatOff(); }
void QNTabPlayer::simpleNoteOn (const QNTabNote& note, int tabVelocity) { beatPlayer.simpleNoteOn (note, tabVelocity); }

//==============================================================================
// Export

juce::String QNTabPlayer::generateFile()
{
    // Exports the song loaded last, whether or not the audio side has adopted it. Returns the path
    // of the file, or an empty string with the reason in lastExportError.
    const auto* loaded = getLoadedSong();
    if (loaded == nullptr)
    {
        lastExportError = "No tab is loaded.";
        return {};
    }

    // The track the row names when the song has it, else the song's first playable track.
    int k = (int) param (rows.trackIndex);
    if (k < 0 || k >= (int) loaded->tracks.size() || ! loaded->tracks[(size_t) k].isPlayable())
        k = getLoadedTrackIndex();

    ExportSettings chosen;
    if (readExportSettings)
        readExportSettings (chosen);
    QNTabMidiExport::Settings settings;
    settings.byChannel = chosen.byChannel;
    settings.channels = chosen.channels;
    // An absent row must mean 100 percent here, since param would give 0 and scale every velocity
    // away.
    settings.velocityProportion = ! rows.velocityProportion.isNone() ? param (rows.velocityProportion) : 100.0f;
    settings.velocityHumanise = param (rows.velocityHumanise);
    settings.swing = param (rows.swing);
    settings.random = [] { return QNUtility::nextRandom(); };

    auto sequence = QNTabMidiExport::render (*loaded, k, settings);
    if (sequence.getNumEvents() == 0)
    {
        lastExportError = "The track has no notes to export.";
        return {};
    }
    setParam (rows.strumToggle, 0.0f);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (QNTabMidiExport::ticksPerQuarter);
    file.addTrack (sequence);
    // The title carries one leading character that is not part of the name.
    const auto target = exportTarget (exportFolder, loaded->title.substring (1), ".mid", "Tab");
    juce::String error;
    if (! writeMidiFile (file, target, error))
    {
        lastExportError = error;
        return {};
    }
    lastExportError.clear();
    return target.getFullPathName();
}
