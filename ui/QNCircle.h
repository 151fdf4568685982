#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A ring of equal segments arranged clockwise from the top, each lit or dark
    after a flag its owner keeps: the dice panel shows the dice scale on it,
    twelve pitch classes with C at the top.

    Drawn from two pictures of the circle's size: the background, then for
    every lit segment i frame i of a vertical strip (frame i starts at
    i x the circle's height) that holds segment i's lit look.

    The circle keeps no state of its own: it asks isLit for every segment at
    each paint, so the owner repaints it after the flags changed. It ignores
    the mouse (the dice panel keeps it disabled as well) and so never changes
    a flag nor sends a change message.

    Threading: message thread. */
class QNCircle : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    /** The circle over its pictures.
        @param background     drawn over the whole circle
        @param segmentStrip   segmentCount frames, each as large as the circle
        @param segmentCount   number of segments
        @param isLit          whether segment i is lit (read at every paint)
        @param segmentAngle   the angle each segment covers, in degrees */
    QNCircle (juce::Image background, juce::Image segmentStrip, int segmentCount, std::function<bool (int)> isLit,
              double segmentAngle);
    ~QNCircle() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int getSegmentCount() const noexcept { return segmentCount; }
    double getSegmentAngle() const noexcept { return segmentAngle; }

private:
    juce::Image backgroundImage;
    juce::Image segmentImage;
    int segmentCount = 0;
    std::function<bool (int)> isLit;
    double segmentAngle = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNCircle)
};
