#pragma once

#include <cstdint>
#include <vector>

/** Real input and screen reads on the X display, through an X connection of
    its own: pointer moves and button presses through the XTEST extension,
    pixels with XGetImage on the root window (so the plug-in's own embedded
    window is read as the user sees it).
    Threading: one thread at a time. */
class XInput
{
public:
    /** Connects to the display of $DISPLAY. */
    XInput();
    ~XInput();

    /** True when the display and XTEST answered. */
    bool isReady() const noexcept { return ready; }

    /** Moves the pointer to a screen position. */
    void moveTo (int x, int y);
    /** Presses (true) or releases the left button where the pointer is. */
    void button (bool down);
    /** Returns once the display has handled every request sent so far. */
    void sync();
    /** The screen's size. */
    int screenWidth() const;
    int screenHeight() const;

    /** The screen's pixels in a rectangle as 0xAARRGGBB, row by row (alpha
        255); empty when the read failed. */
    std::vector<std::uint32_t> grab (int x, int y, int width, int height);

private:
    void* display = nullptr;
    bool ready = false;

    XInput (const XInput&) = delete;
    XInput& operator= (const XInput&) = delete;
};
