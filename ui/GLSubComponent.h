#pragma once

#include "GLTexturePool.h"

/** One page drawn into its host's OpenGL context: while OpenGL is off it paints
    its picture in software; while on it paints nothing, the host's render
    thread draws its picture (anchored at overlayOrigin) and then its live
    content (renderOverBackground).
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
    virtual void openGLContextClosing();
    virtual void newOpenGLContextCreated();

    void paint (juce::Graphics&) override;

    void finishGLInitialization();
    void resetGLInitialization();

    juce::Point<int> overlayOrigin;
    std::vector<GLSubComponent*> nestedPages;
    std::atomic<bool> glInitialised { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLSubComponent)
};
