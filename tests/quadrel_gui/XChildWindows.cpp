/*
 * Visits the direct children of an X window over a connection opened and closed within each call,
 * either to read their geometry or to move them.
 */
#include "XChildWindows.h"

#include <X11/Xlib.h>

namespace
{
template <typename Visit>
void forEachChild (void* window, Visit&& visit)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    Window root = 0, parent = 0, * children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, (Window) window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            visit (display, children[i]);
        XFree (children);
    }
    // XMoveWindow only queues a request without a reply; this round trip has the server handle the
    // moves before the function returns.
    XSync (display, False);
    XCloseDisplay (display);
}
} // namespace

std::vector<juce::Rectangle<int>> xChildWindowBounds (void* window)
{
    std::vector<juce::Rectangle<int>> bounds;
    forEachChild (window, [&] (Display* display, Window child) {
        XWindowAttributes a;
        // A zero status leaves that child out of the result.
        if (XGetWindowAttributes (display, child, &a) != 0)
            bounds.emplace_back (a.x, a.y, a.width, a.height);
    });
    return bounds;
}

void xMoveChildWindows (void* window, int x, int y)
{
    forEachChild (window, [&] (Display* display, Window child) { XMoveWindow (display, child, x, y); });
}
