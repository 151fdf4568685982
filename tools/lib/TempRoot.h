#pragma once

#include <juce_core/juce_core.h>

/** The temporary folder that stands in for the applications, configuration,
    cache and home folders of a process: a test's, or a measuring tool's that
    installs settings and databases for the programs it runs.

    Clearing and removing it take every name below it, however it is spelled
    (tests make names JUCE's own folder reader cannot copy), and remove links
    without following them. */
class TempRoot
{
public:
    /** Creates the root and points the environment of this process at it. */
    static void installForProcess();
    /** Deletes the root. */
    static void removeForProcess();
    /** The root of this process. */
    static juce::File get();
    /** Empties the root, leaving the folder itself. */
    static void clear();
};
