#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <vector>

/** A page's own copy of one area of its host's frame. Live layers of many thin,
    blended shapes cost a software renderer every sample of every pixel they
    touch in a multisampled frame; drawn here instead, into a frame buffer of
    one sample a pixel that first gets the page's picture of the area, they
    cost one, and the area reaches the frame in one opaque copy, in place of
    the host's copy of the picture there (the host leaves the area out).

    Between begin and end the frame buffer is the target, with a viewport
    that maps the whole frame onto it: pictures and shapes are drawn in the
    frame's coordinates as before, and only the area's pixels are touched.
    gl_FragCoord rows are the frame buffer's: rows of the frame are
    rowOffset() above them.
    Threading: the render thread. */
class GLOwnedArea
{
public:
    /** What the host hands a page for a frame: the area (viewport pixels, rows
        from the top) the page must draw whole, and the viewport's size. */
    struct Layer
    {
        juce::Rectangle<int> area;
        int width = 0, height = 0;
        /** True when the target still holds, in the area, what the page
            copied there in its last frame into it, but for redraw (viewport
            pixels, rows from the top), which the page must draw again: the
            page may then copy only those and the rows its layers reach now
            or reached then. False: the whole area. */
        bool kept = false;
        juce::RectangleList<int> redraw;

        bool isValid() const noexcept { return width > 0 && height > 0 && ! area.isEmpty(); }
    };

    GLOwnedArea() = default;
    ~GLOwnedArea();

    /** Makes the area's frame buffer the target, holding the page's picture
        of the area. drawPicture draws the picture (in the frame's
        coordinates); it runs only when pictureKey differs from the last one
        drawn (see GLSubComponent::appendLayerKey): the area's picture is kept
        in a second frame buffer and copied from there. False (the target
        unchanged) without frame buffers. */
    bool begin (juce::OpenGLContext& context, const Layer& layer, const std::vector<juce::uint64>& pictureKey,
                const std::function<void()>& drawPicture);
    /** Copies the frame buffer into the area of the target current at begin,
        or only into parts of it (viewport pixels, rows from the top). */
    void end (juce::OpenGLContext& context, const juce::RectangleList<int>* parts = nullptr);
    /** The target current at the last begin. */
    GLuint target() const noexcept { return previousTarget; }
    /** Rows of the frame under the frame buffer's first row. */
    int rowOffset() const noexcept { return current.height - current.area.getBottom(); }
    /** Deletes the frame buffer (its context current). */
    void release();

    /** Runs draw once for each of the rectangles of the viewport outside (or,
        inside, only inside) the layer's area, the scissor test set to it. */
    template <class Draw>
    static void scissored (const Layer& layer, bool inside, Draw&& draw)
    {
        juce::RectangleList<int> parts (layer.area);
        if (! inside)
        {
            parts = juce::RectangleList<int> (juce::Rectangle<int> (0, 0, layer.width, layer.height));
            parts.subtract (layer.area);
        }
        scissored (parts, layer.height, draw);
    }

    /** Runs draw once for each of the rectangles (viewport pixels, rows from
        the top, in a viewport height rows high), the scissor test set to it. */
    template <class Draw>
    static void scissored (const juce::RectangleList<int>& parts, int height, Draw&& draw)
    {
        juce::gl::glEnable (juce::gl::GL_SCISSOR_TEST);
        for (const auto& r : parts)
        {
            juce::gl::glScissor (r.getX(), height - r.getBottom(), r.getWidth(), r.getHeight());
            draw();
        }
        juce::gl::glDisable (juce::gl::GL_SCISSOR_TEST);
    }

private:
    bool prepare (juce::OpenGLContext& context, juce::OpenGLFrameBuffer& target, juce::Rectangle<int> area);

    juce::OpenGLFrameBuffer buffer, picture;
    std::vector<juce::uint64> pictureDrawn;
    bool pictureValid = false;
    Layer current;
    GLuint previousTarget = 0;
    bool unavailable = false;
};
