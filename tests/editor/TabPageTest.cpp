#include "FXComboBox.h"
#include "FXClickButton.h"
#include "FXStateButton.h"
#include "QNExportClickButton.h"
#include "QNPopUpClickButtonV1.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGParameterRowNames.h"
#include "QNTab.h"
#include "QNTabPanelV1.h"
#include "QNTabPlayer.h"
#include "QNTabViewer.h"
#include "QNTextSlider.h"
#include "support/RecordingCanvas.h"
#include "support/TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The tab page in the plug-in window: its enabling, track box, transport
// messages, drops and switches, and the tab view's drawing on a recording
// canvas, its hit test and its follow.

namespace
{
using Kind = RecordingCanvas::Kind;

QNTabNote tabPageNote (int string, int fret, int velocity = 95)
{
    QNTabNote n;
    n.string = string;
    n.fret = fret;
    n.velocity = velocity;
    return n;
}

/** A song of tracks (the flags say which are playable); measure i at
    x = 8 + 200 i with four quarter beats 40 px apart from x + 30. */
std::unique_ptr<QNTabSong> tabPageSong (int tracks = 1, int measures = 3, std::vector<int> drums = {})
{
    auto song = std::make_unique<QNTabSong>();
    song->tempo = 96;
    song->title = "tRiver Road";
    song->tabAuthor = "tAnn";
    for (int k = 0; k < tracks; ++k)
    {
        QNTabTrack t;
        t.capo = k == 0 ? 2 : 0;
        t.percussion = std::find (drums.begin(), drums.end(), k) != drums.end();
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
                beat.voices[0].notes = { tabPageNote (1, b == 0 ? 12 : b, b == 1 ? 100 : 95) };
                beat.x = measure.x + 30 + 40 * b;
                measure.beats.push_back (beat);
            }
            if (k == 0)
                song->measureHeaders.push_back (measure.header);
            t.measures.push_back (std::move (measure));
        }
        t.width = 8 + 200 * measures + 20;
        song->tracks.push_back (std::move (t));
    }
    return song;
}

class TabPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->waitForLoad();
        processor->getParameterList().animationsOff = true;
    }

    void openPage()
    {
        editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
        driver = std::make_unique<uitest::MouseDriver> (*editor);
        ASSERT_TRUE (editor->getHeader().getTab (QNGEditorHeader::tabTab).isEnabled());
        driver->click (driver->centreOf (editor->getHeader().getTab (QNGEditorHeader::tabTab)));
        page = dynamic_cast<QNTabPanelV1*> (editor->getPages().getPage ("tab"));
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        driver.reset();
        editor.reset();
        processor.reset();
    }

    void load (std::unique_ptr<QNTabSong> song)
    {
        ASSERT_TRUE (processor->getTabGenerators().loadSong (std::move (song)));
        if (page != nullptr)
            page->songLoadedOutside();
    }
    void tick()
    {
        processor->getController().processGuiUpdate();
        uitest::drain();
    }
    int queued() { return processor->getController().getNumQueuedMessages(); }
    QNTab& view() { return page->viewer->getTab(); }

    std::unique_ptr<OrvoAudioProcessor> processor;
    std::unique_ptr<OrvoAudioProcessorEditor> editor;
    std::unique_ptr<uitest::MouseDriver> driver;
    QNTabPanelV1* page = nullptr;
};
} // namespace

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
    load (tabPageSong (20, 2, { 1, 17 }));
    auto& box = *page->trackBox;
    EXPECT_EQ (box.getNumItems(), 20);
    EXPECT_FALSE (box.isItemEnabled (2));
    EXPECT_FALSE (box.isItemEnabled (18));
    EXPECT_TRUE (box.isItemEnabled (20));

    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "Track 3");
    EXPECT_EQ ((int) processor->getParameterList().getParameter (QNGRow::tTrackIndex), 2);

    auto& v = *page->viewer;
    EXPECT_EQ (v.getTitleLabel().getText(), "River Road");
    EXPECT_EQ (v.getAuthorLabel().getText(), "Tab by Ann");
    EXPECT_EQ (v.getTempoLabel().getText(), "Tempo = 96");
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (v.getCapoLabel().getText(), "Capo = 2");
}

TEST_F (TabPage, TransportQueuesOnlyWithASongAndSwitchesWriteTheirRows)
{
    openPage();
    const int before = queued();
    page->nextButton->triggerClick();
    uitest::drain();
    EXPECT_EQ (queued(), before);

    load (tabPageSong());
    for (auto* b : { page->firstButton.get(), page->prevMarkerButton.get(), page->prevButton.get(), page->nextButton.get(),
                     page->nextMarkerButton.get(), page->lastButton.get() })
        b->triggerClick();
    uitest::drain();
    EXPECT_EQ (queued(), before + 6);

    auto& list = processor->getParameterList();
    driver->click (driver->centreOf (*page->hostButton));
    EXPECT_GT (list.getParameter (QNGRow::tPlaybackToggle), 0.5f);
    EXPECT_FALSE (page->syncButton->isEnabled());
    driver->click (driver->centreOf (*page->hostButton));
    EXPECT_TRUE (page->syncButton->isEnabled());

    driver->click (driver->centreOf (*page->fixedButton));
    EXPECT_GT (list.getParameter (QNGRow::tFixedByStrum), 0.5f);
    EXPECT_EQ (page->strumTimeProp->displayText(), "--");
}

TEST_F (TabPage, DropsCheckTheExtensionIgnoringCase)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    for (auto c : { Case { "/x/song.GP5", true }, Case { "/x/song.gp3", true }, Case { "/x/a.gpx", true },
                    Case { "/x/dir.gp3/x.txt", false }, Case { "/x/song.mid", false } })
        EXPECT_EQ (QNTabViewer::isTabFileName (c.path), c.accepted) << c.path;

}

TEST_F (TabPage, ViewDrawsStaffNumbersAndThePlayingBox)
{
    openPage();
    load (tabPageSong());
    auto& tab = view();
    tab.showTrack (0, { 0, 0 });

    RecordingCanvas canvas;
    tab.paintTrack (canvas);
    // Six staff lines from the first bar line to W - 8.
    int staffLines = 0;
    for (const auto& op : canvas.of (Kind::fillRect))
        if (op.area.getX() == 8.0f && op.area.getHeight() == 1.0f && op.area.getWidth() == 628.0f - 8.0f - 8.0f)
        {
            EXPECT_EQ ((int) op.area.getY(), 33 + 10 * (staffLines + 1));
            ++staffLines;
        }
    EXPECT_EQ (staffLines, 6);

    const int x = 8 + 30;
    bool box = false;
    for (const auto& op : canvas.of (Kind::fillRect))
        box |= op.area == juce::Rectangle<float> ((float) x - 7, 37, 15, 62) && op.colour == juce::Colour (0xccfae6ba);
    EXPECT_TRUE (box);

    const auto twelve = canvas.texts ("12");
    ASSERT_FALSE (twelve.empty());
    EXPECT_EQ (twelve.front().colour, juce::Colour (0xff383838));
    EXPECT_EQ (twelve.front().area, juce::Rectangle<float> ((float) x - 12, 37, 24, 12));
    // Velocity 100 is no level: the nearest (95) gives the colour.
    EXPECT_EQ (QNTab::velocityColour (100), juce::Colour (0xff383838));

    // A clip in the third measure draws nothing of the first.
    RecordingCanvas clipped ({ 450, 0, 100, 150 });
    tab.paintTrack (clipped);
    for (const auto& op : clipped.of (Kind::text))
        EXPECT_GT (op.area.getRight(), 150.0f) << op.text;
}

TEST_F (TabPage, ClicksHitBeatsWithinSevenPixelsAndTheFollowScrolls)
{
    openPage();
    load (tabPageSong());
    auto& tab = view();
    tab.showTrack (0, { 0, 0 });
    const int x = 8 + 200 + 30 + 40; // measure 1, beat 1
    EXPECT_EQ (tab.beatAt (x + 7), (QNTab::Place { 1, 1 }));
    EXPECT_EQ (tab.beatAt (x - 7), (QNTab::Place { 1, 1 }));
    EXPECT_EQ (tab.beatAt (x + 20).measure, -1);

    struct Case
    {
        int x, view, expected;
    };
    // Viewport 1050 wide, track 5000 wide.
    for (auto c : { Case { 1020, 0, 1020 - 525 }, Case { 4980, 3950, 4940 }, Case { 600, 580, 75 }, Case { 200, 180, 0 },
                    Case { 1000, 0, 0 } })
        EXPECT_EQ (QNTab::followScroll (c.x, 1050, c.view, 5000), c.expected) << c.x << " " << c.view;
}
