#pragma once

#include <juce_opengl/juce_opengl.h>

#include <vector>

/** Which pixels of a window's OpenGL frame its host draws again. A software
    renderer writes every sample of every pixel it is given in a multisampled
    frame; where the window's frame buffer keeps its pixels from one frame to
    the next, the picture needs drawing again only where something changed.
    Whether it keeps them is up to the driver (Mesa keeps its multisampled
    buffer and resolves a copy for the window): a probe tells, once a
    context: one pixel changed by one level at the end of a frame must still
    be so at the start of the next.
    On a kept frame the host draws again its live areas (its own business)
    and the picture under the window's controls, which JUCE blends over every
    frame once it is drawn (blended over themselves again their edges would
    thicken). The whole frame is drawn until the probe tells, and when the
    picture, the frame's size or the controls' rectangles changed, and every
    fullEvery frames.
    Threading: the render thread, its context current. */
class GLKeptFrame
{
public:
    /** Starts a frame into the window's frame buffer (bound at the call) of
        the given size in pixels. pictureKey changes when the picture does;
        controls are the rectangles under the window's controls (viewport
        pixels, rows from the top), or null when they cannot be known now
        (the last ones stand). Returns what to draw of the picture (rows from
        the top): the whole frame, or only the controls' rectangles. */
    juce::RectangleList<int> begin (juce::Point<int> size, const std::vector<juce::uint64>& pictureKey,
                                    const juce::RectangleList<int>* controls);
    /** Ends the frame begun: sets the probe when it is due. True when it
        did: the next frame puts the probe pixel back, so ask for one. */
    bool end();
    /** Forgets what the frame buffer holds (its context closing). */
    void reset();
    /** The frame buffer no longer holds the picture (a frame drew something
        else into it): the next frame draws it whole. A probe set in the
        frame buffer is lost with it and is set again later. */
    void forgetPicture() noexcept;

    /** True once the probe told that the frame buffer keeps its pixels. */
    bool isKept() const noexcept { return probe == Probe::kept; }

    static constexpr int fullEvery = 60;

private:
    enum class Probe
    {
        none,
        set,
        kept,
        notKept
    };

    juce::Point<int> size;
    std::vector<juce::uint64> key;
    juce::RectangleList<int> controls;
    bool haveControls = false, haveFrame = false;
    int framesSinceFull = 0;
    Probe probe = Probe::none;
    juce::uint8 marker[4] {};
};
