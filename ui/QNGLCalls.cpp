/*
 * Puts the OpenGL functions behind an object that can be swapped: code asks current() for it and
 * calls through it, reaching OpenGL unless another object is installed. The pointer is atomic
 * because it is set on one thread and read on another. The installed object is not owned, so it
 * must live until it has been replaced.
 */
#include "QNGLCalls.h"

#include <atomic>

namespace
{
using namespace juce::gl;

class RealGLCalls : public QNGLCalls
{
public:
    const void* currentContext() override { return juce::OpenGLContext::getCurrentContext(); }
    void genTextures (int n, juce::uint32* names) override { glGenTextures (n, names); }
    void deleteTextures (int n, const juce::uint32* names) override { glDeleteTextures (n, names); }
    void bindTexture (juce::uint32 target, juce::uint32 name) override { glBindTexture (target, name); }
    void texParameteri (juce::uint32 target, juce::uint32 pname, int value) override { glTexParameteri (target, pname, value); }
    void pixelStorei (juce::uint32 pname, int value) override { glPixelStorei (pname, value); }
    void texImage2D (juce::uint32 target, int level, int internalFormat, int width, int height, int border,
                     juce::uint32 format, juce::uint32 type, const void* pixels) override
    {
        glTexImage2D (target, level, internalFormat, width, height, border, format, type, pixels);
    }
    void texSubImage2D (juce::uint32 target, int level, int x, int y, int width, int height,
                        juce::uint32 format, juce::uint32 type, const void* pixels) override
    {
        glTexSubImage2D (target, level, x, y, width, height, format, type, pixels);
    }
    int viewportWidth() override
    {
        GLint v[4] = {};
        glGetIntegerv (GL_VIEWPORT, v);
        // GL_VIEWPORT yields x, y, width and height in that order.
        return v[2];
    }
    void viewport (int x, int y, int width, int height) override { glViewport (x, y, width, height); }
    void setBlending (bool blend) override
    {
        if (blend)
        {
            glEnable (GL_BLEND);
            // The source is weighted by its alpha and the target by the remainder, so alpha 0.25
            // keeps three quarters of what was there.
            glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        else
        {
            glDisable (GL_BLEND);
            // This only sets the colour a later glClear will use.
            glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
};

RealGLCalls realGLCalls;
std::atomic<QNGLCalls*> installedGLCalls { nullptr };
} // namespace

QNGLCalls& QNGLCalls::current()
{
    // Loaded once, so the pointer tested is also the one used.
    auto* calls = installedGLCalls.load();
    return calls != nullptr ? *calls : realGLCalls;
}

void QNGLCalls::install (QNGLCalls* calls)
{
    installedGLCalls = calls;
}
