#pragma once

#include "GLSubComponent.h"

/** The host of OpenGL pages: owns the context (it is its renderer) and draws,
    every frame, its own picture, then every registered page's picture, then
    every page's live content. enableOpenGL attaches the context (once),
    disableOpenGL detaches it; the pages paint in software while it is off.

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

    std::atomic<bool> glEnabled { false };
    double renderScale = 0.0;
    juce::OpenGLContext openGLContext;
    juce::Point<int> pixelSize;
    std::vector<GLSubComponent*> pages;
    juce::WaitableEvent contextClosed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLComponent)
};
