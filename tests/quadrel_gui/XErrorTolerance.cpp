// JUCE installs its lenient X error handler only in a standalone
// application; a test program keeps Xlib's default, which ends the process
// on the first failed request (a window manager hint that Xvfb without a
// window manager does not know, for one). The GUI tests log such errors
// instead, as the application does.

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
int logXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d (request %d) ignored\n", (int) event->error_code, (int) event->request_code);
    return 0;
}

[[maybe_unused]] const auto previous = XSetErrorHandler (logXError);
} // namespace
