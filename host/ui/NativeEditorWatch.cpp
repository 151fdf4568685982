/*
 * Moves a plug-in's native window back under its component on X11; elsewhere placeNow does nothing
 * and returns false. Calling watch starts a 100 ms timer whose ticks run placeNow, which compares
 * the child windows of the editor's peer with the place the component should have. The X
 * connection is opened at first need and kept until destruction.
 */
#include "NativeEditorWatch.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace quadrel
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// The plug-in may close its window at any moment: a request naming a window
// that has gone fails, and that is no fault of ours.
int ignoreError (Display*, XErrorEvent*) { return 0; }
} // namespace
#endif

NativeEditorWatch::~NativeEditorWatch()
{
    stopTimer();
   #if JUCE_LINUX || JUCE_BSD
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
   #endif
}

void NativeEditorWatch::watch (juce::Component* editor)
{
    watched = editor;
    if (editor == nullptr)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (100);
}

void NativeEditorWatch::timerCallback()
{
    // The SafePointer turns null when the editor is deleted, so the timer ends itself without a
    // call to watch.
    if (watched == nullptr)
    {
        stopTimer();
        return;
    }
    placeNow();
}

bool NativeEditorWatch::placeNow()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* editor = watched.getComponent();
    if (editor == nullptr || ! editor->isShowing())
        return false;
    auto* peer = editor->getPeer();
    auto* top = editor->getTopLevelComponent();
    if (peer == nullptr || top == nullptr)
        return false;

    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return false;

    // Scaled to the native window's pixels: at a factor of 1.5, a component at (10, 40) of 400 by
    // 300 becomes (15, 60) of 600 by 450.
    const auto wanted = (top->getLocalArea (editor, editor->getLocalBounds()).toFloat()
                         * juce::Component::getApproximateScaleFactorForComponent (editor))
                            .toNearestInt();
    auto* previousHandler = XSetErrorHandler (ignoreError);
    Window root = 0, parent = 0, * children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (x, (Window) peer->getNativeHandle(), &root, &parent, &children, &count) == 0)
        count = 0;

    bool moved = false;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        // The size is what identifies the editor's window: a child of another size is left alone,
        // as is one already in place.
        if (XGetWindowAttributes (x, children[i], &a) == 0 || a.width != wanted.getWidth()
            || a.height != wanted.getHeight() || (a.x == wanted.getX() && a.y == wanted.getY()))
            continue;
        XMoveWindow (x, children[i], wanted.getX(), wanted.getY());
        moved = true;
    }
    if (children != nullptr)
        XFree (children);
    // XSync waits until the server has handled the requests, so their errors reach ignoreError
    // before the former handler is put back.
    XSync (x, False);
    XSetErrorHandler (previousHandler);
    return moved;
   #else
    return false;
   #endif
}
} // namespace quadrel
