#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXImageButton.h"
#include "FXLabel.h"
#include "FXMeter.h"
#include "FXRadioButton.h"
#include "FXSlider.h"
#include "FXStateButton.h"
#include "FillUnderCurve.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNCompUIV2.h"
#include "QNEQUIV2.h"
#include "QNFXPanelV2.h"
#include "QNFxModuleV1.h"
#include "QNGParameterRowNames.h"
#include "QNImageIndexButton.h"
#include "QNKnob.h"
#include "QNProperty.h"
#include "QNSimpleStateButton.h"
#include "QNTextSlider.h"
#include "QNTransparentComponent.h"
#include "support/EffectsPageRig.h"
#include "support/HostGestureLog.h"
#include "SettingsInstall.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// The effects page in process: the frame and its page switch, the compressor
// and equaliser pages driven by the mouse through a window on the display,
// their live rules and what they draw.

namespace
{
using Row = QNGRow;

using EffectsPage = EffectsPageRig;
using Messages = EffectsPageMessages;

//==============================================================================
TEST_F (EffectsPage, FrameHoldsThePagesByIndexAndSwitchesOnTheirMessages)
{
    open();
    EXPECT_EQ (fx->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    EXPECT_EQ (frame().getBounds(), juce::Rectangle<int> (1, 1, 1248, 288));
    EXPECT_EQ (frame().getCurrentPage(), FXPageHeader::equaliserPage) << "a new instance opens on the equaliser";
    for (int i = 0; i < QNFXPanelV1::numPages; ++i)
    {
        auto* page = frame().getPage (i);
        const bool built = true;
        ASSERT_EQ (page != nullptr, built) << i;
        if (page != nullptr)
        {
            EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1248, 288)) << i;
        }
    }
    // Pages that are not there have their tabs disabled on every page.
    for (auto* header : { comp().header.get(), eq().header.get(), delayPage().header.get(), reverbPage().header.get() })
        for (int t = 0; t < QNFXPanelV1::numPages; ++t)
            EXPECT_EQ (header->tab (t).isEnabled(), frame().getPage (t) != nullptr) << t;

    struct Case
    {
        const char* message;
        int page;
        int requested;
    };
    const Case cases[] = {
        { "EnableComp", 0, 0 }, { "enableeq", 1, 1 }, { "ENABLEEQ", 1, 1 }, // the page shown: nothing written
        { "Enable", 1, 1 },     { "EnableComp", 0, 0 }, { "EnableDelay", 2, 2 }, { "EnableReverb", 3, 3 }, { "EnableEQ", 1, 1 },
    };
    rack().requestedFxPage = 1;
    for (const auto& c : cases)
    {
        frame().actionListenerCallback (c.message);
        EXPECT_EQ (frame().getCurrentPage(), c.page) << c.message;
        EXPECT_EQ (rack().requestedFxPage.load(), c.requested) << c.message;
        EXPECT_EQ (comp().isVisible(), c.page == 0) << c.message;
        EXPECT_EQ (eq().isVisible(), c.page == 1) << c.message;
        EXPECT_EQ (delayPage().isVisible(), c.page == 2) << c.message;
        EXPECT_EQ (reverbPage().isVisible(), c.page == 3) << c.message;
    }

    // A page's own tab sends nothing; another page's tab sends its message.
    Messages heard;
    eq().addActionListener (&heard);
    eq().header->eqTab.triggerClick();
    eq().header->compTab.triggerClick();
    uitest::drain();
    eq().removeActionListener (&heard);
    EXPECT_EQ (heard.received, juce::StringArray ({ "EnableComp" }));
    EXPECT_EQ (frame().getCurrentPage(), FXPageHeader::compressorPage);

    // The page shown outlives the window; a new instance starts on the equaliser.
    editor.reset();
    open();
    EXPECT_EQ (frame().getCurrentPage(), FXPageHeader::compressorPage);
    EXPECT_TRUE (comp().isVisible());
    EXPECT_FALSE (eq().isVisible());
    OrvoAudioProcessor other;
    other.waitForLoad();
    EXPECT_EQ (other.getParameterList().fxModule->currentFxPage.load(), FXPageHeader::equaliserPage);
}

TEST_F (EffectsPage, PaintsInSoftwareUntilAContextExists)
{
    open();
    auto& f = frame();
    // Not on the display: the context cannot come.
    f.enableOpenGL();
    EXPECT_EQ (f.openGLContext.getTargetComponent(), &f);
    EXPECT_FALSE (f.hasContext());
    for (auto* page : f.pages)
        EXPECT_FALSE (page->glInitialised.load()) << "a page paints its background until the context draws it";
    EXPECT_GT (uitest::countVisible (uitest::snapshot (eq())), 1248 * 288 / 2);
    f.contextDidNotArrive();
    EXPECT_EQ (f.openGLContext.getTargetComponent(), nullptr) << "without a context the page stays in software";
    EXPECT_FALSE (f.glEnabled.load());
    f.disableOpenGL(); // again, detached: only the flags
    EXPECT_EQ (f.openGLContext.getTargetComponent(), nullptr);
}

// The wait for the context's first frame, looked at every 100 ms over 20 s:
// it gives up only after a second without a step while the frame shows, and
// a message thread held up does not run its clock out.
TEST (EffectsPageContextWait, GivesUpOnlyAfterASecondWithoutProgressWhileShowing)
{
    using Wait = QNFXPanelV1::ContextWait;
    struct Case
    {
        const char* what;
        std::function<int (int)> steps;
        std::function<bool (int)> showing;
        int firstFrameAt, heldFrom, heldUntil;
        Wait::Verdict verdict;
        int at;
    };
    const auto always = [] (int) { return true; };
    const Case cases[] = {
        { "attached, then nothing", [] (int) { return 1; }, always, -1, -1, -1, Wait::giveUp, 1100 },
        { "a step every 0.7 s", [] (int t) { return t / 700; }, always, 15000, -1, -1, Wait::arrived, 15000 },
        { "the first frame", [] (int t) { return t < 300 ? 1 : 5; }, always, 400, -1, -1, Wait::arrived, 400 },
        { "off the screen for 10 s", [] (int) { return 0; }, [] (int t) { return t >= 10000; }, -1, -1, -1, Wait::giveUp, 10900 },
        { "message thread held 5 s", [] (int) { return 1; }, always, -1, 200, 5200, Wait::giveUp, 5900 },
    };
    for (const auto& c : cases)
    {
        Wait wait;
        wait.start (0.0);
        auto verdict = Wait::waiting;
        int at = 0;
        for (int t = Wait::checkMs; t <= 20000 && verdict == Wait::waiting; t += Wait::checkMs)
        {
            if (t > c.heldFrom && t < c.heldUntil)
                continue;
            at = t;
            verdict = wait.look ((double) t, c.steps (t), c.firstFrameAt >= 0 && t >= c.firstFrameAt, c.showing (t));
        }
        EXPECT_EQ (verdict, c.verdict) << c.what;
        EXPECT_EQ (at, c.at) << c.what;
    }
}

// The fill of a live area covers what the plain strip (fillIndices' pairs of
// triangles) covers, as often: sampled on a grid off the edges, for a jagged
// curve, one with flat runs and one dipping under its floor (drawn plain).
TEST (EffectsPageFill, CoversTheAreaUnderTheCurveOnce)
{
    struct V
    {
        float x = 0.0f, level = 0.0f;
    };
    const auto jagged = [] (int k) { return 40.0f + 30.0f * std::sin (0.9f * (float) k) + 0.37f * (float) (k % 7); };
    const auto steps = [] (int k) { return (float) ((k / 5) % 3) * 10.0f + 5.0f; };
    const auto dipping = [] (int k) { return 10.0f * std::sin (0.4f * (float) k); };
    for (const std::function<float (int)>& curve : { std::function<float (int)> (jagged), std::function<float (int)> (steps),
                                                     std::function<float (int)> (dipping) })
    {
        const int n = 150;
        std::vector<V> vertices ((size_t) (2 * n));
        for (int k = 0; k < n; ++k)
        {
            vertices[(size_t) k] = { 2.0f * (float) k, curve (k) };
            vertices[(size_t) (n + k)] = { 2.0f * (float) k, 0.0f };
        }
        std::vector<juce::uint32> triangles;
        fillUnderCurve (
            vertices, triangles, [] (const V& v) { return v.level; }, [] (const V& x, const V& l) { return V { x.x, l.level }; });
        ASSERT_EQ (triangles.size() % 3, 0u);
        std::vector<juce::uint32> plain;
        for (int k = 1; k < n; ++k)
            for (int i : { k - 1, k, n + k - 1, n + k - 1, n + k, k })
                plain.push_back ((juce::uint32) i);
        auto side = [] (const V& a, const V& b, float px, float py) { return (b.x - a.x) * (py - a.level) - (b.level - a.level) * (px - a.x); };
        auto covering = [&] (const std::vector<juce::uint32>& list, float px, float py) {
            int count = 0;
            for (size_t i = 0; i + 2 < list.size(); i += 3)
            {
                const auto &a = vertices[list[i]], &b = vertices[list[i + 1]], &c = vertices[list[i + 2]];
                const float s1 = side (a, b, px, py), s2 = side (b, c, px, py), s3 = side (c, a, px, py);
                count += (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0) ? 1 : 0;
            }
            return count;
        };
        int wrong = 0, covered = 0;
        for (float px = 0.0913f; px < 2.0f * (float) (n - 1); px += 1.37f)
            for (float py = -12.07f; py < 80.0f; py += 1.13f)
            {
                const int expected = covering (plain, px, py);
                covered += expected;
                wrong += covering (triangles, px, py) == expected ? 0 : 1;
            }
        EXPECT_GT (covered, 500);
        EXPECT_EQ (wrong, 0);
    }
}

//==============================================================================
TEST_F (EffectsPage, CompressorCurvePointsAndTheirTooltips)
{
    open();
    auto& panel = *comp().curvePanel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (120, 39, 858, 204));
    EXPECT_EQ (panel.pointSize, 19);
    struct Case
    {
        float threshold, ratio;
        juce::Point<int> thresholdPoint, ratioPoint;
        const char* thresholdTip;
        const char* ratioTip;
    };
    const Case cases[] = {
        { -18.0f, 2.0f, { 139, 64 }, { 195, 36 }, ":-18.0dB", ":2.0" },
        { -18.0f, 8.0f, { 139, 64 }, { 195, 57 }, ":-18.0dB", ":8.0" },
        { -18.0f, 1.0f, { 139, 64 }, { 195, 9 }, ":-18.0dB", ":1.0" },
        { -59.9f, 2.0f, { 10, 193 }, { 195, 101 }, ":-59.9dB", ":2.0" },
        { 0.0f, 4.0f, { 195, 9 }, { 195, 9 }, ":0.0dB", ":4.0" },
    };
    for (const auto& c : cases)
    {
        write (QNGRow::fxCompThres, c.threshold);
        write (QNGRow::fxCompRatio, c.ratio);
        refresh();
        EXPECT_EQ (panel.thresholdPosition, c.thresholdPoint) << c.threshold << " " << c.ratio;
        EXPECT_EQ (panel.ratioPosition, c.ratioPoint) << c.threshold << " " << c.ratio;
        EXPECT_TRUE (panel.thresholdArea->getTooltip().endsWith (c.thresholdTip)) << panel.thresholdArea->getTooltip();
        EXPECT_TRUE (panel.ratioArea->getTooltip().endsWith (c.ratioTip)) << panel.ratioArea->getTooltip();
        EXPECT_EQ (panel.thresholdArea->getBounds().getTopLeft(), c.thresholdPoint - juce::Point<int> (9, 9));
        // The curve is the rows' own: it reaches the ratio point at 0 dB input.
        const auto end = panel.curvePath.getCurrentPosition();
        EXPECT_NEAR (end.x, 195.0f, 0.01f);
        EXPECT_NEAR (end.y, (float) panel.dbToPixel ({ 0.0, c.threshold - c.threshold / c.ratio }).y, 0.01f);
    }
}

TEST_F (EffectsPage, CompressorPointsDragByTheirRules)
{
    open (true);
    showPage (FXPageHeader::compressorPage);
    auto& panel = *comp().curvePanel;
    write (QNGRow::fxCompThres, -18.0f);
    write (QNGRow::fxCompRatio, 2.0f);
    refresh();
    Messages heard;
    panel.addActionListener (&heard);
    auto inPanel = [&] (int x, int y) { return at (120 + x, 39 + y); };

    // Ratio point down 10 rows: -12 dB at 0 dB input, ratio 3; the text slider follows at once.
    mouse->press (inPanel (195, 36));
    EXPECT_EQ (panel.dragTarget, 1);
    mouse->drag (inPanel (195, 46));
    mouse->release (inPanel (195, 46));
    uitest::drain();
    EXPECT_NEAR (read (QNGRow::fxCompRatio), 3.0f, 0.005f);
    EXPECT_NEAR (comp().ratioText->getValue(), 3.0, 0.005);

    // Threshold point up 18 rows: -12 dB; a step above the graph is ignored.
    mouse->press (inPanel (139, 64));
    EXPECT_EQ (panel.dragTarget, 0);
    mouse->drag (inPanel (139, 46));
    EXPECT_NEAR (read (QNGRow::fxCompThres), -12.0f, 0.05f);
    mouse->drag (inPanel (139, -20));
    mouse->release (inPanel (139, -20));
    uitest::drain();
    EXPECT_NEAR (read (QNGRow::fxCompThres), -12.0f, 0.05f);
    EXPECT_NEAR (comp().thresholdText->getValue(), read (QNGRow::fxCompThres), 0.05);
    EXPECT_EQ (heard.received, juce::StringArray ({ "1", "0" })) << "one message per accepted step";

    // With the threshold at 0 dB the ratio point cannot move.
    write (QNGRow::fxCompThres, 0.0f);
    refresh();
    const float ratio = read (QNGRow::fxCompRatio);
    mouse->press (inPanel (195, 9));
    mouse->drag (inPanel (195, 30));
    mouse->release (inPanel (195, 30));
    EXPECT_FLOAT_EQ (read (QNGRow::fxCompRatio), ratio);

    // A press that misses both points selects nothing and drags nothing.
    heard.received.clear();
    mouse->press (inPanel (60, 150));
    EXPECT_EQ (panel.dragTarget, -1);
    mouse->drag (inPanel (60, 100));
    mouse->release (inPanel (60, 100));
    uitest::drain();
    EXPECT_TRUE (heard.received.isEmpty());
    panel.removeActionListener (&heard);
}

TEST_F (EffectsPage, WaveLayersGeometry)
{
    open();
    auto& w = comp();
    EXPECT_EQ (w.pointCount, 331);
    EXPECT_NEAR (w.yRangeNdc[0], -0.63194f, 1e-5f);
    EXPECT_NEAR (w.yRangeNdc[1], 0.66667f, 1e-5f);
    EXPECT_EQ (w.fragYRangeBase[0], 52);
    EXPECT_EQ (w.fragYRangeBase[1], 239);
    EXPECT_NEAR (w.pointStepX, 0.0032051f, 1e-7f);
    EXPECT_NEAR (w.grHistory.vertices.back().pointX, 0.56731f, 1e-5f);
    ASSERT_EQ (w.fillIndices.size(), 1980u);
    const std::vector<juce::uint32> first (w.fillIndices.begin(), w.fillIndices.begin() + 6);
    const std::vector<juce::uint32> last (w.fillIndices.end() - 6, w.fillIndices.end());
    EXPECT_EQ (first, (std::vector<juce::uint32> { 0, 1, 331, 331, 332, 1 }));
    EXPECT_EQ (last, (std::vector<juce::uint32> { 329, 330, 660, 660, 661, 330 }));
    ASSERT_EQ (w.inHistory.vertices.size(), 662u);
    EXPECT_EQ (w.inHistory.vertices[331].pointX, w.inHistory.vertices[0].pointX);
}

TEST_F (EffectsPage, CompressorRunsOnlyWhileShownAndOnAndMovesItsMetersOnItsFrameTicks)
{
    open (true);
    showPage (FXPageHeader::compressorPage);
    auto& page = comp();
    page.clock = testclock::stepping (0.0, QNCompUIV1::tickMs); // a timer on time
    auto& history = rack().compressor.history;
    EXPECT_FALSE (page.isLive()) << "the compressor is off";

    mouse->click (centreOf (*page.header->pageSwitch));
    EXPECT_FLOAT_EQ (read (QNGRow::fxCompToggle), 1.0f);
    EXPECT_TRUE (page.isLive());
    EXPECT_TRUE (history.historyEnabled.load());

    // The test stands in for the audio thread: one value per ring per tick.
    auto feed = [&] (float gr, float level) {
        history.gainReduction.feed (std::pow (10.0f, gr / 20.0f));
        history.gainReduction.insert();
        for (auto* ring : { &history.inputLeft, &history.outputLeft })
        {
            ring->feed (std::pow (10.0f, level / 20.0f));
            ring->insert();
        }
    };
    page.tickCounter = 0;
    std::vector<int> meterTicks;
    for (int t = 1; t <= 12; ++t)
    {
        feed (-3.0f * (float) t, -1.0f * (float) t);
        const float before = page.inputMeter->leftLevel;
        page.tick();
        EXPECT_NEAR (page.inHistory.vertices[330].amplitude, -1.0f * (float) t, 0.01f) << "the histories move every tick";
        if (page.inputMeter->leftLevel != before)
            meterTicks.push_back (t);
    }
    static_assert (QNCompUIV1::ticksPerFrame == 3);
    EXPECT_EQ (meterTicks, (std::vector<int> { 3, 6, 9, 12 }));
    EXPECT_NEAR (page.gainMeter->leftLevel, -36.0f, 0.01f);
    EXPECT_FLOAT_EQ (page.inputMeter->rightLevel, -70.0f) << "a mono signal leaves the right levels alone";

    // The rack switched off elsewhere: the tick's refresh stops the page and clears it.
    write (QNGRow::fxBypassed, 0.0f);
    refresh();
    uitest::drain();
    EXPECT_FALSE (page.isLive());
    EXPECT_FALSE (history.historyEnabled.load());
    EXPECT_FLOAT_EQ (page.inputMeter->leftLevel, -60.0f);
    EXPECT_FLOAT_EQ (page.gainMeter->leftLevel, 0.0f);
    EXPECT_EQ (page.grHistory.vertices[330].amplitude, 0.0f);
    EXPECT_EQ (page.inHistory.vertices[330].amplitude, WaveUIGL::floorDb);
    write (QNGRow::fxBypassed, 1.0f);
    refresh();
    uitest::drain();
    EXPECT_TRUE (page.isLive());

    // Another editor page shown: the page's own flag is still set, but it is not shown.
    expectStopsBehindAnotherEditorPage (page, history.historyEnabled);
    showPage (FXPageHeader::equaliserPage);
    EXPECT_FALSE (page.isLive());
}

TEST_F (EffectsPage, CompressorHistoriesScrollByTheTimeThatPassedHoweverTheTimerFires)
{
    // 520 ms are 40 points of the history, whether the timer comes on time,
    // late (a loaded machine), early or only every third period.
    open (true);
    showPage (FXPageHeader::compressorPage);
    auto& page = comp();
    mouse->click (centreOf (*page.header->pageSwitch));
    ASSERT_TRUE (page.isLive());
    auto& history = rack().compressor.history;
    auto feed = [&] (float db) {
        const float linear = std::pow (10.0f, db / 20.0f);
        history.gainReduction.feed (linear);
        history.gainReduction.insert();
        for (auto* ring : { &history.inputLeft, &history.outputLeft })
        {
            ring->feed (linear);
            ring->insert();
        }
    };
    const int newest = page.pointCount - 1;
    // The page keeps the clock (its timer may read it after the test's last line).
    auto now = std::make_shared<double> (0.0);
    page.clock = [now] { return *now; };
    for (const double start : testclock::startTimes())
        for (const double intervalMs : { 13.0, 20.0, 8.0, 40.0 })
        {
            *now = start;
            page.clearHistory();
            feed (-6.0f);
            page.tick(); // the -6 dB point enters
            feed (-20.0f);
            const int ticks = juce::roundToInt (520.0 / intervalMs);
            for (int t = 0; t < ticks; ++t)
            {
                *now += intervalMs;
                page.tick();
            }
            const auto& in = page.inHistory.vertices;
            EXPECT_NEAR (in[(size_t) (newest - 40)].amplitude, -6.0f, 0.01f) << intervalMs << " ms from " << start;
            EXPECT_NEAR (in[(size_t) (newest - 39)].amplitude, -20.0f, 0.01f) << intervalMs << " ms from " << start;
            EXPECT_NEAR (in[(size_t) (newest - 41)].amplitude, WaveUIGL::floorDb, 0.01f) << intervalMs << " ms from " << start;
        }
}

TEST_F (EffectsPage, CompressorPollsSlowlyOnceNothingArrivesAndCatchesUpAtTheFirstValue)
{
    // A window left open with nothing playing: the live display rests at a
    // slow poll once its histories stand still, and the first value back
    // brings the full rate back.
    open (true);
    showPage (FXPageHeader::compressorPage);
    auto& page = comp();
    page.clock = testclock::stepping (0.0, QNCompUIV1::tickMs); // a timer on time
    mouse->click (centreOf (*page.header->pageSwitch));
    ASSERT_TRUE (page.isLive());
    auto& history = rack().compressor.history;
    for (int t = 0; t < QNPollPace::emptyPollsBeforeRest + 1; ++t)
        page.tick();
    EXPECT_TRUE (page.pace.isResting()) << "the histories start flat: no need to scroll them out first";
    EXPECT_TRUE (page.isLive());

    const float resting = page.grHistory.vertices.back().amplitude;
    history.gainReduction.feed (std::pow (10.0f, -6.0f / 20.0f));
    history.gainReduction.insert();
    page.tick();
    EXPECT_FALSE (page.pace.isResting());
    EXPECT_NE (page.grHistory.vertices.back().amplitude, resting) << "the value shows at that poll";

    // A moving history keeps the full rate until it stands still again.
    for (int t = 0; t < QNPollPace::emptyPollsBeforeRest + 1; ++t)
        page.tick();
    EXPECT_FALSE (page.pace.isResting()) << "the -6 dB point is still scrolling out";
    for (int t = 0; t < page.pointCount + QNPollPace::emptyPollsBeforeRest + 1; ++t)
        page.tick();
    EXPECT_TRUE (page.pace.isResting());
}

TEST_F (EffectsPage, CompressorSwitchesWriteOneAndZeroAndSetTheirSliders)
{
    write (QNGRow::fxCompAutoRelease, 1.0f);
    open (true);
    showPage (FXPageHeader::compressorPage);
    auto& page = comp();
    EXPECT_FALSE (page.releaseText->active) << "auto release at the start";
    EXPECT_FALSE (page.releaseKnob->isEnabled());

    struct Case
    {
        juce::Button* button;
        Row row;
    };
    const Case cases[] = { { page.softKneeSwitch.get(), QNGRow::fxCompSoftKnee },
                           { page.autoGainSwitch.get(), QNGRow::fxCompAutoGain },
                           { page.autoReleaseSwitch.get(), QNGRow::fxCompAutoRelease },
                           { page.detectorSwitch.get(), QNGRow::fxCompRMSDetection } };
    for (const auto& c : cases)
    {
        const bool wasOn = read (c.row) > 0.5f;
        mouse->click (centreOf (*c.button));
        EXPECT_FLOAT_EQ (read (c.row), wasOn ? 0.0f : 1.0f) << c.row;
        mouse->click (centreOf (*c.button));
        EXPECT_FLOAT_EQ (read (c.row), wasOn ? 1.0f : 0.0f) << c.row;
    }
    // Auto gain makes only the make-up text slider inactive; automation turns auto release off.
    mouse->click (centreOf (*page.autoGainSwitch));
    EXPECT_FALSE (page.makeupText->active);
    EXPECT_TRUE (page.makeupSlider->isEnabled());
    write (QNGRow::fxCompAutoRelease, -1.0f);
    refresh();
    uitest::drain();
    EXPECT_TRUE (page.releaseText->active);
    EXPECT_TRUE (page.releaseKnob->isEnabled());

    // Automation of a row reaches its controls and the curve at the next tick.
    write (QNGRow::fxCompAttackTime, 40.0f);
    write (QNGRow::fxCompThres, -30.0f);
    refresh();
    uitest::drain();
    EXPECT_NEAR (page.attackKnob->getValue(), 40.0, 1e-6);
    EXPECT_NEAR (page.attackText->getValue(), 40.0, 1e-6);
    EXPECT_NEAR (page.thresholdText->getValue(), -30.0, 1e-5);
    EXPECT_EQ (page.curvePanel->thresholdPosition.y, (int) page.curvePanel->dbToPixel ({ -30.0, -30.0 }).y);
}

//==============================================================================
TEST_F (EffectsPage, EqualiserPanelMapsFrequenciesAndGains)
{
    open();
    auto& panel = *eq().controlPanel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (120, 39, 1020, 205));
    EXPECT_EQ (panel.zeroDbY, 102);
    EXPECT_EQ ((int) std::round (panel.xOfFrequency (1000.0f)), 577);
    EXPECT_EQ ((int) std::round (panel.xOfFrequency (100.0f)), 243);
    EXPECT_EQ ((int) std::round (panel.xOfFrequency (20.0f)), 10);
    EXPECT_NEAR (panel.gainOfY (9.0f), 18.0f, 1e-4f);
    // Band 1 at its defaults: a peak of 0 dB at 1 kHz.
    EXPECT_EQ (panel.bandPoints[0].x, 577);
    EXPECT_NEAR (panel.bandPoints[0].y, 102.5, 0.5) << "0 dB lies half-way between rows 102 and 103";
    panel.updateSoloArea (0);
    EXPECT_EQ (panel.soloArea, juce::Rectangle<int> (507, 9, 140, 187));

    // A peak's curve reaches its gain at its centre although that lies between two points.
    write (QNGRow::fxEqGain1, 9.0f);
    write (QNGRow::fxEqFreq1, 1234.0f);
    panel.updatePoint (0);
    const auto& response = panel.bandPoints[0].response;
    EXPECT_NEAR (*std::max_element (response.begin(), response.end()), 9.0f, 0.01f);
    // Automation reaches the band row and the point at the next tick.
    write (QNGRow::fxEqFreq1, 100.0f);
    refresh();
    uitest::drain();
    EXPECT_NEAR (eq().freqSlider->getValue(), 100.0, 0.5);
    EXPECT_EQ (panel.bandPoints[0].x, 243);
    // The summed curve is the sum of the activated and enabled bands only.
    write (QNGRow::fxEqEnabled1, -1.0f);
    panel.updateFinalMagnitudeResponseCurve();
    EXPECT_NEAR (panel.summedCurve.getBounds().getHeight(), 0.0f, 0.01f) << "nothing on: the 0 dB line";
}

TEST_F (EffectsPage, EqualiserDragsTheBandPressedAndAddsBandsByDoubleClick)
{
    open (true);
    auto& page = eq();
    auto& panel = *page.controlPanel;
    auto inPanel = [&] (int x, int y) { return at (120 + x, 39 + y); };

    // Band 2 placed at 100 Hz and selected by hovering; a press on band 1
    // (no move before it) drags band 1.
    write (QNGRow::fxEqFreq1 + 1, 100.0f);
    write (QNGRow::fxEqFilterType1 + 1, 2.0f);
    write (QNGRow::fxEqEnabled1 + 1, 1.0f);
    write (QNGRow::fxEqActivated1 + 1, 1.0f);
    page.update();
    mouse->move (inPanel (243, 102));
    EXPECT_EQ (panel.selectedBand, 1);
    auto event = [&] (juce::Point<float> p, juce::Point<float> down) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel,
                                 &panel, juce::Time(), down, juce::Time(), 1, p != down);
    };
    const juce::Point<float> press (577.0f, 103.0f), to (577.0f, 63.0f);
    panel.mouseDown (event (press, press));
    EXPECT_EQ (panel.selectedBand, 0);
    panel.mouseDrag (event (to, press));
    panel.mouseUp (event (to, press));
    EXPECT_NEAR (read (QNGRow::fxEqFreq1), 1007.7f, 0.5f);
    EXPECT_NEAR (read (QNGRow::fxEqGain1), 7.60f, 0.01f);
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqQ1), 1.0f);
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqFreq1 + 1), 100.0f) << "the hovered band stays where it was";

    // A press beside every point writes nothing, to no band.
    std::vector<float> rows;
    const QNGRows::Range bandRows (QNGRow::fxEqFilterType1, QNGRow::fxEqEnabled8);
    for (Row r : bandRows)
        rows.push_back (read (r));
    mouse->press (inPanel (900, 40));
    mouse->drag (inPanel (900, 10));
    mouse->release (inPanel (900, 10));
    for (Row r : bandRows)
        EXPECT_EQ (read (r), rows[(size_t) (r - QNGRow::fxEqFilterType1)]) << r;

    // Ctrl drags Q: up to 40 within 32 pixels, down to 0.1 within 69.
    struct QCase
    {
        int dy;
        float q;
    };
    for (const auto& c : { QCase { -32, 40.0f }, QCase { 69, 0.1f } })
    {
        write (QNGRow::fxEqQ1, 1.0f);
        const auto p = inPanel (panel.bandPoints[0].x, panel.bandPoints[0].y);
        mouse->press (p, juce::ModifierKeys::ctrlModifier);
        mouse->drag (p + juce::Point<int> (0, c.dy), juce::ModifierKeys::ctrlModifier);
        mouse->release (p + juce::Point<int> (0, c.dy));
        EXPECT_NEAR (read (QNGRow::fxEqQ1), c.q, 0.001f) << c.dy;
    }

    // Double clicks add the lowest free band: a low cut at 100 Hz or below
    // while none is there, a peak otherwise.
    struct AddCase
    {
        int x, y;
        int band, type;
        float gain;
    };
    const AddCase adds[] = { { 200, 60, 2, 0, 0.0f }, { 200, 60, 3, 2, 8.1818f }, { 800, 150, 4, 2, -9.1444f } };
    for (const auto& a : adds)
    {
        mouse->doubleClick (inPanel (a.x, a.y));
        EXPECT_GT (read (QNGRow::fxEqActivated1 + a.band), 0.5f) << a.band;
        EXPECT_EQ ((int) read (QNGRow::fxEqFilterType1 + a.band), a.type) << a.band;
        EXPECT_NEAR (read (QNGRow::fxEqGain1 + a.band), a.gain, 0.001f) << a.band;
        EXPECT_FLOAT_EQ (read (QNGRow::fxEqQ1 + a.band), 1.0f);
        EXPECT_FLOAT_EQ (read (QNGRow::fxEqOrder1 + a.band), 2.0f);
        EXPECT_EQ (panel.selectedBand, a.band);
        // The rack built the band from the rows written before its activation.
        EXPECT_NEAR (rack().eq.bandFrequencies[(size_t) a.band].load(), read (QNGRow::fxEqFreq1 + a.band), 0.1f);
        EXPECT_EQ (rack().eq.bandTypes[(size_t) a.band].load(), a.type);
    }
    // With all eight bands there, a double click adds nothing.
    for (int b = 5; b < 8; ++b)
        write (QNGRow::fxEqActivated1 + b, 1.0f);
    page.update();
    const int selected = panel.selectedBand;
    mouse->doubleClick (inPanel (400, 100));
    EXPECT_EQ (panel.selectedBand, selected);
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqFreq1 + 7), list().getParam (QNGRow::fxEqFreq1 + 7)->defaultValue);
}

TEST_F (EffectsPage, DraggedPointsLandWhereTheButtonGoesUpBeforeTheirGesturesEnd)
{
    // The pointer's last move can reach the window only with the release: the
    // release is then the drag's last step, and the host hears its value
    // before the gesture ends.
    struct HostOrder : GestureLog
    {
        void audioProcessorParameterChanged (juce::AudioProcessor* p, int i, float v) override { heard[rowOf (p, i)] = v; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int i) override
        {
            GestureLog::audioProcessorParameterChangeGestureEnd (p, i);
            heardAtEnd[rowOf (p, i)] = heard[rowOf (p, i)];
        }
        std::map<QNGRow, float> heard, heardAtEnd;
    } host;
    open (true);
    processor->juce::AudioProcessor::addListener (&host);
    auto inPanel = [&] (int x, int y) { return at (120 + x, 39 + y); };

    struct Case
    {
        const char* name;
        int page;
        std::vector<Row> rows;
        juce::Point<int> press, partWay, releaseAt;
    };
    const Case cases[] = {
        { "compressor threshold", FXPageHeader::compressorPage, { Row::fxCompThres }, { 139, 64 }, { 139, 58 }, { 139, 49 } },
        { "equaliser band", FXPageHeader::equaliserPage, { Row::fxEqFreq1, Row::fxEqGain1 }, { 577, 103 }, { 577, 83 }, { 617, 63 } },
    };
    for (const auto& c : cases)
    {
        showPage (c.page);
        auto gesture = [&] (juce::Point<int> dragTo, juce::Point<int> releaseAt) {
            write (Row::fxCompThres, -18.0f);
            write (Row::fxCompRatio, 2.0f);
            write (Row::fxEqFreq1, list().getParam (Row::fxEqFreq1)->defaultValue);
            write (Row::fxEqGain1, 0.0f);
            refresh();
            eq().update();
            mouse->press (inPanel (c.press.x, c.press.y));
            mouse->drag (inPanel (dragTo.x, dragTo.y));
            mouse->release (inPanel (releaseAt.x, releaseAt.y));
            uitest::drain();
            std::vector<float> values;
            for (auto r : c.rows)
                values.push_back (read (r));
            return values;
        };
        const auto there = gesture (c.releaseAt, c.releaseAt);
        ASSERT_NE (gesture (c.partWay, c.partWay), there) << c.name;
        EXPECT_EQ (gesture (c.partWay, c.releaseAt), there) << c.name;
        for (auto r : c.rows)
        {
            ASSERT_EQ (host.heardAtEnd.count (r), 1u) << c.name << " " << r;
            EXPECT_EQ (host.heardAtEnd[r], host.heard[r]) << c.name << " " << r;
        }
    }
    processor->juce::AudioProcessor::removeListener (&host);
}

TEST_F (EffectsPage, EqualiserBandTypesFollowTheirRules)
{
    open();
    auto& page = eq();
    auto& popup = *page.filterTypePopup;
    // The buttons are pressed as a click would press them (the mouse's
    // routes are the drag tests' business): a synthetic click could be lost
    // to the window system's focus events of the tests before.
    auto press = [] (juce::Button& button) {
        button.triggerClick();
        uitest::drain();
    };
    auto choose = [&] (int type) {
        press (*page.filterTypeButton);
        ASSERT_TRUE (popup.isVisible());
        press (*popup.choices[type]);
        EXPECT_FALSE (popup.isVisible());
    };
    struct Case
    {
        int from;
        float gain;
        int order;
        int to;
        float gainAfter;
        int orderAfter;
    };
    const Case cases[] = {
        { 2, 5.0f, 2, 1, 6.0f, 2 },  // peak to low shelf: +6 dB
        { 2, 5.0f, 3, 4, 0.0f, 2 },  // peak to high cut: 0 dB, 12 dB per octave
        { 0, 0.0f, 4, 4, 0.0f, 4 },  // low cut to high cut keeps the slope
        { 1, -3.0f, 2, 2, -3.0f, 2 }, // low shelf to peak keeps the gain
    };
    for (const auto& c : cases)
    {
        write (QNGRow::fxEqFilterType1, (float) c.from);
        write (QNGRow::fxEqGain1, c.gain);
        write (QNGRow::fxEqOrder1, (float) c.order);
        page.update();
        choose (c.to);
        EXPECT_EQ ((int) read (QNGRow::fxEqFilterType1), c.to) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ (read (QNGRow::fxEqGain1), c.gainAfter) << c.from << " to " << c.to;
        EXPECT_EQ ((int) read (QNGRow::fxEqOrder1), c.orderAfter) << c.from << " to " << c.to;
        EXPECT_EQ (rack().eq.bandTypes[0].load(), c.to) << "the band is rebuilt";
        const bool cut = c.to == 0 || c.to == 4;
        EXPECT_EQ (page.slopeBox->isVisible(), cut);
        EXPECT_EQ (page.gainSlider->isVisible(), ! cut);
        if (cut)
        {
            EXPECT_EQ (page.slopeBox->getText(), juce::String (6 * c.orderAfter) + " dB/oct");
        }
    }
    // The row of the type the band has writes nothing.
    write (QNGRow::fxEqGain1, -4.0f);
    page.update();
    choose (2);
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqGain1), -4.0f);

    // A cut of order 1 has no Q.
    choose (0);
    page.slopeBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) read (QNGRow::fxEqOrder1), 1);
    EXPECT_FALSE (page.qSlider->active);
    choose (2);
    EXPECT_TRUE (page.qSlider->active);

    // Switching a band off writes -1; solo silences the gain slider.
    press (*page.enableButton);
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqEnabled1), -1.0f);
    press (*page.soloButton);
    EXPECT_EQ (rack().eq.soloIndex.load(), 0);
    EXPECT_FALSE (page.gainSlider->active);
    press (*page.soloButton);
    EXPECT_EQ (rack().eq.soloIndex.load(), -1);
    EXPECT_TRUE (page.gainSlider->active);
    EXPECT_EQ (page.bandLabel->getText(), "Q1");
    EXPECT_EQ (page.bandLabel->findColour (juce::Label::textColourId), juce::Colour (0xffecb400));

    // Removing the only band writes -1 and leaves the row without a band.
    press (*page.removeButton);
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqActivated1), -1.0f);
    EXPECT_EQ (page.controlPanel->selectedBand, -1);
    EXPECT_FALSE (page.freqSlider->active);
    EXPECT_FALSE (page.enableButton->isEnabled());
    EXPECT_TRUE (page.freqSlider->paramIndex.isNone());
}

TEST_F (EffectsPage, EqualiserRunsOnlyWhileShownAndOnAndEmptiesItsFeedsWhenItStops)
{
    open (true);
    auto& page = eq();
    auto& equaliser = rack().eq;
    EXPECT_FALSE (page.isLive()) << "the equaliser is off";
    write (QNGRow::fxEqToggle, 0.5f);
    refresh();
    uitest::drain();
    EXPECT_FALSE (page.isLive()) << "exactly 0.5 is off";
    write (QNGRow::fxEqToggle, 0.0f);
    refresh();
    uitest::drain();

    mouse->click (centreOf (*page.header->pageSwitch));
    EXPECT_FLOAT_EQ (read (QNGRow::fxEqToggle), 1.0f);
    EXPECT_TRUE (page.isLive());
    EXPECT_TRUE (equaliser.historyEnabled.load());

    // A level in the ring reaches the meter; a spectrum frame clears noSpectrum.
    equaliser.leftLevels.feed (0.5f);
    equaliser.leftLevels.insert();
    equaliser.rightLevels.feed (0.25f);
    equaliser.rightLevels.insert();
    // The meter shows what arrived at the page's next frame tick.
    page.tickCounter = 0;
    for (int t = 1; t < QNEQUIV1::ticksPerFrame; ++t)
    {
        page.tick();
        EXPECT_FLOAT_EQ (page.outputMeter->leftLevel, -60.0f) << "tick " << t;
    }
    page.tick();
    EXPECT_NEAR (page.outputMeter->leftLevel, -6.02f, 0.01f);
    EXPECT_NEAR (page.outputMeter->rightLevel, -12.04f, 0.01f);

    // Off by its switch: the spectra lie flat, the meter at the floor, the rings empty.
    equaliser.leftLevels.feed (0.5f);
    equaliser.leftLevels.insert();
    mouse->click (centreOf (*page.header->pageSwitch));
    EXPECT_FALSE (page.isLive());
    EXPECT_FALSE (equaliser.historyEnabled.load());
    EXPECT_TRUE (page.noSpectrum);
    EXPECT_EQ (page.inputSpectrum[100].amplitude, page.floorAmplitude());
    EXPECT_FLOAT_EQ (page.outputMeter->leftLevel, -60.0f);
    EXPECT_EQ (equaliser.leftLevels.getSize(), 0);

    // Live again, then hidden behind another editor page: stopped.
    mouse->click (centreOf (*page.header->pageSwitch));
    EXPECT_TRUE (page.isLive());
    expectStopsBehindAnotherEditorPage (page, equaliser.historyEnabled);

    // The type popup closes on a press beside it, not on one inside it.
    mouse->click (centreOf (*page.filterTypeButton));
    ASSERT_TRUE (page.filterTypePopup->isVisible());
    EXPECT_EQ (page.filterTypePopup->getBounds(), juce::Rectangle<int> (429, 218, 254, 26));
    page.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 500.0f, 230.0f }, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &page, &page,
                                      juce::Time(), { 500.0f, 230.0f }, juce::Time(), 1, false));
    EXPECT_TRUE (page.filterTypePopup->isVisible());
    mouse->click (at (300, 20));
    EXPECT_FALSE (page.filterTypePopup->isVisible());
}

} // namespace
