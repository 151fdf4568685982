/*
 * Copies an image into a bottom-up block of 32-bit pixels and uploads it to an OpenGL texture with
 * power-of-two sides. init or takePixelsFrom supplies the pixels; loadTextureToGL then uploads
 * them and remembers the current context, which release needs in order to delete the texture. The
 * pixels stay after an upload, and new ones do not reach OpenGL until the next loadTextureToGL.
 */
#include "QNGLTexture.h"

#include "QNGLCalls.h"

using namespace juce::gl;

QNGLTexture::~QNGLTexture()
{
    release();
}

int QNGLTexture::nextPowerOfTwo (int v)
{
    if (v <= 0)
        return 0;
    // Subtracting one first preserves exact powers: 64 becomes 63 and returns 64, while 100
    // becomes 99, fills up to 127 and returns 128.
    unsigned int n = (unsigned int) v - 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return (int) (n + 1);
}

void QNGLTexture::init (const juce::Image& image)
{
    pixels.free();
    imageWidth = image.isValid() ? image.getWidth() : 0;
    imageHeight = image.isValid() ? image.getHeight() : 0;
    if (imageWidth <= 0 || imageHeight <= 0)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto format = data.pixelFormat;
    // The size is already set here, which is why loadTextureToGL also tests the pixels for null.
    if (format != juce::Image::RGB && format != juce::Image::ARGB && format != juce::Image::SingleChannel)
        return;

    pixels.malloc ((size_t) imageWidth * (size_t) imageHeight);
    for (int y = 0; y < imageHeight; ++y)
    {
        // OpenGL takes the first row as the bottom one, so in an image 10 high, row 0 is written
        // to row 9.
        auto* dest = pixels.get() + (size_t) (imageHeight - 1 - y) * (size_t) imageWidth;
        const auto* src = data.getLinePointer (y);
        if (format == juce::Image::ARGB)
        {
            std::memcpy (dest, src, (size_t) imageWidth * 4);
            continue;
        }
        for (int x = 0; x < imageWidth; ++x)
        {
            if (format == juce::Image::RGB)
            {
                // Read through the pixel type: its byte order is the platform's.
                const auto* p = reinterpret_cast<const juce::PixelRGB*> (src + x * data.pixelStride);
                dest[x].setARGB (0xff, p->getRed(), p->getGreen(), p->getBlue());
            }
            else
            {
                const auto v = src[x * data.pixelStride];
                // The same value in all four channels is white premultiplied by that alpha.
                dest[x].setARGB (v, v, v, v);
            }
        }
    }
}

void QNGLTexture::takePixelsFrom (QNGLTexture& other)
{
    // Swapping avoids a copy; other then holds this object's old pixels, which are freed, and
    // keeps only its size.
    pixels.swapWith (other.pixels);
    other.pixels.free();
    imageWidth = other.imageWidth;
    imageHeight = other.imageHeight;
}

void QNGLTexture::loadTextureToGL()
{
    auto& gl = QNGLCalls::current();
    ownerContext = gl.currentContext();
    if (textureID == 0)
    {
        gl.genTextures (1, &textureID);
        gl.bindTexture (GL_TEXTURE_2D, textureID);
        gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        filter = GL_LINEAR;
    }
    else
    {
        gl.bindTexture (GL_TEXTURE_2D, textureID);
    }
    gl.pixelStorei (GL_UNPACK_ALIGNMENT, 1);
    textureWidth = nextPowerOfTwo (imageWidth);
    textureHeight = nextPowerOfTwo (imageHeight);
    if (pixels == nullptr || imageWidth <= 0 || imageHeight <= 0)
        return;
    ++uploads;
    if (textureWidth == imageWidth && textureHeight == imageHeight)
    {
        gl.texImage2D (GL_TEXTURE_2D, 0, GL_RGBA, imageWidth, imageHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.get());
    }
    else
    {
        // Allocates the storage without content, then places the image at its top: 100 by 50 goes
        // into 128 by 64 starting at row 14.
        gl.texImage2D (GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.texSubImage2D (GL_TEXTURE_2D, 0, 0, textureHeight - imageHeight, imageWidth, imageHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.get());
    }
}

void QNGLTexture::useFilter (int glFilter)
{
    if (filter == glFilter)
        return;
    // These calls act on the bound texture, so this one must be bound before a filter change.
    auto& gl = QNGLCalls::current();
    gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter);
    gl.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
    filter = glFilter;
}

void QNGLTexture::release()
{
    if (textureID == 0)
        return;
    auto& gl = QNGLCalls::current();
    // Texture names belong to a context, so under another one the ID is kept and a later call can
    // still delete it.
    if (ownerContext == nullptr || gl.currentContext() != ownerContext)
        return;
    gl.deleteTextures (1, &textureID);
    textureID = 0;
    filter = 0;
    textureWidth = 0;
    textureHeight = 0;
}
