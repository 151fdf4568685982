#pragma once
#include <juce_core/juce_core.h>
int runHostCommand (const juce::StringArray& args);
