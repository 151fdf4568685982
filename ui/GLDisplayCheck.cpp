/*
 * Finds out whether OpenGL works on the display by going through the setup once: extension,
 * configuration, window, context and a first GL query. probe stops at the first step that fails
 * and returns its reason, while ProbeResources undoes what was made up to then. allowsContexts
 * runs the probe once and keeps the verdict for the process; rendersInSoftware reads that verdict
 * through foundVerdict, so its answer depends on an earlier call of allowsContexts.
 */
#include "GLDisplayCheck.h"
#include "QNErrorLine.h"

#include <iostream>
#include <vector>

// Xlib's and GLX's macros (None, Bool, Window, ...) stay in this file: it
// compiles on its own, outside the layer's batches.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace
{
/** The answer allowsContexts found, once it did (message thread). */
const GLDisplayCheck::Verdict* foundVerdict = nullptr;

/** X errors seen while a probe runs (the probe's handler counts them). */
int probeErrors = 0;

// Stands in for Xlib's default handler, which prints the error and exits the process. Xlib ignores
// the returned value.
int countProbeError (Display*, XErrorEvent*)
{
    ++probeErrors;
    return 0;
}

/** What a probe made, released in reverse when it goes. */
struct ProbeResources
{
    Display* display = nullptr;
    int (*previousHandler) (Display*, XErrorEvent*) = nullptr;
    bool handlerSet = false;
    GLXFBConfig* configs = nullptr;
    XVisualInfo* visual = nullptr;
    Colormap colourMap = 0;
    Window window = 0;
    GLXContext context = nullptr;
    bool current = false;

    // Runs on each return of probe, however far it got, so a handle is tested before it is
    // released. The context is made not current before it is destroyed, and the window goes before
    // the colour map it uses.
    ~ProbeResources()
    {
        if (display == nullptr)
            return;
        if (current)
            glXMakeCurrent (display, 0, nullptr);
        if (context != nullptr)
            glXDestroyContext (display, context);
        if (window != 0)
            XDestroyWindow (display, window);
        if (colourMap != 0)
            XFreeColormap (display, colourMap);
        if (visual != nullptr)
            XFree (visual);
        if (configs != nullptr)
            XFree (configs);
        // Waits until the server has handled the releases, so that errors they raise still reach
        // the counting handler; the previous handler comes back after that.
        XSync (display, False);
        if (handlerSet)
            XSetErrorHandler (previousHandler);
        XCloseDisplay (display);
    }
};

/** The configurations of the format, as JUCE asks for them. */
GLXFBConfig* chooseConfigs (Display* display, const GLDisplayCheck::Format& f, bool multisampled, int& count)
{
    std::vector<int> attributes { GLX_RENDER_TYPE, GLX_RGBA_BIT,    GLX_DOUBLEBUFFER, True,       GLX_RED_SIZE,
                                  f.red,           GLX_GREEN_SIZE,  f.green,          GLX_BLUE_SIZE, f.blue,
                                  GLX_ALPHA_SIZE,  f.alpha,         GLX_DEPTH_SIZE,   f.depth,    GLX_STENCIL_SIZE,
                                  f.stencil,       GLX_ACCUM_RED_SIZE, 0,             GLX_ACCUM_GREEN_SIZE, 0,
                                  GLX_ACCUM_BLUE_SIZE, 0,           GLX_ACCUM_ALPHA_SIZE, 0 };
    if (multisampled)
        attributes.insert (attributes.end(), { GLX_SAMPLE_BUFFERS, 1, GLX_SAMPLES, f.samples });
    // The list is read as pairs of name and value up to a closing 0.
    attributes.push_back (0);
    count = 0;
    auto* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes.data(), &count);
    // An empty array is freed here, so that callers need to test for null alone.
    if (configs != nullptr && count <= 0)
    {
        XFree (configs);
        configs = nullptr;
    }
    return configs;
}
} // namespace

GLDisplayCheck::Verdict GLDisplayCheck::probe (const Format& format)
{
    ProbeResources r;
    r.display = XOpenDisplay (nullptr);
    if (r.display == nullptr)
        return { false, "the X display cannot be opened" };

    int opcode = 0, errorBase = 0, eventBase = 0;
    if (! XQueryExtension (r.display, "GLX", &opcode, &eventBase, &errorBase))
        return { false, "the X server has no GLX extension" };
    // The query above asks the server alone; this one goes through the GL library, which can fail
    // although the server has the extension.
    if (! glXQueryExtension (r.display, &errorBase, &eventBase))
        return { false, "the GL library cannot use the display's GLX (its driver did not load)" };

    // A failed request is an answer here, not the end of the process.
    probeErrors = 0;
    r.previousHandler = XSetErrorHandler (countProbeError);
    r.handlerSet = true;

    int count = 0;
    if (format.samples > 0)
        r.configs = chooseConfigs (r.display, format, true, count);
    // Reached with null both when no multisampling was asked for and when no multisampled
    // configuration was found.
    if (r.configs == nullptr)
        r.configs = chooseConfigs (r.display, format, false, count);
    if (r.configs == nullptr)
        return { false, "the display offers no double-buffered RGBA configuration of "
                            + juce::String (format.red + format.green + format.blue + format.alpha) + " bits" };

    r.visual = glXGetVisualFromFBConfig (r.display, r.configs[0]);
    if (r.visual == nullptr)
        return { false, "the display's OpenGL configuration has no visual" };

    const auto root = RootWindow (r.display, r.visual->screen);
    r.colourMap = XCreateColormap (r.display, root, r.visual->visual, AllocNone);
    XSetWindowAttributes attributes {};
    // The visual can differ from the root window's. Without a colour map and a border pixel of its
    // own the window would take its parent's, and the server would refuse a mismatch.
    attributes.colormap = r.colourMap;
    attributes.border_pixel = 0;
    r.window = XCreateWindow (r.display, root, 0, 0, 4, 4, 0, r.visual->depth, InputOutput, r.visual->visual,
                              CWBorderPixel | CWColormap, &attributes);
    // Xlib queues requests and returns a window id before the server has judged them. Waiting here
    // brings a refusal into probeErrors before it is tested; the same holds for the two later
    // steps.
    XSync (r.display, False);
    if (r.window == 0 || probeErrors > 0)
        return { false, "no window of the display's OpenGL configuration can be made" };

    r.context = glXCreateNewContext (r.display, r.configs[0], GLX_RGBA_TYPE, nullptr, True);
    XSync (r.display, False);
    if (r.context == nullptr || probeErrors > 0)
        return { false, "no OpenGL context can be made (the GL driver did not load)" };

    r.current = glXMakeCurrent (r.display, r.window, r.context) == True;
    XSync (r.display, False);
    if (! r.current || probeErrors > 0)
        return { false, "the OpenGL context cannot be made current" };

    if (glGetString (GL_VERSION) == nullptr)
        return { false, "the OpenGL context does not answer" };
    Verdict usable { true, {} };
    // The renderer's name can be read only while the context is current, so it is judged here,
    // before r releases the context on return.
    usable.softwareRenderer = isSoftwareRendererName (reinterpret_cast<const char*> (glGetString (GL_RENDERER)));
    return usable;
}

bool GLDisplayCheck::allowsContexts (const Format& format)
{
    // The initialiser runs on the first call only: a later call with another format gets the
    // answer found for the first one.
    static const Verdict verdict = [&format] {
        auto v = probe (format);
        if (! v.usable)
            QNErrorLine::write ("OpenGL is not available: ", v.reason, "; the effects pages are drawn in software");
        return v;
    }();
    foundVerdict = &verdict;
    return verdict.usable;
}

bool GLDisplayCheck::rendersInSoftware()
{
    return foundVerdict != nullptr && foundVerdict->usable && foundVerdict->softwareRenderer;
}

bool GLDisplayCheck::isSoftwareRendererName (const char* name)
{
    if (name == nullptr)
        return false;
    const juce::String n (name);
    // Searched as a part of the name, since drivers add details around it: "llvmpipe (LLVM)"
    // matches "llvmpipe".
    for (auto* software : { "llvmpipe", "softpipe", "swrast", "Software Rasterizer" })
        if (n.containsIgnoreCase (software))
            return true;
    return false;
}
