#include "RiffGridWindow.h"

#include "QNLookAndFeelV1.h"

RiffGridWindow::RiffGridWindow (int measures) : rig (measures, 2, &viewport)
{
    // The riff page's dark skin: the scroll bar and the grid's context menu.
    setLookAndFeel (&QNLookAndFeelV1::getDefault());
    viewport.setViewedComponent (rig.grid.get(), false);
    viewport.setScrollBarsShown (false, true);
    viewport.setScrollBarThickness (8);
    addAndMakeVisible (viewport);
    setSize (viewWidth, gridHeight + viewport.getScrollBarThickness());
}

RiffGridWindow::~RiffGridWindow()
{
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void RiffGridWindow::fillDemoRiff()
{
    auto& r = rig;
    // A down strum of an A minor chord with its six strings.
    auto* strum = r.note (7, 0, 3);
    strum->direction = true;
    strum->chordRoot = 9;
    strum->chordType = 1;
    const int frets[] = { 0, 0, 2, 2, 1, 0 };
    for (int s = 0; s < 6; ++s)
        r.note (s, 0, 3, frets[s], 70 + 8 * s);
    // A palm-muted run on the low strings, a noise on the FX lane between.
    for (int step : { 4, 5, 7 })
        r.note (0, step, step, 3, 110)->articulation = 2;
    r.note (6, 6, 6, 0, 90);
    // A bent, vibrating melody note with a legato slide, a harmonic and a slide in.
    auto* bent = r.note (4, 8, 11, 7, 100);
    bent->setBendType (2);
    bent->vibrato = 40;
    r.note (3, 12, 13, 9, 60)->legato = 1;
    r.note (5, 14, 14, 12, 127)->articulation = 1;
    r.note (2, 16, 17, 5, 30)->articulation = 3;
    auto* up = r.note (7, 20, 21);
    up->direction = false;
    up->chordRoot = 7;
    up->chordType = 0;
    for (int s = 0; s < 6; ++s)
        r.note (s, 20, 21, s < 3 ? 3 : 0, 85);
    r.note (7, 24, 25);                           // a strum without strings: "X"
    r.note (6, 26, 27, 0, 50)->articulation = 8;
    r.state().lastFret = { 3, 2, 0, 0, 1, 0 };
    r.startHistory();
    rig.grid->repaint();
}

juce::Point<int> RiffGridWindow::toWindow (juce::Point<int> gridPoint) const
{
    return getLocalPoint (rig.grid.get(), gridPoint);
}

void RiffGridWindow::paint (juce::Graphics& g)
{
    // The riff page's panel behind the grid.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff26272b), 0.0f, 0.0f, juce::Colour (0xff17181b), 0.0f,
                                             (float) getHeight(), false));
    g.fillAll();
}

void RiffGridWindow::resized()
{
    viewport.setBounds (getLocalBounds());
}
