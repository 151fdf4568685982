#include "GLSubComponent.h"

GLSubComponent::GLSubComponent (juce::OpenGLContext& c, juce::Image background)
    : GLTexturePool (c, std::move (background))
{
}

GLSubComponent::~GLSubComponent()
{
    nestedPages.clear();
    // Off the render thread no context is current: only the pixel copies go.
    releaseTextures();
}

void GLSubComponent::overlayTexture (const juce::Point<int>& size, bool blend)
{
    takeStagedExImage();
    overlay (overlayOrigin, size, blend);
    for (auto* p : nestedPages)
        p->overlayTexture (size, true);
}

void GLSubComponent::openGLContextClosing()
{
    releaseTextures();
    for (auto* p : nestedPages)
        p->openGLContextClosing();
}

void GLSubComponent::newOpenGLContextCreated()
{
    loadTextureToGL();
    loadExTextureToGL();
    for (auto* p : nestedPages)
        p->newOpenGLContextCreated();
}

void GLSubComponent::paint (juce::Graphics& g)
{
    if (glInitialised.load())
        return;
    const auto& image = shownImage();
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void GLSubComponent::finishGLInitialization()
{
    glInitialised = true;
    for (auto* p : nestedPages)
        p->finishGLInitialization();
}

void GLSubComponent::resetGLInitialization()
{
    glInitialised = false;
    for (auto* p : nestedPages)
        p->resetGLInitialization();
}
