#pragma once

#include "QNRiffMapV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The middle band of the riff page (1168 x 165): on the left a ruler that
    names each string by its open note ("E1") and labels the FX lane and the
    chord-strum lane, to its right a viewport through which the note grid
    (QNRiffMapV2) scrolls. The viewer builds, owns and sizes the grid.

    Grid size: one step is 34 pixels; the grid is 34 x steps + 1 wide when that
    exceeds the viewport's 1088 pixels (32 steps), else 1088 wide, and as high
    as the viewport less its scroll bar.

    Playback follow (followPlayback, after the riff's position flag): while
    auto-scroll is on the view keeps the played step, or with the riff stopped
    the first selected note (else the riff's start), away from its edges. The
    played step comes from the riffer's published atomic (soundingStep).

    Threading: message thread. */
class QNRiffViewerV2 : public juce::Component
{
public:
    static constexpr int viewerWidth = 1168;
    static constexpr int viewerHeight = 165;
    static constexpr int viewportX = 47;
    static constexpr int viewportWidth = 1088;
    static constexpr int stepWidth = 34;

    /** Builds ruler, viewport and grid.
        @param page        subscribed to the grid's change messages (may be null)
        @param riffer      whose riff the grid edits and whose tuning the ruler shows
        @param audition    where the grid's auditions go
        @param host        the page's and plug-in's services to the grid
        @param autoScroll  the auto-scroll setting, read at every follow */
    QNRiffViewerV2 (juce::ChangeListener* page, QNRiffer& riffer, QNRiffAuditionOut& audition, QNRiffGridHost& host,
                    const bool& autoScroll);
    ~QNRiffViewerV2() override;

    /** The grid (owned by the viewer). */
    QNRiffMapV2& getGrid() noexcept { return *riffMap; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The grid's width for a riff of so many steps. */
    static int gridWidthFor (int steps) noexcept;

    /** Sizes the grid to the riffer's riff. */
    void resizeGrid();

    /** Where the playback follow wants the view: the x it keeps in sight. */
    int followTarget() const;

    /** The view position that brings x into sight from view position v, for a
        viewport w wide over a grid gridWidth wide; v itself when x is clear of
        both edges by 40 pixels. */
    static int scrollFor (int x, int v, int w, int gridWidth) noexcept;

    /** Repaints the grid and, with auto-scroll on, moves the view (the riff's
        position flag). */
    void followPlayback();

    /** The ruler's text of row r (0 the top row): the open note of that string. */
    juce::String rulerName (int row) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Image dotImage;
    QNRiffer& riffer;
    const bool& autoScrollOn;
    juce::Viewport viewport;
    std::unique_ptr<QNRiffMapV2> riffMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRiffViewerV2)
};
