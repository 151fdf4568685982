#pragma once

#include "GLDisplayCheck.h"
#include "GLSubComponent.h"

class QNGLCalls;

/** The host of OpenGL pages: owns the context (it is its renderer) and draws,
    every frame, its own picture, then every registered page's picture, then
    every page's live content. enableOpenGL attaches the context (once),
    disableOpenGL detaches it; the pages paint in software while it is off.
    A display that cannot give a context (GLDisplayCheck) never gets one
    attached: enableOpenGL leaves everything in software there.

    The pictures change rarely, the live content every frame: the host's and
    the pages' pictures are composed once into a layer of the context (a frame
    buffer of the viewport's size), and each frame copies that layer, opaque,
    before the live content. The layer is composed again when a picture, the
    choice of picture, a page's anchor or visibility or the size changed, or
    after invalidateLayer. Pages hidden in their parent are not drawn. Without
    frame buffers every picture is drawn every frame.

    The destructor detaches first, so no render callback can reach a page or
    this host while they go; a derived host that draws in renderOpenGL calls
    disableOpenGL in its own destructor. contextClosed is signalled at the end
    of every context closing (JUCE runs it on the detaching thread).
    Threading: as GLTexturePool; the three renderer callbacks on the render thread. */
class OpenGLComponent : public juce::Component,
                        public juce::OpenGLRenderer,
                        public GLTexturePool
{
public:
    explicit OpenGLComponent (juce::Image background);
    ~OpenGLComponent() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    virtual void disableOpenGL();
    virtual void enableOpenGL();

    void paint (juce::Graphics&) override;

    /** Registers a page (before OpenGL is first enabled). */
    void addSubComponent (GLSubComponent* page);

    /** Composes the layer of pictures again at the next frame. Any thread; for
        an override of overlayTexture that draws something the pictures' own
        changes do not show. */
    void invalidateLayer() noexcept { layerStale = true; }

    /** Draws the host's picture, then every shown page's picture, into the
        current frame buffer (render thread). */
    void drawPictures();

    std::atomic<bool> glEnabled { false };
    double renderScale = 0.0;
    juce::OpenGLContext openGLContext;
    juce::Point<int> pixelSize;
    std::vector<GLSubComponent*> pages;
    juce::WaitableEvent contextClosed;
    /** Whether the last closing ran with the context current on its thread,
        so that what it released went from the context itself. */
    std::atomic<bool> closedInItsContext { false };

protected:
    /** The pixel format of the context. */
    static GLDisplayCheck::Format contextFormat();
    /** True when the display can give a context of that format (asked once
        per process; message thread). */
    static bool displayAllowsContexts();
    /** True when the display can give a context (displayAllowsContexts);
        then sets the context's pixel format for it: a software renderer
        gets no multisampling, whose every sample it would draw and resolve
        every frame (the pages draw their smoothed layers in frame buffers
        of one sample a pixel anyway). Message thread, while detached. */
    bool prepareContextForDisplay();

    /** Releases the context from the render thread at the end of its
        creation (see newOpenGLContextCreated). Render thread. */
    static void letGoOfCreatedContext();

    /** Sets renderScale and pixelSize from the viewport's width when it
        changed; false, and nothing set, while the component has no width.
        The first step of a frame (render thread). */
    bool followViewport (QNGLCalls& gl);

private:
    bool drawComposedLayer();

    juce::OpenGLFrameBuffer layer;
    std::vector<juce::uint64> layerKey, composedKey;
    std::atomic<bool> layerStale { true };
    bool layerUnavailable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLComponent)
};
