/*
 * Connects the strummer and the strum sequencer to the parameter table and keeps the chord bank in
 * step with its rows. Changes to rows arrive through one handler table, whose entries choose the
 * chord, set the grid and tempo, or start and stop the sequencer. Chords exist twice: edits go to
 * editedChordBank, and publishChords hands them over to the audio thread, which plays from the
 * other bank. A bank file is read, checked as a whole, spread over rows and frets, and then
 * published. After construction, wire registers the handlers, and loadDefaults fills the chords
 * and patterns and copies the rows into both generators.
 */
#include "QNGStrumGenerators.h"
#include "QNErrorLine.h"

#include "QNXmlTreeWriter.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNChordV1.h"
#include "QNInstrument.h"
#include "QNParamBool.h"
#include "QNGStrumFiles.h"
#include "QNParamInt.h"
#include "QNPluginExtAPI.h"
#include "QNRiffer.h"
#include "QNGRowHandler.h"
#include "QNSharedTables.h"
#include "StartOnHostBeats.h"

#include <algorithm>
#include <iostream>

// The shared live state is given the addresses of this object's strummer and sequencer, so the
// object must stay in place for as long as that state is used.
QNGStrumGenerators::QNGStrumGenerators (QNGParameterList& p, QNInstrument& inst, QNPluginExtAPI& a)
    : strummer (&inst), sequencer (&inst), params (p), instrument (inst), api (a)
{
    auto* info = LocalAppInfo::getInstance();
    sequencer.appInfo = info;
    sequencer.setPatternSlots (params.live().patterns.data());
    params.live().strummer = &strummer;
    params.live().sequencer = &sequencer;
    // This is a bare pointer into the bank the audio thread plays from; that storage must not be
    // reallocated while this object exists.
    chordBank = params.live().chordBank.data();
    setChord = [this] (int slot) { params.live().setChord (slot); };

    // The records of a new instance: the default chord bank and the eight
    // default patterns in the product's folders.
    auto& bank = params.live().chordFile;
    // Path and name matter beyond display: loadDefaults hands this record to loadChords, which
    // builds the file's name from the two.
    bank.path = info->getChordPath();
    bank.name = "Default";
    bank.author = "Norvik";
    bank.category = 0;
    bank.key = 0;
    bank.saved = true;

    for (size_t i = 0; i < params.live().patterns.size(); ++i)
    {
        auto& pattern = params.live().patterns[i];
        // Assigning a new pattern clears any notes and flags left in the slot before the defaults
        // go in. They stay in force when the slot's file turns out to be missing.
        pattern = QNSEQPattern();
        pattern.path = info->getPatternPath();
        pattern.name = "Default" + juce::String ((int) i + 1);
        pattern.author = "Norvik";
        pattern.category = 0;
        pattern.timeSignature = 2;
        pattern.quantize = 2;
        pattern.bpm = 120;
        pattern.saved = true;
    }
}

//==============================================================================
void QNGStrumGenerators::wire (QNPluginController& controller)
{
    registerHandlers();
    sequencer.controller = &controller;
}

// Plays the chord carried by a message once, without touching the chord the player has selected. A
// message that cannot be read is ignored.
void QNGStrumGenerators::strumNow (const QNCtrlMsg& message)
{
    QNRiffer::StrumRequest request;
    if (! QNRiffer::readStrumMessage (message, request))
        return;
    std::copy (request.frets.begin(), request.frets.end(), std::begin (auditionChord.frets));
    auto* chord = strummer.currentChord;
    // The strummer works from currentChord, so the pointer is swapped for the length of this call
    // and put back afterwards. Without that, later strums would go on using the audition chord.
    strummer.currentChord = &auditionChord;
    // The request gives beats per millisecond and the strummer is passed beats per minute: 0.002
    // times 60000 is 120.
    strummer.start (request.downward ? QNStrummer::strumDown : QNStrummer::strumUp, request.muted,
                    request.velocity, true, false, (double) request.strumTimeMs,
                    request.tempoBeatsPerMs * 60000.0, &params.beatsPerFrame, params.ppqPosition.load());
    strummer.currentChord = chord;
}

// Each entry names a row, the values it takes, the action and the gates that decide when it may
// run. The actions capture nothing and get the instance as an argument, so one table serves all
// instances.
std::span<const QNGRowHandler<QNGStrumGenerators>> QNGStrumGenerators::handlerTable()
{
    using Self = QNGStrumGenerators;
    using List = QNGParameterList;
    using R = QNGRow;
    using U = QNGRowUse;
    constexpr int prepared = List::gatePrepared;
    constexpr bool calling = true;

    static constexpr QNGRowHandler<Self> table[] = {
        // Plain atomics: they act where they are changed.
        { R::sHumStEach, U::wholeIn (0, 100),
          [] (Self& s, QNGRow r, int) { s.strummer.gapHumanise = (int) s.params.getParameter (r); }, List::gateAudioThreadSafe,
          calling },
        { R::sHumStrumVel, U::wholeIn (0, 50),
          [] (Self& s, QNGRow r, int) { s.strummer.velocityHumanise = (int) s.params.getParameter (r); },
          List::gateAudioThreadSafe, calling },
        { R::sSeqSwing, U::numberIn (0, 100), [] (Self& s, QNGRow r, int) { s.sequencer.swing = (int) s.params.getParameter (r); },
          List::gateAudioThreadSafe, calling },

        { R::sChordMode, U::choice (2),
          [] (Self& s, QNGRow, int)
          {
              // The chord is selected first. In mode 1 that is the bank's last entry, and the
              // lead-in keys are then taken from the same entry.
              s.selectChord();
              if ((int) s.params.getParameter (R::sChordMode) == 1)
                  s.setLeadInKeysFromDetectedChord();
          },
          prepared },

        // The bank moves with the chord frets, which the message thread owns: a
        // change made there acts at once, one from the host or a controller at the
        // message thread's next tick.
        { R::sTranspose, U::wholeIn (0, 11), [] (Self& s, QNGRow r, int) { s.transpose ((int) s.params.getParameter (r)); },
          prepared | List::gateNotLoading | List::gateMessageThread, calling },

        { R::sChordIndex, U::choice (numChords - 1),
          [] (Self& s, QNGRow, int)
          {
              // A change a state made keeps the page the state set.
              const bool fromState = s.params.takeQuietChange (R::sChordIndex);
              // With another mode the index does not decide which chord sounds. The return stands
              // after takeQuietChange, so that call is made in either mode.
              if ((int) s.params.getParameter (R::sChordMode) != 0)
                  return;
              // The last bank entry belongs to the detected chord, so the highest slot that can be
              // picked is numChords - 2.
              const int index = juce::jlimit (0, numChords - 2, (int) s.params.getParameter (R::sChordIndex));
              s.selectChord();
              // Chord slots sit on consecutive keys from 36 up: slot 0 is key 36 and slot 13 is
              // key 49.
              const int key = 36 + index;
              s.sequencer.setLeadInKeys (&key, 1);
              // Twelve chords make a page, so slot 11 is on page 0 and slot 13 on page 1. The row
              // is written only when the page really differs.
              const int page = index / 12;
              if (! fromState && page != (int) s.params.getParameter (R::sChordPage))
                  s.api.setParameterFromAudio (R::sChordPage, (float) page);
          },
          prepared | List::gateNotLoading | List::gateReplay },

        { R::sSeqSyncTog, U::onOff(),
          [] (Self& s, QNGRow, int)
          {
              // Sync decides where both the grid and the tempo come from, so both are worked out
              // again, and the sequencer starts over with them.
              s.applyGrid();
              s.rewindWithUnit();
          },
          prepared },

        { R::sSeqQuantize, U::wholeIn (0, 6),
          [] (Self& s, QNGRow r, int)
          {
              // Only with sync on do the rows set the grid; otherwise the pattern's own applies
              // and a change here waits for sync. The other half of the grid is kept as the
              // sequencer has it. The time signature row works the same way.
              if (s.params.getParameter (R::sSeqSyncTog) > 0.5f)
                  s.sequencer.applyGrid (s.sequencer.timeSignatureIndex, (int) s.params.getParameter (r));
          },
          prepared },

        { R::sSeqTimeSig, U::wholeIn (0, 5),
          [] (Self& s, QNGRow r, int)
          {
              if (s.params.getParameter (R::sSeqSyncTog) > 0.5f)
                  s.sequencer.applyGrid ((int) s.params.getParameter (r), s.sequencer.quantizeIndex);
          },
          prepared },

        { R::sPatternIndex, U::choice (QNSequencer::numSlots),
          [] (Self& s, QNGRow r, int)
          {
              // The slot must be set first, because the two calls after it look up the pattern
              // through editedSlot.
              s.sequencer.editedSlot = juce::jlimit (0, QNSequencer::numSlots - 1, (int) s.params.getParameter (r));
              s.sequencer.checkAndUpdatePattern();
              s.applyGrid();
              // A running sequencer has its play row set to on again for the new pattern; one that
              // is idle is not started by picking a pattern.
              if (s.sequencer.active)
                  s.params.setParameter (R::sSeqPlayTog, 1.0f);
          },
          prepared | List::gateReplay },

        { R::sTempoMode, U::choice (3), [] (Self& s, QNGRow, int) { s.rewindWithUnit(); } },

        { R::sSeqPlayTog, U::onOff(), [] (Self& s, QNGRow r, int) { s.playSequencer (s.params.getParameter (r) > 0.5f); },
          prepared | List::gateNotLoading },
    };
    // The table is static, so the returned span stays valid after the call.
    return table;
}

void QNGStrumGenerators::registerHandlers()
{
    registerRowHandlers (params, *this, handlerTable());
}

//==============================================================================
void QNGStrumGenerators::selectChord()
{
    if (chordBank == nullptr)
        return;
    // Mode 0 plays the slot named by the index row. Any other mode plays the last entry, which is
    // kept for the detected chord and cannot be reached by index.
    if ((int) params.getParameter (QNGRow::sChordMode) == 0)
        strummer.currentChord = &chordBank[juce::jlimit (0, numChords - 2, (int) params.getParameter (QNGRow::sChordIndex))];
    else
        strummer.currentChord = &chordBank[numChords - 1];
}

void QNGStrumGenerators::applyGrid()
{
    // With sync on, the two rows override whatever grid the pattern was written in.
    if (params.getParameter (QNGRow::sSeqSyncTog) > 0.5f)
    {
        sequencer.applyGrid ((int) params.getParameter (QNGRow::sSeqTimeSig), (int) params.getParameter (QNGRow::sSeqQuantize));
        return;
    }
    // The pattern's own grid, from the copy the audio thread holds.
    sequencer.checkAndUpdatePattern();
    const auto* pattern = sequencer.getSlotCopy (sequencer.editedSlot);
    // When there is no copy, 2 and 2 are used, the grid a new pattern starts with.
    sequencer.applyGrid (pattern != nullptr ? pattern->timeSignature : 2, pattern != nullptr ? pattern->quantize : 2);
}

void QNGStrumGenerators::rewindWithUnit()
{
    // The copy is refreshed before its tempo is read, so the unit is not worked out from the
    // pattern that was there before.
    sequencer.checkAndUpdatePattern();
    const auto* pattern = sequencer.getSlotCopy (sequencer.editedSlot);
    sequencer.unit = QNSequencer::unitFor (params.getParameter (QNGRow::sSeqSyncTog) > 0.5f, params.bpm.load(),
                                           pattern != nullptr ? pattern->bpm : 120,
                                           (int) params.getParameter (QNGRow::sTempoMode));
    // The unit is set before the rewind, so the sequencer starts over at the new speed.
    sequencer.rewind();
}

void QNGStrumGenerators::playSequencer (bool on)
{
    // Both clocks are taken off before anything is started, also when turning on. A restart
    // therefore does not add a sequencer that is still running, and a strum under way does not
    // carry on into the new start.
    if (sequencer.active)
        instrument.removeClock (&sequencer);
    if (strummer.active)
        instrument.removeClock (&strummer);

    if (on)
    {
        // Two other play rows are switched off and strumming is switched on, the latter only when
        // it is off, so no needless change is sent.
        api.setParameterFromAudio (QNGRow::rPlayToggle, 0.0f);
        api.setParameterFromAudio (QNGRow::tPlayToggle, 0.0f);
        if (params.getParameter (QNGRow::sStrumToggle) <= 0.5f)
            api.setParameterFromAudio (QNGRow::sStrumToggle, 1.0f);

        sequencer.checkAndUpdatePattern();
        const auto* pattern = sequencer.getSlotCopy (sequencer.editedSlot);
        const double unit = QNSequencer::unitFor (params.getParameter (QNGRow::sSeqSyncTog) > 0.5f, params.bpm.load(),
                                                  pattern != nullptr ? pattern->bpm : 120,
                                                  (int) params.getParameter (QNGRow::sTempoMode));

        // The unit goes along with the start here, instead of being set with a rewind as in
        // rewindWithUnit, because the start is lined up with the host's beats.
        startOnHostBeats (instrument, sequencer, unit, params);
    }

    // The toggle tells whether the sequencer really plays.
    if (auto* toggle = dynamic_cast<QNParamBool*> (params.getParam (QNGRow::sSeqPlayTog)))
        toggle->value = sequencer.active;
}

//==============================================================================
void QNGStrumGenerators::applyStartState()
{
    // Copies the rows straight into the strummer and sequencer instead of waiting for their
    // handlers. The slot comes first, as the grid and tempo below depend on its pattern.
    const int slot = juce::jlimit (0, QNSequencer::numSlots - 1, (int) params.getParameter (QNGRow::sPatternIndex));
    sequencer.editedSlot = slot;
    strummer.gapHumanise = (int) params.getParameter (QNGRow::sHumStEach);
    strummer.velocityHumanise = (int) params.getParameter (QNGRow::sHumStrumVel);
    sequencer.swing = (int) params.getParameter (QNGRow::sSeqSwing);

    selectChord();
    if ((int) params.getParameter (QNGRow::sChordMode) == 0)
    {
        // The same mapping of slots to keys as in the sChordIndex handler; the two must stay
        // equal.
        const int key = 36 + juce::jlimit (0, numChords - 2, (int) params.getParameter (QNGRow::sChordIndex));
        sequencer.setLeadInKeys (&key, 1);
    }
    else
        setLeadInKeysFromDetectedChord();
    // Records the row's value as already applied. Otherwise the next change would be measured from
    // an older value and move the chords too far or not far enough.
    lastTranspose = (int) params.getParameter (QNGRow::sTranspose);

    // Read from the live records, not through getSlotCopy as in applyGrid, so the result does not
    // depend on the sequencer having taken a copy yet.
    const auto& pattern = params.live().patterns[(size_t) slot];
    const bool sync = params.getParameter (QNGRow::sSeqSyncTog) > 0.5f;
    sequencer.applyGrid (sync ? (int) params.getParameter (QNGRow::sSeqTimeSig) : pattern.timeSignature,
                         sync ? (int) params.getParameter (QNGRow::sSeqQuantize) : pattern.quantize);
    sequencer.unit = QNSequencer::unitFor (sync, params.bpm.load(), pattern.bpm,
                                           (int) params.getParameter (QNGRow::sTempoMode));
    sequencer.start = 0.0;
    sequencer.position = 0.0;
}

void QNGStrumGenerators::loadDefaults()
{
    // The preset tables are filled before the first setChord, and all slots get their preset
    // chords before the file is tried. A bank that cannot be read thus leaves usable chords
    // behind.
    QNChordV1::initialisePresetTables();
    for (int slot = 0; slot < numChords; ++slot)
        setChord (slot);
    // A missing bank file is normal and stays silent, which relies on the exact opening words of
    // the text from readDocument. Other problems are reported and loading goes on.
    if (const auto problem = loadChords (params.live().chordFile); problem.isNotEmpty() && ! problem.startsWith ("file not found"))
        QNErrorLine::write ("default chord bank: ", problem);

    for (int i = 0; i < QNSequencer::numSlots; ++i)
    {
        // The row is moved to slot i before its pattern is loaded, so the slot being filled is
        // also the selected one.
        params.setParameter (QNGRow::sPatternIndex, (float) i);
        const auto problem = params.live().loadPattern (params.live().patterns[(size_t) i]);
        if (problem.isNotEmpty() && ! problem.startsWith ("file not found"))
            QNErrorLine::write ("default strum pattern ", (i + 1), ": ", problem);
    }
    // Back to the first slot before applyStartState, which takes the slot from this row.
    params.setParameter (QNGRow::sPatternIndex, 0.0f);

    applyStartState();
    // Tells the sequencer about every slot once the start state is in place, since each of them
    // may have been loaded above.
    for (int i = 0; i < QNSequencer::numSlots; ++i)
        sequencer.notifyPatternChanged (i);
}

//==============================================================================
void QNGStrumGenerators::setLeadInKeysFromDetectedChord()
{
    if (chordBank == nullptr)
        return;
    std::array<int, QNSequencer::maxLeadInKeys> keys {};
    // Only the first count keys are passed on; the rest of the array is padding.
    const int count = chordBank[numChords - 1].getChordNotes (keys.data(), (int) keys.size());
    sequencer.setLeadInKeys (keys.data(), count);
}

std::array<int, 6> QNGStrumGenerators::openStringNotes() const
{
    // MIDI notes of a guitar in standard tuning, from low E (40) to high E (64).
    static constexpr int standard[6] = { 40, 45, 50, 55, 59, 64 };
    std::array<int, 6> notes {};
    // The tuner rows are consecutive and begin with string 6, the lowest, which matches the order
    // of the notes. A value of -2 on that row turns 40 into 38, a low D.
    for (int s = 0; s < 6; ++s)
        notes[(size_t) s] = standard[s] + (int) params.getParameter (QNGRow::str6Tuner + s);
    return notes;
}

void QNGStrumGenerators::transpose (int value)
{
    const int old = lastTranspose;
    // Remembered before the early return, so the new value counts as applied even when there is no
    // bank to move.
    lastTranspose = value;
    if (value == old || chordBank == nullptr)
        return;

    // The message thread's bank moves; the audio thread takes it at its next block.
    auto& bank = params.live().editedChordBank;
    const auto ownFrets = [&bank] (int slot) { return bank[(size_t) slot].isOwnVoicing(); };
    const bool up = value > old;
    // Goes one semitone at a time because the frets wrap at each step: a change from 2 to 5 runs
    // three steps up. The last entry, the detected chord, does not take part.
    for (int step = 0; step < std::abs (value - old); ++step)
        for (int i = 0; i < numChords - 1; ++i)
        {
            const int root = (int) params.getParameter (QNGRow::sChordRoot1 + i);
            // Roots wrap within the octave: 11 goes up to 0, and 0 goes down to 11, since (0 + 11)
            // % 12 is 11.
            params.storeIntegerValue (QNGRow::sChordRoot1 + i, up ? (root + 1) % 12 : (root + 11) % 12);
            // Preset chords need no fret moves, as setChord works out their frets again from the
            // new root further down.
            const bool own = (int) params.getParameter (QNGRow::sChordType1 + i) == QNChordV1::userType || ownFrets (i);
            if (! own)
                continue;
            // A fret that would leave the neck jumps an octave and keeps its note name: 24 goes up
            // to 13, not 25, and 0 goes down to 11, not -1. Strings at -1 are passed over and stay
            // so.
            for (auto& fret : bank[(size_t) i].frets)
                if (fret != -1)
                    fret = up ? (fret == 24 ? 13 : fret + 1) : (fret == 0 ? 11 : fret - 1);
        }

    const auto& names = NOTE_NAMES();
    for (int i = 0; i < numChords - 1; ++i)
    {
        const int root = (int) params.getParameter (QNGRow::sChordRoot1 + i);
        auto& chord = bank[(size_t) i];
        // A chord of the user type has no preset to follow. Its frets have already moved, so only
        // the root's name is brought up to date.
        if ((int) params.getParameter (QNGRow::sChordType1 + i) == QNChordV1::userType)
            chord.root = root >= 0 && root < names.size() ? names[root] : juce::String();
        else if (ownFrets (i))
        {
            // The user's own voicing moved with its root: it keeps its frets
            // rather than become the root's preset voicing.
            chord.root = root >= 0 && root < names.size() ? names[root] : juce::String();
            chord.updatePresetIndexAndFrets();
        }
        else
            setChord (i);
        // The root pickers show the moved chords at the next refresh tick.
        if (auto* p = params.getParam (QNGRow::sChordRoot1 + i))
            p->markBoundControlsDirty (nullptr);
    }
    // The key is saved with the bank, and applyChordBank puts it back into the transpose row, so a
    // saved bank returns with the transposition it was saved in.
    params.live().chordFile.key = value;
    // Published once, after all the slots have moved, so the audio thread is not handed a
    // half-moved bank.
    params.live().publishChords();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStrumGenerators::createChordsXml (QNChordFile& file, QNChordV1* firstChord)
{
    return QNXmlTreeWriter::build ("Chords", [&] (QNXmlWriter& w)
    {
        QNGStrumFiles::writeChordsAttributes (w, file);
        writeChordsChildren (w, firstChord);
    });
}

// Gathers the chords into the plain arrays the document writer takes. firstChord must point to at
// least numChordSlots chords in a row.
void QNGStrumGenerators::writeChordsChildren (QNXmlWriter& w, const QNChordV1* firstChord)
{
    std::array<juce::String, QNGStrumFiles::numChordSlots> roots, types;
    std::array<int, QNGStrumFiles::numChordSlots> positions {};
    bool own[QNGStrumFiles::numChordSlots] {};
    int frets[QNGStrumFiles::numChordSlots][6] {};
    for (int s = 0; s < QNGStrumFiles::numChordSlots; ++s)
    {
        roots[(size_t) s] = firstChord[s].root;
        types[(size_t) s] = firstChord[s].type;
        // The position comes from the row and not from the chord: a chord in the user's own
        // voicing holds userPosition, while its row still has the preset position that Pos is
        // meant to carry.
        positions[(size_t) s] = (int) params.getParameter (QNGRow::sChordPos1 + s);
        own[s] = firstChord[s].isOwnVoicing();
        for (int k = 0; k < 6; ++k)
            frets[s][k] = firstChord[s].frets[k];
    }
    QNGStrumFiles::writeChordsChildren (w, roots.data(), types.data(), positions.data(), frets, own);
}

juce::String QNGStrumGenerators::loadChordsFromXml (juce::XmlElement* root)
{
    if (root == nullptr)
        return "no chord bank";
    // The document is read completely into a local bank first, so a faulty one returns its reason
    // before any row or chord has changed.
    QNGStrumFiles::ChordBank bank;
    if (const auto problem = QNGStrumFiles::readChords (*root, bank); problem.isNotEmpty())
        return problem;
    return applyChordBank (bank);
}

juce::String QNGStrumGenerators::applyChordBank (const QNGStrumFiles::ChordBank& bank)
{

    params.live().chordFile.author = bank.author;
    params.live().chordFile.category = bank.category;
    params.live().chordFile.key = bank.key;
    // The frets in the document are already in this key. Row and lastTranspose are set together so
    // that the next transposition counts from here and does not move the chords a second time.
    params.storeIntegerValue (QNGRow::sTranspose, bank.key);
    lastTranspose = bank.key;

    // The open strings follow the current tuning, so the same frets can be recognised as another
    // chord when the strings are tuned differently.
    const auto open = openStringNotes();
    for (int slot = 0; slot < QNGStrumFiles::numChordSlots; ++slot)
    {
        const auto& entry = bank.chords[(size_t) slot];
        // A slot the document does not mention keeps the chord it has.
        if (! entry.present)
            continue;
        auto& chord = params.live().editedChordBank[(size_t) slot];
        // The frets go in first because updateChordFromChordmap below names the chord from them.
        for (int k = 0; k < 6; ++k)
            chord.frets[k] = entry.frets[(size_t) k];

        int rootIndex = entry.root, typeIndex = entry.type, position = entry.pos - 1;
        // A known chord in the user's own voicing: the row keeps the preset
        // position the picker had, the chord keeps the frets.
        const bool ownKnown = entry.ownVoicing && entry.type != QNChordV1::userType;
        bool ownVoicing = ownKnown;
        // The reader accepts Pos up to 4, so the value is limited here to the preset positions the
        // row can hold.
        if (ownKnown)
            position = juce::jlimit (0, QNChordV1::numPositions - 1, position);
        else if (entry.type == QNChordV1::userType)
        {
            // For a user chord the frets and open strings decide root, type and position. It may
            // turn out to be a known chord in a preset position, and is then handled as a preset.
            chord.updateChordFromChordmap (open.data());
            rootIndex = NOTE_NAMES().indexOf (chord.root);
            typeIndex = CHORD_TYPE_NAMES().indexOf (chord.type);
            position = chord.position;
            ownVoicing = position == QNChordV1::userPosition || typeIndex == QNChordV1::userType;
        }
        const auto frets = entry.frets;

        // The three rows are written before setChord, which builds the slot's chord from them.
        // That replaces the frets copied in above, so an own voicing gets them back afterwards.
        api.setParameterFromAudio (QNGRow::sChordPos1 + slot, (float) position);
        api.setParameterFromAudio (QNGRow::sChordType1 + slot, (float) typeIndex);
        api.setParameterFromAudio (QNGRow::sChordRoot1 + slot, (float) rootIndex);
        setChord (slot);

        // The position rows hold the three preset voicings only: a voicing of
        // the user's own keeps its frets rather than become a preset.
        if (ownVoicing)
        {
            for (int k = 0; k < 6; ++k)
                chord.frets[k] = frets[(size_t) k];
            // A known chord is marked with userPosition before its preset index is updated, so
            // that the update keeps the restored frets.
            chord.position = ownKnown ? QNChordV1::userPosition : position;
            if (ownKnown)
                chord.updatePresetIndexAndFrets();
        }
    }
    params.live().chordFile.saved = true;
    // Comes after the last slot, so the audio thread is given the bank as a whole.
    params.live().publishChords();
    return {};
}

// The record is taken by value, which lets loadDefaults pass the live chord file even though that
// same record is written below.
juce::String QNGStrumGenerators::loadChords (QNChordFile record)
{
    if (! juce::File::isAbsolutePath (record.path))
        return "the chord bank has no folder";
    juce::String error;
    auto document = QNGStrumFiles::readDocument (juce::File (record.path + "/" + record.name + ".chords"), "Chords", error);
    if (document == nullptr)
        return error;
    // Check the whole document before anything changes.
    QNGStrumFiles::ChordBank check;
    if (const auto problem = QNGStrumFiles::readChords (*document, check); problem.isNotEmpty())
        return problem;

    // Path and name change only after the check, so a failed load leaves the record naming the
    // bank that is still in use.
    params.live().chordFile.path = record.path;
    params.live().chordFile.name = record.name;
    // The flag covers all the row writes made while the bank is applied, and it is lowered again
    // whether or not that reports a problem.
    params.loadingState = true;
    const auto problem = loadChordsFromXml (document.get());
    params.loadingState = false;
    return problem;
}

juce::String QNGStrumGenerators::saveChords()
{
    auto& file = params.live().chordFile;
    if (! juce::File::isAbsolutePath (file.path))
        return "the chord bank has no folder";
    const auto target = QNFileExporter::exportTarget (juce::File (file.path), file.name, ".chords", "Chords");
    juce::String error;
    // Saves the edited bank and not the one being played, so changes the audio thread has not
    // taken yet are included.
    if (! QNGStrumFiles::writeDocument (*createChordsXml (file, params.live().editedChordBank.data()), target, error))
        return error;
    // Set only after the file has been written; a failed save leaves the mark as it was.
    file.saved = true;
    return {};
}
