#pragma once

#include <map>

/** Counts the frames that OpenGL contexts show on the display, through an X
    connection of its own and the DAMAGE extension.

    An OpenGL context draws into a bare child window of its own: a window
    inside a top-level one that has no child windows and carries no window
    manager hints (the toolkit's own windows all carry them). A frame is
    shown when its buffers are swapped, which is the only drawing such a
    window gets, so each damage report on it counts one frame. The watch has
    to see the window before its first swap: poll() it every few
    milliseconds from the moment a context may be attached. The windows are
    looked at again only when the server reports that one inside a top-level
    window came, went, showed or hid, so a poll without news costs no round
    trip to the server.

    Threading: one thread at a time. */
class GLFrameWatch
{
public:
    /** Connects to the display of $DISPLAY. */
    GLFrameWatch();
    ~GLFrameWatch();

    /** True when the display and its DAMAGE extension answered. */
    bool isReady() const noexcept { return ready; }

    /** Counts the frames reported since the last call, starts watching the
        OpenGL windows that appeared and stops watching those that went away. */
    void poll();

    /** The most frames one OpenGL window now on the screen has shown since it appeared. */
    int mostFrames() const;
    /** OpenGL windows now on the screen. */
    int windowCount() const noexcept { return (int) windows.size(); }
    /** OpenGL windows that appeared so far, those gone included. */
    int windowsSeen() const noexcept { return seen; }

private:
    void lookAtWindows();

    void* display = nullptr;
    bool ready = false;
    bool walked = false;
    int damageEventBase = 0;
    /** Per window: its damage object and the frames counted. */
    struct Watched
    {
        unsigned long damage = 0;
        int frames = 0;
    };
    std::map<unsigned long, Watched> windows;
    int seen = 0;

    GLFrameWatch (const GLFrameWatch&) = delete;
    GLFrameWatch& operator= (const GLFrameWatch&) = delete;
};
