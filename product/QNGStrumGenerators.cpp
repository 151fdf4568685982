#include "QNGStrumGenerators.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNChordV1.h"
#include "QNInstrument.h"
#include "QNParamBool.h"
#include "QNPluginExtAPI.h"

#include <algorithm>
#include <iostream>

namespace
{
constexpr int strumGenChordIndex = 404;
constexpr int strumGenChordPage = 405;
constexpr int strumGenPatternIndex = 406;
constexpr int strumGenTempoMode = 407;
constexpr int strumGenPlay = 408;
constexpr int strumGenChordMode = 28;
constexpr int strumGenSync = 30;
constexpr int strumGenSwing = 31;
constexpr int strumGenQuantize = 32;
constexpr int strumGenTimeSig = 33;
} // namespace

QNGStrumGenerators::QNGStrumGenerators (QNGParameterList& p, QNInstrument& inst, QNPluginExtAPI& a)
    : strummer (&inst), sequencer (&inst), params (p), instrument (inst), api (a)
{
    auto* info = LocalAppInfo::getInstance();
    sequencer.appInfo = info;
    sequencer.setPatternSlots (params.patterns.data());
    params.strummer = &strummer;
    params.sequencer = &sequencer;

    // The records of a new instance: the default chord bank and the eight
    // default patterns in the product's folders.
    auto& bank = params.chordFile;
    bank.path = info->getChordPath();
    bank.name = "Default";
    bank.author = "Norvik";
    bank.category = 0;
    bank.key = 0;
    bank.saved = true;

    for (size_t i = 0; i < params.patterns.size(); ++i)
    {
        auto& pattern = params.patterns[i];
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
void QNGStrumGenerators::registerHandlers()
{
    using List = QNGParameterList;
    const int prepared = List::gatePrepared;

    // Plain atomics: they act where they are changed.
    params.setEngineHandler (26, [this] (int i) { strummer.gapHumanise = (int) params.getParameter (i); }, List::gateNone, true);
    params.setEngineHandler (27, [this] (int i) { strummer.velocityHumanise = (int) params.getParameter (i); }, List::gateNone, true);
    params.setEngineHandler (strumGenSwing, [this] (int i) { sequencer.swing = (int) params.getParameter (i); }, List::gateNone, true);

    params.setEngineHandler (strumGenChordMode, [this] (int)
    {
        selectChord();
        if ((int) params.getParameter (strumGenChordMode) == 1 && chordBank != nullptr)
        {
            const auto notes = chordBank[numChords - 1].getChordNotes();
            std::array<int, QNSequencer::maxLeadInKeys> keys {};
            int count = 0;
            for (int note : notes)
                if (count < (int) keys.size())
                    keys[(size_t) count++] = note;
            sequencer.setLeadInKeys (keys.data(), count);
        }
    }, prepared);

    params.setEngineHandler (strumGenChordIndex, [this] (int)
    {
        if ((int) params.getParameter (strumGenChordMode) != 0)
            return;
        const int index = juce::jlimit (0, numChords - 2, (int) params.getParameter (strumGenChordIndex));
        selectChord();
        const int key = 36 + index;
        sequencer.setLeadInKeys (&key, 1);
        const int page = index / 12;
        if (page != (int) params.getParameter (strumGenChordPage))
            api.setParameterFromAudio (strumGenChordPage, (float) page);
    }, prepared);

    params.setEngineHandler (strumGenSync, [this] (int)
    {
        applyGrid();
        rewindWithUnit();
    }, prepared);

    params.setEngineHandler (strumGenQuantize, [this] (int i)
    {
        if (params.getParameter (strumGenSync) > 0.5f)
            sequencer.applyGrid (sequencer.timeSignatureIndex, (int) params.getParameter (i));
    }, prepared);

    params.setEngineHandler (strumGenTimeSig, [this] (int i)
    {
        if (params.getParameter (strumGenSync) > 0.5f)
            sequencer.applyGrid ((int) params.getParameter (i), sequencer.quantizeIndex);
    }, prepared);

    params.setEngineHandler (strumGenPatternIndex, [this] (int i)
    {
        sequencer.editedSlot = juce::jlimit (0, QNSequencer::numSlots - 1, (int) params.getParameter (i));
        sequencer.checkAndUpdatePattern();
        applyGrid();
        if (sequencer.active)
            params.setParameter (strumGenPlay, 1.0f);
    }, prepared);

    params.setEngineHandler (strumGenTempoMode, [this] (int) { rewindWithUnit(); }, List::gateNone);

    params.setEngineHandler (strumGenPlay, [this] (int i) { playSequencer (params.getParameter (i) > 0.5f); },
                             prepared | List::gateNotLoading);
}

//==============================================================================
void QNGStrumGenerators::selectChord()
{
    if (chordBank == nullptr)
        return;
    if ((int) params.getParameter (strumGenChordMode) == 0)
        strummer.currentChord = &chordBank[juce::jlimit (0, numChords - 2, (int) params.getParameter (strumGenChordIndex))];
    else
        strummer.currentChord = &chordBank[numChords - 1];
}

void QNGStrumGenerators::applyGrid()
{
    if (params.getParameter (strumGenSync) > 0.5f)
    {
        sequencer.applyGrid ((int) params.getParameter (strumGenTimeSig), (int) params.getParameter (strumGenQuantize));
        return;
    }
    // The pattern's own grid, from the copy the audio thread holds.
    sequencer.checkAndUpdatePattern();
    const auto* pattern = sequencer.getSlotCopy (sequencer.editedSlot);
    sequencer.applyGrid (pattern != nullptr ? pattern->timeSignature : 2, pattern != nullptr ? pattern->quantize : 2);
}

void QNGStrumGenerators::rewindWithUnit()
{
    sequencer.checkAndUpdatePattern();
    const auto* pattern = sequencer.getSlotCopy (sequencer.editedSlot);
    sequencer.unit = QNSequencer::unitFor (params.getParameter (strumGenSync) > 0.5f, params.bpm.load(),
                                           pattern != nullptr ? pattern->bpm : 120,
                                           (int) params.getParameter (strumGenTempoMode));
    sequencer.rewind();
}

void QNGStrumGenerators::playSequencer (bool on)
{
    if (sequencer.active)
        instrument.removeClock (&sequencer);
    if (strummer.active)
        instrument.removeClock (&strummer);

    if (on)
    {
        api.setParameterFromAudio (409, 0.0f);
        api.setParameterFromAudio (410, 0.0f);
        if (params.getParameter (18) <= 0.5f)
            api.setParameterFromAudio (18, 1.0f);

        sequencer.checkAndUpdatePattern();
        const auto* pattern = sequencer.getSlotCopy (sequencer.editedSlot);
        const double unit = QNSequencer::unitFor (params.getParameter (strumGenSync) > 0.5f, params.bpm.load(),
                                                  pattern != nullptr ? pattern->bpm : 120,
                                                  (int) params.getParameter (strumGenTempoMode));

        const std::lock_guard<std::recursive_mutex> g (instrument.clockListLock);
        sequencer.turnOn (unit, (double) sequencer.stepTicks.load() / QNSequencer::ticksPerBeat, &params.beatsPerFrame,
                          params.ppqPosition.load(), true, false, true);
        auto& clocks = instrument.clockList;
        if (std::find (clocks.begin(), clocks.end(), &sequencer) == clocks.end())
            instrument.addClock (&sequencer);
    }

    // The toggle tells whether the sequencer really plays.
    if (auto* toggle = dynamic_cast<QNParamBool*> (params.getParam (strumGenPlay)))
        toggle->value = sequencer.active;
}

//==============================================================================
void QNGStrumGenerators::applyStartState()
{
    const int slot = juce::jlimit (0, QNSequencer::numSlots - 1, (int) params.getParameter (strumGenPatternIndex));
    sequencer.editedSlot = slot;
    strummer.gapHumanise = (int) params.getParameter (26);
    strummer.velocityHumanise = (int) params.getParameter (27);
    sequencer.swing = (int) params.getParameter (strumGenSwing);

    selectChord();
    if ((int) params.getParameter (strumGenChordMode) == 0)
    {
        const int key = 36 + juce::jlimit (0, numChords - 2, (int) params.getParameter (strumGenChordIndex));
        sequencer.setLeadInKeys (&key, 1);
    }
    else if (chordBank != nullptr)
    {
        std::array<int, QNSequencer::maxLeadInKeys> keys {};
        int count = 0;
        for (int note : chordBank[numChords - 1].getChordNotes())
            if (count < (int) keys.size())
                keys[(size_t) count++] = note;
        sequencer.setLeadInKeys (keys.data(), count);
    }

    const auto& pattern = params.patterns[(size_t) slot];
    const bool sync = params.getParameter (strumGenSync) > 0.5f;
    sequencer.applyGrid (sync ? (int) params.getParameter (strumGenTimeSig) : pattern.timeSignature,
                         sync ? (int) params.getParameter (strumGenQuantize) : pattern.quantize);
    sequencer.unit = QNSequencer::unitFor (sync, params.bpm.load(), pattern.bpm,
                                           (int) params.getParameter (strumGenTempoMode));
    sequencer.start = 0.0;
    sequencer.position = 0.0;
}

void QNGStrumGenerators::loadDefaults()
{
    for (int i = 0; i < QNSequencer::numSlots; ++i)
    {
        params.setParameter (strumGenPatternIndex, (float) i);
        const auto problem = params.loadPattern (params.patterns[(size_t) i]);
        if (problem.isNotEmpty() && ! problem.startsWith ("file not found"))
            std::cerr << "default strum pattern " << (i + 1) << ": " << problem << std::endl;
    }
    params.setParameter (strumGenPatternIndex, 0.0f);

    applyStartState();
    for (int i = 0; i < QNSequencer::numSlots; ++i)
        sequencer.notifyPatternChanged (i);
}
