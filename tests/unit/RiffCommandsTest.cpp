#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNGRiffGridLink.h"
#include "QGLocalPluginController.h"
#include "QNERiffer.h"
#include "QNRiff.h"
#include "QNRiffFile.h"
#include "QNStrummer.h"
#include "QNTabPlayer.h"
#include "QNUtility.h"
#include "support/OneNoteMidi.h"
#include "TempRoot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <thread>

namespace
{
    struct RiffCommandsFixture
    {
        OrvoAudioProcessor processor;
        QNRiff riff;
        std::unique_ptr<QNERiffer> riffer;
        QNGRiffCommands& commands = processor.getRiffCommands();

        RiffCommandsFixture()
        {
            riff.path = TempRoot::get().getChildFile ("commands").getFullPathName();
            riff.name = "Edited";
            riff.measures = 2;
            riffer = std::make_unique<QNERiffer> (&processor.getInstrument(), &processor, &riff);
            riffer->setTimeSignature (riff.timeSignature);
            riffer->setQuantize (riff.quantize);
            riffer->riffInital (false);
            commands.riffer = riffer.get();
        }

        ~RiffCommandsFixture()
        {
            commands.riffer = nullptr;
        }
    };
}

TEST (RiffCommands, DiceRowsReachTheGenerator)
{
    OrvoAudioProcessor processor;
    auto& dice = processor.getRiffCommands().dice;
    auto& params = processor.getParameterList();

    // The rows' defaults (7, 9, 0, 4) after start-up.
    EXPECT_EQ (dice.diceNotes.load(), 8);
    EXPECT_EQ (dice.getDiceKey(), 9);
    EXPECT_EQ (dice.diceStyle.load(), 0);
    EXPECT_EQ (dice.diceVelocityVariation.load(), 20);

    params.setParameter (QNGRiffCommands::rowDiceNotes, 16.0f);
    params.setParameter (QNGRiffCommands::rowDiceStyle, 3.0f);
    params.setParameter (QNGRiffCommands::rowDiceVelocity, 10.0f);
    params.setParameter (QNGRiffCommands::rowDiceRecord, 0.0f);
    EXPECT_EQ (dice.diceNotes.load(), 17);
    EXPECT_EQ (dice.diceStyle.load(), 3);
    EXPECT_EQ (dice.diceVelocityVariation.load(), 50);
    EXPECT_FALSE (dice.diceRecord.load());

    // The key turns the chord's flags with it.
    const auto flags = dice.getDiceScaleFlags();
    params.setParameter (QNGRiffCommands::rowDiceKey, 11.0f);
    EXPECT_EQ (dice.getDiceKey(), 11);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (dice.getDiceScaleFlags()[(size_t) ((i + 2) % 12)], flags[(size_t) i]) << i;
}

TEST (RiffCommands, DiceImportAndFilesReplaceTheRiffThroughTheRiffer)
{
    RiffCommandsFixture f;
    QNUtility::setRandomState (QNUtility::initialRandomState);
    f.commands.dice.diceStyle = 2;

    // The dice records one undo step over two identical measures.
    ASSERT_TRUE (f.commands.rollDice());
    EXPECT_EQ (f.riffer->getHistorySize(), 2);
    EXPECT_FALSE (f.riff.saved);
    EXPECT_TRUE (f.riff.validate().wasOk());
    const auto rolled = f.riff;
    ASSERT_FALSE (rolled.noteLists[(size_t) QNRiff::chordList].isEmpty());

    // Saved, changed, and loaded back: the load restarts the history with the file's riff.
    ASSERT_TRUE (f.commands.saveRiff().wasOk());
    EXPECT_TRUE (f.riff.saved);
    f.riff.noteLists[(size_t) QNRiff::chordList].clear();
    f.riffer->riffModified();

    QNRiff record;
    record.path = f.riff.path;
    record.name = "Edited";
    ASSERT_TRUE (f.commands.loadRiff (record).wasOk());
    EXPECT_EQ (f.riffer->getHistorySize(), 1);
    EXPECT_TRUE (f.riff.saved);
    EXPECT_EQ (f.riff.noteLists[(size_t) QNRiff::chordList].size(), rolled.noteLists[(size_t) QNRiff::chordList].size());

    // A broken file changes nothing.
    const auto broken = juce::File (f.riff.path).getChildFile ("Broken.griff");
    ASSERT_TRUE (broken.replaceWithText ("<Riff Tempo=\"0\"/>"));
    const auto before = f.riff;
    const auto refused = f.commands.loadRiffFile (broken);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("tempo"));
    EXPECT_EQ (f.riff, before);

    // A MIDI import replaces the riff and restarts the history.
    const auto midiFile = TempRoot::get().getChildFile ("commands/one.mid");
    ASSERT_TRUE (writeOneNoteMidi (midiFile, 45, 96, 96));

    ASSERT_TRUE (f.commands.importMidi (midiFile.getFullPathName(), 0, false, 12, false).wasOk());
    EXPECT_EQ (f.riffer->getHistorySize(), 1);
    ASSERT_EQ (f.riff.noteLists[0].size(), 1);
    EXPECT_EQ (f.riff.noteLists[0][0]->fret, 5);
    EXPECT_TRUE (f.riff.noteLists[(size_t) QNRiff::chordList].isEmpty());

    // A file dropped on the riff grid imports the same way through the grid's link,
    // with the hand position, and leaves the history to the grid.
    f.riffer->addNote (9, 2, 3, 80, false);
    f.riffer->riffModified();
    const int history = f.riffer->getHistorySize();
    QNGRiffGridLink link (f.processor);
    ASSERT_TRUE (link.importMidiFile (midiFile, 1, false).wasOk());
    EXPECT_EQ (f.riffer->getHistorySize(), history);
    std::vector<int> begins;
    for (int s = 0; s < 6; ++s)
        for (const auto* n : f.riff.noteLists[(size_t) s])
            begins.push_back (n->begin);
    EXPECT_EQ (begins, (std::vector<int> { 16 }));
    EXPECT_TRUE (link.importMidiFile (TempRoot::get().getChildFile ("commands/none.mid"), 0, false).failed());

    // After a riff the grid replaced, the instance's riffer follows its measures.
    auto& params = f.processor.getParameterList();
    params.live().riff.measures = 3;
    link.riffReplaced();
    EXPECT_EQ (params.live().riffer->totalSteps.load(), 3 * QNRiff::stepsPerMeasure (params.live().riff.timeSignature));

    // A playing riff restarts with the new one through the controller's queue.
    auto* controller = f.processor.getParameterList().controller;
    ASSERT_NE (controller, nullptr);
    const int queued = controller->getNumQueuedMessages();
    // The play toggle holds whether the riffer can play: only once processing is prepared.
    f.processor.prepareToPlay (44100.0, 512);
    f.processor.getParameterList().setParameter (QNGRiffCommands::rowRiffPlay, 1.0f);
    ASSERT_TRUE (f.commands.rollDice());
    EXPECT_EQ (controller->getNumQueuedMessages(), queued + 1);

    // Without a riffer the commands refuse.
    f.commands.riffer = nullptr;
    EXPECT_FALSE (f.commands.rollDice());
    EXPECT_TRUE (f.commands.saveRiff().failed());
}

// The strum-key import reads the strummer's chord from what the audio thread
// published after its block, never from the strummer's pointer, which the audio
// thread swaps. Every read is one published chord whole: frets and names from the
// same chord, or no chord at all.
TEST (RiffCommands, StrumKeyImportReadsThePublishedChordWhileTheAudioThreadSwapsIt)
{
    RiffCommandsFixture f;
    auto& strummer = f.processor.getStrumGenerators().strummer;
    auto& player = f.processor.getTabGenerators().player;
    auto* bankChord = strummer.currentChord;

    QNChordV1 major; // C Maj, first voicing
    QNChordV1 own;
    own.root = "E";
    own.type = "User";
    own.position = QNChordV1::userPosition;
    const int ownFrets[] = { 0, 7, 9, 9, 8, 0 };
    std::copy (std::begin (ownFrets), std::end (ownFrets), std::begin (own.frets));

    const auto read = [&f] (QNRiffEditContext::Chord& chord)
    {
        const auto context = f.commands.makeContext();
        return context.getStrummerChord != nullptr && context.getStrummerChord (chord);
    };
    const auto sameChord = [] (const QNRiffEditContext::Chord& read, const QNChordV1& chord)
    {
        return std::equal (read.frets.begin(), read.frets.end(), std::begin (chord.frets)) && read.root == chord.getRootIndex()
            && read.type == chord.getTypeIndex() && read.position == chord.position;
    };

    // Until the audio thread publishes, the strummer's chord is not read.
    strummer.currentChord = &own;
    QNRiffEditContext::Chord chord;
    EXPECT_FALSE (read (chord));
    player.publishStrummerChord();
    ASSERT_TRUE (read (chord));
    EXPECT_TRUE (sameChord (chord, own));
    strummer.currentChord = &major;
    ASSERT_TRUE (read (chord));
    EXPECT_TRUE (sameChord (chord, own));

    // The audio thread swaps and publishes while the message thread reads.
    std::atomic<bool> done { false };
    std::atomic<int> swaps { 0 };
    std::thread audio ([&]
    {
        QNChordV1* chords[] = { &major, &own, nullptr };
        for (int i = 0; ! done.load (std::memory_order_relaxed); ++i)
        {
            strummer.currentChord = chords[i % 3];
            player.publishStrummerChord();
            swaps.fetch_add (1, std::memory_order_relaxed);
        }
    });
    const auto context = f.commands.makeContext();
    ASSERT_TRUE (context.getStrummerChord != nullptr);
    int majors = 0, owns = 0, none = 0, torn = 0;
    for (int i = 0; i < 20000 || swaps.load (std::memory_order_relaxed) < 3; ++i)
    {
        QNRiffEditContext::Chord c;
        if (! context.getStrummerChord (c))
            ++none;
        else if (sameChord (c, major))
            ++majors;
        else if (sameChord (c, own))
            ++owns;
        else
            ++torn;
    }
    done = true;
    audio.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (majors + owns + none, 0);

    strummer.currentChord = bankChord;
    player.publishStrummerChord();
}
