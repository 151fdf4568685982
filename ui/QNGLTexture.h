#pragma once

#include <juce_graphics/juce_graphics.h>

/** One picture on its way to the graphics card: init copies its pixels (rows
    turned bottom-up, 32-bit premultiplied ARGB) on the message thread;
    loadTextureToGL creates or rebinds the GL texture (the next powers of two
    of the picture's size, the picture in its top-left part) and uploads them on
    the render thread; release deletes the texture only while the context that
    made it is current.
    Threading: init on the message thread, never during an upload of the same
    texture (the owners stage new pictures and hand them over on the render
    thread); loadTextureToGL and release on the render thread. */
struct QNGLTexture
{
    QNGLTexture() = default;
    ~QNGLTexture();

    void init (const juce::Image& image);
    void loadTextureToGL();
    /** Deletes the GL texture when its context is current; keeps the pixels. */
    void release();
    /** Takes the pixels and sizes of a staged copy (its buffer goes to other). */
    void takePixelsFrom (QNGLTexture& other);

    /** The smallest power of two not below v (0 stays 0). */
    static int nextPowerOfTwo (int v);

    juce::uint32 textureID = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    juce::HeapBlock<juce::PixelARGB> pixels;
    const void* ownerContext = nullptr;
    /** Counts the uploads of pixels (render thread): a new count is a new picture. */
    juce::uint32 uploads = 0;
    /** The texture's minification and magnification filter (GL_LINEAR from its creation). */
    int filter = 0;

    /** Sets the filter of the bound texture when it differs (render thread). */
    void useFilter (int glFilter);

    JUCE_DECLARE_NON_COPYABLE (QNGLTexture)
};
