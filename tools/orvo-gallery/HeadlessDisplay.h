#pragma once

/** Prepares a bare X server (Xvfb, no window manager) for JUCE windows: JUCE
    reads the atom WM_STATE that only a window manager creates, and a window
    put on such a display fails on it. Creates the atom through a connection
    that stays open for the process. It also stands in for the desktop's
    settings manager when the display has none: without one, every copy of
    JUCE that sets up its desktop (this process, and each plug-in with a
    window) runs the desktop's settings program to learn the theme, a child
    process of a hundred milliseconds and more on the thread that asked.
    Call before JUCE's GUI is initialised; does nothing without a display. */
void prepareHeadlessDisplay();

/** Closes the connection prepareHeadlessDisplay opened (after JUCE's GUI has
    shut down). */
void finishHeadlessDisplay();
