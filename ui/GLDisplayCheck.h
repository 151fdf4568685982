#pragma once

#include <juce_core/juce_core.h>

/** Whether the display can give the OpenGL contexts the pages ask for. JUCE
    sets a context up on its render thread without looking whether the
    display offers OpenGL at all: on an X server without the GLX extension,
    without a frame-buffer configuration of the asked-for kind, or with a GL
    driver that cannot be loaded, it dereferences what it did not get and the
    process dies. So before a context is attached the display is asked, on
    the message thread: the GLX extension, a configuration with the pixel
    format (with or without multisampling, as JUCE falls back), and a context
    made and made current on a small window of that configuration. The
    answer is found once, on a connection of its own, and kept; a display
    that cannot is told once on standard error, and the pages stay in
    software.
    Threading: message thread. */
class GLDisplayCheck
{
public:
    /** The pixel format a context asks for (bits per channel and buffer,
        and the multisampling level, 0 for none). */
    struct Format
    {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 0, stencil = 0, samples = 0;
    };

    struct Verdict
    {
        bool usable = false;
        /** Why not, when not. */
        juce::String reason;
        /** True when the context's renderer draws on the processor (Mesa's
            llvmpipe, softpipe or swrast). */
        bool softwareRenderer = false;
    };

    /** Asks the display named by DISPLAY now, on a connection of its own. */
    static Verdict probe (const Format& format);

    /** True when contexts of this format may be attached: the first call
        probes, later calls repeat its answer. The first answer that says no
        prints one line on standard error. */
    static bool allowsContexts (const Format& format);

    /** True when allowsContexts said yes and the display's contexts are
        drawn by a software renderer: every sample of every pixel costs
        processor time there. False before the first allowsContexts. */
    static bool rendersInSoftware();

    /** True for the GL_RENDERER names of the software renderers. */
    static bool isSoftwareRendererName (const char* name);
};
