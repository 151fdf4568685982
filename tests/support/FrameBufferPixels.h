#pragma once

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <functional>
#include <vector>

/** Runs draw into a frame buffer of w x h first cleared to clear, and reads
    the frame buffer back: RGBA bytes, rows from the top. Empty when no frame
    buffer could be made. Call on the context's render thread. */
inline std::vector<juce::uint8> frameBufferPixels (juce::OpenGLContext& context, int w, int h, juce::Colour clear,
                                                   const std::function<void()>& draw)
{
    using namespace juce::gl;
    juce::OpenGLFrameBuffer target;
    if (! target.initialise (context, w, h))
        return {};
    target.makeCurrentRenderingTarget();
    glViewport (0, 0, w, h);
    glClearColor (clear.getFloatRed(), clear.getFloatGreen(), clear.getFloatBlue(), clear.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT);
    draw();
    const auto rowBytes = (size_t) w * 4;
    std::vector<juce::uint8> read (rowBytes * (size_t) h), rows (read.size());
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    target.releaseAsRenderingTarget();
    for (size_t glRow = 0; glRow < (size_t) h; ++glRow) // the frame buffer's rows go from the bottom
        std::copy_n (read.begin() + (long) (glRow * rowBytes), rowBytes, rows.begin() + (long) (((size_t) h - 1 - glRow) * rowBytes));
    return rows;
}
