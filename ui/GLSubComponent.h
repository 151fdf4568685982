#pragma once

#include "GLOwnedArea.h"
#include "GLTexturePool.h"

/** One page drawn into its host's OpenGL context: while OpenGL is off it paints
    its picture in software; while on it paints nothing, the host's render
    thread draws its picture (anchored at overlayOrigin) and then its live
    content (renderOverBackground). A page hidden in its parent
    (setVisible (false)) is drawn by nobody: neither in software nor by the host.
    Threading: as GLTexturePool; the three context callbacks on the render thread. */
class GLSubComponent : public juce::Component,
                       public GLTexturePool
{
public:
    GLSubComponent (juce::OpenGLContext& context, juce::Image background);
    ~GLSubComponent() override;

    /** The page's live content, after every page's picture (render thread). */
    virtual void renderOverBackground (float scale) = 0;
    void overlayTexture (const juce::Point<int>& size, bool blend) override;
    using GLTexturePool::overlayTexture;
    /** The picture, opaque, into the given rectangles only (viewport pixels,
        rows from the top): one draw however many there are. */
    void overlayTexture (const juce::Point<int>& size, const juce::RectangleList<int>& parts);
    virtual void openGLContextClosing();
    virtual void newOpenGLContextCreated();

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** The area (host pixels before the scale: pages cover their host) of
        which this page draws every pixel in renderOverBackground when the
        host hands it the composed layer, or an empty one (render thread). */
    virtual juce::Rectangle<int> ownedArea() const { return {}; }
    /** Set by the host before each renderOverBackground: its composed layer and
        the owned area in viewport pixels, which the host left out of its copy
        of the layer; invalid when the host left nothing out (render thread). */
    GLOwnedArea::Layer hostLayer;

    /** False while the page is hidden in its parent (read on the render thread). */
    bool isDrawnByHost() const noexcept { return drawnByHost.load(); }
    /** Uploads the staged alternative pictures of this page and its nested pages (render thread). */
    void takeStagedPictures();
    /** Appends what overlayTexture draws now (see GLTexturePool::appendPictureKey),
        nested pages included (render thread). */
    void appendLayerKey (std::vector<juce::uint64>& key) const;

    void finishGLInitialization();
    void resetGLInitialization();

    juce::Point<int> overlayOrigin;
    std::vector<GLSubComponent*> nestedPages;
    std::atomic<bool> glInitialised { false };

private:
    void updateDrawnByHost();

    std::atomic<bool> drawnByHost { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLSubComponent)
};
