#pragma once

#include <juce_core/juce_core.h>

/** The "editor" command of the command-line test host: opens the plug-in's
    window as a host does and drives it with real X input events.

        orvo-host editor --bundle PATH [--audio [--midi F] [--out WAV]] ACTIONS...

    The actions run in command-line order: --shot PNG, --shot-screen PNG,
    --click X,Y, --double-click X,Y, --right-click X,Y, --drag X1,Y1,X2,Y2,
    --hold X,Y,MS, --type TEXT, --key NAME, --param I=V, --pause MS,
    --state-in FILE, --state-out FILE, --cycles N, and with --audio
    --tempo BPM and --playing 0|1. Coordinates are window pixels (the window
    sits at the screen's top-left corner, so they are screen pixels too).
    Parameter changes and gestures the plug-in reports are printed as they
    arrive ("param", "gesture"); top-level windows that appear or go away
    after each action ("window", "closed").

    args are the arguments after "editor". Returns the exit code; errors go
    to standard error prefixed "error: ". Message thread. */
int runEditorCommand (const juce::StringArray& args);

/** The usage lines of the editor command. */
extern const char* const editorUsageText;
