/*
 * Keeps two frame buffers of the area's size: picture holds the page's drawn picture, and buffer
 * is the working copy that gets the live layers. begin redraws picture when it is out of date,
 * copies it into buffer and leaves buffer as the target; end binds the earlier target again and
 * copies buffer into the area. A call of end relies on the target and layer stored by a begin that
 * returned true.
 */
#include "GLOwnedArea.h"

#include "GLTexturePool.h"
#include "QNGLCalls.h"

using namespace juce::gl;

GLOwnedArea::~GLOwnedArea() = default;

bool GLOwnedArea::prepare (juce::OpenGLContext& context, juce::OpenGLFrameBuffer& target, juce::Rectangle<int> a)
{
    if (target.getWidth() == a.getWidth() && target.getHeight() == a.getHeight())
        return true;
    target.release();
    const bool made = target.initialise (context, a.getWidth(), a.getHeight());
    // Creating a frame buffer can change the binding, so the target that begin noted before this
    // call is bound again, also on failure.
    context.extensions.glBindFramebuffer (GL_FRAMEBUFFER, previousTarget);
    if (! made)
        return false;
    // Copied pixel for pixel: no filtering.
    auto& gl = QNGLCalls::current();
    gl.bindTexture (GL_TEXTURE_2D, target.getTextureID());
    gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

bool GLOwnedArea::begin (juce::OpenGLContext& context, const Layer& layer, const std::vector<juce::uint64>& pictureKey,
                         const std::function<void()>& drawPicture)
{
    if (! layer.isValid() || unavailable || context.extensions.glBindFramebuffer == nullptr || glBlitFramebuffer == nullptr)
        return false;
    const auto a = layer.area;
    previousTarget = juce::OpenGLFrameBuffer::getCurrentFrameBufferTarget();
    // Measured before prepare, which makes the sizes equal; a newly made frame buffer does not
    // hold the picture yet.
    const bool resized = picture.getWidth() != a.getWidth() || picture.getHeight() != a.getHeight();
    if (! prepare (context, buffer, a) || ! prepare (context, picture, a))
    {
        // Later calls return false at once, until release clears this, instead of trying to make
        // the frame buffers in each frame.
        unavailable = true;
        return false;
    }
    const bool moved = current.area != layer.area || current.width != layer.width || current.height != layer.height;
    // Set before the viewports below, because rowOffset reads it.
    current = layer;
    auto& gl = QNGLCalls::current();
    if (resized || moved || ! pictureValid || pictureKey != pictureDrawn)
    {
        picture.makeCurrentRenderingTarget();
        // In a frame of 800 by 600, an area at x 100 with its bottom at row 200 has a rowOffset of
        // 400; the viewport starts at -100, -400, which puts the area's bottom left pixel at 0, 0.
        gl.viewport (-a.getX(), -rowOffset(), layer.width, layer.height);
        if (drawPicture)
            drawPicture();
        pictureDrawn = pictureKey;
        pictureValid = true;
    }
    // The picture into the working buffer: a copy of memory, no drawing.
    context.extensions.glBindFramebuffer (GL_READ_FRAMEBUFFER, picture.getFrameBufferID());
    context.extensions.glBindFramebuffer (GL_DRAW_FRAMEBUFFER, buffer.getFrameBufferID());
    glBlitFramebuffer (0, 0, a.getWidth(), a.getHeight(), 0, 0, a.getWidth(), a.getHeight(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    buffer.makeCurrentRenderingTarget();
    gl.viewport (-a.getX(), -rowOffset(), layer.width, layer.height);
    return true;
}

void GLOwnedArea::end (juce::OpenGLContext& context, const juce::RectangleList<int>* parts)
{
    context.extensions.glBindFramebuffer (GL_FRAMEBUFFER, previousTarget);
    auto& gl = QNGLCalls::current();
    gl.viewport (0, 0, current.width, current.height);
    gl.bindTexture (GL_TEXTURE_2D, buffer.getTextureID());
    GLTexturePool::copyTexture (context, current.area, current.area, current.width, current.height, false, 1.0f, true, parts);
}

void GLOwnedArea::release()
{
    buffer.release();
    picture.release();
    // Makes the next begin draw the picture again even when its key has not changed.
    pictureValid = false;
    unavailable = false;
}
