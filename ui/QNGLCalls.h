#pragma once

#include <juce_opengl/juce_opengl.h>

/** The OpenGL calls the textures and pages make, behind one replaceable object:
    the real one calls OpenGL; tests install a recorder to check the calls
    without a context. current() is read on the render thread, so a recorder
    is installed before any context is attached and removed after.
    Threading: the calls on the thread whose context is current. */
class QNGLCalls
{
public:
    virtual ~QNGLCalls() = default;

    /** The context current on the calling thread, or null. */
    virtual const void* currentContext() = 0;
    virtual void genTextures (int n, juce::uint32* names) = 0;
    virtual void deleteTextures (int n, const juce::uint32* names) = 0;
    virtual void bindTexture (juce::uint32 target, juce::uint32 name) = 0;
    virtual void texParameteri (juce::uint32 target, juce::uint32 pname, int value) = 0;
    virtual void pixelStorei (juce::uint32 pname, int value) = 0;
    virtual void texImage2D (juce::uint32 target, int level, int internalFormat, int width, int height, int border,
                             juce::uint32 format, juce::uint32 type, const void* pixels) = 0;
    virtual void texSubImage2D (juce::uint32 target, int level, int x, int y, int width, int height,
                                juce::uint32 format, juce::uint32 type, const void* pixels) = 0;
    /** The width of the current viewport. */
    virtual int viewportWidth() = 0;
    virtual void viewport (int x, int y, int width, int height) = 0;
    virtual void setBlending (bool blend) = 0;

    /** The installed calls (the real ones unless a test replaced them). */
    static QNGLCalls& current();
    /** Installs calls; null restores the real ones. Message thread, with no context attached. */
    static void install (QNGLCalls* calls);
};
