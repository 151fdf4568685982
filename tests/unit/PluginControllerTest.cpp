/*
 * Tests how a plugin controller carries key events and control messages from the pages to the end
 * of the audio callback, and brings sounding notes and refresh flags back. Most tests build a rig
 * in which the instrument points at a recording module and the module points back at the
 * controller. Pushed input waits until processProcUpdate drains it through that module, whose
 * notifyUiNoteUpdate calls queue note copies that show up in getUiNoteList after processGuiUpdate.
 * A fake tab transport and counting controls stand at the other ends. The last two tests instead
 * use the full processor and a controller subclass that only counts its refreshes.
 */
#include <gtest/gtest.h>

#include "support/FakePluginApi.h"
#include "support/RecordingControlModule.h"
#include "PluginProcessor.h"
#include "QGLocalPluginController.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNTabTransport.h"
#include "TempRoot.h"
#include "support/TestClock.h"
#include "support/TestParameterTable.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    /** A processor that can open an editor, so that getActiveEditor answers. */
    class ControllerTestProcessor : public TestProcessor
    {
    public:
        struct Editor : juce::AudioProcessorEditor
        {
            explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (10, 10); }
        };

        juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
        bool hasEditor() const override { return true; }

        // Goes through createEditorIfNeeded rather than createEditor, because that is the call
        // which registers the new editor as the processor's active one.
        void openEditor() { editor.reset (createEditorIfNeeded()); }
        void closeEditor() { editor.reset(); }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    /** The recorder, which like the product's module completes the MIDI notes
        and sends the notes it completes to the display. */
    struct ControllerTestModule : RecordingControlModule
    {
        // Stays null until the rig sets it; both overrides check it, so the module can also run
        // without a display.
        QNPluginController* controller = nullptr;

        ControllerTestModule() { passMessages = true; }

        // Derives a position from the note number alone, so the note-on and the note-off of one
        // note agree in string, fret and capo, the fields a release is matched by. Note 64 gives
        // string 64 % 6 = 4 and fret 64 % 13 = 12. As 6 and 13 share no factor, two notes get the
        // same position only when they lie a multiple of 78 apart.
        static void describe (QNCtrlExt& e, int note)
        {
            e.note = note;
            e.velocity = 100;
            e.displayString = note % 6;
            e.absoluteFret = note % 13;
            e.capoOffset = 0;
            e.showOnFretboard = true;
        }

        void processMidi (QNMidiEvent& event, QNCtrlMsg& msg) override
        {
            RecordingControlModule::processMidi (event, msg);
            // The whole status byte is compared, so only notes on the first MIDI channel are
            // completed. Anything else, such as a pedal at 0xb0, leaves msg as it came in.
            if (event.status != 0x80 && event.status != 0x90)
                return;
            // A note-on with velocity 0 is a release by MIDI convention.
            msg.type = event.status == 0x90 && event.data2 > 0 ? QNCtrlMsg::noteOn : QNCtrlMsg::noteOff;
            describe (msg.ext, event.data1);
            if (controller != nullptr)
                controller->notifyUiNoteUpdate (msg);
        }

        void processCtrlMsg (QNCtrlMsg& msg) override
        {
            RecordingControlModule::processCtrlMsg (msg);
            // Relies on the numeric order of the message types: everything up to fastReleaseAll is
            // reported to the display, everything above it is not. A new type inserted below that
            // value would be reported too.
            if (controller != nullptr && msg.type <= QNCtrlMsg::fastReleaseAll)
                controller->notifyUiNoteUpdate (msg);
        }

        /** The key of each MIDI event, negative for a note-off. */
        std::vector<int> midiKeys() const
        {
            std::vector<int> keys;
            // Whatever is not a sounding note-on comes out negative, not just note-offs: a pedal
            // event with data byte 64 reads as -64.
            for (const auto& e : log)
                if (e.midi)
                    keys.push_back (e.status == 0x90 && e.velocity > 0 ? e.key : -e.key);
            return keys;
        }

        /** The type and note of each message. */
        std::vector<std::pair<int, int>> messages() const
        {
            std::vector<std::pair<int, int>> out;
            for (const auto& e : log)
                if (! e.midi)
                    out.emplace_back (e.type, e.note);
            return out;
        }
    };

    /** A song of a few measures whose jumps are recorded; a jump becomes the
        reference measure, as a pending jump does in the tab player. */
    struct ControllerTestTab : QNTabTransport
    {
        bool song = true;
        int reference = 0;
        int measures = 4;
        // Measures that carry a marker, counted from 0 like the reference.
        std::set<int> markers;
        std::vector<std::pair<int, int>> jumps;

        bool hasSong() override { return song; }
        int getReferenceMeasure() override { return reference; }
        int getNumMeasures() override { return measures; }
        bool measureHasMarker (int m) override { return markers.count (m) != 0; }
        // Identifies the loaded song; a click that carries another non-zero generation is meant
        // for a different song.
        uint32_t generation = 5;
        uint32_t getSongGeneration() override { return generation; }
        bool jumpToBeat (int m, int b) override
        {
            // Every request is recorded, even one outside the song, so a wrong target shows up in
            // the comparison. Only a target within the song moves the reference.
            jumps.emplace_back (m, b);
            if (m >= 0 && m < measures)
                reference = m;
            return true;
        }
    };

    // Wires the controller to fakes on all sides. The order of the members matters: the controller
    // takes references to the processor, api, instrument and table, so it is built after them and
    // destroyed before them.
    struct ControllerTestRig
    {
        ControllerTestProcessor processor;
        FakePluginApi api;
        QNInstrument instrument { 1, 4096, false };
        ControllerTestModule module;
        TestParameterTable table;
        QGLocalPluginController controller { processor, api, instrument, table };
        int strums = 0;

        ControllerTestRig()
        {
            // These two pointers close the loop: the instrument's events reach the module, and the
            // notes the module completes go back to the controller for display.
            instrument.controlModule = &module;
            module.controller = &controller;
            // Captures this, so a rig has to stay where it was constructed.
            controller.onStrumNow = [this] (const QNCtrlMsg&) { ++strums; };
        }

        // The body runs before any member is destroyed, so the editor goes while the processor and
        // the controller still exist.
        ~ControllerTestRig() { processor.closeEditor(); }

        /** The notes written to the MIDI output, note-offs negative. */
        std::vector<int> midiOutNotes() const
        {
            std::vector<int> notes;
            for (const auto m : instrument.midiOut)
            {
                const auto message = m.getMessage();
                // Any message that is not a note-on is negated, so a controller change written to
                // the output would also appear here, as a negative number.
                notes.push_back (message.isNoteOn() ? message.getNoteNumber() : -message.getNoteNumber());
            }
            return notes;
        }
    };

    // A negative note leaves the position fields at their defaults, for messages that concern no
    // particular note; 0 is a real note and gets described. Setting processed marks a message as
    // completed already, which keeps it away from the control module.
    QNCtrlMsg controllerTestMessage (int type, int note = -1, bool processed = false)
    {
        QNCtrlMsg msg;
        msg.type = type;
        if (note >= 0)
            ControllerTestModule::describe (msg.ext, note);
        msg.processed = processed;
        return msg;
    }

    QNMidiEvent controllerTestKey (int key, bool on)
    {
        QNMidiEvent e;
        e.status = (uint8_t) (on ? 0x90 : 0x80);
        e.data1 = (uint8_t) key;
        e.data2 = (uint8_t) (on ? 100 : 0);
        return e;
    }

    // Sets only the three fields that identify a sounding note on the display; the note number
    // keeps its default.
    QNCtrlExt controllerTestNote (int displayString, int absoluteFret, int capo)
    {
        QNCtrlExt e;
        e.displayString = displayString;
        e.absoluteFret = absoluteFret;
        e.capoOffset = capo;
        return e;
    }
}

TEST (PluginController, QueuedEventsAndMessagesPlayInOrderAtTheEndOfTheCallback)
{
    ControllerTestRig rig;
    auto& c = rig.controller;

    EXPECT_TRUE (c.pushMidiEvent (controllerTestKey (60, true)));
    EXPECT_TRUE (c.pushMidiEvent (controllerTestKey (62, true)));
    EXPECT_TRUE (c.pushMidiEvent (controllerTestKey (60, false)));
    // Built as a key and then given another status, so it keeps 64 and 100 as its data bytes.
    auto pedal = controllerTestKey (64, true);
    pedal.status = 0xb0; // the module turns it into nothing
    EXPECT_TRUE (c.pushMidiEvent (pedal));

    for (const auto& msg : { controllerTestMessage (QNCtrlMsg::noteOn, 64),
                             controllerTestMessage (QNCtrlMsg::noteOn, 65, true), // completed already
                             controllerTestMessage (2), controllerTestMessage (QNCtrlMsg::nothing),
                             controllerTestMessage (QNCtrlMsg::patternPlayOn), controllerTestMessage (QNCtrlMsg::patternPlayOff),
                             controllerTestMessage (QNCtrlMsg::riffPlayOn), controllerTestMessage (QNCtrlMsg::riffPlayOff),
                             controllerTestMessage (QNCtrlMsg::strumNow), controllerTestMessage (27) })
        EXPECT_TRUE (c.pushCtrlMsg (msg));
    // Pushing does not filter: the message of type nothing and the types that lead to no action
    // take up a slot as well, and are sorted out only when the queue is drained.
    EXPECT_EQ (c.getNumQueuedMidiEvents(), 4);
    EXPECT_EQ (c.getNumQueuedMessages(), 10);

    c.processProcUpdate();

    EXPECT_EQ (c.getNumQueuedMidiEvents(), 0);
    EXPECT_EQ (c.getNumQueuedMessages(), 0);
    // The trailing -64 is the pedal, which reaches the module like any other event.
    EXPECT_EQ (rig.module.midiKeys(), (std::vector<int> { 60, 62, -60, -64 }));
    // The completed note passes the control module by; strum-now sends the module alone a fast release.
    EXPECT_EQ (rig.module.messages(), (std::vector<std::pair<int, int>> { { QNCtrlMsg::noteOn, 64 }, { QNCtrlMsg::fastReleaseAll, -1 } }));
    EXPECT_EQ (rig.strums, 1);
    // The play switches become parameter changes of 1 for on and 0 for off, in the order in which
    // they were pushed.
    EXPECT_EQ (rig.api.audioChanges, (std::vector<std::pair<QNParamRow, float>> { { QNGRow::sSeqPlayTog, 1.0f }, { QNGRow::sSeqPlayTog, 0.0f },
                                                                            { QNGRow::rPlayToggle, 1.0f }, { QNGRow::rPlayToggle, 0.0f } }));
    // The pedal passes the output and the allocator without effect; the completed note 65 sounds.
    EXPECT_EQ (rig.midiOutNotes(), (std::vector<int> { 60, 62, -60, 64, 65 }));
    for (const auto m : rig.instrument.midiOut)
        EXPECT_EQ (m.samplePosition, 0) << "queued notes go out at the start of the next block";
}

TEST (PluginController, FullQueuesRefuseWithoutLosingWhatTheyHold)
{
    ControllerTestRig rig;
    auto& c = rig.controller;
    // Fills exactly to the stated capacity, so every slot has to be usable.
    for (int i = 0; i < QNPluginController::midiQueueCapacity; ++i)
        ASSERT_TRUE (c.pushMidiEvent (controllerTestKey (40 + i % 40, true)));
    EXPECT_FALSE (c.pushMidiEvent (controllerTestKey (100, true)));
    for (int i = 0; i < QNPluginController::msgQueueCapacity; ++i)
        ASSERT_TRUE (c.pushCtrlMsg (controllerTestMessage (QNCtrlMsg::riffPlayOn)));
    // The queue holds nothing but play-on messages, so a play-off that slipped in or overwrote an
    // entry would leave 0 as the last change.
    EXPECT_FALSE (c.pushCtrlMsg (controllerTestMessage (QNCtrlMsg::riffPlayOff)));

    c.processProcUpdate();
    EXPECT_EQ ((int) rig.module.midiKeys().size(), QNPluginController::midiQueueCapacity);
    EXPECT_EQ ((int) rig.api.audioChanges.size(), QNPluginController::msgQueueCapacity);
    EXPECT_EQ (rig.api.audioChanges.back().second, 1.0f) << "the refused play-off never arrives";
    // Draining frees the slots, and a queue that once refused accepts events again.
    EXPECT_TRUE (c.pushMidiEvent (controllerTestKey (100, true)));
}

TEST (PluginController, TabTransportMovesFromTheReferenceMeasure)
{
    // One transport message: the reference and song it starts from, and the jumps expected of it,
    // as pairs of measure and beat. An empty list means that the message must not jump at all.
    struct Case
    {
        const char* what;
        int type;
        int reference, measures;
        std::set<int> markers;
        std::vector<std::pair<int, int>> jumps;
    };
    // Marker searches leave out the reference measure itself: from measure 3 with markers 1 and 3
    // the previous one is 1, and with a marker at 3 alone there is none. Moves that would leave
    // the song are dropped, not clamped. The last measure is the number of measures less one, so 4
    // gives 3 and 1 gives 0.
    const Case cases[] = {
        { "jump to the clicked beat", QNCtrlMsg::tabJump, 1, 4, {}, { { 3, 2 } } },
        { "start", QNCtrlMsg::tabStart, 2, 4, {}, { { 0, 0 } } },
        { "previous marker", QNCtrlMsg::tabPreviousMarked, 3, 4, { 1, 3 }, { { 1, 0 } } },
        { "no marker before", QNCtrlMsg::tabPreviousMarked, 3, 4, { 3 }, {} },
        { "previous marker from the first measure", QNCtrlMsg::tabPreviousMarked, 0, 4, { 0 }, {} },
        { "previous measure", QNCtrlMsg::tabPreviousMeasure, 2, 4, {}, { { 1, 0 } } },
        { "previous measure from the first", QNCtrlMsg::tabPreviousMeasure, 0, 4, {}, {} },
        { "next measure", QNCtrlMsg::tabNextMeasure, 1, 4, {}, { { 2, 0 } } },
        { "next measure from the last", QNCtrlMsg::tabNextMeasure, 3, 4, {}, {} },
        { "next marker", QNCtrlMsg::tabNextMarked, 0, 4, { 0, 2 }, { { 2, 0 } } },
        { "no marker after", QNCtrlMsg::tabNextMarked, 2, 4, { 1 }, {} },
        { "last measure", QNCtrlMsg::tabLastMeasure, 0, 4, {}, { { 3, 0 } } },
        { "last measure of a one-measure song", QNCtrlMsg::tabLastMeasure, 0, 1, {}, { { 0, 0 } } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        ControllerTestRig rig;
        ControllerTestTab tab;
        tab.reference = k.reference;
        tab.measures = k.measures;
        tab.markers = k.markers;
        rig.controller.tabTransport = &tab;
        auto msg = controllerTestMessage (k.type);
        // Set for every type, although only tabJump should read them; a relative move that used
        // them by mistake would land on measure 3, beat 2.
        msg.ext.tabMeasure = 3;
        msg.ext.tabBeat = 2;
        rig.controller.pushCtrlMsg (msg);
        rig.controller.processProcUpdate();
        EXPECT_EQ (tab.jumps, k.jumps);
    }

    ControllerTestRig rig;
    ControllerTestTab tab;
    rig.controller.tabTransport = &tab;

    // Two steps back in one block: the first jump is the reference of the second.
    tab.reference = 2;
    rig.controller.pushCtrlMsg (controllerTestMessage (QNCtrlMsg::tabPreviousMeasure));
    rig.controller.pushCtrlMsg (controllerTestMessage (QNCtrlMsg::tabPreviousMeasure));
    rig.controller.pushCtrlMsg (controllerTestMessage (QNCtrlMsg::tabPlayOn));
    rig.controller.pushCtrlMsg (controllerTestMessage (QNCtrlMsg::tabPlayOff));
    rig.controller.processProcUpdate();
    // From 2 the first message jumps to 1, which the fake takes as its reference, and the second
    // then jumps to 0. Reading the reference once for the whole block would give measure 1 twice.
    EXPECT_EQ (tab.jumps, (std::vector<std::pair<int, int>> { { 1, 0 }, { 0, 0 } }));
    EXPECT_EQ (rig.api.audioChanges, (std::vector<std::pair<QNParamRow, float>> { { QNGRow::tPlayToggle, 1.0f }, { QNGRow::tPlayToggle, 0.0f } }));

    // A click aimed at an earlier song is dropped; one aimed at this song or at none lands.
    tab.jumps.clear();
    // The song has generation 5. The beat repeats the aimed generation, so the recorded jumps tell
    // which clicks landed: beats 5 and 0, but not 4.
    for (uint32_t aimed : { 4u, 5u, 0u })
    {
        auto jump = controllerTestMessage (QNCtrlMsg::tabJump);
        jump.ext.tabMeasure = 1;
        jump.ext.tabBeat = (int) aimed;
        jump.ext.tabGeneration = aimed;
        rig.controller.pushCtrlMsg (jump);
    }
    rig.controller.processProcUpdate();
    EXPECT_EQ (tab.jumps, (std::vector<std::pair<int, int>> { { 1, 5 }, { 1, 0 } }));

    // Without a song every transport message is dropped, play switches included.
    tab.song = false;
    tab.jumps.clear();
    rig.api.audioChanges.clear();
    // Counts through the types, so it relies on the transport messages being numbered in one run
    // from tabPlayOn to tabLastMeasure.
    for (int type = QNCtrlMsg::tabPlayOn; type <= QNCtrlMsg::tabLastMeasure; ++type)
        rig.controller.pushCtrlMsg (controllerTestMessage (type));
    rig.controller.processProcUpdate();
    EXPECT_TRUE (tab.jumps.empty());
    EXPECT_TRUE (rig.api.audioChanges.empty());
}

TEST (PluginController, SoundingNotesFollowTheNoteMessagesWithOrWithoutAnEditor)
{
    ControllerTestRig rig;
    auto& c = rig.controller;
    // Reports a note directly, as the control module would, without going through the queues.
    auto notify = [&c] (int type, QNCtrlExt e)
    {
        QNCtrlMsg msg;
        msg.type = type;
        msg.ext = e;
        c.notifyUiNoteUpdate (msg);
    };

    // The same position is struck twice and kept twice; the third note differs only in its capo,
    // the fourth in string and fret.
    notify (QNCtrlMsg::noteOn, controllerTestNote (2, 5, 0));
    notify (QNCtrlMsg::noteOn, controllerTestNote (2, 5, 0));
    notify (QNCtrlMsg::noteOn, controllerTestNote (2, 5, 2));
    notify (QNCtrlMsg::noteOn, controllerTestNote (3, 1, 0));
    c.processGuiUpdate();
    ASSERT_EQ (c.getUiNoteList().size(), 4u);
    EXPECT_EQ (c.getUiNoteList().back().displayString, 3) << "newest at the back";

    // A release removes every entry of that string, fret and capo; other types change nothing.
    notify (QNCtrlMsg::noteOff, controllerTestNote (2, 5, 0));
    notify (QNCtrlMsg::strumNow, controllerTestNote (3, 1, 0));
    c.processGuiUpdate();
    // Of four entries the release takes both copies of (2, 5, 0), which leaves the one with capo 2
    // and the one on string 3.
    ASSERT_EQ (c.getUiNoteList().size(), 2u);
    EXPECT_EQ (c.getUiNoteList().front().capoOffset, 2);

    notify (QNCtrlMsg::fastNoteOff, controllerTestNote (3, 1, 0));
    c.processGuiUpdate();
    EXPECT_EQ (c.getUiNoteList().size(), 1u);

    notify (QNCtrlMsg::noteOn, controllerTestNote (4, 4, 0));
    // Carries no position, because it clears the list whatever is sounding.
    notify (QNCtrlMsg::releaseAll, {});
    c.processGuiUpdate();
    EXPECT_TRUE (c.getUiNoteList().empty());

    // A lost copy may be a lost release: the display is emptied rather than left stale.
    rig.processor.openEditor();
    int refreshes = 0;
    rig.controller.setUpdateAction (QNPluginController::flagSoundingNotes, [&refreshes] { ++refreshes; });
    // Nothing is drained during the loop, so the last five notes find the queue full.
    for (int i = 0; i < QNPluginController::guiQueueCapacity + 5; ++i)
        notify (QNCtrlMsg::noteOn, controllerTestNote (i % 6, i % 13, 0));
    c.processGuiUpdate();
    EXPECT_TRUE (c.getUiNoteList().empty());
    // The whole burst, overflow included, costs a single refresh.
    EXPECT_EQ (refreshes, 1);
}

TEST (PluginController, FlagsWaitForAnEditorAndRunInTheFixedOrder)
{
    ControllerTestRig rig;
    auto& c = rig.controller;
    std::vector<int> ran;
    // The flag is captured by value, so each action records its own number when it runs.
    for (int flag = 0; flag < QNPluginController::numUpdateFlags; ++flag)
        c.setUpdateAction (flag, [&ran, flag] { ran.push_back (flag); });

    // Declared after the rig, so both controls are destroyed before the table they are bound to.
    CountingControl bound (&rig.table, TestParameterTable::volumeIndex, nullptr);
    CountingRangeControl range (&rig.table, rowAt (0), rowAt (3), nullptr);

    // No editor: the checked raise does nothing, a direct raise waits.
    c.raiseUpdateFlag (QNPluginController::flagTempo);
    EXPECT_FALSE (c.isUpdateFlagRaised (QNPluginController::flagTempo));
    // Writes the array directly and so bypasses the editor check in raiseUpdateFlag.
    for (int flag = 0; flag < QNPluginController::numUpdateFlags; ++flag)
        c.guiUpdateFlags[flag] = true;
    rig.table.triggerControlUpdates (TestParameterTable::volumeIndex, nullptr);
    c.processGuiUpdate();
    EXPECT_TRUE (ran.empty());
    EXPECT_TRUE (c.isUpdateFlagRaised (QNPluginController::flagTempo));
    EXPECT_EQ (bound.updates, 0) << "no control is refreshed without an editor";

    rig.processor.openEditor();
    c.processGuiUpdate();
    // One pass runs each raised flag once, in the order of the table. The three checks below spell
    // out some positions, so that an edit to the table itself is noticed as well.
    EXPECT_EQ (ran, std::vector<int> (QGLocalPluginController::updateOrder.begin(), QGLocalPluginController::updateOrder.end()));
    EXPECT_EQ (ran.front(), 0);
    EXPECT_EQ (ran[2], 14);
    EXPECT_EQ (ran.back(), 13);
    for (int flag = 0; flag < QNPluginController::numUpdateFlags; ++flag)
        EXPECT_FALSE (c.isUpdateFlagRaised (flag));
    // The change triggered before the editor opened was kept, and it refreshes the single control
    // and the range control once each.
    EXPECT_EQ (bound.updates, 1);
    EXPECT_EQ (range.updates, 1);

    // With the editor open a checked raise sticks; out-of-range flags are ignored.
    ran.clear();
    c.raiseUpdateFlag (QNPluginController::flagPickUp);
    c.raiseUpdateFlag (QNPluginController::flagTempo);
    c.raiseUpdateFlag (25);
    c.raiseUpdateFlag (-1);
    c.processGuiUpdate();
    EXPECT_EQ (ran, (std::vector<int> { 0, 3 }));
    EXPECT_EQ (bound.updates, 1) << "nothing dirty, nothing refreshed";
}

// The test thread plays both the page and the message thread, while a second thread plays the
// audio callback. The counts of pushed items are fixed and their timing is not, so only order and
// final state are checked exactly.
TEST (PluginController, PagesAndTheAudioThreadExchangeWithoutWaiting)
{
    ControllerTestRig rig;
    auto& c = rig.controller;
    rig.processor.openEditor();
    int noteRefreshes = 0;
    c.setUpdateAction (QNPluginController::flagSoundingNotes, [&noteRefreshes] { ++noteRefreshes; });
    c.processGuiUpdate(); // the message thread has seen the editor
    // More room than the run needs: 3001 messages and 300 key events. The log therefore does not
    // reallocate while the audio thread appends to it.
    rig.module.log.reserve (20000);

    std::atomic<bool> stop { false };
    // Captures the locals by reference, so the thread has to be joined before any of them goes out
    // of scope.
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            c.processProcUpdate();
            c.raiseUpdateFlag (QNPluginController::flagSoundingNotes);
            // Emptied on each pass, since nothing else consumes the output and it would grow for
            // the whole run.
            rig.instrument.midiOut.clear();
            std::this_thread::yield();
        }
        // One last drain after the stop flag, for anything pushed after the previous pass.
        c.processProcUpdate();
    });

    constexpr int pairs = 1500;
    std::vector<int> expectedMessages, expectedKeys;
    auto push = [&c] (const QNCtrlMsg& msg)
    {
        // A full queue refuses the message and leaves the retry to the caller; giving up here
        // would lose a release and leave its note on the display.
        while (! c.pushCtrlMsg (msg))
            std::this_thread::yield();
    };
    for (int i = 0; i < pairs; ++i)
    {
        const int note = 40 + i % 40;
        push (controllerTestMessage (QNCtrlMsg::noteOn, note));
        push (controllerTestMessage (QNCtrlMsg::noteOff, note));
        expectedMessages.insert (expectedMessages.end(), { note, note });
        // Keys go through a queue of their own, and their order relative to the messages depends
        // on timing. The two kinds are therefore collected and compared separately.
        if (i % 10 == 0)
        {
            while (! c.pushMidiEvent (controllerTestKey (note, true)))
                std::this_thread::yield();
            while (! c.pushMidiEvent (controllerTestKey (note, false)))
                std::this_thread::yield();
            expectedKeys.insert (expectedKeys.end(), { note, -note });
        }
        // Draining on every round makes room in the queue of note copies, which the audio thread
        // keeps filling.
        c.processGuiUpdate();
    }
    // Never released, and outside the 40 to 79 used above. Its position, string 0 and fret 12, is
    // shared by none of those notes, so no earlier release can remove it.
    push (controllerTestMessage (QNCtrlMsg::noteOn, 90));
    expectedMessages.push_back (90);

    // An empty queue does not mean that the last item has been fully handled; the join below waits
    // for that, and makes the module's log readable from this thread.
    while (c.getNumQueuedMessages() > 0 || c.getNumQueuedMidiEvents() > 0)
        std::this_thread::yield();
    stop = true;
    audio.join();
    c.processGuiUpdate();

    std::vector<int> seen;
    for (const auto& m : rig.module.messages())
        seen.push_back (m.second);
    EXPECT_EQ (seen, expectedMessages);
    EXPECT_EQ (rig.module.midiKeys(), expectedKeys);
    ASSERT_EQ (c.getUiNoteList().size(), 1u) << "every release came back; the last note still sounds";
    EXPECT_EQ (c.getUiNoteList().front().note, 90);
    // How many refreshes run depends on how the threads interleave, so only their presence is
    // checked.
    EXPECT_GT (noteRefreshes, 0);
}

// Runs the same path in the full processor, where processBlock does the draining and the parameter
// list holds the result.
TEST (PluginController, TheProcessorDrainsItsControllerAtTheEndOfEachBlock)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    p.waitForLoad();
    p.prepareToPlay (44100.0, 256);
    // The parameter list and the processor must share one controller, or changes would be reported
    // to an instance that nobody drains.
    EXPECT_EQ (p.getParameterList().controller, &p.getController());

    EXPECT_TRUE (p.getController().pushCtrlMsg (controllerTestMessage (QNCtrlMsg::riffPlayOn)));
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getController().getNumQueuedMessages(), 0);
    EXPECT_EQ (p.getParameterList().getParameter (QGLocalPluginController::riffPlayIndex), 1.0f);

    p.getController().pushCtrlMsg (controllerTestMessage (QNCtrlMsg::riffPlayOff));
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getParameterList().getParameter (QGLocalPluginController::riffPlayIndex), 0.0f);

    // A key from a page plays through the control module, whose notes come back for display.
    auto& c = p.getController();
    EXPECT_TRUE (c.pushMidiEvent (controllerTestKey (60, true)));
    p.processBlock (buffer, midi);
    c.processGuiUpdate();
    ASSERT_EQ (c.getUiNoteList().size(), 1u);
    // The control module may split a key into a note and a capo offset; their sum has to give back
    // the key that was pushed.
    EXPECT_EQ (c.getUiNoteList().front().note + c.getUiNoteList().front().capoOffset, 60);
    EXPECT_TRUE (c.pushMidiEvent (controllerTestKey (60, false)));
    p.processBlock (buffer, midi);
    c.processGuiUpdate();
    // The list empties only if the release comes back with the same string, fret and capo as its
    // note-on. No editor is needed for that.
    EXPECT_TRUE (c.getUiNoteList().empty());

    // A tempo change raises the tempo flag only for an open editor; this processor has none.
    p.updateBpm (97.0, 4);
    EXPECT_FALSE (p.getController().isUpdateFlagRaised (QNPluginController::flagTempo));
}

// Times are passed in as arguments, so no real waiting is needed. Either the display frames or the
// timer owns the tick at any moment, and the test passes that ownership back and forth.
TEST (PluginController, DisplayFramesTimeTheRefreshWhileTheTimerRuns)
{
    struct CountingController : QNPluginController
    {
        using QNPluginController::QNPluginController;
        // Left empty, because only the timing of the refresh is under test.
        void processProcUpdate() override {}
        void processGuiUpdate() override { ++ticks; }
        int ticks = 0;
    };
    constexpr int period = QNPluginController::timerPeriodMs;
    constexpr int watch = QNPluginController::frameWatchMs;
    // Frames at 60 a second, numbered from the start: frame k comes at
    // t0 + k * 1000 / 60 ms, whatever the machine's uptime t0.
    for (const double t0 : testclock::startTimes())
    {
        SCOPED_TRACE (juce::String (t0, 1).toStdString() + " ms of uptime");
        // Computed from the frame number instead of by repeated addition, so rounding errors do
        // not build up from frame to frame.
        const auto frameAt = [t0] (int k) { return t0 + k * 1000.0 / 60.0; };
        ControllerTestProcessor processor;
        CountingController c (processor);

        // A stopped timer stays stopped: frames run nothing.
        c.displayFrame (t0);
        EXPECT_EQ (c.ticks, 0);
        EXPECT_FALSE (c.isTickOnDisplayFrames());

        // Frames take over: the tick runs at the first frame a period after the
        // last one, and the timer only watches. Eighteen frames: three periods.
        c.startTimer (period);
        std::vector<int> ticksAt;
        for (int k = 0; k < 18; ++k)
        {
            const int before = c.ticks;
            c.displayFrame (frameAt (k));
            if (c.ticks != before)
                ticksAt.push_back (k);
        }
        // Frame 0 ticks at once. Frame 6 comes 6 * 1000 / 60 = 100 ms later, exactly one period,
        // so the comparison sits right on its limit; rounding at a large uptime must not push the
        // tick to frame 7.
        EXPECT_EQ (ticksAt, (std::vector<int> { 0, 6, 12 }));
        EXPECT_TRUE (c.isTickOnDisplayFrames());
        // While frames own the tick the timer keeps running at the watch interval, which is how it
        // notices that they have stopped.
        EXPECT_EQ (c.getTimerInterval(), watch);

        // Frames still coming: the watch leaves the tick to them.
        const int beforeWatch = c.ticks;
        // One millisecond short of a whole watch since frame 17, the last one shown.
        c.timerCallbackAt (frameAt (17) + watch - 1.0);
        EXPECT_EQ (c.ticks, beforeWatch);
        EXPECT_TRUE (c.isTickOnDisplayFrames());

        // No frame for a whole watch: the watch takes the tick back.
        c.timerCallbackAt (frameAt (17) + watch);
        EXPECT_EQ (c.ticks, beforeWatch + 1);
        EXPECT_FALSE (c.isTickOnDisplayFrames());
        EXPECT_EQ (c.getTimerInterval(), period);

        // The window goes: the timer times the tick again at once.
        c.displayFrame (t0 + 10.0 * watch);
        ASSERT_TRUE (c.isTickOnDisplayFrames());
        c.displayFramesEnded();
        EXPECT_FALSE (c.isTickOnDisplayFrames());
        EXPECT_EQ (c.getTimerInterval(), period);

        // A timer restarted by its owner while frames timed the tick ticks.
        c.displayFrame (t0 + 20.0 * watch);
        // The restart replaces the watch interval with the normal period, so the callback one
        // period after the last frame has to tick, instead of standing aside as the watch did
        // above.
        c.startTimer (period);
        const int beforeRestart = c.ticks;
        c.timerCallbackAt (t0 + 20.0 * watch + period);
        EXPECT_EQ (c.ticks, beforeRestart + 1);
        c.stopTimer();
    }
}
