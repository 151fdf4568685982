/*
 * Draws one page's picture and passes texture and context calls on to its nested pages, the page
 * itself first. Both ways of drawing upload a staged alternative picture before they draw, so the
 * frame shows the newest one. Closing the context drops the textures and a new context loads them
 * again, while glInitialised decides whether paint still draws the picture in software.
 */
#include "GLSubComponent.h"

GLSubComponent::GLSubComponent (juce::OpenGLContext& c, juce::Image background)
    : GLTexturePool (c, std::move (background))
{
}

GLSubComponent::~GLSubComponent()
{
    // The list holds plain pointers, so clearing it deletes no page.
    nestedPages.clear();
    // Off the render thread no context is current: only the pixel copies go.
    releaseTextures();
}

void GLSubComponent::overlayTexture (const juce::Point<int>& size, bool blend)
{
    takeStagedExImage();
    overlay (overlayOrigin, size, blend);
    // Nested pages blend whatever blend says: an opaque copy would wipe out the picture just drawn
    // beneath them.
    for (auto* p : nestedPages)
        p->overlayTexture (size, true);
}

void GLSubComponent::overlayTexture (const juce::Point<int>& size, const juce::RectangleList<int>& parts)
{
    takeStagedExImage();
    overlay (overlayOrigin, size, false, &parts);
    for (auto* p : nestedPages)
        GLOwnedArea::scissored (parts, size.y, [p, &size] { p->overlayTexture (size, true); });
}

void GLSubComponent::takeStagedPictures()
{
    takeStagedExImage();
    for (auto* p : nestedPages)
        p->takeStagedPictures();
}

void GLSubComponent::appendLayerKey (std::vector<juce::uint64>& key) const
{
    key.push_back (isDrawnByHost() ? 1u : 0u);
    // The cast to 32 bits keeps a negative y from spilling its sign into x: (2, -1) becomes
    // 0x00000002ffffffff.
    key.push_back (((juce::uint64) (juce::uint32) overlayOrigin.x << 32) | (juce::uint32) overlayOrigin.y);
    appendPictureKey (key);
    for (auto* p : nestedPages)
        p->appendLayerKey (key);
}

void GLSubComponent::visibilityChanged()
{
    updateDrawnByHost();
}

void GLSubComponent::parentHierarchyChanged()
{
    updateDrawnByHost();
}

void GLSubComponent::updateDrawnByHost()
{
    // A page registered with the host but placed nowhere is still drawn.
    drawnByHost = getParentComponent() == nullptr || isVisible();
}

void GLSubComponent::openGLContextClosing()
{
    releaseTextures();
    for (auto* p : nestedPages)
        p->openGLContextClosing();
}

void GLSubComponent::newOpenGLContextCreated()
{
    loadTexturesToGL();
    for (auto* p : nestedPages)
        p->newOpenGLContextCreated();
}

void GLSubComponent::paint (juce::Graphics& g)
{
    if (glInitialised.load())
        return;
    paintShownImage (g);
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
