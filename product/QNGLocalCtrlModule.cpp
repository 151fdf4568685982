#include "QNGLocalCtrlModule.h"
#include "QNTabPlayer.h"

#include "QNGroupIds.h"

#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNLocalGroupUtility.h"
#include "QNERiffer.h"
#include "QNPluginExtAPI.h"
#include "QNSequencer.h"
#include "QNStrummer.h"
#include "QNUtility.h"

#include <algorithm>
#include <cmath>

//==============================================================================
const int QNGLocalCtrlModule::nhNoteStrings_[44] = { 0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1, 3, 3, 0, 2, 4, 4, 4, 1,
                                                     3, 5, 5, 4, 4, 3, 3, 2, 2, 5, 5, 3, 3, 4, 5, 5, 4, 4, 5, 5, 5, 5 };
const int QNGLocalCtrlModule::nhNoteFrets_[44] = { 12, 12, 12, 12, 12, 12, 7, 7, 7, 12, 12, 12, 7, 7, 12, 12, 9, 7, 12, 12, 12, 9,
                                                   7,  12, 12, 7,  7,  5,  5, 3, 3, 7,  7,  3,  3, 9,  5,  5, 3, 3, 9,  9,  3, 3 };
const int QNGLocalCtrlModule::nhNotePitchShifts_[44] = { 0,  1, 2, -2, -1, 0,  -1, 0, 1, -1, 0, 1, 0, 1, -1,
                                                         0,  0, 0, -1, 0,  1,  0,  0, -1, 0, -1, 0, 0, 1, 0,
                                                         1,  0, 1, -1, 0,  0,  0,  1, 0, 1,  0, 1, -1, 0 };
const int QNGLocalCtrlModule::nhStrings_[30] = { 4, 1, 0, 0, 0, 5, 2, 1, 1, 1, 2, 3, 2, 4, 2,
                                                 3, 3, 3, 5, 3, 4, 5, 4, 4, 4, 5, 5, 5, 5, 5 };
const int QNGLocalCtrlModule::nhFrets_[30] = { 12, 7, 7, 9, 12, 12, 7, 7, 9, 12, 3, 7, 7, 7, 12,
                                               3,  5, 7, 7, 12, 3,  7, 7, 9, 12, 3, 5, 7, 9, 12 };
const int QNGLocalCtrlModule::soNotePitchShifts_[46] = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1,
                                                         0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0,
                                                         1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0 };

namespace
{
using G = QNGroupIds;

bool qngCtrlIsHammerOrPull (int g) noexcept { return G::hammerOn.contains (g) || G::pullOff.contains (g); }
bool qngCtrlIsLegatoGroup (int g) noexcept { return qngCtrlIsHammerOrPull (g) || G::slideDown.contains (g) || G::slideUp.contains (g); }
bool qngCtrlIsPalmMute (int g) noexcept { return G::palmMute.contains (g); }

/** Fret interval above the open string of the node of a fretted natural harmonic. */
int qngCtrlHarmonicInterval (int fret) noexcept
{
    switch (fret)
    {
        case 3: return 31;
        case 5: return 24;
        case 7: return 19;
        case 9: return 28;
        case 12: return 12;
        default: return 0;
    }
}

/** Group class of the cycle-plus counters. */
int qngCtrlCycleClass (int g) noexcept
{
    if (G::palmMute.contains (g)) return 1;
    if (G::harmonicAccent.contains (g)) return 2;
    if (G::sustainAccent.contains (g)) return 3;
    if (G::slideIn.contains (g)) return 4;
    if (G::hammerOn.contains (g)) return 5;
    if (G::pullOff.contains (g)) return 6;
    if (G::slideUp.contains (g)) return 7;
    if (G::slideDown.contains (g)) return 8;
    return 0;
}
} // namespace

//==============================================================================
QNGLocalCtrlModule::QNGLocalCtrlModule (QNInstrument* inst, QNGParameterList* paramList, QNPluginExtAPI* pluginApi)
    : instrument (inst), monoSlide (inst), params (paramList), api (pluginApi)
{
    for (auto& d : stringDelays)
        d = std::make_unique<QNCtrlMsgDelay> (inst);
    sharedDelay = std::make_unique<QNCtrlMsgDelay> (inst);
    for (auto& d : delayPool)
        d = std::make_unique<QNCtrlMsgDelay> (inst);
    for (auto& s : stringSlides)
        s.instrument = inst;
    monoSlide.string = -1;

    for (int s = 0; s < 6; ++s)
        openStringNotes[(size_t) s] = standardOpenNotes[s] + juce::jlimit (-2, 0, iparam (QNGRow::str6Tuner + s));

    storeArticulation (artSus);
    if (params != nullptr)
        params->storeIntegerValue (QNGRow::mCapo, 0);
    setPosition (0);
    setForcedString (-1);
    setPositionPending (false);
}

QNGLocalCtrlModule::~QNGLocalCtrlModule()
{
    // Audio processing has ended; the instrument frees its clock list without
    // touching the clocks, so no clock of ours is removed here.
}

//==============================================================================
float QNGLocalCtrlModule::param (int index) const
{
    if (params != nullptr && params->getParam (index) != nullptr)
        return params->getParameter (index);
    return QNGParameterRows::startValue (index);
}

void QNGLocalCtrlModule::setParam (int index, float value)
{
    if (api != nullptr)
        api->setParameterFromAudio (index, value);
    else if (params != nullptr)
        params->setParameter (index, value);
}

int QNGLocalCtrlModule::articulation() const
{
    return params != nullptr ? params->articulation.load() : localArticulation;
}

void QNGLocalCtrlModule::storeArticulation (int a)
{
    if (params != nullptr)
        params->articulation = a;
    localArticulation = a;
}

int QNGLocalCtrlModule::position() const
{
    return params != nullptr ? params->position.load() : localPosition;
}

int QNGLocalCtrlModule::forcedString() const
{
    return params != nullptr ? params->ctrlModuleKey.load() : localForcedString;
}

void QNGLocalCtrlModule::setForcedString (int s)
{
    if (params != nullptr)
        params->ctrlModuleKey = s;
    localForcedString = s;
    flag (flagForcedString);
}

bool QNGLocalCtrlModule::positionPending() const
{
    return params != nullptr ? params->ctrlModuleFlag.load() : localPositionPending;
}

void QNGLocalCtrlModule::setPositionPending (bool pending)
{
    if (params != nullptr)
        params->ctrlModuleFlag = pending;
    localPositionPending = pending;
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
    const int pos = position();
    windowLow = pos + openStringNotes[0];
    windowSpan = pos + (iparam (QNGRow::mCapoLogicSwitch) != 0 ? 4 : 12);
    windowHigh = openStringNotes[5] + windowSpan;
}

void QNGLocalCtrlModule::setPosition (int requested)
{
    const int c = capo();
    const int limit = iparam (QNGRow::mCapoLogicSwitch) != 0 ? 18 : 10;
    const int pos = requested < c ? c : juce::jlimit (0, limit, requested);
    if (params != nullptr)
        params->position = pos;
    localPosition = pos;
    recomputeWindow();
    flag (flagPosition);
}

void QNGLocalCtrlModule::setStringTuner (int string, int semitones)
{
    if (string < 0 || string > 5)
        return;
    openStringNotes[(size_t) string] = standardOpenNotes[string] + juce::jlimit (-2, 0, semitones);
    recomputeWindow();
}

void QNGLocalCtrlModule::capoChanged (int newCapo, bool sendRelease)
{
    const int oldCapo = appliedCapo;
    appliedCapo = newCapo;
    if (sendRelease && instrument != nullptr)
        sendFastReleaseAll();
    setPosition (position() + newCapo - oldCapo);
}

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
    if (params != nullptr)
        params->capoLogicCopy = capoLogic;
    int pos = position();
    if (capoLogic == 1 && pos >= 11)
        pos = 10;
    setPosition (pos);
    flag (flagPositionPending);
}

void QNGLocalCtrlModule::resetPhraseRange()
{
    phraseRange = { maxFret, -1, 127, -1 };
}

void QNGLocalCtrlModule::startPhrase()
{
    legatoPhraseStart = true;
    legatoPhrase.clear();
    resetPhraseRange();
}

void QNGLocalCtrlModule::setArticulation (int a)
{
    if (a < artSus || a > artHP)
        return;
    if (a == artNH)
        setForcedString (-1);
    if (a == artSIO && position() <= 1)
        setPosition (std::max (capo(), 2));
    if (a == artLS || a == artHP)
    {
        const int c = articulation();
        if (c == artSus || c == artPM || c == artSusPM || c == artSIO)
            savedArticulation = c;
        if (c != artLS && c != artHP)
            startPhrase();
    }
    storeArticulation (a);
    flag (flagArticulation);
}

//==============================================================================
double QNGLocalCtrlModule::msToBeats (double ms) const
{
    const double perMs = params != nullptr ? params->beatsPerMillisecond : 0.002;
    return ms * perMs;
}

const double* QNGLocalCtrlModule::beatIncrement() const
{
    return params != nullptr ? &params->beatsPerFrame : &fallbackIncrement;
}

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

void QNGLocalCtrlModule::removeClockIfRunning (QNClock& clock)
{
    if (instrument != nullptr && clock.active)
        instrument->removeClock (&clock);
}

QNCtrlMsgDelay* QNGLocalCtrlModule::freeDelay()
{
    for (auto& d : delayPool)
        if (! d->active)
            return d.get();
    return nullptr;
}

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

bool QNGLocalCtrlModule::startTimeDelays (int group) const
{
    return iparam (QNGRow::mStartTime) <= 49 && qngCtrlIsHammerOrPull (group);
}

void QNGLocalCtrlModule::send (QNCtrlMsg& msg)
{
    if (instrument != nullptr)
        instrument->deliver (msg);
}

void QNGLocalCtrlModule::sendOrDelay (QNCtrlMsg& msg, bool delayed)
{
    if (delayed)
        if (auto* d = freeDelay())
            if (armDelay (*d, msg, 50.0 - iparam (QNGRow::mStartTime)))
                return;
    send (msg);
}

void QNGLocalCtrlModule::stopMonoSlide()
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

QNCtrlMsg QNGLocalCtrlModule::fretNoteMsg (int type, int string, int fret, int velocity)
{
    QNCtrlMsg m;
    m.type = type;
    m.ext.string = string;
    m.ext.fret = fret;
    m.ext.velocity = velocity;
    return m;
}

void QNGLocalCtrlModule::sendFretNote (int type, int string, int fret, int velocity)
{
    auto m = fretNoteMsg (type, string, fret, velocity);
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

void QNGLocalCtrlModule::feedSelf (int key, int velocity, uint8_t status)
{
    QNMidiEvent e;
    e.status = status;
    e.data1 = (uint8_t) juce::jlimit (0, 127, key);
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

void QNGLocalCtrlModule::applySamplePlace (QNCtrlExt& ext)
{
    const int s = juce::jlimit (0, 5, ext.string);
    const auto p = samplePlace (s, ext.absoluteFret, capo(), tuner (s));
    ext.fret = p.fret;
    ext.note = p.note;
    ext.capoOffset = p.shift;
}

void QNGLocalCtrlModule::applyCyclePlus (QNCtrlExt& ext)
{
    if (! bparam (QNGRow::cyclePlusTog) || ext.fret <= 0 || ext.string < 0 || ext.string > 5 || ext.fret > maxFret)
        return;
    const int g = ext.group;
    const int cls = qngCtrlCycleClass (g);
    const bool shortRange = G::pullOff.contains (g) || G::slideDown.contains (g);
    const int h = shortRange ? 21 : 22;
    const bool ok = ext.fret > ((G::slideIn.contains (g) || G::slideUp.contains (g)) ? 2 : 1);
    const bool k = ok && ext.fret < h;
    const int period = k ? 3 : 2;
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
        if (G::sustain.contains (ext.group) && ext.velocity == 127)
            ext.group = (iparam (QNGRow::mAccMode) == 0 ? 36 : 18) - s;
    }
    if (ext.generated || ext.applyResponses)
    {
        ext.followsMod = QNLocalGroupUtility::respondsToMod (ext.group);
        ext.followsBend = QNLocalGroupUtility::respondsToBend (ext.group);
    }
}

bool QNGLocalCtrlModule::midiCapoNoteOn (QNCtrlExt& ext)
{
    const int k = ext.key;
    const int c = capo();
    int s = -1;

    if (bparam (QNGRow::openStrFirst))
        for (int i = 0; i < 6; ++i)
            if (k == openStringNotes[(size_t) i] + c && bparam (QNGRow::openString6 + i))
            {
                s = i;
                break;
            }

    if (s < 0)
    {
        if (k < windowLow)
            setPosition (position() - (windowLow - k));
        else if (k > windowHigh)
            setPosition (position() + k - windowHigh);

        const int p = position();
        const auto& o = openStringNotes;
        if (iparam (QNGRow::mCapoLogicSwitch) != 0)
        {
            for (int i = 5; i >= 0; --i)
                if (k >= p + o[(size_t) i])
                {
                    s = i;
                    break;
                }
        }
        else
        {
            if (k >= p + o[5] + 5) s = 5;
            else if (k >= p + o[4] + 5) s = 4;
            else if (k >= p + o[3] + 2) s = 3;
            else if (k >= p + o[2] + 2) s = 2;
            else if (k >= p + o[1]) s = 1;
            else if (k >= p + o[0]) s = 0;
        }
    }

    if (s < 0)
        return false;
    const int fret = k - openStringNotes[(size_t) s];
    if (fret < 0 || fret > maxFret)
        return false;

    ext.string = s;
    ext.fret = fret;
    ext.note = k;
    standardArticulationProcess (ext);
    const bool result = standardPushNote (ext, true);
    if (instrument != nullptr)
        instrument->idleFrameCounter = 0;
    stringNotes[(size_t) s].push (ext);
    return result;
}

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
            const int h = fret + pos - windowSpan;
            if (s != 3)
                setPosition (h);
            else
            {
                const int limit = iparam (QNGRow::mCapoLogicSwitch) != 0 ? 18 : 10;
                int p = h + 1 < c ? c : (h < limit ? h + 1 : limit);
                if (params != nullptr)
                    params->position = p;
                localPosition = p;
                recomputeWindow();
                flag (flagPosition);
            }
        }
    }
    ext.string = s;
    ext.fret = fret;
    ext.note = k;
    standardArticulationProcess (ext);
    const bool result = standardPushNote (ext, true);
    if (instrument != nullptr)
        instrument->idleFrameCounter = 0;
    stringNotes[(size_t) s].push (ext);
    setForcedString (-1);
    return result;
}

bool QNGLocalCtrlModule::standardNoteOn (QNCtrlExt& ext)
{
    if (ext.fret > maxFret || ext.fret < 0 || ext.string < 0 || ext.string > 5)
        return false;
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

    if (ext.generated && qngCtrlIsPalmMute (ext.group))
        for (int i = heldNotes.size(); --i >= 0;)
            if (! qngCtrlIsPalmMute (heldNotes[i].group))
            {
                const auto held = heldNotes[i];
                heldNotes.erase (i);
                releaseNote (held, true);
            }

    return standardPushNote (ext, false);
}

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
            if (ext.fret <= c)
                ext.followsBend = false;
            for (const auto& h : heldNotes)
                if (h.displayString >= 0 && h.displayString < s)
                    ext.followsBend = false;
        }
    }

    // 2. a new note ends the repeated ones
    for (const auto& r : repeatNotes)
        releaseNote (r, false);
    repeatNotes.clear();

    // 3., 4. display place and the sample of a detuned string
    ext.displayString = s;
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
    removeClockIfRunning (*sharedDelay);

    // 8. the previous note on the string
    int previous = -1;
    if (playMode == 2)
        previous = heldNotes.empty() ? -1 : 0;
    else if (playMode != 1)
        for (int i = 0; i < heldNotes.size(); ++i)
            if (heldNotes[i].displayString == s)
            {
                previous = i;
                break;
            }

    if (previous >= 0)
    {
        const QNCtrlExt prev = heldNotes[previous];
        const int autoLegato = iparam (QNGRow::autoLegato);
        if (autoLegato != 0 && prev.absoluteFret != ext.absoluteFret && playMode == 0 && ! ext.generated
            && ! qngCtrlIsLegatoGroup (ext.group) && prev.displayString == s)
        {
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
                setPosition (pushedPosition + ext.absoluteFret - prev.absoluteFret);
                moved = true;
            }
            if (moved)
                applySamplePlace (ext);
        }

        const bool fast = hold || prev.generated || qngCtrlIsLegatoGroup (ext.group) || strum;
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
        sendOrDelay (m, true);
        return false;
    }

    // 11. the pick noise of two notes struck together
    const int a = articulation();
    if (a != artLS && a != artHP && ! strum && playMode != 1 && heldNotes.size() == 2 && instrument != nullptr
        && (double) instrument->idleFrameCounter * 1000.0 / std::max (1.0f, instrument->sampleRate) < 9.0
        && (qngCtrlIsPalmMute (ext.group) || G::sustainAccent.contains (ext.group) || G::slideIn.contains (ext.group)
            || G::sustain.contains (ext.group))
        && bparam (QNGRow::strokNoiseTog))
    {
        feedSelf (93 + strokeNoiseIndex, ext.velocity);
        strokeNoiseIndex = (strokeNoiseIndex + 1) % 4;
    }
    return true;
}

void QNGLocalCtrlModule::nhPushNote (QNCtrlExt& ext)
{
    for (const auto& r : repeatNotes)
        releaseNote (r, false);
    repeatNotes.clear();

    for (int i = harmonicNotes.size(); --i >= 0;)
    {
        const auto& h = harmonicNotes[i];
        if (h.capoOffset == ext.capoOffset && h.displayString == ext.displayString && h.absoluteFret == ext.absoluteFret)
        {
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

void QNGLocalCtrlModule::releaseNote (const QNCtrlExt& ext, bool fast, bool withDelayedNote)
{
    QNCtrlMsg m;
    m.type = fast ? QNCtrlMsg::fastNoteOff : QNCtrlMsg::noteOff;
    m.ext = ext;
    m.processed = true;
    lastReleased = ext;
    if (ext.showOnFretboard)
        uiNote (m);
    const bool delayed = withDelayedNote || startTimeDelays (ext.group);
    sendOrDelay (m, delayed);

    if (ext.harmonicAdd)
    {
        // The partner of a high note lies past the end of the harmonic table: it has none.
        const int q = ext.note < 40 ? ext.note + 12 : ext.note;
        const int i = q - 40;
        if (i >= 0 && i < 44)
        {
            QNCtrlMsg p = m;
            p.ext.group = G::harmonic.forString (nhNoteStrings_[i]);
            p.ext.note = q - nhNotePitchShifts_[i];
            p.ext.velocity = 126;
            p.ext.capoOffset += nhNotePitchShifts_[i];
            p.ext.showOnFretboard = false;
            p.ext.naturalHarmonic = false;
            sendOrDelay (p, delayed);
        }
    }
}

void QNGLocalCtrlModule::checkRelease (const QNCtrlExt& ext, int velocity)
{
    if (bparam (QNGRow::holdPedalTog) || ext.velocity == 0 || ext.absoluteFret == 0 || qngCtrlIsPalmMute (ext.group)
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
    armDelay (*stringDelays[(size_t) ds], m, 10.0);
}

void QNGLocalCtrlModule::legatoCheckPos (int f, const QNCtrlExt& previous)
{
    if (! stringFollowsPosition || previous.generated)
        return;
    const int pos = position();
    if (articulation() == artHP)
    {
        if (f > windowSpan)
            setPosition (f - windowSpan + pos);
        else if (f < pos)
            setPosition (f);
    }
    else
        setPosition (f + pos - previous.absoluteFret);
}

int QNGLocalCtrlModule::legatoGroup (int s, bool up, int oldFret, int newFret, bool slide) const
{
    if (slide)
    {
        if (up)
            return (oldFret == 0 || newFret < 2) ? G::sustain.forString (s) : G::slideUp.forString (s);
        return newFret == 0 ? G::sustain.forString (s) : G::slideDown.forString (s);
    }
    return (up ? G::hammerOn : G::pullOff).forString (s);
}

//==============================================================================
void QNGLocalCtrlModule::processMidi (QNMidiEvent& event, QNCtrlMsg& msg)
{
    msg = QNCtrlMsg();
    const int key = event.data1 & 0x7f;
    const int velocity = event.numBytes >= 3 ? (event.data2 & 0x7f) : 0;
    const bool noteOn = event.status == 0x90 && velocity > 0;
    const bool noteOff = event.status == 0x80 || (event.status == 0x90 && velocity == 0);

    if (noteOn)
    {
        // The position may have come from a state document since the last note.
        recomputeWindow();
        if ((key >= 24 && key <= 30) || (key >= 89 && key <= 107))
            keySwitch (key, velocity, msg);
        else if (strumMode())
            strumModeNoteOn (key, velocity, msg);
        else
            playNoteOn (event, key, velocity, msg);
    }
    else if (noteOff)
        noteOffPath (event, key, velocity, msg);
    else if (event.status == 0xB0 && event.numBytes >= 3 && (key == 120 || key == 123))
    {
        // All sound off and all notes off end every note.
        msg.type = key == 120 ? QNCtrlMsg::fastReleaseAll : QNCtrlMsg::releaseAll;
        processCtrlMsg (msg);
        msg.processed = true;
    }
}

void QNGLocalCtrlModule::noiseNote (QNCtrlMsg& msg, int group, int velocity)
{
    msg = QNCtrlMsg();
    msg.type = QNCtrlMsg::noteOn;
    msg.ext.note = 0;
    msg.ext.velocity = velocity;
    msg.ext.group = group;
    msg.ext.chokable = false;
    msg.processed = true;
}

void QNGLocalCtrlModule::keySwitch (int key, int velocity, QNCtrlMsg& msg)
{
    const bool on = velocity > 63;
    if (key <= 30 || key == 107)
        stopMonoSlide();

    switch (key)
    {
        case 24:
            if (heldSusPmKey == 26)
                storeArticulation (artSusPM);
            else
            {
                storeArticulation (artSus);
                heldSusPmKey = 24;
            }
            flag (flagArticulation);
            stopStringSlides();
            break;
        case 25:
            setForcedString (-1);
            storeArticulation (artNH);
            flag (flagArticulation);
            break;
        case 26:
            if (heldSusPmKey == 24)
                storeArticulation (artSusPM);
            else
            {
                storeArticulation (artPM);
                heldSusPmKey = 26;
            }
            flag (flagArticulation);
            break;
        case 27: sioKey (velocity); break;
        case 28:
        case 29: legatoKey (key, velocity); break;
        case 30: break;
        case 89:
            noiseNote (msg, noiseToggle ? G::shiftNoiseA : G::shiftNoiseB, velocity);
            noiseToggle = ! noiseToggle;
            break;
        case 90: noiseNote (msg, G::stringHit, velocity); break;
        case 91:
        case 92:
            sendFastReleaseAll();
            noiseNote (msg, key == 91 ? G::pickScrape : G::mutedStrum, velocity);
            break;
        case 93: noiseNote (msg, G::strokeNoise1, velocity); break;
        case 94: noiseNote (msg, G::strokeNoise3, velocity); break;
        case 95: noiseNote (msg, G::strokeNoise2, velocity); break;
        case 96: noiseNote (msg, G::strokeNoise4, velocity); break;
        case 97: setParam (QNGRow::sStrumToggle, on ? 1.0f : 0.0f); break;
        case 98:
        case 100: repeatKeyOn (velocity); break;
        case 99: setParam (QNGRow::autoLegato, on ? 2.0f : 1.0f); break;
        case 101: noiseNote (msg, G::holdNoise, velocity); break;
        case 102:
        case 103:
            noiseNote (msg, -1, velocity);
            break;
        case 104: setParam (QNGRow::openStrFirst, on ? 1.0f : 0.0f); break;
        case 105: setParam (QNGRow::tPlayToggle, on ? 1.0f : 0.0f); break;
        case 106: setParam (QNGRow::rPlayToggle, on ? 1.0f : 0.0f); break;
        case 107: setParam (QNGRow::mCapoLogicSwitch, on ? 1.0f : 0.0f); break;
        default: break;
    }
}

void QNGLocalCtrlModule::sioKey (int velocity)
{
    bool anyHigh = false;
    for (const auto& n : heldNotes)
        anyHigh = anyHigh || n.absoluteFret > 2;

    if (! anyHigh)
    {
        if (position() <= 1)
            setPosition (capo() >= 3 ? capo() : 2);
        storeArticulation (artSIO);
        flag (flagArticulation);
        return;
    }

    // Every held note slides out: the low ones just stop.
    Notes held = heldNotes;
    for (const auto& n : held)
        releaseNote (n, true);
    for (const auto& n : held)
    {
        if (n.absoluteFret <= 2)
            continue;
        const int s = juce::jlimit (0, 5, n.displayString >= 0 ? n.displayString : n.string);
        const int p = n.note + n.capoOffset;
        const int index = p - tuner (s) - 43;
        if (index < 0 || index >= 46)
            continue;
        int shift = soNotePitchShifts_[index];
        if (s == 2 && n.absoluteFret == 22)
            shift = 1;
        if (s == 3 && n.absoluteFret == 3)
            shift = -1;
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext = n;
        m.ext.string = s;
        m.ext.displayString = s;
        m.ext.fret = n.absoluteFret - shift;
        m.ext.capoOffset = tuner (s) + shift;
        m.ext.note = p - m.ext.capoOffset;
        m.ext.velocity = velocity;
        m.ext.group = G::slideOut.forString (s);
        m.ext.harmonicAdd = false;
        m.processed = true;
        send (m);
    }
    heldNotes.clear();
    harmonicNotes.clear();
    for (auto& l : stringNotes)
        l.clear();
    flag (flagNotes);
    storeArticulation (artSus);
    flag (flagArticulation);
}

void QNGLocalCtrlModule::legatoKey (int key, int velocity)
{
    stringFollowsPosition = velocity > 63;
    const int a = articulation();
    if (a == artSus || a == artPM || a == artSusPM || a == artSIO)
        savedArticulation = a;
    if (a != artLS && a != artHP)
        startPhrase();
    storeArticulation (key == 28 ? artLS : artHP);
    flag (flagArticulation);
}

void QNGLocalCtrlModule::repeatKeyOn (int velocity)
{
    if (repeatNotes.empty())
    {
        for (const auto& n : heldNotes)
            repeatNotes.push (n);
        for (const auto& n : harmonicNotes)
            repeatNotes.push (n);
        if (repeatNotes.empty() && lastNote.string >= 0)
            repeatNotes.push (lastNote);
    }
    for (const auto& n : repeatNotes)
    {
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext = n;
        m.ext.velocity = velocity;
        m.processed = true;
        if (n.showOnFretboard)
            uiNote (m);
        send (m);
    }
    flag (flagNotes);
}

//==============================================================================
void QNGLocalCtrlModule::playNoteOn (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg)
{
    // string choice and the position key
    if (key >= 31 && key <= 36)
    {
        stringFollowsPosition = velocity > 63;
        if (articulation() == artNH)
            setForcedString (-1);
        else
        {
            setForcedString (key - 31);
            setPositionPending (false);
        }
        return;
    }
    if (key == 37)
    {
        setPositionPending (true);
        setForcedString (-1);
        return;
    }
    if (key < openStringNotes[0] || key > 86 + tuner (5))
        return;

    if (positionPending())
    {
        const bool logic = iparam (QNGRow::mCapoLogicSwitch) == 1;
        if (key < 40 || key > (logic ? 58 : 50))
            return;
        setPositionPending (false);
        setPosition (std::min (key + capo() - 40, logic ? 18 : 10));
        positionKey = key;
        noiseNote (msg, G::shiftNoiseA, velocity);
        return;
    }

    // MIDI guitar: the channel names the string
    if (params != nullptr && params->midiZuvazaEnabled.load())
        for (int s = 0; s < 6; ++s)
            if (params->midiZuvazaChannels[(size_t) s].load() == (int) event.channel)
            {
                feedSelf (31 + s, 80);
                break;
            }

    const int c = capo();
    const int shifted = key + c;
    event.data1 = (uint8_t) juce::jlimit (0, 127, shifted);
    msg.ext.key = shifted;
    msg.ext.velocity = velocity;

    if (articulation() == artNH && velocity <= 126 && shifted >= openStringNotes[0] + c
        && shifted <= openStringNotes[0] + c + 43 && key <= 86)
    {
        naturalHarmonicKey (shifted, velocity, msg);
        return;
    }

    if (shifted > openStringNotes[5] + maxFret)
    {
        msg = QNCtrlMsg();
        return;
    }

    const int a = articulation();
    if ((a == artLS || a == artHP) && legatoPhraseNote (shifted, velocity, msg))
        return;

    pushedPosition = position();
    const bool sounds = forcedString() >= 0 ? midiStrManNoteOn (msg.ext) : midiCapoNoteOn (msg.ext);
    msg.type = sounds ? QNCtrlMsg::noteOn : QNCtrlMsg::nothing;
    msg.processed = true;
}

bool QNGLocalCtrlModule::naturalHarmonicKey (int key, int velocity, QNCtrlMsg& msg)
{
    const int c = capo();
    const int i = std::max (0, key - c - 40);
    // A string tuned down moves the table index past its end at the top of the range: no harmonic.
    if (i >= 44)
    {
        msg = QNCtrlMsg();
        return false;
    }
    const int s0 = nhNoteStrings_[i];
    const int j = i - tuner (s0);
    if (j < 0 || j >= 44)
    {
        msg = QNCtrlMsg();
        return false;
    }
    auto& e = msg.ext;
    e.string = nhNoteStrings_[j];
    e.displayString = e.string;
    e.fret = nhNoteFrets_[j];
    e.absoluteFret = e.fret + c;
    e.capoOffset = c + nhNotePitchShifts_[j] + tuner (e.string);
    e.note = key - e.capoOffset;
    e.velocity = velocity;
    static constexpr int shown[] = { 0, 5, 7, 10, 12, 15, 16, 17, 19, 21, 22, 24, 26, 27, 29, 31, 34, 35, 36, 38, 40, 43 };
    e.showOnFretboard = std::find (std::begin (shown), std::end (shown), j) != std::end (shown) && s0 == e.string;
    e.naturalHarmonic = true;
    msg.type = QNCtrlMsg::noteOn;
    msg.processed = true;
    standardArticulationProcess (e);
    e.followsBend = QNLocalGroupUtility::respondsToBend (e.group);
    nhPushNote (e);
    return true;
}

bool QNGLocalCtrlModule::legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg)
{
    const bool ls = articulation() == artLS;

    if (legatoPhraseStart)
    {
        pushedPosition = position();
        const bool sounds = forcedString() >= 0 ? midiStrManNoteOn (msg.ext) : midiCapoNoteOn (msg.ext);
        msg.type = sounds ? QNCtrlMsg::noteOn : QNCtrlMsg::nothing;
        msg.processed = true;
        if (msg.ext.string >= 0 && msg.ext.absoluteFret >= 0)
        {
            if (! phraseStartClock.active)
                armClock (phraseStartClock, 45.0, false);
            legatoPhrase.push (msg.ext);
            const int pitch = msg.ext.note + msg.ext.capoOffset;
            phraseRange[0] = std::min (phraseRange[0], msg.ext.absoluteFret);
            phraseRange[1] = std::max (phraseRange[1], msg.ext.absoluteFret);
            phraseRange[2] = std::min (phraseRange[2], pitch);
            phraseRange[3] = std::max (phraseRange[3], pitch);
        }
        return true;
    }

    if (legatoPhrase.empty() || (ls && legatoPhrase[0].absoluteFret == 0))
        return false;

    int d = 0;
    if (key > phraseRange[3])
        d = key - phraseRange[3];
    else if (key < phraseRange[2])
        d = key - phraseRange[2];
    if (d == 0)
        return false;

    if (phraseRange[1] + d > maxFret || phraseRange[0] + d < 0)
    {
        msg = QNCtrlMsg();
        setForcedString (-1);
        return true;
    }

    if (ls && std::abs (d) > 2 && ! monoSlide.active)
    {
        // A long move slides: one key at a time from the edge of the shape.
        const int c = capo();
        const int edge = d > 0 ? phraseRange[3] : phraseRange[2];
        monoSlide.instrument = instrument;
        monoSlide.string = -1;
        monoSlide.upward = d > 0;
        monoSlide.current = edge - c + (d > 0 ? 1 : -1);
        monoSlide.target = key - c;
        monoSlide.velocity = legatoPhrase[0].velocity;
        monoSlide.finalVelocity = monoSlide.velocity;
        monoSlide.stepTicks = (int) ((127 - std::max (velocity, 31)) / 96.0 * 96.0) + 16;
        armClock (monoSlide, QNSlideSmoother::ticksPerHit, true);
    }
    else
        moveShape (d, velocity);

    msg = QNCtrlMsg();
    setForcedString (-1);
    return true;
}

void QNGLocalCtrlModule::moveShape (int d, int velocity)
{
    const bool ls = articulation() == artLS;
    phraseRange[0] += d;
    phraseRange[1] += d;
    phraseRange[2] += d;
    phraseRange[3] += d;

    for (int i = 0; i < legatoPhrase.size(); ++i)
    {
        auto& n = legatoPhrase[i];
        const int s = juce::jlimit (0, 5, n.displayString >= 0 ? n.displayString : n.string);
        const int oldFret = n.absoluteFret;
        const int newFret = oldFret + d;
        if (newFret < 0 || newFret > maxFret)
            continue;
        QNCtrlExt e = n;
        e.string = s;
        e.fret = newFret;
        e.note = openStringNotes[(size_t) s] + newFret;
        e.key = n.key >= 0 ? n.key + d : -1;
        e.velocity = velocity;
        e.group = legatoGroup (s, d > 0, oldFret, newFret, ls);
        if (i == 0)
            legatoCheckPos (newFret, n);
        const bool sounds = standardPushNote (e, true);
        stringNotes[(size_t) s].push (e);
        n = e;
        if (sounds)
            sendProcessed (QNCtrlMsg::noteOn, e);
    }
}

//==============================================================================
void QNGLocalCtrlModule::strumModeNoteOn (int key, int velocity, QNCtrlMsg& msg)
{
    juce::ignoreUnused (msg);
    if (key < 36 || key > 86)
        return;

    static constexpr int patternKeys[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        if (patternKeys[i] == key)
        {
            setParam (QNGRow::sPatternIndex, (float) i);
            setParam (QNGRow::sSeqPlayTog, 1.0f);
            patternKey = key;
            return;
        }

    if (key <= 59)
    {
        chordKey (key, velocity);
        return;
    }

    if (const int s = arpeggioString (key); s >= 0)
    {
        const int fret = arpeggioFret (s);
        if (fret < 0)
            return;
        sendFretNote (QNCtrlMsg::noteOn, s, fret, velocity);
        flag (flagArpeggio);
        return;
    }

    switch (key)
    {
        case 77:
            flag (flagStrumStop);
            sendFastReleaseAll();
            strumKey = key;
            return;
        case 78:
            feedSelf (92, velocity);
            strumKey = key;
            return;
        case 85:
            if (params != nullptr)
                if (auto* p = params->getParam (QNGRow::sStrumTime))
                    setParam (QNGRow::sStrumTime, p->convertFromNormValue (1.0f - (float) velocity / 127.0f));
            return;
        case 86:
            setParam (QNGRow::sChordMode, velocity > 63 ? 1.0f : 0.0f);
            return;
        default:
            break;
    }
    // Strum keys: down, down (upper strings), up; the same three muted.
    static constexpr int strumKeys[] = { 72, 74, 76, 79, 81, 83 };
    for (int i = 0; i < 6; ++i)
        if (strumKeys[i] == key)
        {
            if (strummer == nullptr || params == nullptr || instrument == nullptr)
                return;
            const int h = std::max (0, iparam (QNGRow::sHumStAll));
            const int draw = (int) (QNUtility::nextRandom() % (uint64_t) (2 * h + 1));
            double t = iparam (QNGRow::sStrumTime) - h + draw;
            if (iparam (QNGRow::sStrumTMode) == 1)
                t *= 5.0;
            strummer->start ((QNStrummer::Strum_Type) (i % 3), i >= 3, velocity, t < 300.0, true, std::max (t, 1.0),
                             params->bpm.load(), &params->beatsPerFrame, params->ppqPosition.load());
            strumKey = key;
            return;
        }
}

void QNGLocalCtrlModule::strumModeNoteOff (int key, int velocity)
{
    if (key >= 36 && key <= 59)
    {
        for (int i = 0; i < numHeldChordKeys; ++i)
            if (heldChordKeys[(size_t) i] == key)
            {
                for (int j = i; j + 1 < numHeldChordKeys; ++j)
                    heldChordKeys[(size_t) j] = heldChordKeys[(size_t) j + 1];
                --numHeldChordKeys;
                break;
            }
        if (numHeldChordKeys == 0)
            chordSounding = false;
        return;
    }
    if (const int s = arpeggioString (key); s >= 0)
    {
        const int fret = arpeggioFret (s);
        if (fret >= 0)
            sendFretNote (QNCtrlMsg::noteOff, s, fret, velocity);
        return;
    }
    if (key == patternKey)
    {
        setParam (QNGRow::sSeqPlayTog, 0.0f);
        patternKey = -1;
        return;
    }
    if (key == strumKey)
    {
        strumKey = -1;
        if (strummer != nullptr)
            removeClockIfRunning (*strummer);
        sendType (QNCtrlMsg::releaseAll);
    }
}

const QNChordV1* QNGLocalCtrlModule::currentChord() const
{
    if (strummer != nullptr && strummer->currentChord != nullptr)
        return strummer->currentChord;
    if (params == nullptr)
        return nullptr;
    if (iparam (QNGRow::sChordMode) == 0)
        return &params->chordBank[(size_t) juce::jlimit (0, 23, iparam (QNGRow::sChordIndex))];
    return &params->chordBank[(size_t) QNGParameterList::detectedChordSlot];
}

int QNGLocalCtrlModule::arpeggioString (int key)
{
    static constexpr int arpeggioKeys[] = { 62, 64, 65, 67, 69, 71 };
    for (int s = 0; s < 6; ++s)
        if (arpeggioKeys[s] == key)
            return s;
    return -1;
}

int QNGLocalCtrlModule::arpeggioFret (int string) const
{
    const auto* chord = currentChord();
    if (chord == nullptr)
        return -1;
    const int fret = chord->frets[string];
    if (fret >= 0)
        return fret;
    if (chord->type == "User" || chord->presetIndex < 0 || chord->presetIndex >= QNChordV1::numPresets)
        return -1;
    return QNChordV1::arpChordPresets()[(size_t) chord->presetIndex][(size_t) string];
}

void QNGLocalCtrlModule::chordKey (int key, int velocity)
{
    if (params == nullptr || currentChord() == nullptr)
        return;
    const QNChordV1 previous = *currentChord();

    if (iparam (QNGRow::sChordMode) == 0)
    {
        setParam (QNGRow::sChordIndex, (float) (key - 36));
        chordChanged (previous, *currentChord(), velocity);
        return;
    }

    // Detection: the held keys, in ascending order, name the chord.
    int at = 0;
    while (at < numHeldChordKeys && heldChordKeys[(size_t) at] < key)
        ++at;
    if (! (at < numHeldChordKeys && heldChordKeys[(size_t) at] == key) && numHeldChordKeys < (int) heldChordKeys.size())
    {
        for (int j = numHeldChordKeys; j > at; --j)
            heldChordKeys[(size_t) j] = heldChordKeys[(size_t) j - 1];
        heldChordKeys[(size_t) at] = key;
        ++numHeldChordKeys;
    }
    auto& detected = params->chordBank[(size_t) QNGParameterList::detectedChordSlot];
    QNChordV1 candidate = detected;
    candidate.detectChord (numHeldChordKeys, std::span<const int> (heldChordKeys.data(), (size_t) numHeldChordKeys), false);
    if (candidate.type != "User")
        detected = candidate;

    const int lowest = heldChordKeys[0];
    if ((numHeldChordKeys == 1 || lowest >= 48) && ! (articulation() == artLS && key < 48))
        setParam (key < 48 ? QNGRow::sDtChordBass : QNGRow::sDtChordTreble, (float) (key % 12));
    else
    {
        setParam (QNGRow::sDtChordP, (float) detected.position);
        setParam (QNGRow::sDtChordR, (float) detected.getRootIndex());
        setParam (QNGRow::sDtChordT, (float) detected.getTypeIndex());
    }
    chordChanged (previous, detected, velocity);
}

void QNGLocalCtrlModule::sendHarmonicLayerOff (int string, int note, int velocity)
{
    const int q = note < 40 ? note + 12 : note;
    const int i = q - 40;
    if (i < 0 || i >= 44)
        return;
    QNCtrlMsg m;
    m.type = QNCtrlMsg::fastNoteOff;
    m.ext.string = string;
    m.ext.group = G::harmonic.forString (nhNoteStrings_[i]);
    m.ext.note = q - nhNotePitchShifts_[i];
    m.ext.capoOffset = nhNotePitchShifts_[i];
    m.ext.velocity = velocity;
    m.processed = true;
    send (m);
}

void QNGLocalCtrlModule::chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity)
{
    const int a = articulation();
    const bool detection = iparam (QNGRow::sChordMode) == 1;
    const bool newIsUser = newChord.type == "User";

    if (a != artLS && a != artHP)
    {
        if (velocity < 64)
        {
            if (detection && newIsUser)
                return;
            for (int i = 0; i < 6; ++i)
            {
                const int fret = oldChord.frets[i];
                if (fret == -1 || fret == newChord.frets[i])
                    continue;
                sendFretNote (QNCtrlMsg::fastNoteOff, i, fret, velocity);
                sendHarmonicLayerOff (i, fret + openStringNotes[(size_t) i], velocity);
            }
            return;
        }
        if (detection)
        {
            if (chordSounding)
                return;
            if (! newIsUser)
                chordSounding = true;
        }
        sendFastReleaseAll();
        if (! (detection && newIsUser))
            feedSelf (89, velocity);
        return;
    }

    // LS and HP: the held notes move to the new chord as slides or hammer-ons.
    std::array<QNCtrlMsg, 12> queue;
    int queued = 0;
    for (const auto& n : heldNotes)
    {
        const int s = n.displayString;
        if (s < 0 || s > 5 || queued + 2 > (int) queue.size())
            continue;
        const int newFret = newChord.frets[s];
        if (newFret == -1)
        {
            if (oldChord.frets[s] < 0)
                continue;
            queue[(size_t) queued++] = fretNoteMsg (QNCtrlMsg::fastNoteOff, s, oldChord.frets[s], velocity);
        }
        else if (newFret + capo() != n.absoluteFret)
        {
            queue[(size_t) queued++] = fretNoteMsg (QNCtrlMsg::noteOn, s, newFret, velocity);
        }
    }
    for (int i = 0; i < queued; ++i)
    {
        auto& m = queue[(size_t) i];
        const bool off = m.type == QNCtrlMsg::fastNoteOff;
        const int s = m.ext.string, fret = m.ext.fret;
        send (m);
        if (off)
            sendHarmonicLayerOff (s, fret + openStringNotes[(size_t) s], velocity);
    }
}

//==============================================================================
void QNGLocalCtrlModule::noteOffPath (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg)
{
    msg = QNCtrlMsg();

    if (key == 24 || key == 26)
        heldSusPmKey = -1;
    if (key == positionKey)
        positionKey = -1;
    if (key == 98 || key == 100)
    {
        for (const auto& r : repeatNotes)
            releaseNote (r, false);
        flag (flagNotes);
        return;
    }
    if (key == 101)
    {
        msg.type = QNCtrlMsg::noteOff;
        msg.ext.group = G::holdNoise;
        msg.ext.note = 0;
        msg.ext.velocity = velocity;
        msg.ext.chokable = false;
        msg.processed = true;
        return;
    }
    if ((key >= 24 && key <= 30) || key >= 89)
        return;

    if (strumMode())
    {
        strumModeNoteOff (key, velocity);
        return;
    }

    if (key > 86 || key < openStringNotes[0])
        return;

    const int c = capo();
    int k = key + c;

    for (int i = harmonicNotes.size(); --i >= 0;)
        if (harmonicNotes[i].note + harmonicNotes[i].capoOffset == k)
        {
            const auto h = harmonicNotes[i];
            harmonicNotes.erase (i);
            releaseNote (h, false);
        }

    if (monoSlide.target >= 0 && monoSlide.target == key)
    {
        monoSlide.target = -1;
        const int last = monoSlide.upward ? monoSlide.current - 1 : monoSlide.current + 1;
        event.data1 = (uint8_t) juce::jlimit (0, 127, last);
        k = last + c;
        stopMonoSlide();
    }

    const bool autoOff = bparam (QNGRow::autoOffVelocity);
    const bool guitarMode = params != nullptr && params->midiZuvazaEnabled.load();
    for (int i = heldNotes.size(); --i >= 0;)
    {
        const auto n = heldNotes[i];
        bool match = n.key == k;
        if (! match && n.note + n.capoOffset == k)
        {
            match = true;
            if (guitarMode && n.displayString >= 0
                && params->midiZuvazaChannels[(size_t) n.displayString].load() != (int) event.channel)
                match = false;
        }
        if (! match)
            continue;
        const bool only = heldNotes.size() == 1;
        heldNotes.erase (i);
        auto off = n;
        off.velocity = autoOff ? n.velocity : std::min (n.velocity, velocity);
        releaseNote (off, false);
        if (only && G::slideOut.contains (n.group))
        {
            QNCtrlMsg noise;
            noiseNote (noise, 0, off.velocity);
            send (noise);
        }
    }

    const int a = articulation();
    for (int s = 0; s < 6; ++s)
    {
        auto& list = stringNotes[(size_t) s];
        for (int i = list.size(); --i >= 0;)
        {
            const auto n = list[i];
            if (! (n.note + n.capoOffset == k || n.key == k))
                continue;
            const bool newest = i == list.size() - 1 && list.size() >= 2;
            list.erase (i);
            if (newest && ! legatoPhraseStart && (a == artLS || a == artHP))
            {
                releaseNote (n, true);
                auto prev = list[list.size() - 1];
                const int g = n.group;
                int group = prev.group;
                if (G::slideUp.contains (g)) group = G::slideDown.forString (s);
                else if (G::slideDown.contains (g)) group = G::slideUp.forString (s);
                else if (G::hammerOn.contains (g)) group = G::pullOff.forString (s);
                else if (G::pullOff.contains (g)) group = G::hammerOn.forString (s);
                QNCtrlExt e = prev;
                e.group = group;
                e.string = s;
                e.fret = prev.absoluteFret;
                e.note = openStringNotes[(size_t) s] + prev.absoluteFret;
                e.velocity = autoOff ? prev.velocity : std::min (prev.velocity, velocity);
                legatoCheckPos (prev.absoluteFret, n);
                if (standardPushNote (e, true))
                    sendProcessed (QNCtrlMsg::noteOn, e);
            }
            else if (list.empty())
                checkRelease (n, velocity);
        }
    }
}

//==============================================================================
void QNGLocalCtrlModule::revertArticulationAfterRelease()
{
    const int a = articulation();
    if (a == artSIO)
    {
        storeArticulation (artSus);
        flag (flagArticulation);
    }
    else if ((a == artLS || a == artHP) && ! (legatoPhraseStart && ! strumMode()))
        setArticulation (savedArticulation == artSIO ? artSus : savedArticulation);
}

void QNGLocalCtrlModule::processCtrlMsg (QNCtrlMsg& msg)
{
    auto& e = msg.ext;
    const int c = capo();

    switch (msg.type)
    {
        case QNCtrlMsg::noteOn:
        {
            if (e.string < 0 || e.string > 5 || e.fret < 0)
            {
                msg.type = QNCtrlMsg::nothing;
                break;
            }
            recomputeWindow();
            const int s = e.string;
            const int relativeFret = e.fret;
            e.fret += c;
            const int a = articulation();
            bool push = false;

            if (a == artLS || a == artHP)
            {
                int held = -1;
                for (int i = 0; i < heldNotes.size(); ++i)
                    if (heldNotes[i].displayString == s)
                    {
                        held = i;
                        break;
                    }
                if (held >= 0)
                {
                    const auto h = heldNotes[held];
                    auto& slide = stringSlides[(size_t) s];
                    const int diff = e.fret - h.absoluteFret;
                    if (diff == 0)
                    {
                        standardArticulationProcess (e);
                        push = true;
                    }
                    else if (! slide.active && std::abs (diff) > 2 && a == artLS)
                    {
                        const bool up = h.absoluteFret < e.fret;
                        slide.instrument = instrument;
                        slide.string = s;
                        slide.upward = up;
                        slide.current = up ? h.absoluteFret + 1 - c : h.absoluteFret - 1 - c;
                        slide.target = relativeFret;
                        slide.velocity = h.velocity;
                        slide.finalVelocity = e.velocity > 0 ? e.velocity : h.velocity;
                        slide.stepTicks = (int) ((127 - std::max (e.velocity, 31)) / 96.0 * 96.0) + 16;
                        armClock (slide, QNSlideSmoother::ticksPerHit, true);
                        msg.type = QNCtrlMsg::nothing;
                        break;
                    }
                    else
                    {
                        e.displayString = s;
                        e.absoluteFret = e.fret;
                        e.group = legatoGroup (s, diff > 0, h.absoluteFret, e.fret, a == artLS);
                        stringFollowsPosition = e.velocity > 63;
                        legatoCheckPos (e.fret, h);
                        push = true;
                    }
                }
            }
            else if (a == artNH && e.velocity < 127)
            {
                if (relativeFret > 12 || (relativeFret != 3 && relativeFret != 5 && relativeFret != 7
                                          && relativeFret != 9 && relativeFret != 12))
                {
                    msg.type = QNCtrlMsg::nothing;
                    break;
                }
                const int k = (relativeFret - 3) / 2;
                e.displayString = s;
                e.absoluteFret = e.fret;
                e.string = nhStrings_[5 * s + k];
                e.fret = nhFrets_[5 * s + k];
                e.capoOffset = c + tuner (s);
                e.note = standardOpenNotes[e.string] + qngCtrlHarmonicInterval (e.fret) - 12;
                e.showOnFretboard = true;
                e.naturalHarmonic = true;
                standardArticulationProcess (e);
                nhPushNote (e);
                if (instrument != nullptr)
                    instrument->idleFrameCounter = 0;
                break;
            }

            if (push)
            {
                e.note = e.fret + openStringNotes[(size_t) s];
                if (! standardPushNote (e, false))
                    msg.type = QNCtrlMsg::nothing;
            }
            else if (! standardNoteOn (e))
                msg.type = QNCtrlMsg::nothing;
            msg.processed = true;
            if (instrument != nullptr)
                instrument->idleFrameCounter = 0;
            break;
        }

        case QNCtrlMsg::noteOff:
        case QNCtrlMsg::fastNoteOff:
        {
            const bool fast = msg.type == QNCtrlMsg::fastNoteOff;
            const int s = e.string;
            msg.type = QNCtrlMsg::nothing;
            if (s < 0 || s > 5)
                break;
            auto& slide = stringSlides[(size_t) s];
            if (slide.target >= 0 && slide.target == e.fret)
            {
                slide.target = -1;
                e.fret = slide.upward ? slide.current - 1 : slide.current + 1;
                removeClockIfRunning (slide);
            }
            const int absFret = e.fret + c;

            for (int i = 0; i < harmonicNotes.size(); ++i)
                if (harmonicNotes[i].displayString == s && harmonicNotes[i].absoluteFret == absFret)
                {
                    const auto h = harmonicNotes[i];
                    harmonicNotes.erase (i);
                    releaseNote (h, fast);
                    flag (flagNotes);
                    return;
                }

            for (int i = 0; i < heldNotes.size(); ++i)
            {
                if (heldNotes[i].displayString != s || heldNotes[i].absoluteFret != absFret)
                    continue;
                const auto h = heldNotes[i];
                const int messageVelocity = e.velocity;
                const bool generatorNote = e.generated;
                e = h;
                e.velocity = (bparam (QNGRow::autoOffVelocity) || h.velocity < messageVelocity) ? h.velocity : messageVelocity;
                heldNotes.erase (i);
                releaseNote (e, fast);
                if (heldNotes.empty())
                    revertArticulationAfterRelease();
                if (! generatorNote)
                {
                    checkRelease (e, h.velocity);
                    if (heldNotes.empty() && ! bparam (QNGRow::holdPedalTog) && bparam (QNGRow::mFretSound) && e.velocity > 0
                        && ! qngCtrlIsPalmMute (e.group))
                    {
                        QNCtrlMsg noise;
                        noise.type = QNCtrlMsg::noteOn;
                        noise.ext = e;
                        noise.ext.group = G::releaseNoise;
                        noise.ext.note = 0;
                        noise.ext.chokable = false;
                        noise.ext.showOnFretboard = false;
                        noise.ext.naturalHarmonic = false;
                        noise.processed = true;
                        armDelay (*sharedDelay, noise, 50.0);
                    }
                }
                break;
            }
            msg.ext = QNCtrlExt();
            break;
        }

        case QNCtrlMsg::releaseAll:
        case QNCtrlMsg::fastReleaseAll:
        {
            const bool fast = msg.type == QNCtrlMsg::fastReleaseAll;
            for (const auto& n : heldNotes)
                releaseNote (n, fast);
            for (const auto& n : harmonicNotes)
                releaseNote (n, fast);
            heldNotes.clear();
            harmonicNotes.clear();
            for (auto& l : stringNotes)
                l.clear();
            legatoPhrase.clear();
            QNCtrlMsg copy;
            copy.type = msg.type;
            uiNote (copy);
            resetPhraseRange();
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
    numHeldChordKeys = 0;
    heldSusPmKey = positionKey = -1;
    strumKey = patternKey = -1;
    chordSounding = false;
    heldNotes.clear();
    harmonicNotes.clear();
    repeatNotes.clear();
    legatoPhrase.clear();
    for (auto& l : stringNotes)
        l.clear();
    if (bparam (QNGRow::sSeqPlayTog))
        setParam (QNGRow::sSeqPlayTog, 0.0f);
    if (bparam (QNGRow::tPlayToggle))
        setParam (QNGRow::tPlayToggle, 0.0f);
    // A tab that does not follow the host starts again from its beginning.
    if (tabPlayer != nullptr && ! bparam (QNGRow::tPlaybackToggle))
        tabPlayer->jumpToBeat (0, 0);
}
