#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* dpy (void* d) { return static_cast<Display*> (d); }
}

XInput::XInput()
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    ready = XTestQueryExtension (dpy (display), &event, &error, &major, &minor) != 0;
}

XInput::~XInput()
{
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

void XInput::moveTo (int x, int y)
{
    if (! ready)
        return;
    XTestFakeMotionEvent (dpy (display), -1, x, y, CurrentTime);
    XFlush (dpy (display));
}

void XInput::button (bool down)
{
    if (! ready)
        return;
    XTestFakeButtonEvent (dpy (display), 1, down ? True : False, CurrentTime);
    XFlush (dpy (display));
}

void XInput::sync()
{
    if (display != nullptr)
        XSync (dpy (display), False);
}

int XInput::screenWidth() const
{
    return display != nullptr ? DisplayWidth (dpy (display), DefaultScreen (dpy (display))) : 0;
}

int XInput::screenHeight() const
{
    return display != nullptr ? DisplayHeight (dpy (display), DefaultScreen (dpy (display))) : 0;
}

std::vector<std::uint32_t> XInput::grab (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    if (display == nullptr || width <= 0 || height <= 0)
        return pixels;
    XSync (dpy (display), False);
    auto* image = XGetImage (dpy (display), DefaultRootWindow (dpy (display)), x, y, (unsigned) width, (unsigned) height,
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.resize ((size_t) width * (size_t) height);
    const unsigned long rm = image->red_mask, gm = image->green_mask, bm = image->blue_mask;
    auto channel = [] (unsigned long v, unsigned long mask) -> std::uint32_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long max = mask >> shift;
        return (std::uint32_t) (((v & mask) >> shift) * 255u / max);
    };
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            const unsigned long v = XGetPixel (image, col, row);
            pixels[(size_t) row * (size_t) width + (size_t) col] =
                0xff000000u | (channel (v, rm) << 16) | (channel (v, gm) << 8) | channel (v, bm);
        }
    XDestroyImage (image);
    return pixels;
}
