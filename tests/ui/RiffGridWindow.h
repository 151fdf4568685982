#pragma once

#include "support/RiffGridRig.h"

/** The riff note grid on its own: a 1088-pixel-wide viewport over the grid of
    a real riffer, on the riff page's dark panel. The tests click it through
    the window system; orvo-gallery photographs it and opens it to be clicked. */
class RiffGridWindow : public juce::Component
{
public:
    /** Width of the viewport, as the riff page shows the grid. */
    static constexpr int viewWidth = 1088;
    /** Height of the grid. */
    static constexpr int gridHeight = 165;

    explicit RiffGridWindow (int measures = 4);
    ~RiffGridWindow() override;

    /** Lays out a riff with every kind of note, mark and label the grid draws. */
    void fillDemoRiff();

    /** The grid in grid pixels as window coordinates. */
    juce::Point<int> toWindow (juce::Point<int> gridPoint) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Viewport viewport;
    RiffGridRig rig;
};
