/*
 * Checks which messages reach the engine when the bend wheel, the vibrato wheel, the hold pedal
 * and doubling move. A log set as the instrument's message observer collects them, and parameter
 * changes are applied by calling processPendingChanges directly, since no audio block is rendered.
 * A table of moves runs first, then cycle mode, then a restored state. One processor serves all
 * three parts, so each starts from the values the previous one left.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNCtrlMsg.h"
#include "QNStateChunk.h"
#include "TempRoot.h"

namespace
{
/** The messages that reach the engine past the control module. */
struct MessageLog : QNInstrument::MessageObserver
{
    std::vector<QNCtrlMsg> messages;
    void messageReachedEngine (const QNCtrlMsg& msg) override { messages.push_back (msg); }

    // Groups of the logged note-ons in order of arrival. Comparing the whole list also catches a
    // sound made twice or in the wrong order.
    std::vector<int> noiseGroups() const
    {
        std::vector<int> groups;
        for (auto& m : messages)
            if (m.type == QNCtrlMsg::noteOn)
                groups.push_back (m.ext.group);
        return groups;
    }
    int releases() const
    {
        int n = 0;
        for (auto& m : messages)
            n += m.type == QNCtrlMsg::releaseAll ? 1 : 0;
        return n;
    }
};
} // namespace

// The wheels, the pedal and doubling act on the engine as they move, once the
// engine runs; a restored state moves them silently.
TEST (EngineRowNoise, WheelsPedalAndDoublingMakeTheirSoundsOnce)
{
    TempRoot::clear();
    // Rows that leave out pedalNoise get 1. The order matters at the end: the last row leaves
    // doubling on, so the state restored later has something to switch off.
    const struct
    {
        const char* name;
        QNGRow row;
        float from, to;
        std::vector<int> groups;
        int releases;
        float pedalNoise = 1.0f;
    } cases[] = {
        { "bend up past the top", QNGRow::mPitchBend, 0.5f, 0.8f, { 84 }, 0 },
        { "bend down from the top", QNGRow::mPitchBend, 0.8f, 0.5f, { 83 }, 0 },
        { "bend inside", QNGRow::mPitchBend, 0.1f, 0.6f, {}, 0 },
        { "bend past the bottom", QNGRow::mPitchBend, -0.5f, -0.8f, { 84 }, 0 },
        { "bend back from the bottom", QNGRow::mPitchBend, -0.8f, -0.5f, { 84 }, 0 },
        { "vibrato up", QNGRow::mVibrato, 0.5f, 0.8f, { 84 }, 0 },
        { "vibrato down", QNGRow::mVibrato, 0.9f, 0.2f, { 83 }, 0 },
        { "pedal up with its noise", QNGRow::holdPedalTog, 1.0f, 0.0f, { 37 }, 0 },
        { "pedal up without it", QNGRow::holdPedalTog, 1.0f, 0.0f, {}, 0, 0.0f },
        { "pedal down", QNGRow::holdPedalTog, 0.0f, 1.0f, {}, 0 },
        { "doubling off", QNGRow::mDoublingTog, 1.0f, 0.0f, {}, 1 },
        { "doubling on", QNGRow::mDoublingTog, 0.0f, 1.0f, {}, 0 },
    };

    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    MessageLog log;
    p.getInstrument().messageObserver = &log;
    p.prepareToPlay (44100.0, 256);
    const float voices = list.getParameter (QNGRow::maxVoices);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.setParameter (QNGRow::pedalNoiseTog, c.pedalNoise);
        list.setParameter (c.row, c.from);
        list.processPendingChanges();
        // Going to the start value may itself send messages; they are dropped so that only the
        // move from c.from to c.to is counted.
        log.messages.clear();
        list.setParameter (c.row, c.to);
        list.processPendingChanges();
        EXPECT_EQ (log.noiseGroups(), c.groups);
        EXPECT_EQ (log.releases(), c.releases);
    }
    // Doubling switched on in silence leaves the voice limit alone.
    EXPECT_EQ (list.getParameter (QNGRow::maxVoices), voices);

    // Cycle mode starts the round robin again.
    p.getInstrument().audioModule.cycleCounter = 5;
    list.setParameter (QNGRow::cycleModeSwitch, 1.0f);
    list.processPendingChanges();
    EXPECT_EQ (p.getInstrument().audioModule.cycleCounter, 0);

    // A state moves the wheels without a sound.
    log.messages.clear();
    // The table left the bend at -0.5 and vibrato at 0.2, so 0.9 and 0.95 are real moves upwards.
    // Vibrato going from 0.5 to 0.8 sounded group 84 above.
    juce::XmlElement doc ("QNE_STATE");
    for (auto [name, value] : { std::pair { "M-Pitch Bend", "0.9" }, { "M-Vibrato", "0.95" }, { "M-Doubling Tog", "0" } })
    {
        auto* e = doc.createNewChildElement ("Parameter");
        e->setAttribute ("Name", name);
        e->setAttribute ("Value", value);
    }
    juce::MemoryBlock chunk;
    QNStateChunk::wrap (doc, chunk);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Run before the check so that a message held back until the pending changes are processed
    // would be logged too.
    list.processPendingChanges();
    EXPECT_TRUE (log.messages.empty());
    EXPECT_FALSE (p.getInstrument().doubling.load());
    // The log is declared after the processor and so destroyed first; the instrument must not keep
    // a pointer to it.
    p.getInstrument().messageObserver = nullptr;
}
