#include <juce_events/juce_events.h>
#include "HeadlessDisplay.h"
#include "HostCommands.h"

#include <cstring>
int main (int argc, char** argv)
{
    // A bare X server needs the window manager's atoms before JUCE connects.
    if (argc > 1 && std::strcmp (argv[1], "editor") == 0)
        prepareHeadlessDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return runHostCommand (args);
}
