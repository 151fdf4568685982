/*
 * Drives the main page's widgets as a user, a host and the audio thread would, and checks what
 * reaches the controller's queues, the parameters and the widgets themselves. The keyboard and
 * fretboard tests build single widgets on small rigs. The MainPage tests share one processor and
 * its editor: a click or slider move goes to a parameter or the MIDI queue, renderBlock lets the
 * processor consume that queue, and tick brings the result back to the widgets. Because the
 * processor lives on between those tests, a value set in one is still there in the next unless it
 * is put back.
 */
#include <gtest/gtest.h>

#include "QNFretBoard.h"
#include "QNMidiKeyboardComponent.h"
#include "support/MainPageRig.h"
#include "TempRoot.h"
#include "support/TestParameterTable.h"

#include <set>
#include <vector>

namespace juce
{
// JUCE's own dispatch function, declared here by hand. It handles one message, and with true as
// its argument returns false at once when none is pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace mainpagetest
{
namespace
{
// Runs the message queue until it is empty. triggerClick only posts a message, so a test must call
// this before it looks at what a click did.
void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

/** A controller whose queues the test reads back. */
struct RecordingController : QNPluginController
{
    using QNPluginController::QNPluginController;
    void processProcUpdate() override {}
    // Takes over the notes passed to notifyUiNoteUpdate, so that a board painted afterwards finds
    // them.
    void processGuiUpdate() override { drainSoundingNotes(); }

    std::vector<QNCtrlMsg> takeMessages()
    {
        return takeAll<QNCtrlMsg> ([this] (QNCtrlMsg& m) { return popCtrlMsg (m); });
    }
    std::vector<QNMidiEvent> takeMidi()
    {
        return takeAll<QNMidiEvent> ([this] (QNMidiEvent& e) { return popMidiEvent (e); });
    }

    /** Everything pop hands out until it has nothing left. */
    template <typename Item, typename Pop>
    static std::vector<Item> takeAll (Pop pop)
    {
        // The queue is empty after this, so a test that reads it after each case sees the messages
        // of that case alone.
        std::vector<Item> out;
        Item item;
        while (pop (item))
            out.push_back (item);
        return out;
    }
};

/** The generic fretboard on the header's tables. */
struct PlainFretBoard : QNFretBoard
{
    PlainFretBoard (QNPluginController& c, std::atomic<int>& position, std::atomic<int>& capoLogic)
        : QNFretBoard (QNGFretBoard::fretXL_, QNGFretBoard::fretXR_, QNGFretBoard::fretY_, c, &position, &capoLogic,
                       QNGFretBoard::fretBoardBound_.getPosition(), 0)
    {
        setBounds (QNGFretBoard::fretBoardBound_);
    }
    // Counts instead of drawing, so notes add no pixels to a painted board and the number of notes
    // that passed the range checks can be read.
    void drawNote (juce::Graphics&, QNCtrlExt&) override { ++drawnNotes; }
    int drawnNotes = 0;
};

struct KeyboardRig
{
    // The keyboard is given this state and the addresses of the next two members, so all three
    // must be declared before it: members are built in this order and destroyed in reverse.
    juce::MidiKeyboardState state;
    std::atomic<int> capoLogic { 0 };
    int skin = 1;
    QNMidiKeyboard keyboard { state, juce::MidiKeyboardComponent::horizontalKeyboard, QNGMainPanel::soloTips_.data(), &capoLogic,
                              &skin, &QNGMainPanel::midiKeyRange_ };

    /** The tooltip shown while the pointer is over a note (the pointer itself
        is driven in the widget tests). */
    juce::String tooltipOf (int note)
    {
        // The index counts from the lowest key and is not a MIDI note number.
        keyboard.tooltipIndex = note - QNMidiKeyboard::lowestKey;
        return keyboard.getTooltip();
    }
};
} // namespace

TEST (KeyboardTables, KeyColourClassesFollowTheColourModeAndTheCapoLogic)
{
    KeyboardRig rig;
    struct Case
    {
        int mode, capoLogic, note, colourClass;
    };
    // Most rows sit on either side of a boundary. In mode 0, for example, note 86 is still class 1
    // and 87 is class 5. In mode 2 the last class 2 note moves from 50 to 58 when capoLogic goes
    // from 0 to 1.
    const Case cases[] = {
        { 0, 0, 24, 0 }, { 0, 0, 30, 5 }, { 0, 0, 37, 0 }, { 0, 0, 39, 5 }, { 0, 0, 40, 1 },  { 0, 0, 86, 1 },
        { 0, 0, 87, 5 }, { 0, 0, 89, 3 }, { 0, 0, 101, 3 }, { 0, 0, 102, 5 }, { 0, 0, 107, 0 },
        { 1, 0, 83, 1 }, { 1, 0, 84, 5 }, { 1, 0, 25, 0 },
        { 2, 0, 40, 2 }, { 2, 0, 50, 2 }, { 2, 0, 51, 5 }, { 2, 1, 58, 2 }, { 2, 1, 59, 5 }, { 2, 0, 31, 0 },
        // Strum mode: key switches outside the strum groups lose their mark; effect keys keep theirs.
        { 3, 0, 24, 0 }, { 3, 0, 31, 5 }, { 3, 0, 62, 1 }, { 3, 0, 36, 2 }, { 3, 0, 86, 2 }, { 3, 0, 60, 4 },
        { 3, 0, 75, 4 }, { 3, 0, 80, 5 }, { 3, 0, 90, 3 },
    };
    for (const auto& c : cases)
    {
        rig.keyboard.colourMode = c.mode;
        // The keyboard holds a pointer to this value, so the change counts for the next noteColour
        // call without telling the keyboard.
        rig.capoLogic = c.capoLogic;
        EXPECT_EQ (rig.keyboard.noteColour (c.note), c.colourClass) << "mode " << c.mode << " note " << c.note;
    }
}

TEST (KeyboardTables, TooltipsAreTranslatedOnceWhenShownAndOctavesAreLabelled)
{
    // "SusC" maps to a text that is itself a key: shown once translated, never twice.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"SusC\" = \"Sustain key\"\n"
                                                                            "\"Sustain key\" = \"twice\"\n\"PickScrapeC\" = \"Pick scrape\"\n",
                                                                            false));
    KeyboardRig rig;
    EXPECT_EQ (rig.tooltipOf (24), "Sustain key");
    EXPECT_EQ (rig.tooltipOf (24), "Sustain key");
    // Notes without a tip give an empty text, not a key or a neighbour's tip.
    for (int note : { 38, 60, 88 })
        EXPECT_EQ (rig.tooltipOf (note), "") << note;

    // The second argument marks where translation begins in this table. The tip of note 24 is
    // shown as written, while that of note 101 goes through the mappings and comes out as "Pick
    // scrape".
    rig.keyboard.setTooltipTable (QNGMainPanel::strumTips_.data(), QNGMainPanel::strumTipsTranslatedFrom);
    EXPECT_EQ (rig.tooltipOf (24), "Sustain");
    // The chord number is the note less 35, so notes 36 to 59 cover chords 1 to 24.
    EXPECT_EQ (rig.tooltipOf (36), "Switch to Chord 1(Select Mode)");
    EXPECT_EQ (rig.tooltipOf (59), "Switch to Chord 24(Select Mode)");
    EXPECT_EQ (rig.tooltipOf (101), "Pick scrape");
    EXPECT_EQ (rig.tooltipOf (105), "Tab Play Toggle(Vel 64-127:On; Vel 1-63:Off)");
    // The mappings are global and owned by JUCE, which deletes the current set here; left in
    // place, they would change the texts in later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    // An index of -1 stands for no key under the pointer.
    rig.keyboard.tooltipIndex = -1;
    EXPECT_EQ (rig.keyboard.getTooltip(), "");

    // Only the C keys carry a label, counted in octaves from note 24: (96 - 24) / 12 = 6.
    EXPECT_EQ (rig.keyboard.getWhiteNoteText (24), "0");
    EXPECT_EQ (rig.keyboard.getWhiteNoteText (96), "6");
    EXPECT_EQ (rig.keyboard.getWhiteNoteText (26), "");

    auto keyboard = std::make_unique<QNMidiKeyboard> (rig.state, juce::MidiKeyboardComponent::horizontalKeyboard,
                                                      QNGMainPanel::soloTips_.data(), &rig.capoLogic, &rig.skin,
                                                      &QNGMainPanel::midiKeyRange_);
    // The viewport takes over the keyboard, which still points into rig. It is declared after rig
    // and so is destroyed before it.
    QNMidiKeyboardComponent viewport ({}, std::move (keyboard));
    viewport.setBounds (180, 153, 980, 133);
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (180, 153, 980, 133));
    EXPECT_EQ (viewport.getKeyboard().getWidth(), 980);
    const auto labels = viewport.octaveLabels();
    ASSERT_EQ (labels.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (labels[i].text, juce::String (i));
        // An octave is seven white keys of 20 pixels, hence 140 per label; seven octaves fill the
        // width of 980.
        EXPECT_EQ (labels[i].area, juce::Rectangle<int> (140 * i, 133 - 32, 20, 15));
    }
}

TEST (KeyboardTables, SkinsGiveTheirGeometry)
{
    KeyboardRig rig;
    struct Case
    {
        int skin, note;
        float start, end;
        int height;
    };
    // Positions count from note 0, so note 24 starts at two octaves of 140 pixels, 280. White keys
    // keep their width of 20 in these rows, while black note 25 is 13 wide in skin 1, 10 in skin
    // 3, 20 in skin 2 and 15 in skin 0.
    const Case cases[] = {
        { 1, 24, 280.0f, 300.0f, 102 }, { 1, 25, 291.0f, 304.0f, 102 }, { 3, 25, 292.0f, 302.0f, 98 },
        { 3, 26, 300.0f, 320.0f, 98 },  { 2, 25, 290.0f, 310.0f, 99 },  { 0, 25, 292.0f, 307.0f, 43 },
        { 7, 24, 280.0f, 300.0f, 43 },
    };
    for (const auto& c : cases)
    {
        rig.skin = c.skin;
        // The keyboard sees the new number through its pointer, but its height and images belong
        // to the old skin until this call.
        rig.keyboard.skinChanged();
        const auto r = rig.keyboard.getKeyPosition (c.note, 20.0f);
        EXPECT_FLOAT_EQ (r.getStart(), c.start) << "skin " << c.skin << " note " << c.note;
        EXPECT_FLOAT_EQ (r.getEnd(), c.end) << "skin " << c.skin << " note " << c.note;
        EXPECT_EQ (rig.keyboard.getHeight(), c.height);
        EXPECT_EQ (rig.keyboard.getWidth(), 980);
        EXPECT_FALSE (rig.keyboard.whiteKeyImages[0].isEmpty());
    }
}

TEST (Fretboard, MouseSequencesSendOneNoteAtATimeOnItsOwnFret)
{
    TestProcessor processor;
    RecordingController controller (processor);
    std::atomic<int> position { 0 }, capoLogic { 1 };
    enum Action
    {
        down,
        drag,
        up,
        capo,
        destroy
    };
    struct Step
    {
        Action action;
        int column, string;
    };
    // The fret is counted from the capo: with the capo at column 3, a press at column 5 sends fret
    // 2.
    struct Sent
    {
        int type, string, fret;
        bool operator== (const Sent& o) const { return type == o.type && string == o.string && fret == o.fret; }
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<Sent> sent;
    };
    const int off = QNCtrlMsg::noteOff, on = QNCtrlMsg::noteOn;
    // A note-off must repeat the string and fret of its note-on, or the note would hang. So when
    // the capo moves to 2 under a note held at column 5, the release still sends fret 5 and not 3.
    // A drag that stays in its cell sends nothing, and one that leaves it sends the old note's off
    // before the new note's on.
    const Case cases[] = {
        { "drag along a string", { { down, 3, 2 }, { drag, 4, 2 }, { drag, 4, 2 }, { drag, 5, 2 }, { up, 0, 0 } },
          { { on, 2, 3 }, { off, 2, 3 }, { on, 2, 4 }, { off, 2, 4 }, { on, 2, 5 }, { off, 2, 5 } } },
        { "above the strings", { { down, 3, -1 }, { up, 0, 0 } }, {} },
        { "left of the capo", { { capo, 3, 0 }, { down, 2, 1 }, { up, 0, 0 } }, {} },
        { "right of the capo", { { capo, 3, 0 }, { down, 5, 1 }, { up, 0, 0 } }, { { on, 1, 2 }, { off, 1, 2 } } },
        { "drag left of the capo", { { capo, 3, 0 }, { down, 5, 1 }, { drag, 2, 1 }, { up, 0, 0 } }, { { on, 1, 2 }, { off, 1, 2 } } },
        { "capo moves while held", { { down, 5, 0 }, { capo, 2, 0 }, { up, 0, 0 } }, { { on, 0, 5 }, { off, 0, 5 } } },
        { "across strings", { { down, 0, 5 }, { drag, 0, 4 }, { up, 0, 0 } }, { { on, 5, 0 }, { off, 5, 0 }, { on, 4, 0 }, { off, 4, 0 } } },
        { "closed while held", { { down, 7, 3 }, { destroy, 0, 0 } }, { { on, 3, 7 }, { off, 3, 7 } } },
    };
    for (const auto& c : cases)
    {
        // A new board for each case starts without a capo, so the column set in one case does not
        // shift the frets of the next.
        auto board = std::make_unique<PlainFretBoard> (controller, position, capoLogic);
        for (const auto& s : c.steps)
        {
            // Turns a step into a point on the board. A string of -1 means three pixels above the
            // first row of the fretY_ table, whose values are brought into board coordinates by
            // subtracting the origin. It is a lambda so that only the press and drag steps work it
            // out; the other steps carry no usable cell.
            auto point = [&] {
                if (s.string >= 0)
                    return board->cellCentre (s.column, s.string);
                return juce::Point<int> (board->cellCentre (s.column, 5).x, QNGFretBoard::fretY_[0][s.column] - board->origin.y - 3);
            };
            switch (s.action)
            {
                case down: board->mouseDown (mouseEventAt (*board, point())); break;
                case drag: board->mouseDrag (mouseEventAt (*board, point(), juce::ModifierKeys::leftButtonModifier, true)); break;
                case up: board->mouseUp (mouseEventAt (*board, {})); break;
                case capo: board->setCapo (s.column); break;
                // Destroying the board must release the held note. The board pointer is null
                // afterwards, so this can only be the last step of a case.
                case destroy: board.reset(); break;
            }
        }
        // The messages are read while the board still exists, except in the destroy case. A
        // note-off sent by its destructor at the end of the loop therefore cannot stand in for one
        // that the release failed to send.
        std::vector<Sent> sent;
        for (const auto& m : controller.takeMessages())
        {
            sent.push_back ({ m.type, m.ext.string, m.ext.fret });
            EXPECT_EQ (m.ext.velocity, 80);
            // Only the note-on asks to be shown; the note-off clears the flag.
            EXPECT_EQ (m.ext.showOnFretboard, m.type == on);
        }
        EXPECT_EQ (sent, c.sent) << c.name;
    }
}

TEST (Fretboard, PositionsAndNotesOutsideTheTablesAreNotDrawn)
{
    TestProcessor processor;
    RecordingController controller (processor);
    std::atomic<int> position { 2 }, capoLogic { 0 };
    PlainFretBoard board (controller, position, capoLogic);
    // A mark of 8 by 8 pixels in a plain colour, so that each mark drawn adds exactly 64 red
    // pixels to the count.
    board.edgeMark = juce::Image (juce::Image::ARGB, 8, 8, true);
    board.edgeMark.clear (board.edgeMark.getBounds(), juce::Colours::red);

    auto redPixels = [&board] {
        juce::Image out (juce::Image::ARGB, board.getWidth(), board.getHeight(), true);
        juce::Graphics g (out);
        board.paint (g);
        int n = 0;
        for (int y = 0; y < out.getHeight(); ++y)
            for (int x = 0; x < out.getWidth(); ++x)
                n += out.getPixelAt (x, y) == juce::Colours::red ? 1 : 0;
        return n;
    };
    // Two marks are drawn, at fret 2 and at 2 + 12 = 14, because capoLogic is 0.
    EXPECT_EQ (redPixels(), 2 * 64);
    position = 11; // 11 + 12 is past the last fret
    // The count is 0 and not 64: when the far mark does not fit, the near one is left out too.
    EXPECT_EQ (redPixels(), 0);
    capoLogic = 1; // 11 + 4 fits
    EXPECT_EQ (redPixels(), 2 * 64);
    position = -1;
    EXPECT_EQ (redPixels(), 0);

    // Only the first pair lies on the board. The others miss it by one on each side: strings run
    // from 0 to 5 and frets end at 22.
    for (auto [string, fret] : { std::pair { 2, 5 }, { 6, 5 }, { -1, 5 }, { 2, 23 }, { 2, -1 } })
    {
        QNCtrlMsg m;
        m.type = QNCtrlMsg::noteOn;
        m.ext.showOnFretboard = true;
        m.ext.displayString = string;
        m.ext.absoluteFret = fret;
        m.ext.capoOffset = 0;
        controller.notifyUiNoteUpdate (m);
    }
    // Without this step the five notes would stay queued and the paint below would find none of
    // them.
    controller.processGuiUpdate();
    // The count is reset so that it covers just the one paint that redPixels makes; its pixel
    // result is not needed here.
    board.drawnNotes = 0;
    redPixels();
    EXPECT_EQ (board.drawnNotes, 1);
}

TEST (PluginController, AKeySwitchPairIsQueuedWholeOrNotAtAll)
{
    TestProcessor processor;
    RecordingController controller (processor);
    QNMidiEvent filler;
    // Leaves a single free slot, enough for one event but not for a pair.
    for (int i = 0; i < QNPluginController::midiQueueCapacity - 1; ++i)
        ASSERT_TRUE (controller.pushMidiEvent (filler));
    QNMidiEvent a, b;
    a.data1 = 24;
    b.data1 = 25;
    EXPECT_FALSE (controller.pushMidiEventPair (a, b));
    // The count is unchanged, so the first half of the refused pair was not left behind. A lone
    // note-on would hold its key switch down.
    EXPECT_EQ (controller.getNumQueuedMidiEvents(), QNPluginController::midiQueueCapacity - 1);
    controller.takeMidi();
    EXPECT_TRUE (controller.pushMidiEventPair (a, b));
    const auto events = controller.takeMidi();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].data1, 24);
    EXPECT_EQ (events[1].data1, 25);
}

// The processor and editor are built once for the suite, since building them includes a load.
// Tests therefore find the values left by the tests before them.
class MainPage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TempRoot::clear();
        processor = std::make_unique<MainPageProcessor>();
        // The load must be over before the first block is rendered or a widget is read.
        processor->waitForLoad();
        processor->prepareToPlay (44100.0, 256);
        editor = &processor->openEditor();
    }
    static void TearDownTestSuite()
    {
        processor.reset();
        // The pointer does not own the editor and must not be used once the processor is gone.
        editor = nullptr;
    }

    // Processes one block without input or host MIDI, so the events acted on are those queued by
    // the widgets.
    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
    // One step of the interface: the controller passes on what has changed, and then the messages
    // this may have posted are handled.
    void tick()
    {
        processor->getController().processGuiUpdate();
        pumpMessages();
    }
    QNGMainPanel& panel() { return editor->panel; }
    QNGParameterList& parameters() { return processor->getParameterList(); }
    // Finds the parameter as the host sees it. The parameter ID is the row's index written as
    // text, and a row without a host parameter throws.
    juce::RangedAudioParameter& host (QNGRow row)
    {
        for (auto* p : processor->getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p); r != nullptr && r->getParameterID() == juce::String (QNGRows::indexOf (row)))
                return *r;
        throw std::runtime_error ("no host parameter");
    }

    static inline std::unique_ptr<MainPageProcessor> processor;
    static inline MainPageStandInEditor* editor = nullptr;
};

TEST_F (MainPage, ArticulationButtonsPlayTheirKeySwitchAndLightFromTheControlModule)
{
    struct Case
    {
        QNStateButton* button;
        int note, articulation;
    };
    auto& p = panel();
    const Case cases[] = { { p.harmonicButton.get(), 25, 87 },   { p.slideInOutButton.get(), 27, 90 },
                           { p.legatoSlideButton.get(), 28, 91 }, { p.hammerOnButton.get(), 29, 92 },
                           { p.sustainButton.get(), 24, 86 },    { p.palmMuteButton.get(), 26, 88 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (p.keySwitchOf (c.button), c.note);
        const auto [noteOn, noteOff] = QNGMainPanel::keySwitchEvents (c.note);
        // Both halves carry the same note and the value 30; the status byte alone tells them
        // apart.
        for (const auto& [e, status] : { std::pair { noteOn, 0x90 }, { noteOff, 0x80 } })
        {
            EXPECT_EQ (e.numBytes, 3);
            EXPECT_EQ (e.status, status);
            EXPECT_EQ (e.channel, 0);
            EXPECT_EQ (e.data1, c.note);
            EXPECT_EQ (e.data2, 30);
            EXPECT_EQ (e.frameOffset, -1);
        }
        c.button->triggerClick();
        pumpMessages();
        // The click has queued the on and off pair, but the articulation changes only when the
        // next block consumes it.
        EXPECT_EQ (processor->getController().getNumQueuedMidiEvents(), 2);
        renderBlock();
        EXPECT_EQ (processor->getController().getNumQueuedMidiEvents(), 0);
        EXPECT_EQ (parameters().live().articulation.load(), c.articulation) << c.note;
        tick();
        // Exactly one button may be lit, so the one from the previous case must have gone out.
        for (auto* b : { p.sustainButton.get(), p.harmonicButton.get(), p.palmMuteButton.get(), p.slideInOutButton.get(),
                         p.legatoSlideButton.get(), p.hammerOnButton.get() })
            EXPECT_EQ (b->getToggleState(), b == c.button) << c.note;
    }
}

TEST_F (MainPage, CheckKeyboardStateFollowsArticulationCapoPendingAndStrumMode)
{
    auto& p = panel();
    struct Case
    {
        int articulation;
        bool capoPending, strum;
        std::set<QNStateButton*> lit;
        int colourMode;
    };
    // The order matters for the last row. Articulation 88 alone would light the palm mute button,
    // but with the capo pending and strum off the buttons are not touched, so the slide button lit
    // by the row before stays on. Strum mode takes precedence over a pending capo: that earlier
    // row gives colour mode 3, not 2.
    const Case cases[] = {
        { 86, false, false, { p.sustainButton.get() }, 0 },
        { 89, false, false, { p.sustainButton.get(), p.palmMuteButton.get() }, 0 },
        { 87, false, false, { p.harmonicButton.get() }, 1 },
        { 92, false, false, { p.hammerOnButton.get() }, 0 },
        { 40, false, false, {}, 0 },
        { 87, false, true, { p.harmonicButton.get() }, 3 },
        { 90, true, true, { p.slideInOutButton.get() }, 3 },
        { 88, true, false, { p.slideInOutButton.get() }, 2 }, // buttons left as they were
    };
    for (const auto& c : cases)
    {
        // The live values are written directly and checkKeyboardState is called by hand, so
        // neither a block nor a tick is involved.
        parameters().live().articulation = c.articulation;
        parameters().live().ctrlModuleFlag = c.capoPending;
        processor->setParameterFromGUI (QNGRow::sStrumToggle, c.strum ? 1.0f : 0.0f, nullptr);
        p.checkKeyboardState();
        for (auto* b : { p.sustainButton.get(), p.harmonicButton.get(), p.palmMuteButton.get(), p.slideInOutButton.get(),
                         p.legatoSlideButton.get(), p.hammerOnButton.get() })
            EXPECT_EQ (b->getToggleState(), c.lit.count (b) == 1) << c.articulation;
        EXPECT_EQ (p.getKeyboard().colourMode, c.colourMode) << c.articulation;
        // Compares the addresses of the tables, not their texts.
        EXPECT_EQ (p.getKeyboard().tooltipTexts, c.strum ? QNGMainPanel::strumTips_.data() : QNGMainPanel::soloTips_.data());
    }
    // Put back because the later tests use the same processor.
    parameters().live().ctrlModuleFlag = false;
    processor->setParameterFromGUI (QNGRow::sStrumToggle, 0.0f, nullptr);
}

TEST_F (MainPage, EachSliderWritesItsParameterAndTheSiblingFollowsAtTheNextTick)
{
    auto& p = panel();
    struct Case
    {
        juce::Slider* control;
        juce::Slider* sibling;
        QNGRow index;
        double value, automated;
    };
    const Case cases[] = {
        { p.levelKnobs[0], p.levelTextSliders[0], QNGRow::mMic1Vol, 0.3, 0.8 },
        { p.levelTextSliders[2], p.levelKnobs[2], QNGRow::mMasterVol, 0.7, 0.25 },
        { p.panKnob.get(), p.panText.get(), QNGRow::mPan, 12.0, -20.0 },
        { p.doublingWidthText.get(), p.doublingWidthKnob.get(), QNGRow::mDoublingWid, 40.0, 10.0 },
        { p.capoKnob.get(), p.capoText.get(), QNGRow::mCapo, 4.0, 7.0 },
        { p.noiseKnobs[1], p.noiseTextSliders[1], QNGRow::mFxGain, 0.2, 0.6 },
        { p.vibratoWheel.get(), nullptr, QNGRow::mVibrato, 0.4, 0.1 },
    };
    for (const auto& c : cases)
    {
        // The synchronous notification runs the listeners before setValue returns, so the
        // parameter can be read on the next line; the sibling has to wait for the tick.
        c.control->setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (parameters().getParameter (c.index), c.value, 1e-4) << c.index;
        tick();
        if (c.sibling != nullptr)
        {
            EXPECT_NEAR (c.sibling->getValue(), c.value, 1e-4) << c.index;
        }

        // Automation moves both at the next tick.
        auto& hostParameter = host (c.index);
        // Hosts work in the range 0 to 1, so the value is normalised first. A pan of -20, for
        // example, cannot be passed as it stands.
        hostParameter.setValueNotifyingHost (hostParameter.convertTo0to1 ((float) c.automated));
        tick();
        EXPECT_NEAR (c.control->getValue(), c.automated, 1e-3) << c.index;
        if (c.sibling != nullptr)
        {
            EXPECT_NEAR (c.sibling->getValue(), c.control->getValue(), 1e-4) << c.index;
        }
    }
    // The fretboard follows the capo however it changes.
    host (QNGRow::mCapo).setValueNotifyingHost (host (QNGRow::mCapo).convertTo0to1 (5.0f));
    tick();
    EXPECT_EQ (editor->fretBoard.capoColumn(), 5);
    // Takes the capo off again for the tests that follow.
    processor->setParameterFromGUI (QNGRow::mCapo, 0.0f, nullptr);
}

TEST_F (MainPage, ButtonsAndBoxesWriteTheirParametersAndDIFollowsEveryChange)
{
    auto& p = panel();
    struct Case
    {
        juce::Button* button;
        QNGRow index;
    };
    const Case toggles[] = { { p.doublingToggle.get(), QNGRow::mDoublingTog },  { p.fretSoundToggle.get(), QNGRow::mFretSound },
                             { p.openStringFirstToggle.get(), QNGRow::openStrFirst }, { p.holdPedalToggle.get(), QNGRow::holdPedalTog },
                             { p.strokeNoiseToggle.get(), QNGRow::strokNoiseTog }, { p.autoLegatoButton.get(), QNGRow::autoLegato },
                             { p.accentuateButton.get(), QNGRow::mAccMode },  { p.capoLogicButton.get(), QNGRow::mCapoLogicSwitch } };
    for (const auto& c : toggles)
    {
        // The comparison is with the value before the click, so the test does not depend on how
        // earlier tests left the switch.
        const float before = parameters().getParameter (c.index);
        c.button->triggerClick();
        pumpMessages();
        EXPECT_NE (parameters().getParameter (c.index), before) << c.index;
    }

    p.playModeBox->setSelectedId (3, juce::sendNotificationSync);
    // Box item IDs start at 1, as JUCE keeps 0 for no selection, while the parameter starts at 0:
    // item 3 is stored as 2.
    EXPECT_EQ (parameters().getParameter (QNGRow::playMode), 2.0f);
    p.soundModeBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (parameters().getParameter (QNGRow::soundMode), 1.0f);
    // The controls of microphone 2 are switched off by the box itself, without a tick; a change
    // made by the host needs one.
    EXPECT_FALSE (p.levelKnobs[1]->isEnabled());
    EXPECT_FALSE (p.levelTextSliders[1]->active);

    // Automation back to stereo: the box and the microphone 2 controls follow.
    host (QNGRow::soundMode).setValueNotifyingHost (0.0f);
    tick();
    EXPECT_EQ (p.soundModeBox->getSelectedId(), 1);
    EXPECT_TRUE (p.levelKnobs[1]->isEnabled());
    EXPECT_TRUE (p.levelTextSliders[1]->active);
}

namespace
{
/** What a host sees of one parameter: gestures and values in order. */
struct HostRecorder : juce::AudioProcessorListener
{
    // The host's parameter index, used to filter out the other parameters; it need not equal the
    // row number.
    int index = 0;
    std::vector<juce::String> seen;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override
    {
        // Values are rounded to two decimals so that they can be compared as text.
        if (i == index)
            seen.push_back ("value " + juce::String (v, 2));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        if (i == index)
            seen.push_back ("begin");
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        if (i == index)
            seen.push_back ("end");
    }
};
} // namespace

TEST_F (MainPage, TheBenderSendsItsCentreBeforeTheGestureEnds)
{
    auto& bender = *panel().bender;
    HostRecorder recorder;
    recorder.index = host (QNGRow::mPitchBend).getParameterIndex();
    // The qualified name picks the listener list of the JUCE base class, even if a derived class
    // declares its own addListener.
    processor->juce::AudioProcessor::addListener (&recorder);
    bender.mouseDown (mouseEventAt (bender, { 5, 33 }));
    // Moves 28 pixels up, as y grows downwards, which bends the pitch above its centre.
    bender.mouseDrag (mouseEventAt (bender, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_GT (parameters().getParameter (QNGRow::mPitchBend), 0.1f);
    bender.mouseUp (mouseEventAt (bender, { 5, 5 }));
    // The recorder is a local variable, so it must be removed before the test ends, or the
    // processor would keep a dangling pointer.
    processor->juce::AudioProcessor::removeListener (&recorder);

    EXPECT_EQ (parameters().getParameter (QNGRow::mPitchBend), 0.0f);
    // At least a begin, one value from the drag, the centre and an end. The check stops the test
    // here if fewer arrived, as the lines below index into the list.
    ASSERT_GE (recorder.seen.size(), 4u);
    EXPECT_EQ (recorder.seen.front(), "begin");
    EXPECT_EQ (recorder.seen.back(), "end");
    // The centre must be the last value inside the gesture; sent after the end, a host recording
    // automation could miss the return to zero.
    EXPECT_EQ (recorder.seen[recorder.seen.size() - 2], "value 0.50"); // the centre of -1..1, normalised
}

} // namespace mainpagetest
