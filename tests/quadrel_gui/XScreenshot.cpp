/*
 * Copies the root window's pixels into a JUCE RGB image, giving a null image if the display cannot
 * be opened or XGetImage returns nothing.
 */
#include "XScreenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image grabXScreen()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const Window root = DefaultRootWindow (display);
    XWindowAttributes attributes;
    XGetWindowAttributes (display, root, &attributes);
    XImage* shot = XGetImage (display, root, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

    juce::Image image;
    if (shot != nullptr)
    {
        // The image is left uncleared (false) because the loops write each of its pixels.
        image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto p = XGetPixel (shot, x, y);
                // The shifts presume 8-bit channels with red on top: with masks ff0000, ff00 and
                // ff, pixel 0x123456 gives red 0x12, green 0x34, blue 0x56.
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & shot->red_mask) >> 16),
                                                           (juce::uint8) ((p & shot->green_mask) >> 8),
                                                           (juce::uint8) (p & shot->blue_mask)));
            }
        XDestroyImage (shot);
    }
    XCloseDisplay (display);
    return image;
}
