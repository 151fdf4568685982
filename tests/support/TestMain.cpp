#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/ProcessorTime.h"
#if ORVO_TEST_HEADLESS_DISPLAY
 #include "HeadlessDisplay.h"
#endif
#include "TempRoot.h"
#include "support/TestDisplay.h"
#include "support/ThreadCheckDrivers.h"

int main (int argc, char** argv)
{
    // Every folder the system touches is redirected below a temporary root
    // before anything reads it; tests never see the real home folder.
    // The display CTest gave this process, when it gave one.
    useTestDisplay();
    passDriverSuppressionsToChildren();
    TempRoot::installForProcess();
    // Editors some tests open put windows on the screen, which may be a bare
    // X server without a window manager.
#if ORVO_TEST_HEADLESS_DISPLAY
    prepareHeadlessDisplay();
#endif
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        timeTestSuites();
        result = RUN_ALL_TESTS();
    }
#if ORVO_TEST_HEADLESS_DISPLAY
    finishHeadlessDisplay();
#endif
    TempRoot::removeForProcess();
    logProcessorTime (argv[0]);
    return result;
}
