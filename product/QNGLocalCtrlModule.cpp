/*
 * Turns MIDI keys and generator messages into finished guitar notes. processMidi routes a key to
 * the key-switch, strum-mode or playing-key collaborator, keyNoteOn finds string and fret for a
 * played key, and processCtrlMsg passes generator notes on or ends everything. Notes given by key
 * or by string and fret meet in standardPushNote, which picks the sample, replaces the string's
 * previous note and updates heldNotes, while releaseNote builds the note-offs. The order matters
 * throughout: the window follows from hand position and tuning, the group must be set before a
 * note is pushed, and waiting delay clocks are removed before their string sounds again.
 */
#include "QNGLocalCtrlModule.h"
#include "QNTabPlayer.h"

#include "QNGGroupFamilies.h"
#include "QNGroupIds.h"

#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNLocalGroupUtility.h"
#include "QNERiffer.h"
#include "QNPluginController.h"
#include "QNPluginExtAPI.h"
#include "QNSequencer.h"
#include "QNStrummer.h"

#include <algorithm>
#include <cmath>

namespace
{
using G = QNGroupIds;
} // namespace

//==============================================================================
QNGLocalCtrlModule::QNGLocalCtrlModule (QNInstrument* inst, QNGParameterList& paramList, QNPluginExtAPI* pluginApi)
    : instrument (inst), monoSlide (inst), params (paramList), api (pluginApi)
{
    for (auto& d : stringDelays)
        d = std::make_unique<QNCtrlMsgDelay> (inst);
    sharedDelay = std::make_unique<QNCtrlMsgDelay> (inst);
    for (auto& d : delayPool)
        d = std::make_unique<QNCtrlMsgDelay> (inst);
    for (auto& s : stringSlides)
        s.instrument = inst;
    // The keyboard slide belongs to no single string, so it carries -1 instead of an index from 0
    // to 5.
    monoSlide.string = -1;

    // The tuned open notes must exist before setPosition below, because the playing window is
    // computed from them. A tuner row of -2 on string 0 gives 40 - 2 = 38.
    for (int s = 0; s < 6; ++s)
        openStringNotes[(size_t) s] = standardOpenNotes[s] + juce::jlimit (-2, 0, iparam (QNGRow::str6Tuner + s));

    storeArticulation (artSus);
    // The capo is stored before the position because setPosition clamps against the capo row. Zero
    // also matches the initial appliedCapo, from which capoChanged takes its first difference.
    params.storeIntegerValue (QNGRow::mCapo, 0);
    setPosition (0);
    setForcedString (-1);
    setPositionPending (false);
}

QNGLocalCtrlModule::~QNGLocalCtrlModule()
{
    // Audio processing has ended; the instrument frees its clock list without
    // touching the clocks, so no clock of ours is removed here.
}

// Only pointers and references are kept here, so the generators and the controller must outlive
// their use by this module. Until this runs both callbacks are empty, and flag and uiNote do
// nothing.
void QNGLocalCtrlModule::connect (QNStrummer& strummerToUse, QNSequencer& sequencerToUse, QNERiffer& rifferToUse,
                                  QNTabPlayer& tabPlayerToUse, QNPluginController& controller)
{
    strummer = &strummerToUse;
    sequencer = &sequencerToUse;
    riffer = &rifferToUse;
    tabPlayer = &tabPlayerToUse;
    onUpdateFlag = [&controller] (int flag) { controller.raiseUpdateFlag (flag); };
    onUiNote = [&controller] (const QNCtrlMsg& msg) { controller.notifyUiNoteUpdate (msg); };
}

//==============================================================================
float QNGLocalCtrlModule::param (QNGRow row) const
{
    // A row the table does not hold falls back to its start value, so callers need no null check.
    if (params.getParam (row) != nullptr)
        return params.getParameter (row);
    return QNGParameterRows::startValue (row);
}

// With the plug-in services present the change goes through their audio-side setter; the direct
// write to the table is used only without them.
void QNGLocalCtrlModule::setParam (QNGRow row, float value)
{
    if (api != nullptr)
        api->setParameterFromAudio (row, value);
    else
        params.setParameter (row, value);
}

int QNGLocalCtrlModule::articulation() const { return params.live().articulation.load(); }

void QNGLocalCtrlModule::storeArticulation (int a) { params.live().articulation = a; }

int QNGLocalCtrlModule::position() const { return params.live().position.load(); }

int QNGLocalCtrlModule::forcedString() const { return params.live().ctrlModuleKey.load(); }

void QNGLocalCtrlModule::setForcedString (int s)
{
    params.live().ctrlModuleKey = s;
    flag (flagForcedString);
}

bool QNGLocalCtrlModule::positionPending() const
{
    return params.live().ctrlModuleFlag.load();
}

void QNGLocalCtrlModule::setPositionPending (bool pending)
{
    params.live().ctrlModuleFlag = pending;
    flag (flagPositionPending);
}

void QNGLocalCtrlModule::flag (int f)
{
    if (onUpdateFlag)
        onUpdateFlag (f);
}

void QNGLocalCtrlModule::uiNote (const QNCtrlMsg& msg)
{
    if (onUiNote)
        onUiNote (msg);
}

void QNGLocalCtrlModule::uiNote (const QNCtrlExt& ext, int type)
{
    if (! onUiNote)
        return;
    QNCtrlMsg m;
    m.type = type;
    m.ext = ext;
    onUiNote (m);
}

//==============================================================================
void QNGLocalCtrlModule::recomputeWindow()
{
    // windowSpan is the top fret, not a width. At position 3 in standard tuning with capo logic
    // on, windowLow is 43, windowSpan is 7 and windowHigh is 64 + 7 = 71; with it off the top fret
    // is 15 and windowHigh is 79. Run this after each change of position or tuning, since the
    // string choice compares keys with these values.
    const int pos = position();
    windowLow = pos + openStringNotes[0];
    windowSpan = pos + (iparam (QNGRow::mCapoLogicSwitch) != 0 ? 4 : 12);
    windowHigh = openStringNotes[5] + windowSpan;
}

// A request below the capo lands on the capo. With capo 2 and capo logic on, a request for 1 gives
// 2 and a request for 25 gives 18.
void QNGLocalCtrlModule::setPosition (int requested)
{
    const int c = capo();
    const int limit = iparam (QNGRow::mCapoLogicSwitch) != 0 ? 18 : 10;
    placeAt (requested < c ? c : juce::jlimit (0, limit, requested));
}

// The position is stored first because recomputeWindow reads it back from the live settings.
void QNGLocalCtrlModule::placeAt (int pos)
{
    params.live().position = pos;
    recomputeWindow();
    flag (flagPosition);
}

void QNGLocalCtrlModule::setStringTuner (int string, int semitones)
{
    if (string < 0 || string > 5)
        return;
    // The window depends on the open notes of strings 0 and 5, so a new tuning recomputes it at
    // once.
    openStringNotes[(size_t) string] = standardOpenNotes[string] + juce::jlimit (-2, 0, semitones);
    recomputeWindow();
}

// The hand keeps its distance from the capo: position 3 with the capo going from 0 to 2 becomes 5.
// The clamp in setPosition reads the capo row rather than newCapo, so the row should already hold
// the new value when this is called.
void QNGLocalCtrlModule::capoChanged (int newCapo, bool sendRelease)
{
    const int oldCapo = appliedCapo;
    appliedCapo = newCapo;
    if (sendRelease && instrument != nullptr)
        sendFastReleaseAll();
    setPosition (position() + newCapo - oldCapo);
}

// Key 24 goes through the normal MIDI path while the module still has its state; reset then
// empties the note lists. The instrument is reset last, and only when there is one.
void QNGLocalCtrlModule::strumModeChanged()
{
    for (uint8_t status : { (uint8_t) 0x90, (uint8_t) 0x80 })
        feedSelf (24, 80, status);
    reset();
    if (instrument != nullptr)
        instrument->reset();
}

void QNGLocalCtrlModule::capoLogicChanged (int capoLogic)
{
    int pos = position();
    // With capo logic 1 a position of 14 drops to 10 here, which is tighter than the limit of 18
    // that setPosition applies when that row is on.
    if (capoLogic == 1 && pos >= 11)
        pos = 10;
    setPosition (pos);
    flag (flagPositionPending);
}

// Values outside artSus to artHP are ignored. The new value is stored last because the legato
// branch still needs to read the old one.
void QNGLocalCtrlModule::setArticulation (int a)
{
    if (a < artSus || a > artHP)
        return;
    if (a == artNH)
        setForcedString (-1);
    // The slide-in articulation plays plain sustain below fret 2, so the hand is moved up to where
    // slides are possible: position 0 without a capo becomes 2, with the capo at 5 it becomes 5.
    if (a == artSIO && position() <= 1)
        setPosition (std::max (capo(), 2));
    if (a == artLS || a == artHP)
    {
        // LS and HP are temporary: the articulation they interrupt is remembered for the group
        // choice and for the return after the release. Switching between LS and HP keeps the
        // remembered value and does not start a new phrase. Other articulations, such as natural
        // harmonics, leave the earlier remembered value in place.
        const int c = articulation();
        if (c == artSus || c == artPM || c == artSusPM || c == artSIO)
            savedArticulation = c;
        if (c != artLS && c != artHP)
            legato.startPhrase();
    }
    storeArticulation (a);
    flag (flagArticulation);
}

//==============================================================================
double QNGLocalCtrlModule::msToBeats (double ms) const
{
    return ms * params.beatsPerMillisecond;
}

// Returns the address of the parameter list's field, not a copy, so the list must live as long as
// a clock may hold this pointer.
const double* QNGLocalCtrlModule::beatIncrement() const
{
    return &params.beatsPerFrame;
}

// The duration is converted to beats once, with the tempo known at this moment. Without an
// instrument no clock starts.
void QNGLocalCtrlModule::armClock (QNClock& clock, double unitMs, bool immediate)
{
    if (instrument == nullptr)
        return;
    QNInstrument::ClockStart how;
    how.unit = msToBeats (unitMs);
    how.increment = beatIncrement();
    how.immediate = immediate;
    how.followsHost = false;
    how.unlessListed = false;
    instrument->startClock (&clock, how);
}

//==============================================================================
void QNGLocalCtrlModule::setRowNormalised (QNGRow row, float normalised)
{
    // A row absent from the table is skipped, since its parameter object is needed to convert the
    // normalised value.
    if (auto* p = params.getParam (row))
        setParam (row, p->convertFromNormValue (normalised));
}

void QNGLocalCtrlModule::chordKeyDown (int key, int velocity)
{
    chordKeys.chordKey (key, velocity);
}

void QNGLocalCtrlModule::chordKeyUp (int key)
{
    chordKeys.chordKeyReleased (key);
}

int QNGLocalCtrlModule::arpeggioFret (int string) const
{
    return chordKeys.arpeggioFret (string);
}

const QNChordV1* QNGLocalCtrlModule::strummerChord() const
{
    return strummer != nullptr ? strummer->currentChord : nullptr;
}

// The slot is used as an index without a check, so the caller must pass a valid one. The pointer
// leads into the live chord bank, so writing through it changes the stored chord.
QNChordV1* QNGLocalCtrlModule::bankChord (int slot) const
{
    return &params.live().chordBank[(size_t) slot];
}

QNChordV1* QNGLocalCtrlModule::detectedChord() const
{
    return &params.live().chordBank[(size_t) QNGLiveSettings::detectedChordSlot];
}

bool QNGLocalCtrlModule::canStrum() const
{
    return strummer != nullptr && instrument != nullptr;
}

// The strummer is used without a null check, so canStrum must have returned true first. Tempo and
// song position are passed as current values, the beat increment as an address.
void QNGLocalCtrlModule::startStrum (int type, bool muted, int velocity, bool strokeNoise, double timeMs)
{
    strummer->start ((QNStrummer::Strum_Type) type, muted, velocity, strokeNoise, true, timeMs, params.bpm.load(),
                     &params.beatsPerFrame, params.ppqPosition.load());
}

// The strummer's clock is taken out before the release, so it cannot strike further strings
// afterwards. The release is sent even when there is no strummer.
void QNGLocalCtrlModule::stopStrum()
{
    if (strummer != nullptr)
        removeClockIfRunning (*strummer);
    sendType (QNCtrlMsg::releaseAll);
}

// The active mark keeps an idle clock from being removed from the instrument's list, which lets
// callers use this freely before arming or releasing.
void QNGLocalCtrlModule::removeClockIfRunning (QNClock& clock)
{
    if (instrument != nullptr && clock.active)
        instrument->removeClock (&clock);
}

// Returns null when all pooled clocks are running; sendOrDelay then sends its message at once.
QNCtrlMsgDelay* QNGLocalCtrlModule::freeDelay()
{
    for (auto& d : delayPool)
        if (! d->active)
            return d.get();
    return nullptr;
}

// Arming a clock that is still running replaces its waiting message, so the earlier one is never
// sent by it. The return value is false only when there is no instrument.
bool QNGLocalCtrlModule::armDelay (QNCtrlMsgDelay& clock, const QNCtrlMsg& msg, double ms)
{
    if (instrument == nullptr)
        return false;
    removeClockIfRunning (clock);
    clock.isMessage = true;
    clock.actionId = -1;
    clock.message = msg;
    clock.instrument = instrument;
    armClock (clock, ms, false);
    return true;
}

// The limit of 49 keeps the delay of 50 - mStartTime at 1 ms or more. A start time of 20 delays a
// hammer-on by 30 ms; from 50 up it starts at once.
bool QNGLocalCtrlModule::startTimeDelays (int group) const
{
    return iparam (QNGRow::mStartTime) <= 49 && QNGGroupFamilies::isHammerOrPull (group);
}

void QNGLocalCtrlModule::send (QNCtrlMsg& msg)
{
    if (instrument != nullptr)
        instrument->deliver (msg);
}

// A message is not lost for want of a clock: if the pool is used up it goes out immediately, early
// rather than never.
void QNGLocalCtrlModule::sendOrDelay (QNCtrlMsg& msg, bool delayed)
{
    if (delayed)
        if (auto* d = freeDelay())
            if (armDelay (*d, msg, 50.0 - iparam (QNGRow::mStartTime)))
                return;
    send (msg);
}

void QNGLocalCtrlModule::stopKeyboardSlide()
{
    removeClockIfRunning (monoSlide);
}

void QNGLocalCtrlModule::stopStringSlides()
{
    for (auto& s : stringSlides)
        removeClockIfRunning (s);
}

void QNGLocalCtrlModule::sendFastReleaseAll()
{
    sendType (QNCtrlMsg::fastReleaseAll);
}

void QNGLocalCtrlModule::sendType (int type)
{
    QNCtrlMsg m;
    m.type = type;
    send (m);
}

void QNGLocalCtrlModule::sendFretNote (int type, int string, int fret, int velocity)
{
    auto m = QNGChordKeys::fretNoteMsg (type, string, fret, velocity);
    send (m);
}

void QNGLocalCtrlModule::sendProcessed (int type, const QNCtrlExt& ext)
{
    QNCtrlMsg m;
    m.type = type;
    m.ext = ext;
    m.processed = true;
    send (m);
}

// Plays a key as if it had arrived from outside, then hands the result to the instrument directly,
// since no MIDI loop is there to do so.
void QNGLocalCtrlModule::feedSelf (int key, int velocity, uint8_t status)
{
    QNMidiEvent e;
    e.status = status;
    e.data1 = (uint8_t) juce::jlimit (0, 127, key);
    // Velocity is held at 1 or more because processMidi reads status 0x90 with velocity 0 as a
    // note-off.
    e.data2 = (uint8_t) juce::jlimit (1, 127, velocity);
    e.frameOffset = -1;
    QNCtrlMsg m;
    processMidi (e, m);
    if (instrument != nullptr)
    {
        instrument->convertMessageToMidi (m);
        instrument->audioModule.configVoices (m);
    }
}

//==============================================================================
QNGLocalCtrlModule::SamplePlace QNGLocalCtrlModule::samplePlace (int string, int fret, int c, int t) noexcept
{
    // For tunings from -2 to 0, sample fret plus shift equals fret plus tuning in each branch, so
    // the pitch is right whichever sample is used. With tuning -2 and no capo, fret 5 uses the
    // sample of fret 3 unshifted, while fret 1 would need fret -1 and so uses the open string with
    // a shift of -1. Fret 0 is caught by the first branch, so the capo branch cannot go below the
    // open string.
    SamplePlace p;
    int sampleFret = fret, shift = 0;
    if (t < 0)
    {
        if (fret < c || fret == 0)
            shift = t;                         // below the capo (or the open string): the sample is pitched down
        else if (fret == c)
        {
            sampleFret = fret - 1;             // at the capo: the fret below, pitched down once more for -2
            shift = t == -2 ? -1 : 0;
        }
        else if (fret + t >= 0)
            sampleFret = fret + t;             // a lower fret of the standard string sounds the detuned note
        else
        {
            sampleFret = 0;
            shift = fret + t;
        }
    }
    p.fret = sampleFret;
    p.shift = shift;
    p.note = standardOpenNotes[juce::jlimit (0, 5, string)] + sampleFret;
    return p;
}

// The input is absoluteFret, which must be set beforehand. As fret, note and capoOffset are only
// written, calling this again gives the plain sample place afresh.
void QNGLocalCtrlModule::applySamplePlace (QNCtrlExt& ext)
{
    const int s = juce::jlimit (0, 5, ext.string);
    const auto p = samplePlace (s, ext.absoluteFret, capo(), tuner (s));
    ext.fret = p.fret;
    ext.note = p.note;
    ext.capoOffset = p.shift;
}

// Repeated notes rotate through samples of neighbouring frets while note plus capoOffset stays
// constant. A sustain at fret 5 plays fret 5, then 4 shifted by +1, then 6 shifted by -1, then 5
// again. Low frets, where the fret below is not used, alternate between their own sample and the
// one above; from fret h up the fret below is taken. Open strings are left alone.
void QNGLocalCtrlModule::applyCyclePlus (QNCtrlExt& ext)
{
    if (! bparam (QNGRow::cyclePlusTog) || ext.fret <= 0 || ext.string < 0 || ext.string > 5 || ext.fret > maxFret)
        return;
    const int g = ext.group;
    const int cls = QNGGroupFamilies::cycleClass (g);
    const bool shortRange = G::pullOff.contains (g) || G::slideDown.contains (g);
    const int h = shortRange ? 21 : 22;
    const bool ok = ext.fret > ((G::slideIn.contains (g) || G::slideUp.contains (g)) ? 2 : 1);
    const bool k = ok && ext.fret < h;
    const int period = k ? 3 : 2;
    // The counter is bound before ext.fret changes, so the rotation is counted for the fret asked
    // for and not for the neighbour that sounds. Each class of groups, string and fret has its own
    // count.
    int& j = cycleCounters[cls][ext.string][ext.fret];
    if ((j == 1 && k) || ext.fret >= h)
    {
        ext.fret -= 1;
        ext.note -= 1;
        ext.capoOffset += 1;
    }
    else if ((j == 2 && k) || (j > 0 && ! ok))
    {
        ext.fret += 1;
        ext.note += 1;
        ext.capoOffset -= 1;
    }
    j = (j + 1) % period;
}

//==============================================================================
void QNGLocalCtrlModule::standardArticulationProcess (QNCtrlExt& ext)
{
    // A group that is already set is kept, which lets callers force one. LS and HP have no group
    // of their own here and use the articulation they interrupted.
    if (ext.group == -1)
    {
        const int s = ext.string;
        int a = articulation();
        if (a == artLS || a == artHP)
            a = savedArticulation;
        switch (a)
        {
            case artNH: ext.group = (ext.velocity < 127 ? G::harmonic : G::harmonicAccent).forString (s); break;
            case artPM: ext.group = G::palmMute.forString (s); break;
            case artSusPM: ext.group = (ext.velocity > 63 ? G::sustain : G::palmMute).forString (s); break;
            case artSIO: ext.group = (ext.fret < 2 ? G::sustain : G::slideIn).forString (s); break;
            default: ext.group = G::sustain.forString (s); break;
        }
        // Only a sustain group at full velocity becomes accented, including the sustain that
        // slide-in falls back to below fret 2. On string 2 the group becomes 34 when mAccMode is
        // 0, otherwise 16.
        if (G::sustain.contains (ext.group) && ext.velocity == 127)
            ext.group = (iparam (QNGRow::mAccMode) == 0 ? 36 : 18) - s;
    }
    // Keyboard notes without either mark get the same two answers later, in standardPushNote.
    if (ext.generated || ext.applyResponses)
    {
        ext.followsMod = QNLocalGroupUtility::respondsToMod (ext.group);
        ext.followsBend = QNLocalGroupUtility::respondsToBend (ext.group);
    }
}

// Chooses the string in two ways: an enabled open string that matches the key exactly, else a
// string reachable from the hand position, which moves if the key lies outside the window. Returns
// false when no string can play the key.
bool QNGLocalCtrlModule::midiCapoNoteOn (QNCtrlExt& ext)
{
    const int k = ext.key;
    const int c = capo();
    int s = -1;

    // Strings are tried from 0 upwards and the first match wins. With a capo, open means the note
    // at the capo fret.
    if (bparam (QNGRow::openStrFirst))
        for (int i = 0; i < 6; ++i)
            if (k == openStringNotes[(size_t) i] + c && bparam (QNGRow::openString6 + i))
            {
                s = i;
                break;
            }

    if (s < 0)
    {
        // The hand moves just far enough to bring the key to the edge of the window. With window
        // 43 to 71 at position 3, key 41 moves it to 1 and key 74 to 6.
        if (k < windowLow)
            setPosition (position() - (windowLow - k));
        else if (k > windowHigh)
            setPosition (position() + k - windowHigh);

        // The position is read again because the move above may have been clamped, so it can
        // differ from what was requested.
        const int p = position();
        const auto& o = openStringNotes;
        if (iparam (QNGRow::mCapoLogicSwitch) != 0)
        {
            // Going down from string 5, the first string whose note at the hand position is not
            // above the key wins, which gives the lowest usable fret. At position 0 key 60 goes to
            // string 4, fret 1.
            for (int i = 5; i >= 0; --i)
                if (k >= p + o[(size_t) i])
                {
                    s = i;
                    break;
                }
        }
        else
        {
            // Without capo logic the upper strings are taken only some frets above the hand, so
            // lower strings carry more of the range. At position 5 key 62 misses string 4, which
            // starts at 69, but meets string 3 at 5 + 55 + 2 = 62 and plays fret 7. The tests must
            // run from the highest string down.
            if (k >= p + o[5] + 5) s = 5;
            else if (k >= p + o[4] + 5) s = 4;
            else if (k >= p + o[3] + 2) s = 3;
            else if (k >= p + o[2] + 2) s = 2;
            else if (k >= p + o[1]) s = 1;
            else if (k >= p + o[0]) s = 0;
        }
    }

    // A key below string 0 at the clamped position ends here, for example key 38 in standard
    // tuning.
    if (s < 0)
        return false;
    const int fret = k - openStringNotes[(size_t) s];
    if (fret < 0 || fret > maxFret)
        return false;

    return playKey (ext, s, fret);
}

// A forced string serves one key only: it is cleared after the note, and also when the key cannot
// be played on that string, in which case nothing sounds.
bool QNGLocalCtrlModule::midiStrManNoteOn (QNCtrlExt& ext)
{
    const int s = juce::jlimit (0, 5, forcedString());
    const int k = ext.key;
    const int c = capo();
    const int open = openStringNotes[(size_t) s];
    if (k < open + c || k > open + maxFret)
    {
        setForcedString (-1);
        return false;
    }
    const int fret = k - open;
    if (stringFollowsPosition)
    {
        const int pos = position();
        if (fret < pos)
            setPosition (fret);
        else if (fret >= windowSpan)
        {
            // At position 3 with capo logic on the top fret is 7, so fret 9 gives 9 + 3 - 7 = 5.
            // String 3 puts the hand one fret further, at 6, within the same limits.
            const int h = fret + pos - windowSpan;
            if (s != 3)
                setPosition (h);
            else
            {
                const int limit = iparam (QNGRow::mCapoLogicSwitch) != 0 ? 18 : 10;
                placeAt (h + 1 < c ? c : (h < limit ? h + 1 : limit));
            }
        }
    }
    const bool result = playKey (ext, s, fret);
    setForcedString (-1);
    return result;
}

bool QNGLocalCtrlModule::playKey (QNCtrlExt& ext, int s, int fret)
{
    ext.string = s;
    ext.fret = fret;
    ext.note = ext.key;
    // The group must be settled first, because standardPushNote bases wheel responses, automatic
    // legato and delays on it.
    standardArticulationProcess (ext);
    const bool result = standardPushNote (ext, true);
    // Zeroed only after the push: the pick-noise test there needs the time since the previous
    // note, which this would wipe out.
    if (instrument != nullptr)
        instrument->idleFrameCounter = 0;
    // The note is kept even when the push returned false, since a delayed note still occupies the
    // string.
    stringNotes[(size_t) s].push (ext);
    return result;
}

bool QNGLocalCtrlModule::standardNoteOn (QNCtrlExt& ext)
{
    if (ext.fret > maxFret || ext.fret < 0 || ext.string < 0 || ext.string > 5)
        return false;
    // Generated notes do not move the hand. For others it moves just enough to reach the fret:
    // with position 3 and top fret 7, fret 9 gives position 5.
    if (! ext.generated)
    {
        const int pos = position();
        if (ext.fret > windowSpan)
            setPosition (ext.fret + pos - windowSpan);
        else if (ext.fret < pos)
            setPosition (ext.fret);
    }
    ext.note = ext.fret + openStringNotes[(size_t) ext.string];
    standardArticulationProcess (ext);

    // A generated palm mute silences the ringing notes that are not palm-muted, on all strings.
    // The loop runs backwards so that erasing an entry does not disturb the indices still to come.
    if (ext.generated && QNGGroupFamilies::isPalmMute (ext.group))
        for (int i = heldNotes.size(); --i >= 0;)
            if (! QNGGroupFamilies::isPalmMute (heldNotes[i].group))
            {
                const auto held = heldNotes[i];
                heldNotes.erase (i);
                releaseNote (held, true);
            }

    return standardPushNote (ext, false);
}

// Expects string, fret and group to be set. The steps build on each other: the sample place comes
// before the round robin, and the group may still change in step 8 before the delay is decided in
// step 10.
bool QNGLocalCtrlModule::standardPushNote (QNCtrlExt& ext, bool fromKeyboard)
{
    const int s = juce::jlimit (0, 5, ext.string);
    const int c = capo();
    const bool strum = strumMode();
    const int playMode = iparam (QNGRow::playMode);
    const bool hold = bparam (QNGRow::holdPedalTog);

    // 1. responses to the wheels: only the highest fretted note bends
    if (fromKeyboard || ext.generated)
    {
        ext.followsMod = QNLocalGroupUtility::respondsToMod (ext.group);
        ext.followsBend = QNLocalGroupUtility::respondsToBend (ext.group);
        if (! bparam (QNGRow::polyBenderTog))
        {
            // Without the poly bender the new note loses its bend response at or below the capo,
            // or when a held note lies on a lower-numbered string. The flags of notes already held
            // are not touched.
            if (ext.fret <= c)
                ext.followsBend = false;
            for (const auto& h : heldNotes)
                if (h.displayString >= 0 && h.displayString < s)
                    ext.followsBend = false;
        }
    }

    // 2. a new note ends the repeated ones
    keySwitches.endRepeatedNotes();

    // 3., 4. display place and the sample of a detuned string
    ext.displayString = s;
    // The real fret is saved before the sample place overwrites ext.fret. Legato comparisons and
    // later releases rely on absoluteFret.
    ext.absoluteFret = ext.fret;
    applySamplePlace (ext);

    // 5. hold pedal on one string, or the one-voice play mode
    if ((lastReleased.string == s && ! strum && hold && playMode == 0) || playMode == 2)
        if (lastReleased.string >= 0)
            sendProcessed (QNCtrlMsg::fastNoteOff, lastReleased);

    // 6. more round-robin variants from the neighbouring frets
    applyCyclePlus (ext);

    // 7. a pending delayed note on this string is cancelled
    removeClockIfRunning (*stringDelays[(size_t) s]);
    // The shared clock holds a release noise that is not tied to one string, so a new note on any
    // string cancels it.
    removeClockIfRunning (*sharedDelay);

    // 8. the previous note on the string
    int previous = -1;
    // Play mode 2 replaces the oldest held note whatever its string, mode 1 replaces none, and the
    // other modes replace the one on the same string.
    if (playMode == 2)
        previous = heldNotes.empty() ? -1 : 0;
    else if (playMode != 1)
        previous = heldNotes.firstOnString (s);

    if (previous >= 0)
    {
        // A copy is needed because the entry is erased before the note is released.
        const QNCtrlExt prev = heldNotes[previous];
        const int autoLegato = iparam (QNGRow::autoLegato);
        if (autoLegato != 0 && prev.absoluteFret != ext.absoluteFret && playMode == 0 && ! ext.generated
            && ! QNGGroupFamilies::isLegato (ext.group) && prev.displayString == s)
        {
            // With automatic legato 1, fret 5 to 7 becomes a hammer-on and 7 to 5 a pull-off.
            // Other non-zero settings make slides, but only when neither end is an open string.
            const bool up = ext.absoluteFret > prev.absoluteFret;
            bool moved = false;
            if (autoLegato == 1)
            {
                ext.group = (up ? G::hammerOn : G::pullOff).forString (s);
                moved = true;
            }
            else if (up ? prev.absoluteFret > 0 : ext.absoluteFret != 0)
            {
                ext.group = (up ? G::slideUp : G::slideDown).forString (s);
                ext.velocity = prev.velocity;
                // The shift counts from the hand position saved before the key chose its string,
                // so a move made by that choice is not added twice. A hand at 5 sliding from fret
                // 7 to 9 ends at 7.
                setPosition (pushedPosition + ext.absoluteFret - prev.absoluteFret);
                moved = true;
            }
            // Goes back to the plain sample place, undoing any neighbouring fret chosen in step 6,
            // which was picked for the former group.
            if (moved)
                applySamplePlace (ext);
        }

        const bool fast = hold || prev.generated || QNGGroupFamilies::isLegato (ext.group) || strum;
        heldNotes.erase (previous);
        // A hammer-on or pull-off starts late: the note it replaces rings until it starts.
        releaseNote (prev, fast, startTimeDelays (ext.group));
    }

    // 9. the note sounds
    ext.showOnFretboard = true;
    lastNote = ext;
    heldNotes.push (ext);
    uiNote (ext, QNCtrlMsg::noteOn);

    // 10. hammer-ons and pull-offs start late
    if (startTimeDelays (ext.group))
    {
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext = ext;
        m.processed = true;
        // The message leaves from here whether or not a clock was free, so the method returns
        // false to keep the caller from sounding the note a second time.
        sendOrDelay (m, true);
        return false;
    }

    // 11. the pick noise of two notes struck together
    const int a = articulation();
    // Applies to the second of two held notes when it follows within 9 ms, which is under 432
    // frames at 48 kHz. The max keeps a zero sample rate from dividing by zero.
    if (a != artLS && a != artHP && ! strum && playMode != 1 && heldNotes.size() == 2 && instrument != nullptr
        && (double) instrument->idleFrameCounter * 1000.0 / std::max (1.0f, instrument->sampleRate) < 9.0
        && (QNGGroupFamilies::isPalmMute (ext.group) || G::sustainAccent.contains (ext.group) || G::slideIn.contains (ext.group)
            || G::sustain.contains (ext.group))
        && bparam (QNGRow::strokNoiseTog))
    {
        // Rotates through keys 93 to 96. These lie in the key-switch range, so the nested
        // processMidi call goes to keySwitches and not to the playing keys.
        feedSelf (93 + strokeNoiseIndex, ext.velocity);
        strokeNoiseIndex = (strokeNoiseIndex + 1) % 4;
    }
    return true;
}

// Playing the same harmonic again releases the earlier one quickly first, so the list does not
// hold two entries with equal string, fret and shift.
void QNGLocalCtrlModule::nhPushNote (QNCtrlExt& ext)
{
    keySwitches.endRepeatedNotes();

    for (int i = harmonicNotes.size(); --i >= 0;)
    {
        const auto& h = harmonicNotes[i];
        if (h.capoOffset == ext.capoOffset && h.displayString == ext.displayString && h.absoluteFret == ext.absoluteFret)
        {
            // Copied because h refers into the list, and erasing would change what it refers to.
            const auto old = h;
            harmonicNotes.erase (i);
            releaseNote (old, true);
        }
    }
    lastNote = ext;
    harmonicNotes.push (ext);
    if (ext.showOnFretboard)
        uiNote (ext, QNCtrlMsg::noteOn);
}

// Builds and sends the note-off but leaves the note lists alone; the caller takes the note out.
// The note is also remembered in lastReleased, which step 5 of standardPushNote uses.
void QNGLocalCtrlModule::releaseNote (const QNCtrlExt& ext, bool fast, bool withDelayedNote)
{
    QNCtrlMsg m;
    m.type = fast ? QNCtrlMsg::fastNoteOff : QNCtrlMsg::noteOff;
    m.ext = ext;
    m.processed = true;
    lastReleased = ext;
    if (ext.showOnFretboard)
        uiNote (m);
    // The note-off of a hammer-on or pull-off waits as long as its note-on did, so a very short
    // note does not end before it starts.
    const bool delayed = withDelayedNote || startTimeDelays (ext.group);
    sendOrDelay (m, delayed);

    if (ext.harmonicAdd)
    {
        // The partner of a high note lies past the end of the harmonic table: it has none.
        const int q = ext.note < 40 ? ext.note + 12 : ext.note;
        // Notes below 40 are raised an octave to reach the table: note 38 becomes 50 and uses
        // entry 10, note 45 uses entry 5.
        const int i = q - 40;
        if (i >= 0 && i < 44)
        {
            QNCtrlMsg p = m;
            p.ext.group = G::harmonic.forString (QNGHarmonicTable::noteStrings[i]);
            // The shift taken off the note is added to the offset two lines down, so the partner's
            // sounding pitch is unchanged.
            p.ext.note = q - QNGHarmonicTable::notePitchShifts[i];
            p.ext.velocity = 126;
            p.ext.capoOffset += QNGHarmonicTable::notePitchShifts[i];
            p.ext.showOnFretboard = false;
            p.ext.naturalHarmonic = false;
            sendOrDelay (p, delayed);
        }
    }
}

// No noise follows while the hold pedal is on, nor for open strings, palm mutes, slide-outs or
// notes of zero velocity.
void QNGLocalCtrlModule::checkRelease (const QNCtrlExt& ext, int velocity)
{
    if (bparam (QNGRow::holdPedalTog) || ext.velocity == 0 || ext.absoluteFret == 0 || QNGGroupFamilies::isPalmMute (ext.group)
        || G::slideOut.contains (ext.group) || ext.string < 0 || ext.string > 5)
        return;
    const int ds = juce::jlimit (0, 5, ext.displayString >= 0 ? ext.displayString : ext.string);
    QNCtrlMsg m;
    m.type = QNCtrlMsg::noteOn;
    m.ext = ext;
    m.ext.group = G::fretRelease.forString (ext.string);
    m.ext.velocity = bparam (QNGRow::autoOffVelocity) ? velocity : ext.velocity;
    m.ext.showOnFretboard = false;
    m.ext.naturalHarmonic = false;
    m.ext.chokable = false;
    m.processed = true;
    if (m.ext.velocity <= 0)
        return;
    // The noise waits 10 ms on the string's own clock, so a new note on that string within this
    // time cancels it in step 7 of standardPushNote.
    armDelay (*stringDelays[(size_t) ds], m, 10.0);
}

//==============================================================================
void QNGLocalCtrlModule::processMidi (QNMidiEvent& event, QNCtrlMsg& msg)
{
    msg = QNCtrlMsg();
    const int key = event.data1 & 0x7f;
    // Events shorter than three bytes get velocity 0, so a short 0x90 event counts as a note-off.
    // The status is compared whole, so it must come without channel bits.
    const int velocity = event.numBytes >= 3 ? (event.data2 & 0x7f) : 0;
    const bool noteOn = event.status == 0x90 && velocity > 0;
    const bool noteOff = event.status == 0x80 || (event.status == 0x90 && velocity == 0);

    if (noteOn)
    {
        // The position may have come from a state document since the last note.
        recomputeWindow();
        // The key-switch ranges are tested before strum mode, so these keys keep their function in
        // both modes.
        if ((key >= 24 && key <= 30) || (key >= 89 && key <= 107))
            keySwitches.keySwitch (key, velocity, msg);
        else if (strumMode())
            strumKeys.strumModeNoteOn (key, velocity);
        else
            keyMap.playNoteOn (event, key, velocity, msg);
    }
    else if (noteOff)
    {
        // Every key-up is offered to the key switches first, and true means they consumed it.
        // Otherwise it goes to the handler of the mode that is on now, even if the key went down
        // in the other mode.
        if (keySwitches.keySwitchUp (key, velocity, msg))
            return;
        if (strumMode())
            strumKeys.strumModeNoteOff (key, velocity);
        else
            keyMap.noteOffPath (event, key, velocity, msg);
    }
    else if (event.status == 0xB0 && event.numBytes >= 3 && (key == 120 || key == 123))
    {
        // All sound off and all notes off end every note.
        msg.type = key == 120 ? QNCtrlMsg::fastReleaseAll : QNCtrlMsg::releaseAll;
        processCtrlMsg (msg);
        msg.processed = true;
    }
}

//==============================================================================
void QNGLocalCtrlModule::revertArticulationAfterRelease()
{
    // Slide-in falls back to sustain. LS and HP return to the remembered articulation, or to
    // sustain if that was slide-in, but stay while a phrase is starting outside strum mode.
    const int a = articulation();
    if (a == artSIO)
    {
        storeArticulation (artSus);
        flag (flagArticulation);
    }
    else if ((a == artLS || a == artHP) && ! (legato.phraseStarting() && ! strumMode()))
        setArticulation (savedArticulation == artSIO ? artSus : savedArticulation);
}

void QNGLocalCtrlModule::processCtrlMsg (QNCtrlMsg& msg)
{
    switch (msg.type)
    {
        case QNCtrlMsg::noteOn:
            generatorNotes.startNote (msg);
            break;

        case QNCtrlMsg::noteOff:
        case QNCtrlMsg::fastNoteOff:
            generatorNotes.endNote (msg);
            break;

        case QNCtrlMsg::releaseAll:
        case QNCtrlMsg::fastReleaseAll:
        {
            const bool fast = msg.type == QNCtrlMsg::fastReleaseAll;
            // releaseNote does not alter the lists, so they can be walked here and cleared
            // afterwards.
            for (const auto& n : heldNotes)
                releaseNote (n, fast);
            for (const auto& n : harmonicNotes)
                releaseNote (n, fast);
            heldNotes.clear();
            harmonicNotes.clear();
            for (auto& l : stringNotes)
                l.clear();
            legato.clearPhrase();
            // The fretboard gets a bare message with only the type, as it stands for all notes at
            // once.
            QNCtrlMsg copy;
            copy.type = msg.type;
            uiNote (copy);
            legato.resetPhraseRange();
            revertArticulationAfterRelease();
            msg.processed = true;
            break;
        }

        default:
            break;
    }
    flag (flagNotes);
}

void QNGLocalCtrlModule::checkAndUpdateRiff()
{
    if (riffer != nullptr)
        riffer->checkAndUpdateRiff();
}

void QNGLocalCtrlModule::checkAndUpdatePattern()
{
    if (sequencer != nullptr)
        sequencer->checkAndUpdatePattern();
}

//==============================================================================
void QNGLocalCtrlModule::reset()
{
    // The note lists are emptied without sending note-offs, so whoever needs sounding voices to
    // stop must see to that separately, as strumModeChanged does by resetting the instrument.
    chordKeys.reset();
    keySwitches.reset();
    keyMap.reset();
    strumKeys.reset();
    heldNotes.clear();
    harmonicNotes.clear();
    legato.clearPhrase();
    for (auto& l : stringNotes)
        l.clear();
    // Written only when on, so a reset does not report a parameter change that did not happen.
    if (bparam (QNGRow::sSeqPlayTog))
        setParam (QNGRow::sSeqPlayTog, 0.0f);
    if (bparam (QNGRow::tPlayToggle))
        setParam (QNGRow::tPlayToggle, 0.0f);
    // A tab that does not follow the host starts again from its beginning.
    if (tabPlayer != nullptr && ! bparam (QNGRow::tPlaybackToggle))
        tabPlayer->jumpToBeat (0, 0);
}

//==============================================================================
void QNGLocalCtrlModule::chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity)
{
    chordKeys.chordChanged (oldChord, newChord, velocity);
}

const QNChordV1* QNGLocalCtrlModule::currentChord() const
{
    return chordKeys.currentChord();
}

void QNGLocalCtrlModule::legatoCheckPos (int newAbsoluteFret, const QNCtrlExt& previous)
{
    legato.legatoCheckPos (newAbsoluteFret, previous);
}

bool QNGLocalCtrlModule::keyNoteOn (QNCtrlExt& ext)
{
    // Must come before the string choice, which may move the hand; automatic slides measure their
    // shift from this saved position.
    pushedPosition = position();
    return forcedString() >= 0 ? midiStrManNoteOn (ext) : midiCapoNoteOn (ext);
}

bool QNGLocalCtrlModule::midiGuitarMode() const
{
    return params.userSettings().midiZuvazaEnabled.load();
}

int QNGLocalCtrlModule::midiGuitarChannel (int string) const
{
    // The string is used as an index unchecked, so it must be a valid string number.
    return params.userSettings().midiZuvazaChannels[(size_t) string].load();
}

void QNGLocalCtrlModule::markPlaying()
{
    if (instrument != nullptr)
        instrument->idleFrameCounter = 0;
}
