/*
 * Builds small tab songs in memory, feeds them to the page, the view and the measure conversion,
 * and compares what comes out with numbers worked out by hand. The page tests share a fixture that
 * opens a real editor on a loaded processor and clicks its buttons; a song has to be loaded and,
 * where a test moves the player, adopted before its place is read. The drawing tests need no
 * editor: a sheet of hand-made beats is painted once on a recording canvas, and the recorded
 * texts, fills, arcs and lines are then searched by exact area. The conversion tests turn one
 * measure into riff notes or pattern steps and check each span. Another test paints whole files,
 * damaged ones included, where getting through without a crash is the main result.
 */
#include "FXComboBox.h"
#include "FXClickButton.h"
#include "FXStateButton.h"
#include "QNExportClickButton.h"
#include "QNPopUpClickButtonV1.h"
#include "LocalParameters.h"
#include "ORVOWelcomeTab.h"
#include "QNTabLoader.h"
#include "QNTabMeasureConversion.h"
#include "QNERiffer.h"
#include "QNRiff.h"
#include "QNSEQPattern.h"
#include "QNSequencer.h"
#include "QNStrummer.h"
#include "QNChordV1.h"
#include "QGStrumPanelV2.h"
#include "QNStrumPatternSection.h"
#include "unit/TabTestWriters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGParameterRowNames.h"
#include "QNTab.h"
#include "QNTabPanelV1.h"
#include "QNTabPlayer.h"
#include "QNTabViewer.h"
#include "QNTextSlider.h"
#include "support/ProcessorTest.h"
#include "support/TabSongParts.h"
#include "support/RecordingCanvas.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>

// The tab page in the plug-in window: its enabling, track box, transport
// messages, drops and switches, and the tab view's drawing on a recording
// canvas, its hit test and its follow.

namespace
{
using DrawKind = RecordingCanvas::Kind;

using tabparts::tabNote;

/** A song of tracks (the flags say which are playable); measure i at
    x = 8 + 200 i with four quarter beats 40 px apart from x + 30. */
std::unique_ptr<QNTabSong> tabPageSong (int tracks = 1, int measures = 3, std::vector<int> drums = {})
{
    // The title, author and track names carry a leading letter that the page leaves out: "tRiver
    // Road" is expected on the label as "River Road". A new name in this song needs such a letter
    // too, or its first real one is lost.
    auto song = std::make_unique<QNTabSong>();
    song->tempo = 96;
    song->title = "tRiver Road";
    song->tabAuthor = "tAnn";
    for (int k = 0; k < tracks; ++k)
    {
        QNTabTrack t;
        // Three kinds of name are made for the track list: a normal one, one too long for it, and
        // empty ones from the third track on.
        t.name = k == 0 ? "tLead Guitar" : k == 1 ? "tA rhythm guitar with a name far too long for the list" : "";
        t.capo = k == 0 ? 2 : 0;
        // The flag is looked up by zero-based track index, so { 1, 17 } marks the second and
        // eighteenth tracks, the ones the list shows as disabled.
        t.percussion = std::find (drums.begin(), drums.end(), k) != drums.end();
        // Strings count from 1 while the table of open notes runs the other way: string 1 takes
        // entry 5 and string 6 takes entry 0.
        for (int s = 1; s <= 6; ++s)
            t.strings.push_back ({ s, QNTabPlayer::openStringNotes[6 - s] });
        for (int m = 0; m < measures; ++m)
        {
            QNTabMeasure measure;
            measure.header.number = m + 1;
            measure.header.timeSignature.denominator.value = 4;
            measure.x = 8 + 200 * m;
            for (int b = 0; b < 4; ++b)
            {
                QNTabBeat beat;
                beat.voices[0].duration.value = 4;
                // String 1 carries frets 12, 1, 2, 3 through the measure. The two-digit 12 is a
                // text that occurs on first beats only, and velocity 100 on the second beat gives
                // the tests a value between levels.
                beat.voices[0].notes = { tabNote (1, b == 0 ? 12 : b, b == 1 ? 100 : 95) };
                beat.x = measure.x + 30 + 40 * b;
                measure.beats.push_back (beat);
            }
            // The headers belong to the song, not to a track, so they are taken from the first
            // track alone; with 20 tracks the song still has one header per measure.
            if (k == 0)
                song->measureHeaders.push_back (measure.header);
            t.measures.push_back (std::move (measure));
        }
        // Three measures give 8 + 600 + 20 = 628, the width the staff line test counts on.
        t.width = 8 + 200 * measures + 20;
        song->tracks.push_back (std::move (t));
    }
    return song;
}

// Owns the editor and the mouse driver for one test. The page pointer only borrows from the
// editor's pages, so it is valid while the editor lives and stays null until openPage() has run.
class TabPage : public LoadedProcessorTest
{
protected:
    // The base class has to run first, since the settings are reached through the processor. With
    // animations off, a click's result does not depend on how far an animation has got.
    void SetUp() override
    {
        LoadedProcessorTest::SetUp();
        processor->getParameterList().userSettings().animationsOff = true;
    }

    // Reaches the page the way a user does, by a click on the header tab. A failed ASSERT leaves
    // this function alone, not the calling test.
    void openPage()
    {
        editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
        driver = std::make_unique<uitest::MouseDriver> (*editor);
        ASSERT_TRUE (editor->getHeader().getTab (QNGEditorHeader::tabTab).isEnabled());
        driver->click (driver->centreOf (editor->getHeader().getTab (QNGEditorHeader::tabTab)));
        page = dynamic_cast<QNTabPanelV1*> (editor->getPages().getPage ("tab"));
        ASSERT_NE (page, nullptr);
    }

    // Taken down from the outside in: the driver was built on the editor and the editor on the
    // processor, so each goes before the object it refers to.
    void TearDown() override
    {
        driver.reset();
        editor.reset();
        processor.reset();
    }

    // Hands the song straight to the generators, past the page's own file loading, so an open page
    // must be told of it to refresh its controls. Before openPage() there is no page and the song
    // is simply left waiting in the processor.
    void load (std::unique_ptr<QNTabSong> song)
    {
        ASSERT_TRUE (processor->getTabGenerators().loadSong (std::move (song)));
        if (page != nullptr)
            page->songLoadedOutside();
    }
    // Runs one interface refresh by hand and then lets the messages it posted be delivered, so a
    // test need not wait for a timer.
    void tick()
    {
        processor->getController().processGuiUpdate();
        uitest::drain();
    }
    int queued() { return processor->getController().getNumQueuedMessages(); }
    QNTab& view() { return page->viewer->getTab(); }

    std::unique_ptr<OrvoAudioProcessorEditor> editor;
    std::unique_ptr<uitest::MouseDriver> driver;
    QNTabPanelV1* page = nullptr;
};
} // namespace

// The same controls are read before and after a load. Only the load button works without a song,
// as it is the way to get one.
TEST_F (TabPage, EnablingFollowsSongAndPlayState)
{
    openPage();
    EXPECT_TRUE (page->loadButton->isEnabled());
    EXPECT_FALSE (page->playButton->isEnabled());
    EXPECT_FALSE (page->toRiffButton->isEnabled());
    EXPECT_FALSE (page->toStrumButton->isEnabled());
    EXPECT_FALSE (page->trackBox->isEnabled());

    load (tabPageSong());
    EXPECT_TRUE (page->playButton->isEnabled());
    EXPECT_TRUE (page->toRiffButton->isEnabled());
    EXPECT_TRUE (page->toStrumButton->isEnabled());
    EXPECT_TRUE (page->trackBox->isEnabled());

}

TEST_F (TabPage, TrackBoxListsEveryTrackAndLabelsShowTheSong)
{
    openPage();
    // Tracks 1 and 17 are percussion. Item texts are fetched by zero-based index but enabling is
    // asked by id, which starts at 1, so these two appear below as ids 2 and 18.
    load (tabPageSong (20, 2, { 1, 17 }));
    auto& box = *page->trackBox;
    EXPECT_EQ (box.getNumItems(), 20);
    // Each track by number and name, a long name cut, a nameless one by number.
    EXPECT_EQ (box.getItemText (0), "1  Lead Guitar");
    // The first 22 characters of the name are kept and the three escaped bytes are one ellipsis in
    // UTF-8, so the literal has to go through fromUTF8 rather than be read as plain ASCII.
    EXPECT_EQ (box.getItemText (1), juce::String::fromUTF8 ("2  A rhythm guitar with a\xe2\x80\xa6"));
    EXPECT_EQ (box.getItemText (2), "3");
    EXPECT_FALSE (box.isItemEnabled (2));
    EXPECT_FALSE (box.isItemEnabled (18));
    EXPECT_TRUE (box.isItemEnabled (20));

    // Id 3 is track index 2, the value the parameter row holds. The synchronous notification makes
    // the page react before the next line reads it. The nameless track is "3" in the open list but
    // "Track 3" once chosen.
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "Track 3");
    EXPECT_EQ ((int) processor->getParameterList().getParameter (QNGRow::tTrackIndex), 2);

    auto& v = *page->viewer;
    EXPECT_EQ (v.getTitleLabel().getText(), "River Road");
    EXPECT_EQ (v.getAuthorLabel().getText(), "Tab by Ann");
    EXPECT_EQ (v.getTempoLabel().getText(), "Tempo = 96");
    // The capo belongs to a track, not to the song: only the first track has one, at fret 2, so it
    // is chosen again before the label is read.
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (v.getCapoLabel().getText(), "Capo = 2");
}

TEST_F (TabPage, TransportQueuesOnlyWithASongAndSwitchesWriteTheirRows)
{
    openPage();
    // Opening the page may already have queued messages, so the counts below are taken relative to
    // this one.
    const int before = queued();
    // triggerClick() only posts the click; without the drain the count would be read before the
    // button had acted and the check would pass for nothing.
    page->nextButton->triggerClick();
    uitest::drain();
    EXPECT_EQ (queued(), before);

    load (tabPageSong());
    // Each of the six transport buttons has to queue one message of its own, hence the + 6.
    for (auto* b : { page->firstButton.get(), page->prevMarkerButton.get(), page->prevButton.get(), page->nextButton.get(),
                     page->nextMarkerButton.get(), page->lastButton.get() })
        b->triggerClick();
    uitest::drain();
    EXPECT_EQ (queued(), before + 6);

    auto& list = processor->getParameterList();
    // Playing along with the host rules out the sync switch. The second click shows that it comes
    // back rather than staying disabled.
    driver->click (driver->centreOf (*page->hostButton));
    EXPECT_GT (list.getParameter (QNGRow::tPlaybackToggle), 0.5f);
    EXPECT_FALSE (page->syncButton->isEnabled());
    driver->click (driver->centreOf (*page->hostButton));
    EXPECT_TRUE (page->syncButton->isEnabled());

    // While the strum fixes the time, the number is not in force and the control shows dashes
    // instead of it.
    driver->click (driver->centreOf (*page->fixedButton));
    EXPECT_GT (list.getParameter (QNGRow::tFixedByStrum), 0.5f);
    EXPECT_EQ (page->strumTimeProp->displayText(), "--");
}

// A refused file is told by what is wrong with it, not by advice to convert it.
TEST_F (TabPage, ARefusedFileIsToldByWhatIsWrongWithIt)
{
    openPage();
    const auto place = TempRoot::get().getChildFile ("refused-tabs");
    place.createDirectory();
    const auto fifo = place.getChildFile ("fifo.gp5");
    // mkfifo fails when the path exists, so a pipe left by an aborted run is removed first.
    fifo.deleteFile();
    // Opening a pipe for reading blocks until something writes to it. A loader that read before
    // checking the kind of file would hang here instead of failing.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // The extension is an accepted one but the content is plain text, so the refusal has to come
    // from looking at the bytes.
    const auto notGpx = place.getChildFile ("song.gpx");
    ASSERT_TRUE (notGpx.replaceWithText ("FICHIER ZUVAZA PRO v5.00"));
    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = { { fifo, "not a regular file" }, { notGpx, "no GPX container" } };
    for (const auto& c : cases)
    {
        // Made afresh for each file and before the load, so it catches the message and the count
        // of one holds for this file alone.
        uitest::ScriptedPrompt prompt;
        EXPECT_FALSE (page->loadFile (c.file.getFullPathName(), false));
        ASSERT_EQ (prompt.messages.size(), 1) << c.reason;
        EXPECT_TRUE (prompt.messages[0].contains (c.reason)) << prompt.messages[0];
        EXPECT_FALSE (prompt.messages[0].contains ("convert")) << prompt.messages[0];
    }
    place.deleteRecursively();
}

TEST_F (TabPage, DropsCheckTheExtensionIgnoringCase)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // The last extension decides: "/x/dir.gp3/x.txt" is refused although a folder on its path ends
    // in .gp3. No such files exist; the check works on the name.
    for (auto c : { Case { "/x/song.GP5", true }, Case { "/x/song.gp3", true }, Case { "/x/a.gpx", true },
                    Case { "/x/dir.gp3/x.txt", false }, Case { "/x/song.mid", false } })
        EXPECT_EQ (QNTabViewer::isTabFileName (c.path), c.accepted) << c.path;

}

TEST_F (TabPage, ViewDrawsStaffNumbersAndThePlayingBox)
{
    openPage();
    load (tabPageSong());
    auto& tab = view();
    // The place { 0, 0 } is the playing one, so the box is expected round the first beat at x =
    // 38.
    tab.showTrack (0, { 0, 0 });

    RecordingCanvas canvas;
    tab.paintTrack (canvas);
    // Six staff lines from the first bar line to W - 8.
    int staffLines = 0;
    // Picks out the fills that can be staff lines: 1 px high, starting at 8 and 628 - 16 = 612
    // wide. The expected height grows with the number already found, from 43 to 93 in steps of 10,
    // so the order from top to bottom is checked as well.
    for (const auto& op : canvas.of (DrawKind::fillRect))
        if (op.area.getX() == 8.0f && op.area.getHeight() == 1.0f && op.area.getWidth() == 628.0f - 8.0f - 8.0f)
        {
            EXPECT_EQ ((int) op.area.getY(), 33 + 10 * (staffLines + 1));
            ++staffLines;
        }
    EXPECT_EQ (staffLines, 6);

    const int x = 8 + 30;
    bool box = false;
    // The box runs from 37 to 99, a little beyond the outer staff lines at 43 and 93, and is 15 px
    // wide round the beat. Area and colour must both match in one fill.
    for (const auto& op : canvas.of (DrawKind::fillRect))
        box |= op.area == juce::Rectangle<float> ((float) x - 7, 37, 15, 62) && op.colour == juce::Colour (0xccfae6ba);
    EXPECT_TRUE (box);

    const auto twelve = canvas.texts ("12");
    ASSERT_FALSE (twelve.empty());
    EXPECT_EQ (twelve.front().colour, juce::Colour (0xff383838));
    // A number's text area is 24 by 12 with its centre on the string's line: for string 1, 37 + 6
    // = 43.
    EXPECT_EQ (twelve.front().area, juce::Rectangle<float> ((float) x - 12, 37, 24, 12));
    // Velocity 100 is no level: the nearest (95) gives the colour.
    EXPECT_EQ (QNTab::velocityColour (100), juce::Colour (0xff383838));

    // A clip in the third measure draws nothing of the first.
    RecordingCanvas clipped ({ 450, 0, 100, 150 });
    tab.paintTrack (clipped);
    for (const auto& op : clipped.of (DrawKind::text))
        EXPECT_GT (op.area.getRight(), 150.0f) << op.text;
}

TEST_F (TabPage, ClicksHitBeatsWithinSevenPixelsAndTheFollowScrolls)
{
    openPage();
    load (tabPageSong());
    auto& tab = view();
    tab.showTrack (0, { 0, 0 });
    const int x = 8 + 200 + 30 + 40; // measure 1, beat 1
    // The beat is at 278, so 271 and 285 are the outermost hits; both ends of the range count.
    EXPECT_EQ (tab.beatAt (x + 7), (QNTab::Place { 1, 1 }));
    EXPECT_EQ (tab.beatAt (x - 7), (QNTab::Place { 1, 1 }));
    // 298 lies halfway between the beats at 278 and 318, 20 px from either. A miss is told by
    // measure -1, not by the nearest beat.
    EXPECT_EQ (tab.beatAt (x + 20).measure, -1);

    // The follow leaves the view alone while the place is well inside it and otherwise centres it.
    // At 1000 in a view from 0 to 1050 nothing moves; at 1020, 30 px from the edge, the view goes
    // to 1020 - 525 = 495. Close to the left edge, 600 gives 75, and 200 would give -325, which is
    // held at 0.
    struct Case
    {
        int x, view, expected;
    };
    // Viewport 1050 wide, track 5000 wide.
    for (auto c : { Case { 1020, 0, 1020 - 525 }, Case { 4980, 3950, 4940 }, Case { 600, 580, 75 }, Case { 200, 180, 0 },
                    Case { 1000, 0, 0 } })
        EXPECT_EQ (QNTab::followScroll (c.x, 1050, c.view, 5000), c.expected) << c.x << " " << c.view;
}

namespace
{
/** One measure of beats 60 px apart from x = 38, each set up by its own
    function, drawn by a tab view of the processor's player. */
struct BeatSheet
{
    using Setup = std::function<void (QNTabBeat&)>;

    // All the work is done here: the song is built, loaded and painted once, and the tests then
    // only search the canvas. A beat gets its defaults first and its setup last, so a setup can
    // override the duration or the position.
    explicit BeatSheet (std::vector<Setup> setups)
    {
        processor.waitForLoad();
        auto song = tabPageSong (1, 1);
        auto& measure = song->tracks[0].measures[0];
        measure.beats.clear();
        for (size_t b = 0; b < setups.size(); ++b)
        {
            QNTabBeat beat;
            beat.voices[0].duration.value = 4;
            beat.x = 38 + 60 * (int) b;
            setups[b](beat);
            measure.beats.push_back (beat);
        }
        // The ASSERT macros return from the function and so cannot be used in a constructor; this
        // records the failure and goes on.
        EXPECT_TRUE (processor.getTabGenerators().loadSong (std::move (song)));
        tab = std::make_unique<QNTab> (processor.getTabGenerators().player, nullptr, nullptr);
        // The place { -1, -1 } names no beat, so no playing box is asked for among the fills the
        // tests look for.
        tab->showTrack (0, { -1, -1 });
        tab->paintTrack (canvas);
    }

    // Must stay the same formula as in the constructor, since the expected areas are worked out
    // from it.
    static int xOf (int beat) { return 38 + 60 * beat; }
    // Areas are compared exactly, without a tolerance. That works because the expected positions
    // are whole numbers, which a float holds without rounding.
    bool hasText (const juce::String& text, juce::Rectangle<float> area) const
    {
        for (const auto& op : canvas.texts (text))
            if (op.area == area)
                return true;
        return false;
    }
    bool hasFill (juce::Rectangle<float> area, juce::Colour colour = juce::Colours::black) const
    {
        for (const auto& op : canvas.of (DrawKind::fillRect))
            if (op.area == area && op.colour == colour)
                return true;
        return false;
    }
    /** Texts drawn within a beat's column (x - 30 ... x + 30). */
    juce::StringArray textsNear (int beat) const
    {
        juce::StringArray out;
        // The comparison is strict and the beats are 60 px apart, so no text counts for two beats,
        // and a label centred halfway between two beats counts for neither.
        for (const auto& op : canvas.of (DrawKind::text))
            if (std::abs (op.area.getCentreX() - (float) xOf (beat)) < 30.0f)
                out.add (op.text);
        return out;
    }

    // Declared ahead of the processor because members are built in order: the temporary folder is
    // emptied before the processor starts. The tab comes after the processor for the opposite end,
    // being destroyed before the player it was built on.
    struct Cleared
    {
        Cleared() { TempRoot::clear(); }
    } cleared;
    OrvoAudioProcessor processor;
    std::unique_ptr<QNTab> tab;
    RecordingCanvas canvas;
};

// Makes a note and lets the caller set its effects in place. The setup may be left out; it is
// tested first because calling an empty std::function throws.
QNTabNote markNote (int string, int fret, std::function<void (QNTabNote&)> setup = {})
{
    auto n = tabNote (string, fret);
    if (setup)
        setup (n);
    return n;
}
} // namespace

TEST (TabDrawing, NumbersAndBendAmounts)
{
    // Makes a beat whose note on string 1 is bent by v. The table further down expects 100 as
    // "Full", 200 as "2", 150 as "1" with the text ";" beside it, and 50 as ";" alone.
    const auto bend = [] (int v) {
        return [v] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 5, [v] (QNTabNote& n) { n.effect.bend = true; n.effect.bendType = 1; n.effect.bendValue = v; }) }; };
    };
    // Positions in this list are the beat numbers used below: 0 to 3 bends, 4 a ghost note, 5 a
    // dead ghost note, 6 a tie back to beat 4, 7 a tie to a measure that does not exist, 8 grace
    // and trill, 9 strings off the staff. Inserting a beat shifts all after it, and tieBeat too.
    BeatSheet sheet ({
        bend (150), bend (100), bend (200), bend (50),
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 12, [] (QNTabNote& n) { n.effect.ghostNote = true; }) }; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (2, 3, [] (QNTabNote& n) { n.effect.deadNote = n.effect.ghostNote = true; }) }; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 5, [] (QNTabNote& n) { n.tie = true; n.tieMeasure = 0; n.tieBeat = 4; n.effect.slide = true; n.effect.slideType = 2; }) }; b.notesSlide = true; b.notesSlideType = 2; },
        // A tie whose source lies outside the track draws no arc.
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 5, [] (QNTabNote& n) { n.tie = true; n.tieMeasure = 3; n.tieBeat = 0; }) }; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (3, 7, [] (QNTabNote& n) { n.effect.grace = true; n.effect.graceFret = 5; n.effect.trill = true; n.effect.trillFret = 9; }) }; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (9, 7), markNote (0, 7) }; },
    });
    // The height of string 1's line, 33 + 10; the bend and arc positions are measured from it.
    const float L1 = 43.0f;
    struct Bend
    {
        int beat;
        const char* fraction;
        int fractionX;
        const char* whole;
        int wholeX;
    };
    // The offsets are from the beat's x to the left edge of each text. A null text means that this
    // part of the amount is not drawn, and the counts after the loop make sure it did not turn up
    // elsewhere.
    for (auto c : { Bend { 0, ";", -5, "1", -12 }, Bend { 1, nullptr, 0, "Full", -8 }, Bend { 2, nullptr, 0, "2", -7 },
                    Bend { 3, ";", -8, nullptr, 0 } })
    {
        const int x = BeatSheet::xOf (c.beat);
        EXPECT_TRUE (sheet.hasText ("e", { (float) x + 5, L1 - 12, 12, 12 })) << c.beat;
        if (c.fraction != nullptr)
        {
            EXPECT_TRUE (sheet.hasText (c.fraction, { (float) (x + c.fractionX), L1 - 21, 40, 10 })) << c.beat;
        }
        if (c.whole != nullptr)
        {
            EXPECT_TRUE (sheet.hasText (c.whole, { (float) (x + c.wholeX), L1 - 21, 40, 10 })) << c.beat;
        }
    }
    // Among the four bends one is a whole 100 and two have a fraction, so larger counts would mean
    // that a part was drawn twice or for the wrong beat.
    EXPECT_EQ (sheet.canvas.texts ("Full").size(), 1u);
    EXPECT_EQ (sheet.canvas.texts (";").size(), 2u);

    // A ghost 12: a 19-px box and the number in parentheses; a dead ghost "(x)" in 14.
    const int g = BeatSheet::xOf (4), d = BeatSheet::xOf (5);
    EXPECT_TRUE (sheet.hasFill ({ (float) g - 9, 38, 19, 10 }, juce::Colour (0xe6deded0)));
    EXPECT_TRUE (sheet.hasText ("(12)", { (float) g - 12, 37, 24, 12 }));
    // This note is on string 2, so its box and text sit 10 px lower than those of the ghost 12 on
    // string 1. The dead mark wins over the fret: 3 is replaced by x inside the parentheses.
    EXPECT_TRUE (sheet.hasFill ({ (float) d - 7, 48, 14, 10 }, juce::Colour (0xe6deded0)));
    EXPECT_TRUE (sheet.hasText ("(x)", { (float) d - 12, 47, 24, 12 }));

    // The tied note: no number, a lower arc from its source, its slide still drawn.
    const int t = BeatSheet::xOf (6), s = BeatSheet::xOf (4);
    EXPECT_TRUE (sheet.textsNear (6).contains ("SO"));
    EXPECT_FALSE (sheet.textsNear (6).contains ("5"));
    const auto arcs = sheet.canvas.of (DrawKind::arc);
    // One arc for two tied beats: it belongs to beat 6, and the tie of beat 7, whose source
    // measure 3 is not in this one-measure song, adds none.
    ASSERT_EQ (arcs.size(), 1u);
    EXPECT_EQ (arcs[0].area, juce::Rectangle<float> ((float) s, L1 + 1, (float) (t - s), 8));
    // Arc angles run clockwise from the top, so a start at half pi is the right-hand end and the
    // sweep goes through the bottom. An upper arc would start at one and a half pi.
    EXPECT_FLOAT_EQ (arcs[0].fromRadians, juce::MathConstants<float>::halfPi);
    bool slideLine = false;
    for (const auto& op : sheet.canvas.of (DrawKind::line))
        slideLine |= op.line.getStart() == juce::Point<float> ((float) t + 4, L1 - 3);
    EXPECT_TRUE (slideLine);

    // Grace and trill numbers beside the main one; strings off the staff draw nothing.
    const int gr = BeatSheet::xOf (8);
    // String 3 lies at 63, so its texts start at 57. The grace number is centred 9 px left of the
    // beat and the trill number 15 px right of it.
    EXPECT_TRUE (sheet.hasText ("5", { (float) gr - 21, 57, 24, 12 }));
    EXPECT_TRUE (sheet.hasText ("(9)", { (float) gr + 3, 57, 24, 12 }));
    // Strings 9 and 0 are outside 1 to 6. Damaged files can hold such numbers, and a lookup by
    // them would leave the string table.
    EXPECT_TRUE (sheet.textsNear (9).isEmpty());
}

TEST (TabDrawing, RhythmSignsAndBeatMarks)
{
    // Beats in order: a lone eighth, an eighth beamed to the next, a dotted quarter without notes,
    // a slapped dead strum, a tapped slide, and an accent with chord name and text.
    BeatSheet sheet ({
        [] (QNTabBeat& b) { b.voices[0].duration.value = 8; b.voices[0].notes = { markNote (2, 1), markNote (5, 1) }; },
        [] (QNTabBeat& b) { b.voices[0].duration.value = 8; b.beamedToNext = true; b.beamIndex = 0; b.voices[0].notes = { markNote (2, 1), markNote (5, 1) }; },
        [] (QNTabBeat& b) { b.voices[0].duration.value = 4; b.voices[0].duration.dotted = true; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 1) }; b.effect.slapping = true; b.notesDead = true; b.effect.strokeDirection = 2; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 1) }; b.notesSlide = true; b.notesSlideType = 1; b.effect.tapping = true; },
        [] (QNTabBeat& b) { b.voices[0].notes = { markNote (1, 1) }; b.notesAccent = true; b.effect.chord.name = "cAm7"; b.text = "tverse"; },
    });
    const float x0 = (float) BeatSheet::xOf (0), x1 = (float) BeatSheet::xOf (1);
    // The stem begins at 83, the line of string 5, which is the lower of the two notes, and is 37
    // px long. The lone eighth's flag is two 1 px rows at its foot.
    EXPECT_TRUE (sheet.hasFill ({ x0, 83, 1, 37 }));
    EXPECT_TRUE (sheet.hasFill ({ x0, 119, 6, 1 }));
    EXPECT_TRUE (sheet.hasFill ({ x0, 120, 6, 1 }));
    EXPECT_TRUE (sheet.hasFill ({ x1, 83, 1, 37 }));
    // The beamed eighth has the same stem but no flag, as the beam to the next beat stands for it.
    EXPECT_FALSE (sheet.hasFill ({ x1, 119, 6, 1 }));

    const float r = (float) BeatSheet::xOf (2);
    // A beat without notes still shows its length: one large text instead of a stem, with the dot
    // as a separate 2 by 2 fill beside it.
    EXPECT_TRUE (sheet.hasText ("F", { r - 13, 35, 26, 26 }));
    EXPECT_TRUE (sheet.hasFill ({ r + 3, 68, 2, 2 }));

    const float s = (float) BeatSheet::xOf (3);
    EXPECT_TRUE (sheet.textsNear (3).contains ("FX"));
    EXPECT_TRUE (sheet.hasFill ({ s + 8, 45, 1, 47 }));
    // A single text is expected in the column of the beat with both the slide and the tapping set;
    // on failure the message lists what was found there.
    EXPECT_TRUE (sheet.textsNear (4).size() == 1) << sheet.textsNear (4).joinIntoString (",");

    const float a = (float) BeatSheet::xOf (5);
    EXPECT_TRUE (sheet.hasText (">", { a - 12, 30, 24, 12 }));
    // The chord name and the beat text lose their leading letter as the titles do: "cAm7" is drawn
    // as "Am7". The name is centred over the beat, while the text begins at it and runs 200 px to
    // the right.
    EXPECT_TRUE (sheet.hasText ("Am7", { a - 24, 7, 48, 12 }));
    EXPECT_TRUE (sheet.hasText ("verse", { a, 0, 200, 12 }));
}

TEST (TabDrawing, JoinsWithThePreviousBeat)
{
    // Makes two beats with one note each on the same string. The effect sits on the first note and
    // the second is plain, so the drawing has to look back from a beat to the one before. A slide
    // type of -1 means no slide.
    const auto pair = [] (int string, int from, int to, bool hammer, int slideType = -1) {
        return std::vector<BeatSheet::Setup> {
            [=] (QNTabBeat& b) {
                b.voices[0].notes = { markNote (string, from, [=] (QNTabNote& n) {
                    n.effect.hammer = hammer;
                    n.effect.slide = slideType >= 0;
                    n.effect.slideType = slideType;
                }) };
            },
            [=] (QNTabBeat& b) { b.voices[0].notes = { markNote (string, to) }; },
        };
    };
    struct Case
    {
        std::vector<BeatSheet::Setup> beats;
        const char* label;
        int arcs;
        bool upper;
        int lines;
    };
    // A hammer from 5 to 7 is "H" and from 7 to 5 is "P", so the frets pick the label. String 2
    // has its arc above and string 5 below. A slide from the open string and a hammer onto the
    // same fret draw neither label, arc nor line.
    std::vector<Case> cases {
        { pair (2, 5, 7, true), "H", 1, true, 0 },   { pair (2, 7, 5, true), "P", 1, true, 0 },
        { pair (5, 5, 7, true), "H", 1, false, 0 },  { pair (3, 5, 7, false, 1), "LS", 0, false, 1 },
        { pair (3, 0, 3, false, 1), nullptr, 0, false, 0 }, { pair (3, 5, 5, true), nullptr, 0, false, 0 },
    };
    for (size_t k = 0; k < cases.size(); ++k)
    {
        BeatSheet sheet (cases[k].beats);
        // The label is centred between the beats: (38 + 98) / 2 = 68.
        const int mid = (BeatSheet::xOf (0) + BeatSheet::xOf (1)) / 2;
        const auto arcs = sheet.canvas.of (DrawKind::arc);
        ASSERT_EQ ((int) arcs.size(), cases[k].arcs) << k;
        if (! arcs.empty())
        {
            EXPECT_FLOAT_EQ (arcs[0].fromRadians, cases[k].upper ? juce::MathConstants<float>::pi * 1.5f : juce::MathConstants<float>::halfPi) << k;
        }
        EXPECT_EQ ((int) sheet.canvas.of (DrawKind::line).size(), cases[k].lines) << k;
        // All three labels are tried in each case, so a wrong label fails as well as a lacking
        // one; a null expectation means that none may appear.
        for (const char* label : { "H", "P", "LS" })
            EXPECT_EQ (sheet.hasText (label, { (float) mid - 24, 22, 48, 12 }), cases[k].label != nullptr && juce::String (label) == cases[k].label) << k << label;
    }
}

// Every track of every file the view can be given is laid out and painted at
// its start, middle and end: files in the layouts other programs write, the
// welcome tab, damaged copies that still load (their strings, ties, beams and
// tuplets point anywhere), and each file of the folder ORVO_TAB_FILES names.
// Under the address sanitizer this is the drawing's bounds check.
TEST (TabDrawing, EveryTrackOfEveryLoadableFilePaints)
{
    std::vector<std::pair<juce::String, std::vector<uint8_t>>> files;
    using tabtest::Version;
    for (auto v : { Version::v3, Version::v4, Version::v500, Version::v510 })
    {
        const auto bytes = tabtest::mixedSong (v, 12, 3);
        // These paths are names only: the bytes are loaded from memory and nothing is opened under
        // /t.
        const juce::String name = v == Version::v3 ? "/t/mixed.gp3" : v == Version::v4 ? "/t/mixed.gp4" : v == Version::v500 ? "/t/mixed500.gp5" : "/t/mixed510.gp5";
        files.emplace_back (name, bytes);
        // The seed is fixed for each version, so the same damaged copies arise in every run and a
        // failure can be repeated from the traced name.
        juce::Random random (17 + (int) v);
        for (int k = 0; k < 40; ++k)
        {
            auto damaged = bytes;
            for (int flips = 0; flips < 4; ++flips)
                damaged[(size_t) random.nextInt ((int) damaged.size())] = (uint8_t) random.nextInt (256);
            // The prefix goes in front of the file name, giving "/t/damaged7-mixed.gp3", so each
            // copy has its own name and keeps its extension.
            files.emplace_back (name.replace ("/t/", "/t/damaged" + juce::String (k) + "-"), std::move (damaged));
        }
    }
    files.emplace_back ("/t/Welcome.gpx", ORVOWelcomeTab::makeFile());
    // Without the variable this part is skipped. The folder is searched with its subfolders, and
    // files with other extensions or that cannot be read are passed over.
    if (const auto* folder = std::getenv ("ORVO_TAB_FILES"))
        for (const auto& f : juce::File (folder).findChildFiles (juce::File::findFiles, true))
        {
            juce::MemoryBlock data;
            if (QNTabViewer::isTabFileName (f.getFullPathName()) && f.loadFileAsData (data))
                files.emplace_back (f.getFullPathName(),
                                    std::vector<uint8_t> ((const uint8_t*) data.getData(), (const uint8_t*) data.getData() + data.getSize()));
        }

    // A bare player without a processor: the view needs it only as the source of the song, and one
    // player and one view serve all the files in turn.
    QNTabPlayer player (nullptr, nullptr, nullptr, QNTabPlayer::Rows {});
    QNTab tab (player, nullptr, nullptr);
    juce::Image image (juce::Image::ARGB, 1050, 150, true);
    int painted = 0;
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        auto read = QNTabLoader::loadFromMemory (bytes.data(), bytes.size(), name);
        // A damaged copy may well be refused, which is no failure here; only what gets through is
        // painted.
        if (! read.wasOk() || ! player.loadSong (std::move (read.song)))
            continue;
        player.adoptPendingSong();
        const auto* song = player.getLoadedSong();
        for (int k = 0; k < (int) song->tracks.size(); ++k)
        {
            const auto& track = song->tracks[(size_t) k];
            // Integer halves are enough: with 12 measures the stops are 0, 5 and 11, and a track
            // of one measure is painted three times at the same place.
            const int last = (int) track.measures.size() - 1;
            for (int m : { 0, last / 2, last })
            {
                tab.showTrack (k, { m, 0 });
                // Puts the measure in the middle of a 1050 px window, as 525 is half of it, but
                // not to the left of the track's start.
                const int x = m >= 0 ? std::max (0, track.measures[(size_t) m].x - 525) : 0;
                juce::Graphics g (image);
                // The origin is moved left by x so that the window at x falls on the image, which
                // is only 1050 px wide. The clip is then given in track coordinates, the same
                // rectangle as the recording canvas has below.
                g.setOrigin ({ -x, 0 });
                g.reduceClipRegion ({ x, 0, 1050, 150 });
                tab.paint (g);
                RecordingCanvas canvas ({ x, 0, 1050, 150 });
                tab.paintTrack (canvas);
                ++painted;
            }
        }
    }
    // Each painted track adds three. The floor keeps the test from passing when the loader refuses
    // nearly everything and the loop has nothing to draw.
    EXPECT_GT (painted, 30);
}

TEST_F (TabPage, ReloadKeepsTheTrackAndMeasureAndStartsAtItsFirstBeat)
{
    const auto file = TempRoot::get().getChildFile ("page-reload.gp5");
    const auto bytes = tabtest::mixedSong (tabtest::Version::v500, 10, 4); // tracks 0 and 3 play
    file.replaceWithData (bytes.data(), bytes.size());
    openPage();
    ASSERT_TRUE (page->loadFile (file.getFullPathName(), false));
    auto& player = processor->getTabGenerators().player;
    auto& list = processor->getParameterList();
    player.adoptPendingSong();
    // Parameter and player are set to the same track, as both are checked after the reload.
    list.setParameter (QNGRow::tTrackIndex, 3.0f);
    ASSERT_TRUE (player.selectTrack (3));
    // Beat 1 rather than 0, so that the expected return to the measure's first beat can be told
    // from the place being left as it was.
    ASSERT_TRUE (player.jumpToBeat (6, 1));
    // Kept for comparing addresses only; after the reload this song has been replaced and must not
    // be read through the pointer.
    const auto* before = player.getLoadedSong();

    driver->click (driver->centreOf (*page->reloadButton));
    EXPECT_NE (player.getLoadedSong(), before);
    player.adoptPendingSong();
    EXPECT_EQ (player.getTrackIndex(), 3);
    EXPECT_EQ (list.getParameter (QNGRow::tTrackIndex), 3.0f);
    const auto place = player.getPublishedPlace();
    // A place is tied to a load by its generation. Without this check the measure could be one
    // published for the song before the reload.
    EXPECT_EQ (place.generation, player.getLoadedGeneration());
    EXPECT_EQ (place.measure, 6);
    EXPECT_EQ (place.beat, 0);
}

namespace
{
/** Two measures of 4/4 whose second is the measure the conversions turn over:
    a five-note C chord struck down at 95, three dead notes struck (dead
    velocity 79), string 1 fret 3 at 127, and that note tied on. */
std::unique_ptr<QNTabSong> conversionSong()
{
    // The ready-made notes of the middle measure are replaced beat by beat; their positions and
    // quarter lengths stay.
    auto song = tabPageSong (1, 3);
    auto& measure = song->tracks[0].measures[1];
    auto& beats = measure.beats;
    beats[0].voices[0].notes = { tabNote (1, 0), tabNote (2, 1), tabNote (3, 0), tabNote (4, 2), tabNote (5, 3) };
    beats[0].effect.strokeDirection = 2;
    beats[1].voices[0].notes = { tabNote (4, 0, 79), tabNote (5, 0, 79), tabNote (6, 0, 79) };
    for (auto& n : beats[1].voices[0].notes)
        n.effect.deadNote = true;
    // The beat's own flags are set by hand next to those of its notes. No file reader runs here to
    // derive them, so the two levels have to be kept in agreement.
    beats[1].notesDead = true;
    beats[1].notesDeadVelocity = 79;
    beats[1].effect.strokeDirection = 1;
    beats[2].voices[0].notes = { tabNote (1, 3, 127) };
    beats[3].voices[0].notes = { tabNote (1, 3, 127) };
    beats[3].voices[0].notes[0].tie = true;
    beats[3].notesTied = 1;
    return song;
}

struct RiffSpan
{
    int list, begin, end, velocity;
};

// Flattens the riff list by list, in the order each list holds its notes, so the expected table
// has to be sorted the same way.
std::vector<RiffSpan> spansOf (const QNRiff& riff)
{
    std::vector<RiffSpan> spans;
    for (int l = 0; l < QNRiff::numNoteLists; ++l)
        for (const auto* n : riff.noteLists[(size_t) l])
            spans.push_back ({ l, n->begin, n->end, n->velocity });
    return spans;
}
} // namespace

TEST_F (TabPage, ToRiffAndToStrumPatternTurnTheMeasureThePlayerStandsAt)
{
    openPage();
    load (conversionSong());
    auto& player = processor->getTabGenerators().player;
    auto& list = processor->getParameterList();
    auto& riffer = *list.live().riffer;
    auto& riff = *riffer.riff;
    player.adoptPendingSong();
    // The player stands at the third beat, yet the spans start at step 0: the whole measure is
    // converted, not the part from the playing beat on.
    ASSERT_TRUE (player.jumpToBeat (1, 2));

    // The chord the strummer holds reaches the page as the audio thread publishes it.
    auto* strummer = processor->getStrumGenerators().strummer.currentChord;
    ASSERT_NE (strummer, nullptr);
    player.publishStrummerChord();
    const auto chord = player.getPublishedChord();
    EXPECT_EQ (chord.root, strummer->getRootIndex());
    EXPECT_EQ (chord.type, strummer->getTypeIndex());

    // Lists 1 to 5 hold strings 5 to 1, list 6 the dead strum and list 8 the chord. At quantize 2
    // a quarter is 4 steps and the tied note spans 8 to 15; at quantize 3 it is 2 steps and the
    // span 4 to 7. Velocity 79 comes out as 80 and 127 as 125.
    struct Case
    {
        int quantize;
        std::vector<RiffSpan> spans; // list, begin, end, velocity, in list order
    };
    const Case cases[] = {
        { 2, { { 1, 0, 3, 95 }, { 2, 0, 3, 95 }, { 3, 0, 3, 95 }, { 4, 0, 3, 95 }, { 5, 0, 3, 95 }, { 5, 8, 15, 125 },
               { 6, 4, 7, 80 }, { 8, 0, 3, 95 } } },
        { 3, { { 1, 0, 1, 95 }, { 2, 0, 1, 95 }, { 3, 0, 1, 95 }, { 4, 0, 1, 95 }, { 5, 0, 1, 95 }, { 5, 4, 7, 125 },
               { 6, 2, 3, 80 }, { 8, 0, 1, 95 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("quantize " + std::to_string (c.quantize));
        // The conversion ends by switching to the riff page, so the second round has to come back
        // here before its button can be clicked.
        editor->getPages().show ("tab");
        riff.clear();
        riff.measures = 1;
        riff.timeSignature = 2;
        riff.quantize = c.quantize;
        riffer.setTimeSignature (2);
        riffer.setQuantize (c.quantize);
        riffer.riffInital (false);
        riffer.addNote (2, 3, 5, 90, false); // a note the conversion replaces
        riffer.riffModified();
        const int history = riffer.getHistoryIndex();

        driver->click (driver->centreOf (*page->toRiffButton));
        const auto spans = spansOf (riff);
        // Fatal on purpose: the loop below indexes both lists by the same number.
        ASSERT_EQ (spans.size(), c.spans.size());
        for (size_t i = 0; i < spans.size(); ++i)
        {
            EXPECT_EQ (spans[i].list, c.spans[i].list) << i;
            EXPECT_EQ (spans[i].begin, c.spans[i].begin) << i;
            EXPECT_EQ (spans[i].end, c.spans[i].end) << i;
            EXPECT_EQ (spans[i].velocity, c.spans[i].velocity) << i;
        }
        const auto* fx = riff.noteLists[QNRiff::fxList][0];
        EXPECT_EQ (fx->articulation, 4); // key 93, downstroke noise 1
        EXPECT_EQ (fx->string, 6);
        const auto* strum = riff.noteLists[QNRiff::chordList][0];
        EXPECT_TRUE (strum->direction);
        EXPECT_EQ (strum->strumTime, 12);
        EXPECT_EQ (strum->chordRoot, chord.root);
        EXPECT_EQ (strum->chordType, chord.type);
        // List 5 is string 1. Its first note belongs to the chord, so the second is the fret 3
        // note with its tied part joined on.
        const auto* high = riff.noteLists[5][1];
        EXPECT_EQ (high->fret, 3);
        EXPECT_EQ (high->offVelocity, 64);
        EXPECT_FALSE (riff.saved);
        EXPECT_TRUE (riff.name.endsWith ("*"));
        EXPECT_EQ (editor->getPages().getCurrentName(), "riff");
        EXPECT_TRUE (editor->getHeader().getTab (QNGEditorHeader::rifferTab).getToggleState());

        // One undo step: undo gives back the riff from before.
        EXPECT_EQ (riffer.getHistoryIndex(), history + 1);
        // The conversion clears the old note and writes many new ones; a single undo has to bring
        // back just the one note put at step 2 of list 3.
        ASSERT_TRUE (riffer.undo());
        ASSERT_EQ (spansOf (riff).size(), 1u);
        EXPECT_EQ (riff.noteLists[3][0]->begin, 2);
    }

    // To strum pattern into slot 3, already the selected slot: the copy still
    // reaches the sequencer.
    editor->getPages().show ("tab");
    list.setParameter (QNGRow::sPatternIndex, 2.0f);
    auto& sequencer = *list.live().sequencer;
    // Makes the sequencer take over slot 3 now. Later the slot number does not change, so only the
    // changed content can cause the new copy.
    sequencer.checkAndUpdatePattern();
    // Set by hand so that the checks show who clears it: choice 0 changes nothing, a real choice
    // marks the pattern as unsaved.
    list.live().patterns[2].saved = true;
    page->convertMeasureToStrumPattern (0); // a dismissed list
    EXPECT_TRUE (list.live().patterns[2].saved);

    page->convertMeasureToStrumPattern (3);
    // Each step is key, velocity, first and last step: the down strum is 72, the dead strum 77,
    // the single string 1 note 71. Unlike in the riff, the tied beat neither adds a step nor
    // lengthens the one before, which ends at 11.
    const std::vector<QNSEQNote> steps { { 72, 95, 0, 3 }, { 77, 80, 4, 7 }, { 71, 125, 8, 11 } };
    EXPECT_EQ (list.live().patterns[2].notes, steps);
    EXPECT_FALSE (list.live().patterns[2].saved);
    EXPECT_EQ ((int) list.getParameter (QNGRow::sPatternIndex), 2);
    sequencer.checkAndUpdatePattern();
    ASSERT_NE (sequencer.getSlotCopy (2), nullptr);
    EXPECT_EQ (sequencer.getSlotCopy (2)->notes, steps);
    EXPECT_EQ (editor->getPages().getCurrentName(), "strum");
    EXPECT_TRUE (editor->getHeader().getTab (QNGEditorHeader::strummerTab).getToggleState());

    // The strummer page, built already, follows to another slot at its next refresh.
    auto* strumPage = dynamic_cast<QGStrumPanelV2*> (editor->getPages().getPage ("strum"));
    ASSERT_NE (strumPage, nullptr);
    editor->getPages().show ("tab");
    // Menu choices count from 1 and the patterns from 0, so choice 5 fills patterns[4] while the
    // label reads "SEQ#5". The tick is needed because the page catches up only at its next
    // refresh.
    page->convertMeasureToStrumPattern (5);
    tick();
    EXPECT_EQ (strumPage->getPatternSection().getLabel (0).getText(), "SEQ#5");
    EXPECT_TRUE (strumPage->getPatternSection().getLabel (2).getText().startsWith ("*"));
    EXPECT_EQ (list.live().patterns[4].notes, steps);
}

TEST (TabMeasureConversion, TiesStopAtTheRiffsEndOddStringsAreSkippedUnknownChordsAreNamed)
{
    auto song = conversionSong();
    auto& measures = song->tracks[0].measures;
    // The last beat reaches into a tied beat of the next measure; a note on
    // string 7 and one on fret 30 have no place in a riff.
    measures[0].beats[3].voices[0].notes = { tabNote (1, 5), tabNote (7, 2), tabNote (2, 30) };
    measures[0].beats[3].effect.strokeDirection = 1;
    measures[1].beats[0].voices[0].notes[0].tie = true;
    measures[1].beats[0].notesTied = 1;

    // At 240 ticks a step, a quarter of 960 ticks takes 4 steps, so the 16 steps are one measure
    // and its last beat starts at step 12.
    QNTabMeasureConversion::RiffGrid grid;
    grid.stepTicks = 240;
    grid.numSteps = 16;
    for (int t = 0; t < 9; ++t)
        grid.fxNotes[(size_t) t] = t < 8 ? 89 + t : 101;
    QNRiff riff;
    // Only the root is filled in. With the type left at its default the conversion cannot label
    // the chord itself and hands back the chord notes that still need a name.
    QNTabPlayer::ChordNumbers unknown;
    unknown.root = 4;
    const auto toName = QNTabMeasureConversion (measures[0], &measures[1]).toRiff (riff, grid, unknown);

    // One string 1 note for each of the four beats. The last would run over the tie to 12 + 8 - 1
    // = 19, but a riff note may not pass its final step.
    ASSERT_EQ (riff.noteLists[5].size(), 4);
    EXPECT_EQ (riff.noteLists[5][3]->begin, 12);
    EXPECT_EQ (riff.noteLists[5][3]->end, 15); // not 19
    EXPECT_EQ (riff.noteLists[4].size(), 0); // fret 30 left out
    ASSERT_EQ (toName.size(), 1u); // the chord type is unknown: named from the strings
    EXPECT_EQ (toName[0], riff.noteLists[QNRiff::chordList][0]);
    EXPECT_EQ (toName[0]->chordRoot, 4);
    // Stroke direction 1 is an upstroke and gives false; in the page test direction 2 gave true.
    EXPECT_FALSE (toName[0]->direction);
    EXPECT_TRUE (riff.validate().wasOk());

    // The pattern of the same measure picked without strokes: one string 1
    // step per beat, string 2 beside the last, nothing for string 7.
    measures[0].beats[3].effect.strokeDirection = 0;
    QNSEQPattern pattern;
    pattern.saved = true;
    QNTabMeasureConversion (measures[0], &measures[1]).toStrumPattern (pattern);
    EXPECT_FALSE (pattern.saved);
    // Without a stroke the strings become separate steps: 71 for string 1 and 69 for string 2,
    // both over steps 12 to 15. The fret does not matter to a pattern, so the note on fret 30 that
    // the riff left out is kept here.
    const std::vector<QNSEQNote> steps { { 71, 95, 0, 3 }, { 71, 100, 4, 7 }, { 71, 95, 8, 11 }, { 71, 95, 12, 15 }, { 69, 95, 12, 15 } };
    EXPECT_EQ (pattern.notes, steps);
}
