#include "HeadlessDisplay.h"

#include <cstdint>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
void* x11 = nullptr;
void* openedDisplay = nullptr;

/** The settings a desktop's settings manager publishes, in its wire format
    (little-endian): the theme name and the window scale, the two that JUCE
    reads. */
std::vector<unsigned char> desktopSettings()
{
    std::vector<unsigned char> out;
    const auto card = [&out] (std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back ((unsigned char) (v >> (8 * i)));
    };
    const auto padded = [&out] (const std::string& text) {
        out.insert (out.end(), text.begin(), text.end());
        while (out.size() % 4 != 0)
            out.push_back (0);
    };
    card (0, 4); // byte order LSB first, three bytes of padding
    card (1, 4); // serial
    card (2, 4); // two settings
    const std::string theme = "Net/ThemeName", themeValue = "Adwaita", scale = "Gdk/WindowScalingFactor";
    card (1, 2); // a string
    card ((std::uint32_t) theme.size(), 2);
    padded (theme);
    card (1, 4);
    card ((std::uint32_t) themeValue.size(), 4);
    padded (themeValue);
    card (0, 2); // an integer
    card ((std::uint32_t) scale.size(), 2);
    padded (scale);
    card (1, 4);
    card (1, 4);
    return out;
}

/** Makes the connection the owner of the screen's settings selection, with the
    settings on its window, unless another client (a desktop's manager) owns it. */
void publishDesktopSettings (void* display)
{
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using GetSelectionOwner = unsigned long (*) (void*, unsigned long);
    using SetSelectionOwner = int (*) (void*, unsigned long, unsigned long, unsigned long);
    using DefaultRootWindow = unsigned long (*) (void*);
    using CreateSimpleWindow = unsigned long (*) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned int,
                                                  unsigned long, unsigned long);
    using ChangeProperty = int (*) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int);
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto getOwner = reinterpret_cast<GetSelectionOwner> (dlsym (x11, "XGetSelectionOwner"));
    auto setOwner = reinterpret_cast<SetSelectionOwner> (dlsym (x11, "XSetSelectionOwner"));
    auto rootWindow = reinterpret_cast<DefaultRootWindow> (dlsym (x11, "XDefaultRootWindow"));
    auto createWindow = reinterpret_cast<CreateSimpleWindow> (dlsym (x11, "XCreateSimpleWindow"));
    auto changeProperty = reinterpret_cast<ChangeProperty> (dlsym (x11, "XChangeProperty"));
    if (internAtom == nullptr || getOwner == nullptr || setOwner == nullptr || rootWindow == nullptr || createWindow == nullptr
        || changeProperty == nullptr)
        return;
    const auto selection = internAtom (display, "_XSETTINGS_S0", 0);
    if (getOwner (display, selection) != 0)
        return;
    const auto settingsAtom = internAtom (display, "_XSETTINGS_SETTINGS", 0);
    const auto window = createWindow (display, rootWindow (display), -1, -1, 1, 1, 0, 0, 0);
    const auto data = desktopSettings();
    constexpr int replace = 0;
    changeProperty (display, window, settingsAtom, settingsAtom, 8, replace, data.data(), (int) data.size());
    constexpr unsigned long currentTime = 0;
    setOwner (display, selection, window, currentTime);
}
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
    publishDesktopSettings (display);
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
