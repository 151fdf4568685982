/*
 * Drives an X display through Xlib and its XTEST extension: it fakes pointer motion, buttons and
 * keystrokes, reads back screen pixels and lists the visible windows under the root. Faked input
 * needs the extension and has no effect without it, while reading needs just an open display. Text
 * and key names both become key symbols, which stroke() turns into a key code plus modifiers,
 * borrowing an empty key code where the keyboard has no fitting one. Borrowed codes are remembered
 * for the object's lifetime and emptied again when it is destroyed.
 */
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace
{
Display* dpy (void* d) { return static_cast<Display*> (d); }

/** The code points of UTF-8 text; false when it is not valid UTF-8. */
bool decodeUtf8 (const std::string& text, std::vector<unsigned long>& points)
{
    points.clear();
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i];
        // The lead byte's top bits give the number of bytes that follow; -1 marks a byte that
        // cannot start a character, such as a stray continuation byte.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        // The last following byte sits at i + extra, so text cut off inside a character fails here
        // instead of being read past its end.
        if (extra < 0 || i + (size_t) extra >= text.size())
            return false;
        // The mask keeps the lead byte's payload bits. For the bytes C3 A9, extra is 1 and the
        // mask 0x1f, leaving 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        unsigned long u = extra == 0 ? lead : (unsigned long) (lead & (0x3f >> extra));
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) text[i + (size_t) k];
            if ((next >> 6) != 2)
                return false;
            u = (u << 6) | (next & 0x3fu);
        }
        points.push_back (u);
        i += (size_t) extra + 1;
    }
    return true;
}

/** The key symbol of a character: Latin-1 as itself, the rest in X's
    Unicode range; line ends and tabs as their keys. */
KeySym keysymOf (unsigned long u)
{
    if (u == '\n' || u == '\r')
        return XK_Return;
    if (u == '\t')
        return XK_Tab;
    if ((u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0xff))
        return (KeySym) u;
    // X gives a Unicode character the symbol 0x01000000 plus its code point: U+20AC becomes
    // 0x010020AC.
    return (KeySym) (0x01000000ul | u);
}

// The keys are in lower case because parseKeyName() lowers each part before it looks it up.
const std::map<std::string, KeySym>& modifierKeys()
{
    static const std::map<std::string, KeySym> keys { { "ctrl", XK_Control_L }, { "control", XK_Control_L },
                                                      { "shift", XK_Shift_L },   { "alt", XK_Alt_L },
                                                      { "super", XK_Super_L },   { "meta", XK_Meta_L } };
    return keys;
}

/** "ctrl+shift+z" as its modifiers' and its key's symbols ("+" alone, or
    after a last "+", is the plus key); false for an unknown part. */
bool parseKeyName (const std::string& name, std::vector<unsigned long>& modifiers, KeySym& keysym)
{
    modifiers.clear();
    size_t start = 0;
    for (;;)
    {
        const auto plus = name.find ('+', start);
        // A plus sign that starts a part or ends the name belongs to the key, not to the
        // separators. In "ctrl++" the first ends "ctrl", and the second, found at start, leaves
        // "+" as the key name.
        if (plus == std::string::npos || plus == start || plus == name.size() - 1)
            break;
        auto part = name.substr (start, plus - start);
        std::transform (part.begin(), part.end(), part.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        const auto it = modifierKeys().find (part);
        if (it == modifierKeys().end())
            return false;
        modifiers.push_back (it->second);
        start = plus + 1;
    }
    const auto keyName = name.substr (start);
    // XStringToKeysym is case-sensitive, so the key part keeps its case, unlike the modifiers:
    // "Return" is known, "return" is not. An empty name gives NoSymbol and so fails.
    keysym = keyName == "+" ? XK_plus : keyName.empty() ? NoSymbol : XStringToKeysym (keyName.c_str());
    return keysym != NoSymbol;
}

std::string windowTitle (Display* d, Window w)
{
    // True asks for existing atoms only: None means that no client has used the name yet, so no
    // window can carry the property.
    const Atom netName = XInternAtom (d, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom (d, "UTF8_STRING", True);
    if (netName != None && utf8 != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in units of 32 bits, so at most 4096 bytes of a title are read. A
        // property of another type gives a count of zero and falls through to WM_NAME.
        if (XGetWindowProperty (d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
            && data != nullptr)
        {
            std::string title (reinterpret_cast<const char*> (data), count);
            XFree (data);
            if (! title.empty())
                return title;
        }
    }
    // WM_NAME, in whatever encoding the client gave it (JUCE: UTF8_STRING).
    std::string title;
    XTextProperty property {};
    if (XGetWMName (d, w, &property) != 0 && property.value != nullptr)
    {
        char** list = nullptr;
        int count = 0;
        // Negative results are errors; a positive one counts characters that could not be
        // converted, and the list is still usable.
        if (Xutf8TextPropertyToTextList (d, &property, &list, &count) >= Success && list != nullptr)
        {
            if (count > 0 && list[0] != nullptr)
                title = list[0];
            XFreeStringList (list);
        }
        XFree (property.value);
    }
    return title;
}

/** The title of a window, or of a titled window inside it (a window
    manager's frame holds the client window that carries the title). */
std::string titleWithin (Display* d, Window w, int depth)
{
    auto title = windowTitle (d, w);
    // The depth bounds the search: with 2, the window, its children and their children are asked,
    // and the first title found wins.
    if (! title.empty() || depth == 0)
        return title;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return title;
    for (unsigned int i = 0; i < count && title.empty(); ++i)
        title = titleWithin (d, children[i], depth - 1);
    if (children != nullptr)
        XFree (children);
    return title;
}

/** Windows of other clients may go away while they are read. */
int passOverErrors (Display*, XErrorEvent*) { return 0; }
} // namespace

XInput::XInput()
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    // The display stays open without the extension, so that grabbing, window lists and screen
    // sizes still work while ready is false.
    ready = XTestQueryExtension (dpy (display), &event, &error, &major, &minor) != 0;
}

XInput::~XInput()
{
    if (display == nullptr)
        return;
    for (auto& [keysym, code] : borrowed)
    {
        // The key map belongs to the server and outlives this connection, so borrowed codes have
        // to be emptied before closing.
        KeySym none[2] = { NoSymbol, NoSymbol };
        XChangeKeyboardMapping (dpy (display), (int) code, 2, none, 1);
    }
    XSync (dpy (display), False);
    XCloseDisplay (dpy (display));
}

void XInput::moveTo (int x, int y)
{
    if (! ready)
        return;
    // The screen number -1 means the screen the pointer is already on. The flush sends the request
    // without waiting for the server; sync() does the waiting.
    XTestFakeMotionEvent (dpy (display), -1, x, y, CurrentTime);
    XFlush (dpy (display));
}

void XInput::button (bool down, int which)
{
    if (! ready)
        return;
    XTestFakeButtonEvent (dpy (display), (unsigned int) which, down ? True : False, CurrentTime);
    XFlush (dpy (display));
}

void XInput::sync()
{
    // Returns once the server has processed the requests sent so far. Other clients may still have
    // the resulting events waiting.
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

unsigned int XInput::borrowKey (unsigned long keysym)
{
    // A symbol borrowed earlier keeps its code, so repeated characters use up one spare code
    // between them.
    for (auto& [sym, code] : borrowed)
        if (sym == keysym)
            return code;
    auto* d = dpy (display);
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes (d, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping (d, (KeyCode) minCode, maxCode - minCode + 1, &perCode);
    if (map == nullptr)
        return 0;
    unsigned int found = 0;
    // From the top: the spare codes of the usual maps sit there.
    for (int code = maxCode; code >= minCode && found == 0; --code)
    {
        bool empty = true;
        // The map is one flat array with perCode symbols for each code, beginning at minCode. With
        // minCode 8 and perCode 7, level 1 of code 10 is at (10 - 8) * 7 + 1 = 15. A code is free
        // only when all its levels are empty.
        for (int level = 0; level < perCode && empty; ++level)
            empty = map[(code - minCode) * perCode + level] == NoSymbol;
        bool taken = false;
        for (auto& b : borrowed)
            taken = taken || b.second == (unsigned int) code;
        if (empty && ! taken)
            found = (unsigned int) code;
    }
    XFree (map);
    if (found == 0)
        return 0;
    // The symbol goes on both the plain and the Shift level, so the key gives it whether or not
    // Shift is held.
    KeySym both[2] = { (KeySym) keysym, (KeySym) keysym };
    XChangeKeyboardMapping (d, (int) found, 2, both, 1);
    // The server must have the new mapping before the key press that relies on it.
    XSync (d, False);
    borrowed.emplace_back (keysym, found);
    return found;
}

bool XInput::stroke (unsigned long keysym, const std::vector<unsigned long>& modifierKeysyms)
{
    if (! ready)
        return false;
    auto* d = dpy (display);
    std::vector<unsigned long> modifiers (modifierKeysyms);
    KeyCode code = XKeysymToKeycode (d, (KeySym) keysym);
    if (code != 0)
    {
        // The level that carries the symbol: the second needs Shift, beyond
        // that a borrowed key is simpler than the keyboard's level keys.
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping (d, code, 1, &perCode);
        int level = -1;
        for (int i = 0; syms != nullptr && i < perCode && level < 0; ++i)
            if (syms[i] == (KeySym) keysym)
                level = i;
        if (syms != nullptr)
            XFree (syms);
        // A letter's own key types the capital with Shift though its map
        // lists only the small letter.
        if (level < 0 && keysym < 0x100)
        {
            KeySym lower = 0, upper = 0;
            XConvertCase ((KeySym) keysym, &lower, &upper);
            // For 'A' the pair is 'a' and 'A', so Shift is used. A digit or sign has equal cases
            // and keeps level -1, which leads to a borrowed key.
            if (upper == (KeySym) keysym && lower != upper)
                level = 1;
        }
        if (level == 1)
            modifiers.push_back (XK_Shift_L);
        else if (level != 0)
            code = 0;
    }
    if (code == 0)
        code = (KeyCode) borrowKey (keysym);
    if (code == 0)
        return false;
    // Modifiers go down before the key and come up after it in reverse order, as a hand would do
    // it; held records just those that were really pressed.
    std::vector<KeyCode> held;
    for (auto m : modifiers)
        if (auto mc = XKeysymToKeycode (d, (KeySym) m); mc != 0)
        {
            XTestFakeKeyEvent (d, mc, True, CurrentTime);
            held.push_back (mc);
        }
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent (d, *it, False, CurrentTime);
    XSync (d, False);
    return true;
}

bool XInput::type (const std::string& utf8Text)
{
    std::vector<unsigned long> points;
    // The whole text is decoded before the first stroke, so malformed UTF-8 types nothing. A
    // stroke that fails later leaves the characters before it typed.
    if (! ready || ! decodeUtf8 (utf8Text, points))
        return false;
    for (auto u : points)
        if (! stroke (keysymOf (u), {}))
            return false;
    return true;
}

bool XInput::key (const std::string& name)
{
    std::vector<unsigned long> modifiers;
    KeySym keysym = NoSymbol;
    // The order matters: stroke() runs only once the name has been parsed in full, so an unknown
    // part presses no key.
    return ready && parseKeyName (name, modifiers, keysym) && stroke (keysym, modifiers);
}

bool XInput::isKeyName (const std::string& name)
{
    std::vector<unsigned long> modifiers;
    KeySym keysym = NoSymbol;
    // Parses just as key() does but touches no display, so a name can be checked before any input
    // is sent.
    return parseKeyName (name, modifiers, keysym);
}

std::vector<std::uint32_t> XInput::grab (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    if (display == nullptr || width <= 0 || height <= 0)
        return pixels;
    // Lets the server carry out this connection's pending requests before the picture is taken.
    XSync (dpy (display), False);
    auto* image = XGetImage (dpy (display), DefaultRootWindow (dpy (display)), x, y, (unsigned) width, (unsigned) height,
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.resize ((size_t) width * (size_t) height);
    const unsigned long rm = image->red_mask, gm = image->green_mask, bm = image->blue_mask;
    auto channel = [] (unsigned long v, unsigned long mask) -> std::uint32_t {
        // Without this return, an empty mask would keep the loop below shifting without end.
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long max = mask >> shift;
        // Scales a channel of any width to 0..255. With the mask 0xf800, shift is 11 and max 31,
        // so a value of 16 gives 16 * 255 / 31 = 131.
        return (std::uint32_t) (((v & mask) >> shift) * 255u / max);
    };
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            const unsigned long v = XGetPixel (image, col, row);
            // Rows follow each other from the top without padding, each pixel as 0xAARRGGBB with
            // full alpha.
            pixels[(size_t) row * (size_t) width + (size_t) col] =
                0xff000000u | (channel (v, rm) << 16) | (channel (v, gm) << 8) | channel (v, bm);
        }
    XDestroyImage (image);
    return pixels;
}

std::vector<XInput::Window> XInput::topLevelWindows()
{
    std::vector<Window> windows;
    if (display == nullptr)
        return windows;
    auto* d = dpy (display);
    // Errors of earlier requests arrive here, while the previous handler is still in place.
    XSync (d, False);
    auto* previous = XSetErrorHandler (passOverErrors);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            // A window that has gone since the query fails here and is skipped, as are unmapped
            // ones and InputOnly windows, which show nothing.
            if (XGetWindowAttributes (d, children[i], &a) == 0 || a.map_state != IsViewable || a.c_class == InputOnly)
                continue;
            Window w;
            w.id = children[i];
            w.title = titleWithin (d, children[i], 2);
            // Positions are relative to the parent, which is the root here, so they are screen
            // coordinates.
            w.x = a.x;
            w.y = a.y;
            w.width = a.width;
            w.height = a.height;
            windows.push_back (std::move (w));
        }
        if (children != nullptr)
            XFree (children);
    }
    // Collects late errors from the loop before the previous handler returns; the handler is
    // shared by the whole process.
    XSync (d, False);
    XSetErrorHandler (previous);
    return windows;
}
