#include "OpenGLComponent.h"

#include "GLDisplayCheck.h"
#include "QNGLCalls.h"

using namespace juce::gl;

OpenGLComponent::OpenGLComponent (juce::Image background)
    : GLTexturePool (openGLContext, std::move (background))
{
    openGLContext.setMultisamplingEnabled (true);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    const auto f = contextFormat();
    juce::OpenGLPixelFormat format (f.red, f.alpha, f.depth, f.stencil);
    format.multisamplingLevel = f.samples;
    openGLContext.setPixelFormat (format);
}

GLDisplayCheck::Format OpenGLComponent::contextFormat()
{
    GLDisplayCheck::Format f;
    f.red = f.green = f.blue = f.alpha = 8;
    f.depth = f.stencil = 0;
    f.samples = 4;
    return f;
}

bool OpenGLComponent::displayAllowsContexts()
{
    return GLDisplayCheck::allowsContexts (contextFormat());
}

bool OpenGLComponent::prepareContextForDisplay()
{
    if (! displayAllowsContexts())
        return false;
    auto f = contextFormat();
    if (GLDisplayCheck::rendersInSoftware())
        f.samples = 0;
    juce::OpenGLPixelFormat format (f.red, f.alpha, f.depth, f.stencil);
    format.multisamplingLevel = f.samples;
    openGLContext.setPixelFormat (format);
    openGLContext.setMultisamplingEnabled (f.samples > 0);
    return true;
}

OpenGLComponent::~OpenGLComponent()
{
    // Still attached: stop the render thread before anything goes (the pages
    // must still be alive then; a derived host detaches in its own destructor).
    if (openGLContext.isAttached())
        openGLContext.detach();
    pages.clear();
}

void OpenGLComponent::addSubComponent (GLSubComponent* page)
{
    pages.push_back (page);
}

void OpenGLComponent::enableOpenGL()
{
    // A display that cannot give a context leaves everything in software.
    if (! openGLContext.isAttached() && ! prepareContextForDisplay())
        return;
    glEnabled = true;
    for (auto* p : pages)
        p->finishGLInitialization();
    if (! openGLContext.isAttached())
        openGLContext.attachTo (*this);
}

void OpenGLComponent::disableOpenGL()
{
    if (openGLContext.isAttached())
        openGLContext.detach();
    glEnabled = false;
    for (auto* p : pages)
        p->resetGLInitialization();
    repaint();
}

void OpenGLComponent::paint (juce::Graphics& g)
{
    if (glEnabled.load())
        return;
    paintShownImage (g);
}

void OpenGLComponent::newOpenGLContextCreated()
{
    loadTexturesToGL();
    for (auto* p : pages)
        p->newOpenGLContextCreated();
    letGoOfCreatedContext();
}

void OpenGLComponent::letGoOfCreatedContext()
{
    // JUCE makes the new context current on the render thread to create it
    // and leaves it so when it abandons the first frame for a detachment
    // waiting on the message thread. The detaching thread then makes it
    // current a second time to close it (GLX allows one thread; Mesa lets it
    // pass), and its destruction waits until the render thread lets go of
    // it, at the next attachment, long after its window went. Every frame
    // makes it current again.
    juce::OpenGLContext::deactivateCurrentContext();
}

void OpenGLComponent::openGLContextClosing()
{
    closedInItsContext = openGLContext.isActive();
    layer.release();
    composedKey.clear();
    layerUnavailable = false;
    layerStale = true;
    releaseTextures();
    for (auto* p : pages)
        p->openGLContextClosing();
    contextClosed.signal();
}

bool OpenGLComponent::followViewport (QNGLCalls& gl)
{
    const int width = getWidth();
    if (width <= 0)
        return false;
    const double scale = (double) gl.viewportWidth() / (double) width;
    if (scale != renderScale || std::isnan (scale))
    {
        renderScale = scale;
        pixelSize = { (int) (getWidth() * scale), (int) (getHeight() * scale) };
    }
    return true;
}

void OpenGLComponent::renderOpenGL()
{
    auto& gl = QNGLCalls::current();
    if (! followViewport (gl))
        return;
    takeStagedExImage();
    for (auto* p : pages)
        p->takeStagedPictures();
    if (! drawComposedLayer())
        drawPictures();
    gl.viewport (0, 0, pixelSize.x, pixelSize.y);
    for (auto* p : pages)
        if (p->isDrawnByHost())
            p->renderOverBackground ((float) renderScale);
}

void OpenGLComponent::drawPictures()
{
    overlayTexture (pixelSize, false);
    for (auto* p : pages)
        if (p->isDrawnByHost())
            p->overlayTexture (pixelSize, true);
}

bool OpenGLComponent::drawComposedLayer()
{
    const int w = pixelSize.x, h = pixelSize.y;
    if (layerUnavailable || w <= 0 || h <= 0 || openGLContext.extensions.glBindFramebuffer == nullptr
        || ! openGLContext.areShadersAvailable())
        return false;

    const auto target = juce::OpenGLFrameBuffer::getCurrentFrameBufferTarget();
    if (layer.getWidth() != w || layer.getHeight() != h)
    {
        layer.release();
        const bool made = layer.initialise (openGLContext, w, h);
        openGLContext.extensions.glBindFramebuffer (GL_FRAMEBUFFER, target);
        if (! made)
        {
            layerUnavailable = true;
            return false;
        }
        // The layer is copied pixel for pixel: no filtering.
        auto& calls = QNGLCalls::current();
        calls.bindTexture (GL_TEXTURE_2D, layer.getTextureID());
        calls.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        calls.texParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        layerStale = true;
    }

    layerKey.clear();
    appendPictureKey (layerKey);
    for (auto* p : pages)
        p->appendLayerKey (layerKey);

    auto& gl = QNGLCalls::current();
    if (layerStale.exchange (false) || layerKey != composedKey)
    {
        layer.makeCurrentRenderingTarget();
        gl.viewport (0, 0, w, h);
        // Where no picture reaches the layer is black, as an opaque window is.
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        drawPictures();
        openGLContext.extensions.glBindFramebuffer (GL_FRAMEBUFFER, target);
        std::swap (composedKey, layerKey);
    }

    gl.viewport (0, 0, w, h);
    gl.bindTexture (GL_TEXTURE_2D, layer.getTextureID());
    copyTexture (openGLContext, { 0, 0, w, h }, { 0, 0, w, h }, w, h, false, 1.0f, true);
    return true;
}
