#pragma once

/** Prepares a bare X server (Xvfb, no window manager) for JUCE windows: JUCE
    reads the atom WM_STATE that only a window manager creates, and a window
    put on such a display fails on it. Creates the atom through a connection
    that stays open for the process. It also stands in for the desktop's
    settings manager when the display has none: without one, every copy of
    JUCE that sets up its desktop (this process, and each plug-in with a
    window) runs the desktop's settings program to learn the theme, a child
    process of a hundred milliseconds and more on the thread that asked.
    Processes share that stand-in: one that reads another's settings window
    just as that process ends would stop on Xlib's default error handler, so
    this also installs a handler that passes over a BadWindow error about a
    window of another client (and hands every other error on as before).
    Call before JUCE's GUI is initialised; does nothing without a display. */
void prepareHeadlessDisplay();

/** Closes the connection prepareHeadlessDisplay opened (after JUCE's GUI has
    shut down). */
void finishHeadlessDisplay();

/** Gives a bare X server's screen a display mode with real timings at hz
    frames per second, and the work-area hint a window manager publishes, so
    that JUCE reads a refresh rate from it as it does on a desktop (its windows
    flush their repaints at that rate; a virtual frame buffer reports none,
    and JUCE then falls back to 100 per second). Does nothing when the screen
    already reports a rate or a window manager publishes the hint, and without
    a display. Call after prepareHeadlessDisplay and before JUCE's GUI is
    initialised; finishHeadlessDisplay puts the screen back. Returns whether
    the mode is in place. */
bool giveHeadlessDisplayRefreshRate (int hz);
