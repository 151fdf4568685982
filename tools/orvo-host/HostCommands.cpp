#include "HostCommands.h"
int runHostCommand (const juce::StringArray&) { return 0; }
