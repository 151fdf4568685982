#include <juce_events/juce_events.h>
#include "HeadlessDisplay.h"
#include "HostCommands.h"

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
// Leaks outside our code that a plug-in window drawn with OpenGL brings up:
// JUCE's GLX context does not free the visual list it asks X for, and Mesa's
// drivers keep per-process state to the end. The drivers are kept loaded
// (below) so that their frames carry a module name.
extern "C" __attribute__ ((visibility ("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\nleak:libstdc++.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}
#endif

int main (int argc, char** argv)
{
#if defined(__SANITIZE_ADDRESS__)
    // Keep the OpenGL drivers mapped to the end, so leak reports can name them.
    for (auto* name : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        dlopen (name, RTLD_NOW | RTLD_NODELETE);
#endif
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
