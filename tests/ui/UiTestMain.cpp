#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeadlessDisplay.h"
#include "support/EditorMaker.h"
#include "support/ProcessorTime.h"
#include "TempRoot.h"
#include "support/TestDisplay.h"
#include "support/ThreadCheckDrivers.h"

#include <cstring>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
// Leaks outside our code that the OpenGL tests bring up: JUCE's GLX context
// does not free the visual list it asks X for, and Mesa's drivers keep
// per-process state to the end. The drivers are kept loaded (below) so that
// their frames carry a module name.
extern "C" __attribute__ ((visibility ("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\nleak:libstdc++.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}
#endif

int main (int argc, char** argv)
{
    // Listing the tests (at build time) needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--gtest_list_tests") == 0)
        {
            ::testing::InitGoogleTest (&argc, argv);
            return RUN_ALL_TESTS();
        }
    // The display CTest gave this process, when it gave one.
    useTestDisplay();
    // Keep the OpenGL drivers mapped to the end, so leak reports can name them.
    for (auto* name : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        dlopen (name, RTLD_NOW | RTLD_NODELETE);
    TempRoot::installForProcess();
    installEditorMaker();
    prepareHeadlessDisplay();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        timeTestSuites();
        result = RUN_ALL_TESTS();
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    logProcessorTime (argv[0]);
    return result;
}
