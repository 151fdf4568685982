/*
 * Makes a bare X server look enough like a desktop for JUCE, using Xlib and XRandR functions
 * looked up at run time. prepareHeadlessDisplay comes first: it loads Xlib, installs the error
 * handler, opens the one connection kept in openedDisplay, creates the atoms and publishes the
 * desktop settings. giveHeadlessDisplayRefreshRate works through that same connection and records
 * in modeChange what it altered. finishHeadlessDisplay reads that record to undo the change, then
 * closes the connection.
 */
#include "HeadlessDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
void* x11 = nullptr;
void* xrandr = nullptr;
// Set only once prepareHeadlessDisplay has got through all its steps. While it is null, the
// refresh rate and finish functions do nothing.
void* openedDisplay = nullptr;

/** What giveHeadlessDisplayRefreshRate changed, to put back. */
struct ModeChange
{
    // Set only after the new mode is on the screen; it tells restoreDisplayMode that there is
    // something to undo, and a repeated call that the work is done.
    bool active = false;
    RRCrtc crtc = 0;
    RROutput output = 0;
    // The mode to return to, and the mode created here, which has to be destroyed afterwards.
    RRMode previousMode = 0, addedMode = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    Atom workArea = 0;
};
ModeChange modeChange;

// Gives null for an absent library as well as an absent function, so a caller can look up
// everything first and test all the results in one condition.
template <typename Fn>
Fn symbol (void* library, const char* name)
{
    return library != nullptr ? reinterpret_cast<Fn> (dlsym (library, name)) : nullptr;
}

/** The settings a desktop's settings manager publishes, in its wire format
    (little-endian): the theme name and the window scale, the two that JUCE
    reads. */
std::vector<unsigned char> desktopSettings()
{
    std::vector<unsigned char> out;
    // Appends the low bytes of v, least significant first: card (13, 2) appends 0x0d, 0x00.
    const auto card = [&out] (std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back ((unsigned char) (v >> (8 * i)));
    };
    // Pads by the length of the whole buffer, not of the text, which works because each string
    // starts on a multiple of four. The theme name starts at byte 16 and ends at 29, so three
    // zeros bring the buffer to 32.
    const auto padded = [&out] (const std::string& text) {
        out.insert (out.end(), text.begin(), text.end());
        while (out.size() % 4 != 0)
            out.push_back (0);
    };
    card (0, 4); // byte order LSB first, three bytes of padding
    card (1, 4); // serial
    // This count has to match the number of settings appended below, since a reader uses it to
    // know when to stop.
    card (2, 4); // two settings
    const std::string theme = "Net/ThemeName", themeValue = "Adwaita", scale = "Gdk/WindowScalingFactor";
    // The type is one byte followed by one unused byte; written as a two-byte little-endian
    // number, 1 gives exactly that pair.
    card (1, 2); // a string
    card ((std::uint32_t) theme.size(), 2);
    padded (theme);
    // The serial of this setting's last change, which comes before the length of its value.
    card (1, 4);
    card ((std::uint32_t) themeValue.size(), 4);
    padded (themeValue);
    card (0, 2); // an integer
    card ((std::uint32_t) scale.size(), 2);
    padded (scale);
    // Again the last-change serial; the card after it is the value itself, a window scale of 1.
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
    // An owner means that a settings manager is already serving this screen, and claiming the
    // selection would displace it.
    if (getOwner (display, selection) != 0)
        return;
    const auto settingsAtom = internAtom (display, "_XSETTINGS_SETTINGS", 0);
    // Never mapped, so it does not show: the window exists to hold the property and to own the
    // selection. The server destroys it when the connection closes, which also releases the
    // selection.
    const auto window = createWindow (display, rootWindow (display), -1, -1, 1, 1, 0, 0, 0);
    const auto data = desktopSettings();
    constexpr int replace = 0;
    // The property is written before the selection is claimed, so that a client that finds an
    // owner also finds the settings on its window.
    changeProperty (display, window, settingsAtom, settingsAtom, 8, replace, data.data(), (int) data.size());
    constexpr unsigned long currentTime = 0;
    setOwner (display, selection, window, currentTime);
}
using ErrorHandler = int (*) (Display*, XErrorEvent*);
ErrorHandler previousErrorHandler = nullptr;

/** Whether an X resource was made through this connection: Xlib hands each
    connection a range of identifiers (its base and mask, the Display's
    third and fourth private identifiers). */
bool madeThrough (Display* display, XID resource)
{
    // With a base of 0x400000 and a mask of 0x1fffff, resource 0x400003 leaves 0x400000 once the
    // mask bits are cleared and counts as this connection's; 0x600003 leaves 0x600000 and does
    // not.
    const auto* d = reinterpret_cast<_XPrivDisplay> (display);
    return (resource & ~d->private4) == d->private3;
}

/** A window of another client can go at any time: the desktop settings'
    window of another process that has just ended, a window that was listed a
    moment before. A request that names one fails with BadWindow, which
    Xlib's default handler turns into the end of the process (an application
    gets JUCE's lenient handler; a plug-in gets its host's). Such errors are
    reported and passed over; every other error, and any about a window of
    this process, goes to the handler that was there before. */
int passOverVanishedWindows (Display* display, XErrorEvent* event)
{
    // The comparison uses the connection on which the error arrived, so what counts as another
    // client's window is decided per connection.
    if (event->error_code == BadWindow && ! madeThrough (display, event->resourceid))
    {
        std::fprintf (stderr, "X: window 0x%lx of another client is gone (request %d); passed over\n",
                      (unsigned long) event->resourceid, (int) event->request_code);
        // Returning is what lets the process go on; Xlib ignores the value.
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler (display, event) : 0;
}
} // namespace

void prepareHeadlessDisplay()
{
    static bool done = false;
    if (done)
        return;
    // Set before the steps that can fail, so a failed attempt is not repeated by a later call.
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
    // Xlib keeps one error handler for the whole process, so this one also serves connections
    // opened by other code until somebody installs another. It goes in before the first request is
    // sent.
    if (auto setErrorHandler = symbol<ErrorHandler (*) (ErrorHandler)> (x11, "XSetErrorHandler"))
        previousErrorHandler = setErrorHandler (passOverVanishedWindows);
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
    // The last argument, 0, asks the server to create an atom that does not exist yet. The
    // returned values are dropped because their existence is all that is wanted.
    for (auto* name : names)
        internAtom (display, name, 0);
    publishDesktopSettings (display);
    // The property and the selection claim may still sit in Xlib's output buffer. Without a flush,
    // other clients might not see them, as nothing else need be sent on this connection.
    flush (display);
    openedDisplay = display;
}

bool giveHeadlessDisplayRefreshRate (int hz)
{
    // A second call changes nothing, even with another hz, and reports true if the first one
    // placed a mode. A rate of zero or less is turned down.
    if (x11 == nullptr || openedDisplay == nullptr || hz <= 0 || modeChange.active)
        return modeChange.active;
    // If this fails, each XRandR lookup below yields null and the function returns false at the
    // combined test.
    if (xrandr == nullptr)
        xrandr = dlopen ("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
    auto* display = static_cast<Display*> (openedDisplay);
    auto queryExtension = symbol<Bool (*) (Display*, int*, int*)> (xrandr, "XRRQueryExtension");
    auto getResources = symbol<XRRScreenResources* (*) (Display*, Window)> (xrandr, "XRRGetScreenResources");
    auto freeResources = symbol<void (*) (XRRScreenResources*)> (xrandr, "XRRFreeScreenResources");
    auto getOutputInfo = symbol<XRROutputInfo* (*) (Display*, XRRScreenResources*, RROutput)> (xrandr, "XRRGetOutputInfo");
    auto freeOutputInfo = symbol<void (*) (XRROutputInfo*)> (xrandr, "XRRFreeOutputInfo");
    auto getCrtcInfo = symbol<XRRCrtcInfo* (*) (Display*, XRRScreenResources*, RRCrtc)> (xrandr, "XRRGetCrtcInfo");
    auto freeCrtcInfo = symbol<void (*) (XRRCrtcInfo*)> (xrandr, "XRRFreeCrtcInfo");
    auto createMode = symbol<RRMode (*) (Display*, Window, XRRModeInfo*)> (xrandr, "XRRCreateMode");
    auto addOutputMode = symbol<void (*) (Display*, RROutput, RRMode)> (xrandr, "XRRAddOutputMode");
    auto setCrtcConfig = symbol<Status (*) (Display*, XRRScreenResources*, RRCrtc, Time, int, int, RRMode, Rotation,
                                            RROutput*, int)> (xrandr, "XRRSetCrtcConfig");
    auto internAtom = symbol<Atom (*) (Display*, const char*, Bool)> (x11, "XInternAtom");
    auto getProperty = symbol<int (*) (Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                       unsigned long*, unsigned char**)> (x11, "XGetWindowProperty");
    auto changeProperty = symbol<int (*) (Display*, Window, Atom, Atom, int, int, const unsigned char*, int)> (
        x11, "XChangeProperty");
    auto xfree = symbol<int (*) (void*)> (x11, "XFree");
    auto rootWindow = symbol<Window (*) (Display*)> (x11, "XDefaultRootWindow");
    auto sync = symbol<int (*) (Display*, Bool)> (x11, "XSync");
    int eventBase = 0, errorBase = 0;
    // The extension query stands last, so it is called only when all the function pointers are
    // known to be there.
    if (queryExtension == nullptr || getResources == nullptr || freeResources == nullptr || getOutputInfo == nullptr
        || freeOutputInfo == nullptr || getCrtcInfo == nullptr || freeCrtcInfo == nullptr || createMode == nullptr
        || addOutputMode == nullptr || setCrtcConfig == nullptr || internAtom == nullptr || getProperty == nullptr
        || changeProperty == nullptr || xfree == nullptr || rootWindow == nullptr || sync == nullptr
        || ! queryExtension (display, &eventBase, &errorBase))
        return false;

    const Window root = rootWindow (display);
    const Atom workArea = internAtom (display, "_NET_WORKAREA", False);
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asking for a property that does not exist still returns Success, with no items, so the
        // item count is what tells the two cases apart.
        const bool present = getProperty (display, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &items,
                                          &after, &data) == Success
                          && items == 4;
        if (data != nullptr)
            xfree (data);
        if (present)
            return false; // a window manager is there; the screen is what it is
    }

    XRRScreenResources* resources = getResources (display, root);
    if (resources == nullptr)
        return false;
    bool placed = false;
    for (int i = 0; i < resources->noutput && ! placed; ++i)
    {
        XRROutputInfo* output = getOutputInfo (display, resources, resources->outputs[i]);
        if (output == nullptr)
            continue;
        // An output with no CRTC is not showing anything, so it has no mode to replace.
        if (output->crtc != 0)
        {
            if (XRRCrtcInfo* crtc = getCrtcInfo (display, resources, output->crtc))
            {
                const XRRModeInfo* current = nullptr;
                for (int m = 0; m < resources->nmode; ++m)
                    if (resources->modes[m].id == crtc->mode)
                        current = &resources->modes[m];
                // A refresh rate is the dot clock divided by the total width times the total
                // height. A zero dot clock therefore gives no rate, and only such a mode is
                // replaced; one with real timings is left alone.
                if (current != nullptr && current->dotClock == 0 && crtc->width > 0 && crtc->height > 0)
                {
                    // Blanking as a monitor's timings would have it; only the ratio matters.
                    XRRModeInfo mode {};
                    char name[64];
                    std::snprintf (name, sizeof name, "%ux%u_%d", crtc->width, crtc->height, hz);
                    mode.width = crtc->width;
                    mode.height = crtc->height;
                    mode.hTotal = crtc->width + 160;
                    mode.vTotal = crtc->height + 40;
                    // For 1280 by 1024 at 60 Hz the totals are 1440 and 1064, and the clock is
                    // 1440 * 1064 * 60 = 91929600; dividing by the totals gives 60 again. The cast
                    // comes first so that the product is computed as unsigned long.
                    mode.dotClock = (unsigned long) mode.hTotal * mode.vTotal * (unsigned long) hz;
                    mode.name = name;
                    mode.nameLength = (unsigned int) std::strlen (name);
                    const RRMode added = createMode (display, root, &mode);
                    if (added != 0)
                    {
                        // The mode has to be on the output's list before the CRTC can be set to
                        // it.
                        addOutputMode (display, resources->outputs[i], added);
                        RROutput outputs[1] = { resources->outputs[i] };
                        // Position and rotation are passed on unchanged and the new mode has the
                        // old width and height, so only the timings differ.
                        if (setCrtcConfig (display, resources, output->crtc, CurrentTime, crtc->x, crtc->y, added,
                                           crtc->rotation, outputs, 1)
                            == RRSetConfigSuccess)
                        {
                            modeChange = { true,         output->crtc, resources->outputs[i], crtc->mode, added,
                                           crtc->x,      crtc->y,      crtc->rotation,        workArea };
                            // Xlib takes 32-bit property data as an array of long, even where long
                            // has 64 bits, so a narrower element type would be misread. The four
                            // values are x, y, width and height.
                            const long area[4] = { 0, 0, (long) crtc->width, (long) crtc->height };
                            changeProperty (display, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                                            reinterpret_cast<const unsigned char*> (area), 4);
                            placed = true;
                        }
                    }
                }
                freeCrtcInfo (crtc);
            }
        }
        freeOutputInfo (output);
    }
    freeResources (resources);
    // Waits until the server has handled the requests, so that a connection JUCE opens afterwards
    // sees the new mode and hint.
    sync (display, False);
    return placed;
}

namespace
{
/** Puts back the mode and the hint giveHeadlessDisplayRefreshRate set. */
void restoreDisplayMode (Display* display)
{
    if (! modeChange.active)
        return;
    // Cleared before the work starts, so a second call has nothing to undo.
    modeChange.active = false;
    auto getResources = symbol<XRRScreenResources* (*) (Display*, Window)> (xrandr, "XRRGetScreenResources");
    auto freeResources = symbol<void (*) (XRRScreenResources*)> (xrandr, "XRRFreeScreenResources");
    auto setCrtcConfig = symbol<Status (*) (Display*, XRRScreenResources*, RRCrtc, Time, int, int, RRMode, Rotation,
                                            RROutput*, int)> (xrandr, "XRRSetCrtcConfig");
    auto deleteOutputMode = symbol<void (*) (Display*, RROutput, RRMode)> (xrandr, "XRRDeleteOutputMode");
    auto destroyMode = symbol<void (*) (Display*, RRMode)> (xrandr, "XRRDestroyMode");
    auto deleteProperty = symbol<int (*) (Display*, Window, Atom)> (x11, "XDeleteProperty");
    auto rootWindow = symbol<Window (*) (Display*)> (x11, "XDefaultRootWindow");
    auto sync = symbol<int (*) (Display*, Bool)> (x11, "XSync");
    if (getResources == nullptr || freeResources == nullptr || setCrtcConfig == nullptr || deleteOutputMode == nullptr
        || destroyMode == nullptr || deleteProperty == nullptr || rootWindow == nullptr || sync == nullptr)
        return;
    const Window root = rootWindow (display);
    // A hint left behind would make the next run's work-area test take this screen for one with a
    // window manager.
    deleteProperty (display, root, modeChange.workArea);
    if (XRRScreenResources* resources = getResources (display, root))
    {
        RROutput outputs[1] = { modeChange.output };
        // The CRTC must leave the added mode before that mode is taken off the output and
        // destroyed below, since the server refuses to remove a mode in use.
        setCrtcConfig (display, resources, modeChange.crtc, CurrentTime, modeChange.x, modeChange.y,
                       modeChange.previousMode, modeChange.rotation, outputs, 1);
        freeResources (resources);
    }
    deleteOutputMode (display, modeChange.output, modeChange.addedMode);
    destroyMode (display, modeChange.addedMode);
    sync (display, False);
}
} // namespace

void finishHeadlessDisplay()
{
    if (x11 == nullptr || openedDisplay == nullptr)
        return;
    // Has to come before the close, because it sends its requests through this connection.
    restoreDisplayMode (static_cast<Display*> (openedDisplay));
    using CloseDisplay = int (*) (void*);
    if (auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay")))
        closeDisplay (openedDisplay);
    // Makes a further call do nothing. The display cannot be prepared again in this process, as
    // the flag in prepareHeadlessDisplay stays set.
    openedDisplay = nullptr;
}
