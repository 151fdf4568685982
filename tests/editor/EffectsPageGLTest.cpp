#include "CurveAreas.h"
#include "CurveLayerFrame.h"
#include "CurveLines.h"
#include "GLKeptFrame.h"
#include "PluginProcessor.h"
#include "QNCompUIV2.h"
#include "QNEQUIV2.h"
#include "QNFXPanelV2.h"
#include "QNFxModuleV1.h"
#include "QNImageControl.h"
#include "support/FrameBufferPixels.h"
#include "TempRoot.h"
#include "support/TestClock.h"
#include "ui/UiTestSupport.h"

#include <BinaryDataCommon.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The effects page in OpenGL on the display (Mesa's software renderer under
// Xvfb): the hand-over of the context, taken away at the awkward moments
// (while the render thread still makes it, and before its first frame could
// take the message thread's lock), and what the page programs draw, read back
// from a frame buffer of the page's size on the render thread.

using namespace juce::gl;

namespace
{
constexpr int pageWidth = 1248, pageHeight = 288;

/** The rows of a drawing that hold a lit pixel, as page rows (0 at the top). */
struct LitRows
{
    int first = -1, last = -1, pixels = 0;
};

class EffectsPageGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->waitForLoad();
        const auto area = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1100, BinaryDataCommon::temp_binary_data_1100Size);
        wrapper = std::make_unique<FXPanelWrapped> (area, processor.get(), &processor->getParameterList());
        wrapper->addToDesktop (0);
        wrapper->setVisible (true);
    }

    void TearDown() override
    {
        creation.signal(); // never leave the render thread held
        if (wrapper != nullptr)
            wrapper->removeFromDesktop();
        wrapper.reset();
        processor.reset();
    }

    QNFXPanelV1& frame() { return *wrapper->fxPanel; }

    /** The page gives up on a context that makes no progress for a second;
        on a loaded machine (software rendering, sanitizers) that can happen:
        the test attaches again until one minute has passed. */
    bool waitForContext()
    {
        frame().enableOpenGL();
        return uitest::pumpUntil ([this] {
            if (frame().openGLContext.getTargetComponent() == nullptr)
                frame().enableOpenGL();
            return frame().hasContext();
        }, 60000);
    }

    /** Runs draw on the render thread into a cleared frame buffer of the page's
        size and returns the page rows it lit. */
    LitRows drawn (std::function<void()> draw)
    {
        const auto rgba = pixels (std::move (draw));
        LitRows rows;
        for (int row = 0; row < pageHeight && ! rgba.empty(); ++row)
            for (int x = 0; x < pageWidth; ++x)
            {
                const auto* p = &rgba[(size_t) ((row * pageWidth + x) * 4)];
                if (p[0] + p[1] + p[2] + p[3] == 0)
                    continue;
                rows.first = rows.first < 0 ? row : rows.first;
                rows.last = row;
                ++rows.pixels;
            }
        return rows;
    }

    /** Runs draw on the render thread into a cleared frame buffer of the page's
        size and returns its pixels (RGBA, rows from the top). */
    std::vector<juce::uint8> pixels (std::function<void()> draw)
    {
        std::atomic<bool> done { false };
        std::vector<juce::uint8> rows;
        frame().openGLContext.executeOnGLThread (
            [&] (juce::OpenGLContext& c) {
                rows = frameBufferPixels (c, pageWidth, pageHeight, juce::Colours::transparentBlack, draw);
                done = true;
            },
            false);
        uitest::pumpUntil ([&] { return done.load(); }, 20000);
        return rows;
    }

    /** Holds the next context's creation after its first step until `creation` is signalled. */
    void holdCreation()
    {
        creationReached = false;
        creation.reset();
        frame().whileCreating = [this] {
            creationReached = true;
            creation.wait (60000);
        };
    }

    /** Waits without handling messages (the render thread makes the context
        without the message thread; its first frame then waits for it). */
    static bool waitWithoutMessages (const std::function<bool()>& condition)
    {
        const testclock::Deadline end (60000);
        while (! condition())
        {
            if (end.passed())
                return false;
            juce::Thread::sleep (1);
        }
        return true;
    }

    std::unique_ptr<OrvoAudioProcessor> processor;
    std::unique_ptr<FXPanelWrapped> wrapper;
    std::atomic<bool> creationReached { false };
    juce::WaitableEvent creation { true };
};

TEST_F (EffectsPageGL, MarksThePagesOnlyOnceTheContextExistsAndDetachesBeforeThePagesGo)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    EXPECT_TRUE (frame().glEnabled.load());
    for (auto* page : frame().pages)
        EXPECT_TRUE (page->glInitialised.load());
    frame().disableOpenGL();
    EXPECT_EQ (frame().openGLContext.getTargetComponent(), nullptr);
    for (auto* page : frame().pages)
        EXPECT_FALSE (page->glInitialised.load()) << "the pages paint in software again";

    // Taken down while attached, and right after an attach that has not
    // created its context yet: the frame detaches before any page goes.
    frame().enableOpenGL();
    wrapper->removeFromDesktop();
    wrapper.reset();
    const auto area = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1100, BinaryDataCommon::temp_binary_data_1100Size);
    wrapper = std::make_unique<FXPanelWrapped> (area, processor.get(), &processor->getParameterList());
    wrapper->addToDesktop (0);
    wrapper->setVisible (true);
    ASSERT_TRUE (waitForContext());
    wrapper->removeFromDesktop();
    wrapper.reset();
}

// Detached right after its creation, while the first frame waits for the
// message thread (which is busy detaching), and in the middle of its
// creation (as when the window closes then): either way the context is
// closed in itself, and the next attachment draws.
TEST_F (EffectsPageGL, ADetachmentBeforeTheFirstFrameClosesTheContextInItself)
{
    frame().enableOpenGL();
    ASSERT_TRUE (waitWithoutMessages ([this] { return frame().hasContext(); })) << "no OpenGL context on the display";
    frame().disableOpenGL();
    EXPECT_EQ (frame().openGLContext.getTargetComponent(), nullptr);
    EXPECT_TRUE (frame().closedInItsContext.load()) << "created, its first frame abandoned";

    holdCreation();
    frame().enableOpenGL();
    ASSERT_TRUE (waitWithoutMessages ([this] { return creationReached.load(); }));
    // The detachment waits for the creation: let it go once the message
    // thread is on its way into the detachment.
    std::atomic<bool> detaching { false };
    std::thread releaser ([&] {
        while (! detaching.load())
            juce::Thread::sleep (1);
        juce::Thread::sleep (50);
        creation.signal();
    });
    detaching = true;
    frame().disableOpenGL();
    releaser.join();
    EXPECT_TRUE (frame().closedInItsContext.load()) << "detached while being made";
    frame().whileCreating = nullptr;

    frame().enableOpenGL();
    EXPECT_TRUE (uitest::pumpUntil ([this] { return frame().framesDrawn.load() > 0; }, 60000));
    frame().disableOpenGL();
    EXPECT_TRUE (frame().closedInItsContext.load()) << "after frames";
}

// The wait for the first frame gives up while the render thread is still
// making the context (a busy software renderer): the frame stays attached
// and paints in software until the context is made, then draws in it.
TEST_F (EffectsPageGL, GivingUpWhileTheContextIsMadeLetsItFinish)
{
    holdCreation();
    frame().enableOpenGL();
    ASSERT_TRUE (waitWithoutMessages ([this] { return creationReached.load(); })) << "no OpenGL context on the display";
    frame().contextDidNotArrive();
    EXPECT_EQ (frame().openGLContext.getTargetComponent(), &frame()) << "never detached half made";
    EXPECT_FALSE (frame().hasContext());
    EXPECT_FALSE (frame().glEnabled.load()) << "the pages paint their backgrounds meanwhile";
    for (auto* page : frame().pages)
        EXPECT_FALSE (page->glInitialised.load());

    creation.signal();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return frame().framesDrawn.load() > 0; }, 60000));
    EXPECT_TRUE (frame().hasContext());
    EXPECT_TRUE (frame().glEnabled.load());
    frame().contextDidNotArrive(); // a frame came: nothing to give up
    EXPECT_EQ (frame().openGLContext.getTargetComponent(), &frame());

    frame().disableOpenGL();
    frame().whileCreating = nullptr;
    EXPECT_TRUE (frame().closedInItsContext.load());
}

// The curves' lines as ribbons: a flat line lights its own rows and half a
// pixel past each edge, at full strength at its centre; nothing at or under
// its floor; a zigzag of the equaliser's jagged spectra keeps its mitred
// edges within the ribbon's reach of the points.
TEST_F (EffectsPageGL, CurveLinesLightTheirWidthAndHalfAPixelBeyond)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    const float white[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    struct Case
    {
        float width, floor;
        std::vector<float> rows;
        int firstLit, lastLit; // page rows (0 at the top) of the ribbon
        bool flat;             // then exactly those rows, full strength on the line
    };
    // Frame row 100.5 from the bottom is the centre of page row 187. The
    // zigzag's mitres reach at most twice the half width past its points.
    const std::vector<float> flat (50, 100.5f);
    const Case cases[] = { { 2.0f, 0.0f, flat, 186, 188, true },
                           { 1.0f, 0.0f, flat, 187, 187, true },
                           { 2.0f, 100.0f, flat, 186, 187, true },
                           { 1.0f, 0.0f, { 100.5f, 140.5f, 100.5f, 140.5f, 100.5f, 140.5f }, 287 - 142, 287 - 98, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        SCOPED_TRACE (c.floor);
        const auto drawnLine = pixels ([&] {
            CurveLines lines;
            ASSERT_TRUE (lines.build (frame().openGLContext));
            CurveLines::Line line;
            line.rows = c.rows.data();
            line.n = (int) c.rows.size();
            line.firstX = 100.0f;
            line.lastX = 100.0f + 2.0f * (float) (line.n - 1);
            line.width = c.width;
            line.floorRow = c.floor;
            line.colour = white;
            lines.draw (line, { pageWidth, pageHeight }, 0.0f);
            lines.release();
        });
        ASSERT_EQ (drawnLine.size(), (size_t) (pageWidth * pageHeight * 4));
        int first = -1, last = -1, strongest = 0;
        for (int y = 0; y < pageHeight; ++y)
            for (int x = 0; x < pageWidth; ++x)
                if (const int alpha = drawnLine[(size_t) ((y * pageWidth + x) * 4 + 3)]; alpha > 0)
                {
                    EXPECT_TRUE (x >= 98 && x <= 102 + 2 * ((int) c.rows.size() - 1)) << x;
                    first = first < 0 ? y : first;
                    last = y;
                    if (y == 187 && x == 110)
                        strongest = alpha;
                }
        EXPECT_GE (first, c.firstLit);
        EXPECT_LE (last, c.lastLit);
        if (c.flat)
        {
            EXPECT_EQ (first, c.firstLit);
            EXPECT_EQ (last, c.lastLit);
            EXPECT_EQ (strongest, 255) << "full strength on the line";
        }
    }
}

// Points on the straight line between their neighbours add no bend: a slope
// through 60 points draws what its two ends draw; a bend of one row at one
// point is kept, and the line lights the rows above the slope there.
TEST_F (EffectsPageGL, CurveLinesLeaveOutOnlyPointsOnTheStraightLine)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    const float white[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    auto draw = [&] (const std::vector<float>& rows) {
        return pixels ([&] {
            CurveLines lines;
            ASSERT_TRUE (lines.build (frame().openGLContext));
            CurveLines::Line line;
            line.rows = rows.data();
            line.n = (int) rows.size();
            line.firstX = 100.0f;
            line.lastX = 218.0f;
            line.width = 2.0f;
            line.colour = white;
            lines.draw (line, { pageWidth, pageHeight }, 0.0f);
            lines.release();
        });
    };
    std::vector<float> slope (60);
    for (size_t k = 0; k < slope.size(); ++k)
        slope[k] = 100.5f + 0.37f * (float) k;
    const auto ends = draw ({ slope.front(), slope.back() });
    ASSERT_EQ (ends.size(), (size_t) (pageWidth * pageHeight * 4));
    EXPECT_EQ (draw (slope), ends) << "the points between the ends left out";

    auto bent = slope;
    bent[30] += 1.0f; // column 160, frame row 112.6 (the slope 111.6): page row 174 lit only with the bend
    const auto withBend = draw (bent);
    auto alphaAt = [] (const std::vector<juce::uint8>& p, int x, int y) { return p[(size_t) ((y * pageWidth + x) * 4 + 3)]; };
    EXPECT_GT (alphaAt (withBend, 160, 174), alphaAt (ends, 160, 174)) << "the bend kept";
}

// How many points a run of the areas spans changes which rows the areas
// compare with the curves, not what they draw (but for rounding): from runs
// of one point to one run longer than the curves, with a last run shorter
// than the others.
TEST_F (EffectsPageGL, CurveAreasDrawTheSameWhateverTheirRunsSpan)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    const float grey[4] { 0.8f, 0.8f, 0.8f, 0.3f };
    const float blue[4] { 0.2f, 0.6f, 1.0f, 0.5f };
    const int n = 301;
    std::vector<float> first (n), second (n);
    for (int k = 0; k < n; ++k)
    {
        first[(size_t) k] = 150.0f + 60.0f * std::sin (0.3f * (float) k) * std::exp (-0.006f * (float) k);
        second[(size_t) k] = 0.8f * first[(size_t) k] + 20.0f;
    }
    auto draw = [&] (int pointsPerRun) {
        return pixels ([&] {
            CurveAreas areas;
            ASSERT_TRUE (areas.build (frame().openGLContext));
            CurveAreas::Curves c;
            c.first = first.data();
            c.second = second.data();
            c.n = n;
            c.firstX = 100.0f;
            c.lastX = 100.0f + 2.004f * (float) (n - 1);
            c.floorRow = 110.0f;
            c.topRow = 200.0f;
            c.firstColour = grey;
            c.secondColour = blue;
            c.pointsPerRun = pointsPerRun;
            areas.draw (c, { pageWidth, pageHeight }, 0.0f);
            areas.release();
        });
    };
    const auto reference = draw (CurveAreas::defaultPointsPerRun);
    ASSERT_EQ (reference.size(), (size_t) (pageWidth * pageHeight * 4));
    int lit = 0;
    for (size_t p = 3; p < reference.size(); p += 4)
        lit += reference[p] > 0 ? 1 : 0;
    EXPECT_GT (lit, 20000);
    for (const int run : { 1, 7, 64, 1000 })
    {
        SCOPED_TRACE (run);
        const auto drawn = draw (run);
        ASSERT_EQ (drawn.size(), reference.size());
        int largest = 0, differing = 0;
        for (size_t p = 0; p < drawn.size(); ++p)
        {
            const int d = std::abs ((int) drawn[p] - (int) reference[p]);
            largest = std::max (largest, d);
            differing += d > 0 ? 1 : 0;
        }
        // Rounding only: where one colour stands for both areas, and where a
        // run's own texture coordinates give the curves' heights at an edge.
        EXPECT_LE (largest, 2);
        EXPECT_LT (differing, lit / 100);
    }
}

TEST_F (EffectsPageGL, SpectraDrawInsideTheirAreaAndSilenceDrawsNothing)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    auto& page = *dynamic_cast<QNEQUIV1*> (frame().getPage (FXPageHeader::equaliserPage));
    EXPECT_EQ (page.fragYLimits[0], 52);
    EXPECT_EQ (page.fragYLimits[1], 239);
    auto spectrumAt = [&] (float amplitude) {
        for (int i = 0; i < page.numSpectrumPoints; ++i)
        {
            page.inputSpectrum[(size_t) i].amplitude = amplitude;
            page.outputSpectrum[(size_t) i].amplitude = amplitude;
        }
        page.noSpectrum = false;
        page.publishSpectra();
        return drawn ([&] { page.renderGL (frame().openGLContext, 1.0f); });
    };
    const float length = (float) page.fftLength;

    EXPECT_EQ (spectrumAt (0.0f).pixels, 0) << "a zero magnitude draws nothing";
    EXPECT_EQ (spectrumAt (length * 1.0e-5f).pixels, 0) << "-100 dB lies under the area";

    const auto half = spectrumAt (length * 0.0316f); // -30 dB: two thirds up
    EXPECT_NEAR (half.first, 48 + 187 / 3, 2);
    EXPECT_EQ (half.last, 235) << "the area's fill ends on the row below it";
    const auto loud = spectrumAt (length * 4.0f); // +12 dB
    EXPECT_LT (loud.first, 48) << "nothing clips the top";
    EXPECT_EQ (loud.last, 235);

    page.flattenSpectra();
    EXPECT_EQ (drawn ([&] { page.renderGL (frame().openGLContext, 1.0f); }).pixels, 0) << "flat: noSpectrum";
}

TEST_F (EffectsPageGL, WaveLayersDrawFromTheTopEdgeAtZeroDecibels)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    auto& page = *dynamic_cast<QNCompUIV1*> (frame().getPage (FXPageHeader::compressorPage));
    auto layersAt = [&] (float level, float gr) {
        for (int i = 0; i < page.pointCount; ++i)
            page.scrollHistories (gr, level, level);
        page.skipRender = false;
        page.publish();
        return drawn ([&] { page.renderOverBackground (1.0f); });
    };
    const auto top = layersAt (0.0f, 0.0f);
    EXPECT_NEAR (top.first, 48, 1);
    EXPECT_EQ (top.last, 235);
    EXPECT_EQ (layersAt (-61.0f, -61.0f).pixels, 0) << "the floor is under the area";
    const auto above = layersAt (6.0f, 0.0f);
    EXPECT_NEAR (above.first, 48 - 187 / 10, 2) << "+6 dB a tenth of the area above it";
    page.clearHistory();
    EXPECT_EQ (drawn ([&] { page.renderOverBackground (1.0f); }).pixels, 0) << "nothing until the next tick";
}

// The compressor's and the equaliser's live layers are drawn apart, over
// their page's picture, and the frame gets their area in one copy in place
// of its copy of the picture there: with flat curves at -30 dB, the frame
// is the picture to the pixel everywhere but on and under the curves, and
// the areas under the curves are lighter than the picture.
TEST_F (EffectsPageGL, LiveAreasDrawnApartLeaveThePictureAroundTheirLayers)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    auto& comp = *dynamic_cast<QNCompUIV1*> (frame().getPage (FXPageHeader::compressorPage));
    auto& eq = *dynamic_cast<QNEQUIV1*> (frame().getPage (FXPageHeader::equaliserPage));
    struct Case
    {
        int page;
        GLSubComponent* view;
        juce::Rectangle<int> curves; // columns of the curves, rows from the curve to the area's bottom
    };
    const Case cases[] = { { FXPageHeader::compressorPage, &comp, { 318, 48 + 187 / 2, 660, 187 - 187 / 2 } },
                           { FXPageHeader::equaliserPage, &eq, { 129, 48 + 187 / 3, 1002, 187 - 187 / 3 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        processor->getParameterList().fxModule->currentFxPage = c.page;
        if (c.view == &comp)
        {
            for (int i = 0; i < comp.pointCount; ++i)
                comp.scrollHistories (-61.0f, -30.0f, -30.0f);
            comp.skipRender = false;
            comp.publish();
        }
        else
        {
            for (int i = 0; i < eq.numSpectrumPoints; ++i)
            {
                eq.inputSpectrum[(size_t) i].amplitude = (float) eq.fftLength * 0.0316f;
                eq.outputSpectrum[(size_t) i].amplitude = (float) eq.fftLength * 0.0316f;
            }
            eq.noSpectrum = false;
            eq.publishSpectra();
        }
        const auto picture = pixels ([&] { c.view->overlayTexture ({ pageWidth, pageHeight }, false); });
        const auto drawnFrame = pixels ([&] { frame().renderOpenGL(); });
        ASSERT_EQ (picture.size(), (size_t) (pageWidth * pageHeight * 4));
        ASSERT_EQ (drawnFrame.size(), picture.size());
        EXPECT_TRUE (c.view->hostLayer.isValid()) << "the frame left the area to the page";

        const auto owned = c.view->ownedArea();
        int movedOutside = 0, lighterUnder = 0, under = 0;
        for (int y = 0; y < pageHeight; ++y)
            for (int x = 0; x < pageWidth; ++x)
            {
                const auto* p = &picture[(size_t) ((y * pageWidth + x) * 4)];
                const auto* f = &drawnFrame[(size_t) ((y * pageWidth + x) * 4)];
                const bool near = x >= c.curves.getX() - 2 && x < c.curves.getRight() + 2 && y >= c.curves.getY() - 3 && y <= c.curves.getBottom();
                if (! near || ! owned.contains (x, y))
                    movedOutside += (p[0] != f[0] || p[1] != f[1] || p[2] != f[2]) ? 1 : 0;
                else if (y >= c.curves.getY() + 3 && y < c.curves.getBottom() && x >= c.curves.getX() && x < c.curves.getRight())
                {
                    ++under;
                    lighterUnder += f[0] + f[1] + f[2] > p[0] + p[1] + p[2] ? 1 : 0;
                }
            }
        EXPECT_EQ (movedOutside, 0) << "pixels off the curves and their areas differ from the picture";
        EXPECT_GT (under, 0);
        EXPECT_EQ (lighterUnder, under) << "the areas under the curves are lighter than the picture";
    }
}
// On a frame that keeps its pixels the live area is copied again only in
// the parts the host names and in the rows the curves reach, in this frame
// or the last: after a tall curve a low one leaves nothing of the tall one
// behind, and rows above both keep what the frame held.
TEST_F (EffectsPageGL, KeptLiveAreaCopiesTheRowsTheCurvesReachNowAndInTheLastFrame)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    auto& context = frame().openGLContext;
    CurveLayerFrame layers;
    const juce::Rectangle<int> area (100, 0, 600, 236);
    const float fill[] = { 1.0f, 1.0f, 1.0f, 0.5f }, line[] = { 0.2f, 1.0f, 0.2f, 1.0f };
    const auto tall = (float) (pageHeight - 60), low = (float) (pageHeight - 200);
    auto layerFrame = [&] (float row, bool kept, juce::RectangleList<int> redraw) {
        layers.begin (context, { area, pageWidth, pageHeight, kept, redraw }, true,
                      [] {
                          glClearColor (0.1f, 0.2f, 0.3f, 1.0f);
                          glClear (GL_COLOR_BUFFER_BIT);
                      },
                      {});
        layers.firstRows.assign (64, row);
        layers.secondRows.assign (64, row - 10.0f);
        layers.drawAreas (120.0f, 680.0f, (float) (pageHeight - 235), fill, fill);
        layers.drawLine (layers.firstRows, 2.0f, line);
        layers.end (context);
    };
    const auto lowAlone = pixels ([&] {
        ASSERT_TRUE (layers.build (context));
        layerFrame (low, false, {});
    });
    const auto tallThenLow = pixels ([&] {
        layerFrame (tall, false, {});
        layerFrame (low, true, {});
    });
    // A marker over the whole frame, then a low curve after a low one, the
    // host naming the area's top ten rows.
    const auto marked = pixels ([&] {
        layerFrame (low, false, {});
        glClearColor (1.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        layerFrame (low, true, juce::RectangleList<int> (area.withHeight (10)));
        layers.release();
    });
    ASSERT_EQ (lowAlone.size(), (size_t) (pageWidth * pageHeight * 4));
    EXPECT_TRUE (tallThenLow == lowAlone) << "the tall curve left pixels behind";
    ASSERT_EQ (marked.size(), lowAlone.size());
    auto at = [] (const std::vector<juce::uint8>& p, int x, int y) {
        const auto* q = &p[(size_t) ((y * pageWidth + x) * 4)];
        return juce::Colour (q[0], q[1], q[2], q[3]);
    };
    const auto marker = juce::Colour ((juce::uint8) 255, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 255);
    EXPECT_EQ (at (marked, 300, 5), at (lowAlone, 300, 5)) << "a part the host names";
    EXPECT_EQ (at (marked, 300, 150), marker) << "over the curves' reach";
    for (int y : { 200, 230 })
        EXPECT_EQ (at (marked, 300, y), at (lowAlone, 300, y)) << y;
    EXPECT_EQ (at (marked, 50, 230), marker) << "outside the area";
}

// Which parts of the window's frame are drawn again, with a frame buffer
// standing in for the window's: the whole frame until the probe has told
// that the buffer keeps its pixels and whenever the picture, the size or the
// controls change (and every fullEvery frames), else only the controls'
// rectangles; a buffer that loses its pixels between frames gets the whole
// frame every time, and so does one whose probe pixel lies under a control.
TEST_F (EffectsPageGL, KeptFrameDrawsOnlyUnderTheControlsOnceTheBufferKeepsItsPixels)
{
    ASSERT_TRUE (waitForContext()) << "no OpenGL context on the display";
    const juce::Point<int> size (pageWidth, pageHeight);
    const juce::RectangleList<int> controls (juce::Rectangle<int> (10, 10, 40, 20)), moved (juce::Rectangle<int> (12, 10, 40, 20));
    const juce::RectangleList<int> overProbe (juce::Rectangle<int> (0, pageHeight - 20, 40, 20));
    const std::vector<juce::uint64> picture { 1 }, otherPicture { 2 };
    enum Region
    {
        whole,
        underControls
    };
    struct Step
    {
        const std::vector<juce::uint64>* key;
        const juce::RectangleList<int>* controls; // null: not known this frame
        Region expected;
    };
    struct Case
    {
        const char* name;
        bool keepsPixels;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "kept",
          true,
          { { &picture, &controls, whole }, // the probe is set
            { &picture, nullptr, whole },   // read, and the probe pixel drawn back
            { &picture, nullptr, underControls },
            { &picture, &controls, underControls },
            { &otherPicture, nullptr, whole },
            { &otherPicture, nullptr, underControls },
            { &otherPicture, &moved, whole },
            { &otherPicture, &moved, underControls } } },
        { "lost between frames", false, { { &picture, &controls, whole }, { &picture, &controls, whole }, { &picture, &controls, whole } } },
        { "probe under a control", true, { { &picture, &overProbe, whole }, { &picture, &overProbe, whole }, { &picture, &overProbe, whole } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Region> got;
        pixels ([&] {
            GLKeptFrame kept;
            for (const auto& step : c.steps)
            {
                if (! c.keepsPixels)
                {
                    glClearColor (0.2f, 0.3f, 0.4f, 1.0f);
                    glClear (GL_COLOR_BUFFER_BIT);
                }
                const auto region = kept.begin (size, *step.key, step.controls);
                got.push_back (region.getBounds() == juce::Rectangle<int> (0, 0, size.x, size.y) ? whole : underControls);
                if (got.back() == underControls)
                {
                    EXPECT_EQ (region.getBounds(), step.controls != nullptr ? step.controls->getBounds() : controls.getBounds());
                }
                kept.end();
            }
            EXPECT_EQ (kept.isKept(), c.keepsPixels && c.steps.front().controls != &overProbe);
        });
        ASSERT_EQ (got.size(), c.steps.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ (got[i], c.steps[i].expected) << "frame " << i;
    }
    // The whole frame again every fullEvery frames.
    int wholeFrames = 0;
    pixels ([&] {
        GLKeptFrame kept;
        for (int i = 0; i < 2 + 2 * GLKeptFrame::fullEvery; ++i)
        {
            wholeFrames += kept.begin (size, picture, &controls).getBounds().getWidth() == size.x ? 1 : 0;
            kept.end();
        }
    });
    EXPECT_EQ (wholeFrames, 2 + 2);
}
} // namespace
