#include <juce_events/juce_events.h>
#include "HeadlessDisplay.h"
#include "HostCommands.h"

int main (int argc, char** argv)
{
    // A bare X server needs the window manager's atoms before JUCE connects,
    // and a stand-in for the desktop's settings manager: without one, the
    // plug-in's window layer starts a helper program to read the theme even
    // when nothing is drawn (a fork of a process whose other threads are
    // busy: slow, and under the address sanitizer the forked copy can be left
    // spinning on an allocator lock).
    prepareHeadlessDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return runHostCommand (args);
}
