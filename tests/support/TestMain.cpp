#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/ProcessorTime.h"
#include "support/TempRoot.h"

int main (int argc, char** argv)
{
    // Every folder the system touches is redirected below a temporary root
    // before anything reads it; tests never see the real home folder.
    TempRoot::installForProcess();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    TempRoot::removeForProcess();
    logProcessorTime (argv[0]);
    return result;
}
