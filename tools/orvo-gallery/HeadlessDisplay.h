#pragma once

/** Prepares a bare X server (Xvfb, no window manager) for JUCE windows: JUCE
    reads the atom WM_STATE that only a window manager creates, and a window
    put on such a display fails on it. Creates the atom through a connection
    that stays open for the process. Call before JUCE's GUI is initialised;
    does nothing without a display. */
void prepareHeadlessDisplay();

/** Closes the connection prepareHeadlessDisplay opened (after JUCE's GUI has
    shut down). */
void finishHeadlessDisplay();
