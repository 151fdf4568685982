#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/** Real input and screen reads on the X display, through an X connection of
    its own: pointer moves, button presses and key strokes through the XTEST
    extension, pixels with XGetImage on the root window (so the plug-in's own
    embedded window is read as the user sees it), and the list of the
    screen's top-level windows.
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
    /** Presses (true) or releases a button where the pointer is: 1 left,
        2 middle, 3 right. */
    void button (bool down, int which = 1);
    /** Returns once the display has handled every request sent so far. */
    void sync();
    /** The screen's size. */
    int screenWidth() const;
    int screenHeight() const;

    /** Types UTF-8 text as key strokes: each character through the key that
        carries it (with Shift or the third level as the keyboard map says),
        or through a spare key given that character for the stroke. False
        when a character could not be typed (nothing after it is sent). */
    bool type (const std::string& utf8Text);

    /** Presses and releases a key named as X names its key symbols ("Return",
        "Escape", "Tab", "BackSpace", "Delete", "Left", "F5", "a"), with
        modifiers in front joined by "+": "ctrl+a", "shift+Tab",
        "ctrl+shift+z", "alt+F4". False for an unknown name. */
    bool key (const std::string& name);

    /** True when name is a key that key() can press. */
    static bool isKeyName (const std::string& name);

    /** The screen's pixels in a rectangle as 0xAARRGGBB, row by row (alpha
        255); empty when the read failed. */
    std::vector<std::uint32_t> grab (int x, int y, int width, int height);

    /** One window the screen shows at top level. */
    struct Window
    {
        unsigned long id = 0;
        std::string title;
        int x = 0, y = 0, width = 0, height = 0;
    };

    /** The viewable top-level windows, bottom to top, with their titles and
        screen rectangles. Under a window manager, a frame's titled client
        stands for it. */
    std::vector<Window> topLevelWindows();

private:
    bool stroke (unsigned long keysym, const std::vector<unsigned long>& modifierKeysyms);
    unsigned int borrowKey (unsigned long keysym);

    void* display = nullptr;
    bool ready = false;
    /** Spare keys given a character for typing (key symbol, key code); they
        keep it until the connection closes, so that a client that reads the
        keyboard map late still finds it. */
    std::vector<std::pair<unsigned long, unsigned int>> borrowed;

    XInput (const XInput&) = delete;
    XInput& operator= (const XInput&) = delete;
};
