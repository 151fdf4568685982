#include "GLFrameWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
Display* dpy (void* d) { return static_cast<Display*> (d); }

/** Windows of other clients may go away while they are read. */
int passOverErrors (Display*, XErrorEvent*) { return 0; }

/** The children of a window, bottom to top (none when it went away). */
std::vector<::Window> childrenOf (Display* d, ::Window w)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> result;
    if (XQueryTree (d, w, &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        result.assign (children, children + count);
        XFree (children);
    }
    return result;
}

/** Adds the bare leaf windows inside w (at any depth) to found, and asks
    for a report whenever a window inside one of them comes, goes, shows or
    hides. */
void collectBareLeaves (Display* d, ::Window w, std::set<unsigned long>& found)
{
    for (auto child : childrenOf (d, w))
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (d, child, &a) == 0 || a.map_state != IsViewable || a.c_class == InputOnly)
            continue;
        XSelectInput (d, child, SubstructureNotifyMask);
        if (! childrenOf (d, child).empty())
        {
            collectBareLeaves (d, child, found);
            continue;
        }
        if (auto* hints = XGetWMHints (d, child))
        {
            XFree (hints);
            continue;
        }
        found.insert (child);
    }
}
} // namespace

GLFrameWatch::GLFrameWatch()
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int errorBase = 0;
    ready = XDamageQueryExtension (dpy (display), &damageEventBase, &errorBase) != 0;
}

GLFrameWatch::~GLFrameWatch()
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    auto* previous = XSetErrorHandler (passOverErrors);
    for (auto& [window, watched] : windows)
        XDamageDestroy (d, watched.damage);
    XSync (d, False);
    XSetErrorHandler (previous);
    XCloseDisplay (d);
}

void GLFrameWatch::poll()
{
    if (! ready)
        return;
    auto* d = dpy (display);
    // Each report re-armed at once: one per swap; a report for a window no
    // longer watched is dropped. Any change of the windows has them looked
    // at again.
    bool windowsChanged = ! walked;
    if (XPending (d) <= 0 && ! windowsChanged)
        return;
    // A window and its damage object may go at any time.
    auto* previous = XSetErrorHandler (passOverErrors);
    while (XPending (d) > 0)
    {
        XEvent e;
        XNextEvent (d, &e);
        if (e.type != damageEventBase + XDamageNotify)
        {
            windowsChanged = true;
            continue;
        }
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (e);
        XDamageSubtract (d, notify.damage, None, None);
        for (auto& [window, watched] : windows)
            if (watched.damage == notify.damage)
                ++watched.frames;
    }
    XSync (d, False);
    XSetErrorHandler (previous);
    if (windowsChanged)
        lookAtWindows();
}

void GLFrameWatch::lookAtWindows()
{
    walked = true;
    auto* d = dpy (display);
    XSync (d, False);
    auto* previous = XSetErrorHandler (passOverErrors);

    // Top-level windows are never a context's: look inside each.
    std::set<unsigned long> now;
    XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask);
    for (auto top : childrenOf (d, DefaultRootWindow (d)))
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (d, top, &a) == 0 || a.map_state != IsViewable || a.c_class == InputOnly)
            continue;
        XSelectInput (d, top, SubstructureNotifyMask);
        collectBareLeaves (d, top, now);
    }
    for (auto it = windows.begin(); it != windows.end();)
    {
        if (now.count (it->first) == 0)
        {
            XDamageDestroy (d, it->second.damage);
            it = windows.erase (it);
        }
        else
            ++it;
    }
    for (auto w : now)
        if (windows.count (w) == 0)
        {
            windows[w].damage = XDamageCreate (d, w, XDamageReportNonEmpty);
            ++seen;
        }
    XSync (d, False);
    XSetErrorHandler (previous);
}

int GLFrameWatch::mostFrames() const
{
    int most = 0;
    for (const auto& [window, watched] : windows)
        most = std::max (most, watched.frames);
    return most;
}
