#include "OpenGLComponent.h"

#include "QNGLCalls.h"

OpenGLComponent::OpenGLComponent (juce::Image background)
    : GLTexturePool (openGLContext, std::move (background))
{
    openGLContext.setMultisamplingEnabled (true);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    juce::OpenGLPixelFormat format (8, 8, 0, 0);
    format.multisamplingLevel = 4;
    openGLContext.setPixelFormat (format);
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
    const auto& image = shownImage();
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void OpenGLComponent::newOpenGLContextCreated()
{
    loadTextureToGL();
    loadExTextureToGL();
    for (auto* p : pages)
        p->newOpenGLContextCreated();
}

void OpenGLComponent::openGLContextClosing()
{
    releaseTextures();
    for (auto* p : pages)
        p->openGLContextClosing();
    contextClosed.signal();
}

void OpenGLComponent::renderOpenGL()
{
    auto& gl = QNGLCalls::current();
    const int width = getWidth();
    if (width <= 0)
        return;
    const double scale = (double) gl.viewportWidth() / (double) width;
    if (scale != renderScale || std::isnan (scale))
    {
        renderScale = scale;
        pixelSize = { (int) (getWidth() * scale), (int) (getHeight() * scale) };
    }
    takeStagedExImage();
    overlayTexture (pixelSize, false);
    for (auto* p : pages)
        p->overlayTexture (pixelSize, true);
    gl.viewport (0, 0, pixelSize.x, pixelSize.y);
    for (auto* p : pages)
        p->renderOverBackground ((float) renderScale);
}
