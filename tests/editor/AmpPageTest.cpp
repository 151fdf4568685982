#include "AmpCabinet.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ParamControls.h"
#include "QNParam.h"
#include "QNAmpPanel.h"
#include "QNGParameterRowNames.h"
#include "support/ProcessorTest.h"
#include "support/HostGestureLog.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <map>

// The amplifier page in the plug-in window, on the display, driven with mouse
// events through the window's peer: places, writes, refreshes, the model and
// cabinet choices, typed values, linked faders and the meters.

namespace
{
using Area = juce::Rectangle<int>;
using R = QNGRow;

class AmpPage : public LoadedProcessorTest
{
protected:
    void SetUp() override
    {
        LoadedProcessorTest::SetUp();
        list().userSettings().animationsOff = true; // slides have a test of their own
        processor->juce::AudioProcessor::addListener (&gestures);
        editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
        driver = std::make_unique<uitest::MouseDriver> (*editor);
        click (editor->getHeader().getTab (QNGEditorHeader::ampTab));
        page = dynamic_cast<QNAmpPanel*> (editor->getPages().getPage ("amp"));
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        driver.reset();
        editor.reset();
        processor->juce::AudioProcessor::removeListener (&gestures);
        processor.reset();
    }

    float row (QNGRow r) { return list().getParameter (r); }
    /** One refresh of the controller (as its timer does), then the messages it sent. */
    void tick()
    {
        processor->getController().processGuiUpdate();
        uitest::drain();
    }
    /** A change made elsewhere (host, preset): every control of the row is refreshed at the next tick. */
    void setElsewhere (QNGRow r, float v)
    {
        processor->setParameterFromGUI (r, v, nullptr);
        tick();
    }
    void click (juce::Component& c) { driver->click (driver->centreOf (c)); }
    juce::Point<int> at (juce::Component& c, juce::Point<int> inside)
    {
        return driver->window.getLocalPoint (&c, inside);
    }
    /** A vertical drag of dy pixels from the middle of a control. */
    void drag (juce::Component& c, int dy)
    {
        const auto from = driver->centreOf (c);
        driver->press (from);
        for (int step = 1; step <= 4; ++step)
            driver->drag (from + juce::Point<int> (0, dy * step / 4));
        driver->release (from + juce::Point<int> (0, dy));
    }
    /** A control's place in the page. */
    Area placeOf (juce::Component& c) { return page->getLocalArea (&c, c.getLocalBounds()); }
    AmpHead& head (int model) { return *page->headPanel->heads[model]; }
    juce::Component& headControl (int model, QNGRow r)
    {
        auto* c = head (model).controlOf (r);
        EXPECT_NE (c, nullptr) << "model " << model << " row " << r;
        return c != nullptr ? *c : *page;
    }
    juce::Component& cabControl (QNGRow r)
    {
        auto* c = page->cabPanel->controlOf (r);
        EXPECT_NE (c, nullptr) << "row " << r;
        return c != nullptr ? *c : *page;
    }
    void showModel (int m)
    {
        click (*page->headPanel->modelButtons[m]);
        ASSERT_EQ (page->headPanel->getCurrentModel(), m);
    }
    void showCabinetView() { click (*page->cabViewButton); }

    GestureLog gestures;
    std::unique_ptr<OrvoAudioProcessorEditor> editor;
    std::unique_ptr<uitest::MouseDriver> driver;
    QNAmpPanel* page = nullptr;
};

struct Place
{
    QNGRow row;
    Area area; // in the page
};

/** The three-channel heads' knob columns, left to right, and their rows (y). */
const int metalX[] = { 379, 435, 491, 588, 644, 700, 797, 853, 909 };

std::vector<Place> headPlaces (int model)
{
    const juce::Point<int> o { 60, 85 };
    std::vector<Place> p;
    auto add = [&] (QNGRow r, Area a) { p.push_back ({ r, a + o }); };
    switch (model)
    {
        case 0:
            add (R::amp57DPreODEnabled, { 338, 329, 36, 28 });
            add (R::ampEnabled, { 385, 329, 36, 28 });
            for (int i = 0; i < 3; ++i)
                add (R::amp57DTone + i, { 478 + 79 * i, 307, 77, 77 });
            break;
        case 1:
            add (R::amp65TBright, { 273, 101, 15, 37 });
            add (R::amp65TPreODEnabled, { 560, 101, 15, 37 });
            add (R::ampEnabled, { 768, 101, 15, 37 });
            for (auto [r, x] : { std::pair { R::amp65TVolume, 300 }, { R::amp65TTreble, 356 }, { R::amp65TMid, 412 }, { R::amp65TBass, 468 },
                                 { R::amp65TPreODDrive, 587 }, { R::amp65TPreODLevel, 643 }, { R::amp65TMaster, 699 } })
                add (r, { x, 82, 57, 58 });
            break;
        case 2:
            add (R::ampJc120Bright, { 241, 149, 29, 44 });
            add (R::ampEnabled, { 957, 161, 26, 28 });
            for (int i = 0; i < 9; ++i)
                add (R::ampJc120Volume + i, { i < 6 ? 271 + 59 * i : 638 + 59 * (i - 6), 146, 53, 53 });
            break;
        case 3:
            add (R::ampEnabled, { 144, 311, 46, 52 });
            add (R::ampRock800PreODEnabled, { 200, 311, 46, 52 });
            for (int i = 0; i < 6; ++i)
                add (R::ampRock800Presence + i, { 444 + 70 * i, 318, 49, 49 });
            break;
        default:
        {
            const QNGRow first = model == 4 ? R::ampTripleCh3Presence : R::ampDoubleCh3Presence;
            const QNGRow channel = model == 4 ? R::ampTripleChannelIndex : R::ampDoubleChannelIndex;
            const QNGRow mode3 = model == 4 ? R::ampTripleCh3Mode : R::ampDoubleCh3Mode;
            add (R::ampEnabled, { 105, 316, 37, 37 });
            for (int i = 0; i < 18; ++i)
                add (first + i, { metalX[i % 9], i <= 8 ? 290 : 349, 38, 44 });
            add (channel, { 962, 301, 22, 20 }); // the first channel button: channel 0
            for (int m = 0; m < 3; ++m)
                add (mode3 + m, { 544 + 209 * m, 353, 22, 20 });
        }
    }
    return p;
}
} // namespace

TEST_F (AmpPage, EveryControlSitsAtItsPlaceAndIsBoundToItsRow)
{
    EXPECT_TRUE (editor->getHeader().getTab (QNGEditorHeader::ampTab).isEnabled());
    EXPECT_EQ (page->getBounds(), Area (0, 0, 1250, 580));
    EXPECT_EQ (list().viewState().currentPage, "amp");
    const std::pair<juce::Component*, Area> pagePlaces[] = {
        { page->headViewButton.get(), { 1146, 11, 27, 27 } }, { page->cabViewButton.get(), { 1193, 11, 27, 27 } },
        { &page->controlBar, { 0, 527, 1250, 53 } },          { page->inMeter.get(), { 10, 543, 153, 32 } },
        { page->outMeter.get(), { 1087, 543, 153, 32 } },     { page->ampSwitch.get(), { 449, 545, 26, 26 } },
        { page->valueLabel.get(), { 775, 545, 120, 26 } },     { page->headPanel->prevButton.get(), { 54, 290, 22, 38 } },
        { page->headPanel->nextButton.get(), { 1174, 290, 22, 38 } },
    };
    for (auto& [c, area] : pagePlaces)
        EXPECT_EQ (placeOf (*c), area) << area.toString();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (placeOf (*page->headPanel->modelButtons[i]), Area (1121 + 17 * i, 71, 17, 17));
        EXPECT_EQ (page->headPanel->modelButtons[i]->getTooltip(), QNAmpHeadPanel::modelNames_[i]);
        EXPECT_EQ (placeOf (head (i)), Area (60, 85, 1130, 495));
        for (auto& p : headPlaces (i))
        {
            auto& c = headControl (i, p.row);
            EXPECT_EQ (placeOf (c), p.area) << "model " << i << " row " << p.row;
            auto* bound = dynamic_cast<QNAutomationControl*> (&c);
            ASSERT_NE (bound, nullptr);
            EXPECT_EQ (bound->paramIndex, p.row);
        }
    }
    // The chorus selector is the one knob with its own frames: 12 and 18.
    auto& chorus = dynamic_cast<QNKnob&> (headControl (2, R::ampJc120Chorus));
    EXPECT_EQ (chorus.getInterval(), 1.0);
    EXPECT_EQ (chorus.currentFrame(), 12);
    // Lamps of the three-channel heads, under their channel buttons.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (placeOf (*head (4).lamps[c]), Area (60 + 548 + 209 * (2 - c), 85 + 324, 15, 15));

    showCabinetView();
    auto& cab = *page->cabPanel;
    std::vector<Place> cabPlaces { { R::ampCabinetMic1Index, { 926, 174, 56, 56 } }, { R::ampCabinetMic2Index, { 991, 174, 56, 56 } },
                                   { R::ampCabinetTypeIndex, { 1186, 174, 56, 56 } } };
    // The top knob of each column: the three pans, then the direct signal's delay and the stage's pan.
    const QNGRow topKnobRows[] = { R::ampCabinetMic1Pan, R::ampCabinetMic2Pan, R::ampCabinetRoomPan, R::ampCabinetDiDelay,
                                   R::ampCabinetPan };
    for (int i = 0; i < 5; ++i)
    {
        cabPlaces.push_back ({ topKnobRows[i], { 928 + 65 * i, 265, 52, 59 } });
        cabPlaces.push_back ({ R::ampCabinetMic1Gain + i, { 947 + 65 * i, 327, 13, 142 } });
        cabPlaces.push_back ({ R::ampCabinetMic1Mute + i, { 927 + 65 * i, 475, 26, 26 } });
        cabPlaces.push_back ({ R::ampCabinetMic1Solo + i, { 955 + 65 * i, 475, 26, 26 } });
        if (i < 4)
            cabPlaces.push_back ({ R::ampCabinetMic1Inverted + i, { 927 + 65 * i, 502, 26, 26 } });
        EXPECT_EQ (placeOf (*cab.meters[i]), Area (932 + 65 * i, 333, 43, 129));
        EXPECT_EQ (placeOf (*cab.channelLabels[i]), Area (925 + 65 * i, 233, 56, 26));
        if (i < 4)
        {
            EXPECT_EQ (placeOf (*cab.linkButtons[i]), Area (955 + 65 * i, 502, 26, 26));
        }
    }
    for (auto& p : cabPlaces)
    {
        auto& c = cabControl (p.row);
        EXPECT_EQ (placeOf (c), p.area) << "row " << p.row;
    }
    EXPECT_EQ (placeOf (*cab.prevCabinetButton), Area (57, 305, 22, 38));
    EXPECT_EQ (placeOf (*cab.nextCabinetButton), Area (841, 305, 22, 38));
    EXPECT_EQ (placeOf (cab.mixerBackground), Area (910, 156, 347, 384));
    EXPECT_EQ (placeOf (cab.roomIcon), Area (1056, 174, 56, 56));
    EXPECT_EQ (placeOf (cab.diIcon), Area (1121, 174, 56, 56));
    EXPECT_EQ (placeOf (*cab.cabinetImages[0]), Area (162, 85, 596, 495));
    EXPECT_EQ (placeOf (*cab.micImages[0]), Area (57, 235, 309, 356));
    EXPECT_EQ (placeOf (*cab.micImages[1]), Area (553, 235, 309, 356));
}

TEST_F (AmpPage, ControlsWriteTheirRowsAndFollowChangesMadeElsewhere)
{
    // Knobs (a real drag), switches and buttons (real clicks), one per kind
    // and view; each writes its row, then follows a change made elsewhere.
    auto& gain = dynamic_cast<QNKnob&> (headControl (0, R::amp57DGain));
    const int beforeBegins = gestures.begins[R::amp57DGain];
    drag (gain, -20);
    EXPECT_NEAR (row (R::amp57DGain), 3.5f + 0.2f * 11.0f, 0.05f) << "100 px span the range 1..12";
    EXPECT_EQ (gestures.begins[R::amp57DGain] - beforeBegins, 1);
    EXPECT_EQ (gestures.ends[R::amp57DGain], gestures.begins[R::amp57DGain]);
    EXPECT_EQ (page->valueLabel->owner, &gain);
    EXPECT_EQ (page->valueLabel->getText(), juce::String (gain.getValue(), 1));
    setElsewhere (R::amp57DGain, 9.0f);
    EXPECT_EQ (gain.getValue(), 9.0);

    auto& boost = dynamic_cast<QNStateButton&> (headControl (0, R::amp57DPreODEnabled));
    click (boost);
    EXPECT_EQ (row (R::amp57DPreODEnabled), 1.0f);
    setElsewhere (R::amp57DPreODEnabled, -1.0f);
    EXPECT_FALSE (boost.getToggleState());

    // The stage switch of a head turns the page's and the other heads' off at the next tick.
    click (headControl (0, R::ampEnabled));
    EXPECT_LT (row (R::ampEnabled), 0.5f);
    tick();
    EXPECT_FALSE (page->ampSwitch->getToggleState());
    EXPECT_FALSE (dynamic_cast<QNStateButton&> (headControl (3, R::ampEnabled)).getToggleState());
    click (*page->ampSwitch);
    EXPECT_EQ (row (R::ampEnabled), 1.0f);
    tick();
    EXPECT_TRUE (head (0).powerSwitch->getToggleState());
    EXPECT_TRUE (head (0).powerLamp->lit);

    // The Twin's fifth knob is the drive, not the bright switch's row.
    showModel (1);
    auto& drive = dynamic_cast<QNKnob&> (*head (1).knobs[4]);
    drive.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (row (R::amp65TPreODDrive), 7.0f);
    EXPECT_EQ (row (R::amp65TBright), -1.0f);

    // The chorus selector moves only between 0 and 1.
    showModel (2);
    auto& chorus = dynamic_cast<QNKnob&> (headControl (2, R::ampJc120Chorus));
    drag (chorus, -60);
    EXPECT_EQ (row (R::ampJc120Chorus), 1.0f);
    EXPECT_EQ (chorus.currentFrame(), 18);
    drag (chorus, 200);
    EXPECT_EQ (row (R::ampJc120Chorus), 0.0f);

    // Channel buttons light their lamp; a channel set elsewhere does too.
    showModel (4);
    click (*head (4).buttons[1]);
    EXPECT_EQ (row (R::ampTripleChannelIndex), 1.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (head (4).lamps[c]->lit, c == 1) << c;
    EXPECT_EQ (placeOf (*head (4).lamps[1]).getX(), 60 + 757);
    showModel (5);
    setElsewhere (R::ampDoubleChannelIndex, 0.0f);
    EXPECT_TRUE (head (5).buttons[0]->getToggleState());
    EXPECT_TRUE (head (5).lamps[0]->lit);
    EXPECT_FALSE (head (5).lamps[2]->lit);

    // Mode buttons step through their values and wrap.
    struct Sequence
    {
        int model, button;
        QNGRow row;
        std::vector<float> written;
    };
    for (const auto& s : { Sequence { 4, 0, R::ampTripleCh3Mode, { 1, 2, 0 } }, Sequence { 4, 2, R::ampTripleCh1Mode, { 1, 0 } } })
    {
        showModel (s.model);
        for (float v : s.written)
        {
            click (*head (s.model).modeButtons[s.button]);
            EXPECT_EQ (row (s.row), v) << "row " << s.row;
        }
    }

    // A reset gesture (Ctrl) on a mode button shows its default and writes it.
    auto& mode3 = *head (4).modeButtons[0];
    click (mode3);
    ASSERT_EQ (row (R::ampTripleCh3Mode), 1.0f);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    driver->press (driver->centreOf (mode3), ctrl);
    driver->release (driver->centreOf (mode3), ctrl);
    uitest::drain();
    EXPECT_EQ (mode3.index, 0);
    EXPECT_EQ (row (R::ampTripleCh3Mode), 0.0f);

    // The cabinet view's buttons and knobs.
    showCabinetView();
    click (cabControl (R::ampCabinetMic1Solo));
    EXPECT_EQ (row (R::ampCabinetMic1Solo), 1.0f);
    click (cabControl (R::ampCabinetRoomMute));
    EXPECT_EQ (row (R::ampCabinetRoomMute), -1.0f) << "the room starts muted and sounds now";
    drag (cabControl (R::ampCabinetMic1Pan), -25);
    EXPECT_EQ (row (R::ampCabinetMic1Pan), 50.0f);
    setElsewhere (R::ampCabinetRoomMute, 1.0f);
    EXPECT_TRUE (dynamic_cast<QNStateButton&> (cabControl (R::ampCabinetRoomMute)).getToggleState());
}

TEST_F (AmpPage, ModelChoicesSwapHeadsAndPreselectTheCabinet)
{
    auto& heads = *page->headPanel;
    auto shownHeads = [&] {
        std::vector<int> shown;
        for (int i = 0; i < 6; ++i)
            if (heads.heads[i]->isVisible())
                shown.push_back (i);
        return shown;
    };
    auto cabinetAfterPreselection = [&] {
        uitest::drain(); // the box's change arrives asynchronously
        return (int) row (R::ampCabinetTypeIndex);
    };

    // Buttons: straight to the model, the model's cabinet preselected.
    for (auto [model, cabinet] : { std::pair { 3, 3 }, { 4, 5 }, { 5, 6 }, { 1, 1 } })
    {
        showModel (model);
        EXPECT_EQ (row (R::ampTypeIndex), (float) model);
        EXPECT_EQ (cabinetAfterPreselection(), cabinet) << "model " << model;
        EXPECT_EQ (shownHeads(), std::vector<int> { model });
        EXPECT_EQ (heads.heads[model]->getBounds(), Area (60, 85, 1130, 495));
    }
    // The model shown again brings its cabinet back.
    setElsewhere (R::ampCabinetTypeIndex, 4.0f);
    showModel (1);
    EXPECT_EQ (cabinetAfterPreselection(), 1);

    // Arrows wrap and turn the model buttons.
    showModel (5);
    click (*heads.nextButton);
    EXPECT_EQ (row (R::ampTypeIndex), 0.0f);
    EXPECT_TRUE (heads.modelButtons[0]->getToggleState());
    EXPECT_FALSE (heads.modelButtons[5]->getToggleState());
    click (*heads.prevButton);
    EXPECT_EQ (row (R::ampTypeIndex), 5.0f);
    EXPECT_TRUE (heads.modelButtons[5]->getToggleState());

    // A model set elsewhere (a preset) swaps at once and leaves the cabinet alone.
    setElsewhere (R::ampCabinetTypeIndex, 2.0f);
    list().setParameter (R::ampTypeIndex, 2.0f);
    list().triggerControlUpdates (R::ampTypeIndex, nullptr);
    tick();
    EXPECT_EQ (shownHeads(), std::vector<int> { 2 });
    EXPECT_EQ (heads.heads[2]->getBounds(), Area (60, 85, 1130, 495));
    EXPECT_EQ (cabinetAfterPreselection(), 2);
}

TEST_F (AmpPage, ModelSlidesEndWithOnlyTheNewHeadAtHome)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the heads change without sliding";
    list().userSettings().animationsOff = false;
    auto& heads = *page->headPanel;
    click (*heads.nextButton);
    EXPECT_EQ (row (R::ampTypeIndex), 1.0f);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    ASSERT_TRUE (animator.isAnimating (heads.heads[1]));
    EXPECT_GT (heads.heads[1]->getX(), 60) << "comes in from the right";
    ASSERT_TRUE (uitest::pumpUntil ([&] { return ! animator.isAnimating(); }, 3000));
    uitest::drain();
    EXPECT_EQ (heads.heads[1]->getBounds(), Area (60, 85, 1130, 495));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (heads.heads[i]->isVisible(), i == 1) << i;

    // The window closes in the middle of a slide: nothing is left behind.
    click (*heads.prevButton);
    EXPECT_TRUE (animator.isAnimating());
    driver.reset();
    editor.reset();
    EXPECT_FALSE (animator.isAnimating());
}

TEST_F (AmpPage, CabinetViewShowsBoxesPicturesAndLabels)
{
    showCabinetView();
    EXPECT_EQ (list().viewState().ampPageView, 1);
    auto& cab = *page->cabPanel;
    EXPECT_TRUE (cab.isVisible());
    EXPECT_FALSE (page->headPanel->isVisible());

    // A microphone type set elsewhere: the box by its position, the label and the picture.
    setElsewhere (R::ampCabinetMic1Index, 5.0f);
    uitest::drain();
    EXPECT_EQ (cab.comboBoxes[0]->getText(), "Dyn609");
    EXPECT_EQ (cab.comboBoxes[0]->getSelectedId(), 3);
    EXPECT_EQ (cab.channelLabels[0]->getText(), "Dyn609");
    for (int k = 0; k < 16; k += 2)
        EXPECT_EQ (cab.micImages[k]->isVisible(), k == 4) << k;

    // Choosing in a box writes the type of its position.
    cab.comboBoxes[1]->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (row (R::ampCabinetMic2Index), 4.0f);
    EXPECT_EQ (cab.channelLabels[1]->getText(), "Con414s");
    // A box left without a selection writes nothing.
    cab.comboBoxes[1]->setSelectedId (0, juce::sendNotificationSync);
    cab.comboBoxes[2]->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (row (R::ampCabinetMic2Index), 4.0f);
    EXPECT_EQ (row (R::ampCabinetTypeIndex), 0.0f);

    // The master label shows the short name of every cabinet.
    const char* shortNames[] = { "57D", "65T", "120", "60A", "60B", "Ro", "Ri" };
    for (int c = 0; c < 7; ++c)
    {
        cab.comboBoxes[2]->setSelectedId (c + 1, juce::sendNotificationSync);
        EXPECT_EQ (row (R::ampCabinetTypeIndex), (float) c);
        EXPECT_EQ (cab.channelLabels[4]->getText(), shortNames[c]);
        tick();
        EXPECT_EQ (cab.getCurrentCabinet(), c);
        EXPECT_TRUE (cab.cabinetImages[c]->isVisible());
    }

    // The arrows turn the carousel round.
    click (*cab.nextCabinetButton);
    EXPECT_EQ (row (R::ampCabinetTypeIndex), 0.0f);
    EXPECT_TRUE (cab.cabinetImages[0]->isVisible());
    EXPECT_FALSE (cab.cabinetImages[6]->isVisible());
    click (*cab.prevCabinetButton);
    EXPECT_EQ (row (R::ampCabinetTypeIndex), 6.0f);
    EXPECT_EQ (placeOf (*cab.cabinetImages[6]), Area (162, 85, 596, 495));

    // A cabinet row outside 0..6 keeps the picture.
    list().setParameter (R::ampCabinetTypeIndex, 9.0f);
    list().triggerControlUpdates (R::ampCabinetTypeIndex, nullptr);
    tick();
    EXPECT_EQ (cab.getCurrentCabinet(), 6);
    EXPECT_TRUE (cab.cabinetImages[6]->isVisible());

    // The view choice outlives the window.
    driver.reset();
    editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
    driver = std::make_unique<uitest::MouseDriver> (*editor);
    click (editor->getHeader().getTab (QNGEditorHeader::ampTab));
    auto* again = dynamic_cast<QNAmpPanel*> (editor->getPages().getPage ("amp"));
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->cabPanel->isVisible());
    EXPECT_TRUE (again->cabViewButton->getToggleState());
}

TEST_F (AmpPage, DelayKnobWritesAtADragsEndAndAtOnceOutsideOne)
{
    showCabinetView();
    auto& delay = dynamic_cast<QNKnob&> (cabControl (R::ampCabinetDiDelay));
    // 100 px span 0..5: 70 px up is 3.5, written once the drag ends.
    const auto from = driver->centreOf (delay);
    driver->press (from);
    for (int step = 1; step <= 7; ++step)
    {
        driver->drag (from - juce::Point<int> (0, 10 * step));
        EXPECT_EQ (row (R::ampCabinetDiDelay), 0.0f) << "not during the drag, step " << step;
    }
    EXPECT_NEAR (delay.getValue(), 3.5, 0.001);
    driver->release (from - juce::Point<int> (0, 70));
    EXPECT_NEAR (row (R::ampCabinetDiDelay), 3.5f, 0.001f);
    EXPECT_EQ (gestures.begins[R::ampCabinetDiDelay], 1);
    EXPECT_EQ (gestures.ends[R::ampCabinetDiDelay], 1);

    // Keys and the wheel change it outside a drag: written at once.
    delay.grabKeyboardFocus();
    EXPECT_TRUE (delay.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (row (R::ampCabinetDiDelay), 3.6f, 0.001f);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    delay.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                            &delay, &delay, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false),
                          wheel);
    EXPECT_GT (row (R::ampCabinetDiDelay), 3.6f);
    EXPECT_EQ ((float) delay.getValue(), row (R::ampCabinetDiDelay));
}

TEST_F (AmpPage, LinkedFadersMoveTogetherStopAtTheEndAndNeverFollowARefresh)
{
    showCabinetView();
    auto& cab = *page->cabPanel;
    for (int i = 0; i < 3; ++i)
        click (*cab.linkButtons[i]);
    const float mic1 = row (R::ampCabinetMic1Gain), room = row (R::ampCabinetRoomGain);

    // The right microphone's fader, 0.2 up (100 px span its range 0..2): its
    // two linked faders follow.
    drag (*cab.gainKnobs[1], -10);
    const float moved = row (R::ampCabinetMic2Gain) - 1.0f;
    ASSERT_NEAR (moved, 0.2f, 0.011f);
    uitest::drain();
    EXPECT_NEAR (row (R::ampCabinetMic1Gain), mic1 + moved, 0.011f);
    EXPECT_NEAR (row (R::ampCabinetRoomGain), room + moved, 0.011f);
    EXPECT_EQ (row (R::ampCabinetDiGain), 0.5f) << "its link is off";

    // A move that would push one past 2.0 stops there for all of them.
    setElsewhere (R::ampCabinetMic1Gain, 1.9f);
    drag (*cab.gainKnobs[1], -40);
    uitest::drain();
    EXPECT_NEAR (row (R::ampCabinetMic1Gain), 2.0f, 0.001f);
    EXPECT_NEAR (row (R::ampCabinetMic2Gain) - row (R::ampCabinetRoomGain), 1.0f + moved - (room + moved), 0.011f);

    // The master fader and the knob row move nothing else.
    const float mic2 = row (R::ampCabinetMic2Gain);
    drag (*cab.gainKnobs[4], -20);
    drag (*cab.panKnobs[1], -20);
    uitest::drain();
    EXPECT_EQ (row (R::ampCabinetMic2Gain), mic2);

    // A refresh of the leading fader (a preset) moves no follower.
    drag (*cab.gainKnobs[1], 10);
    uitest::drain();
    const float followerBefore = row (R::ampCabinetRoomGain);
    setElsewhere (R::ampCabinetMic2Gain, 0.3f);
    uitest::drain();
    EXPECT_EQ (row (R::ampCabinetRoomGain), followerBefore);
    EXPECT_NEAR (cab.gainKnobs[1]->getValue(), 0.3, 1.0e-6);
}

TEST_F (AmpPage, ATypedValueIsAppliedOnceAndOnlyWhenItIsANumber)
{
    auto& label = *page->valueLabel;
    EXPECT_EQ (label.getText(), "VALUE");
    EXPECT_FALSE (label.isEditableOnSingleClick()) << "nothing to edit before a knob was dragged";
    auto& gain = dynamic_cast<QNKnob&> (headControl (0, R::amp57DGain));
    drag (gain, -10);
    ASSERT_EQ (label.owner, &gain);
    gestures.begins.clear();
    gestures.ends.clear();

    struct Case
    {
        const char* text;
        float expected;
        int gestures;
    };
    for (auto c : { Case { "7", 7.0f, 1 }, Case { "20", 12.0f, 1 }, Case { "", 12.0f, 0 }, Case { "abc", 12.0f, 0 }, Case { "1.", 12.0f, 0 } })
    {
        const int before = gestures.begins[R::amp57DGain];
        label.juce::Label::setText (c.text, juce::sendNotificationSync); // what the label's editor commits
        EXPECT_EQ (row (R::amp57DGain), c.expected) << "\"" << c.text << "\"";
        EXPECT_EQ (gestures.begins[R::amp57DGain] - before, c.gestures) << "\"" << c.text << "\"";
        EXPECT_EQ (gestures.ends[R::amp57DGain], gestures.begins[R::amp57DGain]);
        EXPECT_EQ (gain.getValue(), (double) c.expected);
    }

    // The owner can be a fader of the cabinet view, with a unit on its label.
    showCabinetView();
    drag (cabControl (R::ampCabinetMic1Gain), -5);
    label.juce::Label::setText ("1.5", juce::sendNotificationSync);
    EXPECT_EQ (row (R::ampCabinetMic1Gain), 1.5f);
    drag (cabControl (R::ampCabinetDiDelay), -5);
    label.juce::Label::setText ("2.5ms", juce::sendNotificationSync); // the unit may stay on
    EXPECT_EQ (row (R::ampCabinetDiDelay), 2.5f);
}

TEST_F (AmpPage, MetersRunOnlyWhileThePageIsOnScreenWithTheStageOn)
{
    auto parts = processor->getAmpMeters();
    auto channelsOn = [&] {
        int on = 0;
        for (auto* c : parts.channels)
            on += c->meterOn.load() ? 1 : 0;
        return on;
    };
    struct Case
    {
        bool cabinetView, stageOn, shown;
        bool stageMeters;
        int channels;
    };
    for (auto c : { Case { false, true, true, true, 0 }, Case { true, true, true, true, 4 }, Case { true, false, true, false, 0 },
                    Case { false, false, true, false, 0 }, Case { true, true, false, false, 0 }, Case { false, true, false, false, 0 } })
    {
        const juce::String what = juce::String (c.cabinetView ? "cabinet" : "head") + (c.stageOn ? ", on" : ", off")
                                  + (c.shown ? ", shown" : ", hidden");
        click (c.cabinetView ? *page->cabViewButton : *page->headViewButton);
        if ((row (R::ampEnabled) > 0.5f) != c.stageOn)
            click (*page->ampSwitch);
        if (! c.shown)
            click (editor->getHeader().getTab (QNGEditorHeader::mainTab));
        EXPECT_EQ (page->isMetering(), c.stageMeters) << what;
        EXPECT_EQ (parts.stage->meterOn.load(), c.stageMeters) << what;
        EXPECT_EQ (channelsOn(), c.channels) << what;
        if (! c.stageMeters)
        {
            for (int slot = 0; slot < 4; ++slot)
                EXPECT_EQ (parts.stage->getLevelDb (slot), -70.0f) << what;
            EXPECT_EQ (page->inMeter->leftLevel, -80.0f) << what;
            EXPECT_EQ (page->outMeter->rightLevel, -80.0f) << what;
        }
        if (! c.shown)
            click (editor->getHeader().getTab (QNGEditorHeader::ampTab));
    }

    // A tick shows the loudest level since the last one, and repaints only a
    // meter whose bars change.
    showCabinetView();
    ASSERT_TRUE (page->isMetering());
    std::vector<float> loud (883, 0.5f), quiet (883, 0.01f);
    parts.stage->meteringThisBlock(); // the audio thread takes the restart
    parts.stage->feed (AmpHistory::outputLeft, loud.data(), 883);
    parts.stage->feed (AmpHistory::outputLeft, quiet.data(), 883);
    page->tickMeters();
    EXPECT_NEAR (page->outMeter->leftLevel, -6.02f, 0.01f) << "the loud window, not the last one";
    EXPECT_NEAR (page->cabPanel->meters[4]->leftLevel, -6.02f, 0.01f) << "the master column";
    page->tickMeters();
    EXPECT_NEAR (page->outMeter->leftLevel, -40.0f, 0.01f) << "nothing new: the last published level";

    // Hiding the window takes the page off the screen; closing it ends every meter.
    driver.reset();
    EXPECT_FALSE (page->isMetering());
    EXPECT_FALSE (parts.stage->meterOn.load());
    driver = std::make_unique<uitest::MouseDriver> (*editor);
    EXPECT_TRUE (page->isMetering());
    EXPECT_EQ (channelsOn(), 4);
    // Closed in the middle of a knob's drag: the gesture ends, every meter
    // stops, and no registry keeps a control of the window.
    showCabinetView();
    auto& fader = *page->cabPanel->gainKnobs[0];
    driver->press (driver->centreOf (fader));
    driver->drag (driver->centreOf (fader) - juce::Point<int> (0, 8));
    EXPECT_EQ (gestures.begins[R::ampCabinetMic1Gain], gestures.ends[R::ampCabinetMic1Gain] + 1);
    driver.reset();
    editor.reset();
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (gestures.begins[R::ampCabinetMic1Gain], gestures.ends[R::ampCabinetMic1Gain]);
    EXPECT_FALSE (parts.stage->meterOn.load());
    EXPECT_EQ (channelsOn(), 0);
    for (auto r : QNGRows::all())
        if (auto* p = list().getParam (r); p != nullptr && p->controls != nullptr)
        {
            EXPECT_EQ (p->controls->size(), 0) << "row " << r;
        }
}
