/*
 * Draws the string ruler beside a scrolling note grid and keeps that grid as wide as the riff and
 * in view during playback. The riffer's step count sets the grid's width in resizeGrid; its
 * sounding step, or the selection when stopped, gives followTarget an x, and scrollFor turns that
 * into a view position for followPlayback. The viewport shows the grid but does not own it, which
 * fixes the order of teardown.
 */
#include "QNRiffViewerV2.h"

#include "QNLookAndFeelV1.h"
#include "QNRiffPageArt.h"
#include "QNUtility.h"

QNRiffViewerV2::QNRiffViewerV2 (juce::ChangeListener* page, QNRiffer& r, QNRiffAuditionOut& audition,
                                QNRiffGridHost& host, const bool& autoScroll)
    : dotImage (QNRiffPageArt::image (QNRiffPageArt::rulerDot)),
      riffer (r),
      autoScrollOn (autoScroll)
{
    addAndMakeVisible (viewport);
    viewport.setLookAndFeel (&QNLookAndFeelV1::getDefault());
    viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3c3c3c));
    viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff3c3c3c));
    viewport.setScrollBarsShown (false, true);

    // The grid subscribes the page to its change messages itself.
    riffMap = std::make_unique<QNRiffMapV2> (page, riffer, audition, host, &viewport);
    riffMap->updatePopupMenu();
    // The false leaves ownership with riffMap; with true the viewport would delete the grid as
    // well.
    viewport.setViewedComponent (riffMap.get(), false);
    riffMap->setWantsKeyboardFocus (true);

    // Calls resized() and through it resizeGrid(), which uses riffMap, so the grid has to exist by
    // now.
    setSize (viewerWidth, viewerHeight);

    riffMap->clearSelection();
    riffMap->repaint();
    resizeGrid();
}

QNRiffViewerV2::~QNRiffViewerV2()
{
    // The viewport lets go of the grid before the grid is deleted, so it holds no pointer to a
    // dead component.
    viewport.setViewedComponent (nullptr, false);
    riffMap.reset();
    viewport.setLookAndFeel (nullptr);
}

int QNRiffViewerV2::gridWidthFor (int steps) noexcept
{
    const int width = stepWidth * juce::jmax (0, steps);
    // 32 steps make 1088, which is not above the viewport's width and stays 1088; 33 steps make
    // 1122 + 1 = 1123.
    return width > viewportWidth ? width + 1 : viewportWidth;
}

void QNRiffViewerV2::resizeGrid()
{
    riffMap->setSize (gridWidthFor (riffer.totalSteps.load()),
                      juce::jmax (0, viewport.getHeight() - viewport.getScrollBarThickness()));
}

int QNRiffViewerV2::followTarget() const
{
    if (riffer.playing.load())
    {
        const int steps = riffer.totalSteps.load();
        const int step = riffer.soundingStep.load();
        // The remainder folds a step beyond the riff's end back into it: step 35 of 32 becomes 3,
        // at x = 102. It also needs steps above 0, which is tested first.
        return steps > 0 && step >= 0 ? stepWidth * (step % steps) : 0;
    }
    const auto selected = riffMap->getSelectedNotes();
    return selected.empty() ? 0 : stepWidth * selected.front()->begin;
}

int QNRiffViewerV2::scrollFor (int x, int v, int w, int gridWidth) noexcept
{
    // Too near the right edge or past it. With w = 1088, v = 0 and a grid of 2177, x = 1060 leaves
    // 28 pixels; 1117 remain to the grid's end, at least 584, so x is centred at view 516. Close
    // to the grid's end the view goes to x - 40 instead.
    if (w - x + v <= 39)
        return gridWidth - x >= w / 2 + 40 ? x - w / 2 : x - 40;
    // Too near the left edge or before it, as when playback wraps to the start: x is centred if
    // there is room, else the view returns to 0.
    if (x - v <= 39)
        return x >= w / 2 + 40 ? x - w / 2 : 0;
    return v;
}

void QNRiffViewerV2::followPlayback()
{
    riffMap->repaint();
    if (! autoScrollOn)
        return;
    const auto view = viewport.getViewPosition();
    const int x = scrollFor (followTarget(), view.x, viewport.getViewWidth(), riffMap->getWidth());
    if (x != view.x)
        viewport.setViewPosition (x, view.y);
}

juce::String QNRiffViewerV2::rulerName (int row) const
{
    const int strings = juce::jlimit (1, QNRiffer::maxStrings, riffer.numStrings);
    // Rows run from the top down while string indices run upwards: with six strings row 0 is index
    // 5.
    const int string = strings - 1 - row;
    if (string < 0 || string >= strings || riffer.openStringNotes == nullptr)
        return {};
    return QNUtility::getNoteName (riffer.openStringNotes[string]).upToFirstOccurrenceOf ("(", false, false);
}

void QNRiffViewerV2::paint (juce::Graphics& g)
{
    g.setFont (QNLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    g.setColour (juce::Colour (0xffd2d2d2));

    const int strings = juce::jlimit (1, QNRiffer::maxStrings, riffer.numStrings);
    // Six strings give rows of 12 pixels with dots from y = 49 to 109, which leaves the FX label
    // at 117 clear below them.
    const int h = 72 / strings;
    int y = h / 2 + 43;
    for (int row = 0; row < strings; ++row, y += h)
    {
        if (dotImage.isValid())
            g.drawImageAt (dotImage, 35, y);
        g.drawText (rulerName (row), 7, y - 4, 28, 11, juce::Justification::centred, true);
    }
    g.drawText ("FX", 7, 117, 28, 11, juce::Justification::centred, true);
    g.drawText ("Str", 15, h + 115, 14, 11, juce::Justification::centred, true);
}

void QNRiffViewerV2::resized()
{
    viewport.setBounds (viewportX, 0, viewportWidth, getHeight());
    resizeGrid();
}
