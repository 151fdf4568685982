#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeadlessDisplay.h"
#include "support/TempRoot.h"

#include <cstring>

int main (int argc, char** argv)
{
    // Listing the tests (at build time) needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--gtest_list_tests") == 0)
        {
            ::testing::InitGoogleTest (&argc, argv);
            return RUN_ALL_TESTS();
        }
    TempRoot::installForProcess();
    prepareHeadlessDisplay();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    return result;
}
