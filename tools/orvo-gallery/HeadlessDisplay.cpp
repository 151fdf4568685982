#include "HeadlessDisplay.h"

#include <dlfcn.h>

namespace
{
void* x11 = nullptr;
void* openedDisplay = nullptr;
} // namespace

void prepareHeadlessDisplay()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Flush = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto flush = reinterpret_cast<Flush> (dlsym (x11, "XFlush"));
    if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
        return;
    // Kept open while JUCE connects: an X server may forget its atoms when its
    // last client leaves.
    void* display = openDisplay (nullptr);
    if (display == nullptr)
        return;
    static const char* const names[] = {
        "WM_STATE", "WM_CHANGE_STATE", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "_MOTIF_WM_HINTS",
        "_NET_FRAME_EXTENTS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE",
        "_NET_WM_ACTION_RESIZE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA"
    };
    for (auto* name : names)
        internAtom (display, name, 0);
    flush (display);
    openedDisplay = display;
}

void finishHeadlessDisplay()
{
    if (x11 == nullptr || openedDisplay == nullptr)
        return;
    using CloseDisplay = int (*) (void*);
    if (auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay")))
        closeDisplay (openedDisplay);
    openedDisplay = nullptr;
}
