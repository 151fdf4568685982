#pragma once

#include "QNGLTexture.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <vector>

/** A background picture and an optional alternative picture, each with its
    texture, and the overlay drawing that copies the shown one into the current
    viewport through one shared shader program per context.

    A new alternative picture (setExImage) is staged on the message thread and
    handed to the render thread, which takes it and uploads it at its next
    frame (or at the next context creation): the render thread never reads
    pixels the message thread is writing.
    Threading: construction, setExImage, useExImage and software painting on the
    message thread; load*, overlayTexture and copyTexture on the render thread. */
class GLTexturePool
{
public:
    GLTexturePool (juce::OpenGLContext& context, juce::Image background);
    virtual ~GLTexturePool();

    virtual void loadTextureToGL();
    virtual void loadExTextureToGL();
    virtual void overlayTexture (const juce::Point<int>& origin, const juce::Point<int>& size, bool blend);
    virtual void overlayTexture (const juce::Point<int>& size, bool blend);
    /** A valid picture becomes the alternative; an invalid one is ignored. */
    virtual void setExImage (juce::Image image);
    virtual void useExImage (bool use);

    /** Draws the bound texture into target, anchored at anchor.getPosition() with
        the texture's size anchor.getWidth() x getHeight(), scaled by scale.
        wholePixels: an opaque copy, texel for pixel, drawn without multisampling
        (every sample of a pixel gets its colour either way). parts, when
        given: only those rectangles of target (viewport pixels, rows from
        the top), all in one draw. */
    static void copyTexture (juce::OpenGLContext& context, juce::Rectangle<int> target, juce::Rectangle<int> anchor,
                             int viewportWidth, int viewportHeight, bool blend, float scale, bool wholePixels = false,
                             const juce::RectangleList<int>* parts = nullptr);

    /** Uploads a staged alternative picture, if any (render thread). */
    void takeStagedExImage();
    /** Deletes both textures when their context is current (render thread). */
    void releaseTextures();
    /** Appends what overlayTexture draws now, as numbers that change whenever
        the picture shown, its texture or its pixels change (render thread). */
    void appendPictureKey (std::vector<juce::uint64>& key) const;

    juce::Image backgroundImage;
    juce::Image exImage;
    juce::OpenGLContext& context;
    std::atomic<bool> useEx { false };
    juce::Image textureImage;
    QNGLTexture texture;
    juce::Image exTextureImage;
    QNGLTexture exTexture;

    /** The picture to show in software. */
    const juce::Image& shownImage() const { return useEx.load() && exImage.isValid() ? exImage : backgroundImage; }
    /** Paints the picture to show at the origin, when there is one (software painting). */
    void paintShownImage (juce::Graphics& g) const;
    /** Loads both pictures' textures: the background's, then the alternative's
        (render thread, at a context's creation). */
    void loadTexturesToGL();

protected:
    void overlay (const juce::Point<int>& origin, const juce::Point<int>& size, bool blend,
                  const juce::RectangleList<int>* parts = nullptr);

private:
    juce::SpinLock stagedLock;
    QNGLTexture staged;
    std::atomic<bool> stagedPending { false };

    JUCE_DECLARE_NON_COPYABLE (GLTexturePool)
};
