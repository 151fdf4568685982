#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TempRoot.h"

#if defined(__SANITIZE_THREAD__)
// The main page's thread tests run the instrument's processor through a
// subclass (support/MainPageRig.h): the subclass's constructor sets its vtable
// pointer after the processor's constructor has started the loading thread,
// whose entry reads that pointer to call run(), which the subclass does not
// override. The instrument itself is never derived from.
extern "C" __attribute__ ((visibility ("default"), used)) const char* __tsan_default_suppressions()
{
    return "race:MainPageProcessor::MainPageProcessor\n";
}
#endif

int main (int argc, char** argv)
{
    // Every folder the system touches is redirected below a temporary root
    // before anything reads it; tests never see the real home folder.
    TempRoot::installForProcess();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    TempRoot::removeForProcess();
    return result;
}
