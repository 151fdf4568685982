/*
 * Collects events about the root window's children on a private X connection: the constructor
 * subscribes, Xlib queues what arrives, and update() drains that queue into the three lists.
 */
#include "TopLevelWindowLog.h"

#include <X11/Xlib.h>

struct TopLevelWindowLog::Connection
{
    Display* display = nullptr;
    Window root = 0;
};

TopLevelWindowLog::TopLevelWindowLog() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
    if (connection->display == nullptr)
        return;
    connection->root = DefaultRootWindow (connection->display);
    XSelectInput (connection->display, connection->root, SubstructureNotifyMask);
    // Waits until the server has handled the event selection, so a window created right after
    // construction is already reported.
    XSync (connection->display, False);
}

TopLevelWindowLog::~TopLevelWindowLog()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

void TopLevelWindowLog::update()
{
    auto* display = connection->display;
    if (display == nullptr)
        return;
    XSync (display, False);
    // XNextEvent blocks on an empty queue, so it is called only while XPending reports an event.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == connection->root)
            created.push_back (event.xcreatewindow.window);
        else if (event.type == MapNotify && event.xmap.event == connection->root)
            mapped.push_back (event.xmap.window);
        else if (event.type == DestroyNotify && event.xdestroywindow.event == connection->root)
            destroyed.push_back (event.xdestroywindow.window);
    }
}
