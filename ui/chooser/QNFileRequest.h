#pragma once

#include <juce_core/juce_core.h>

/** What a file chooser asks for. */
struct QNFileRequest
{
    enum class Mode
    {
        openFile, ///< an existing file
        saveFile, ///< a file to write (it may exist)
        folder    ///< an existing folder
    };

    Mode mode = Mode::openFile;
    juce::String title;
    /** The folder (or file) the chooser starts at. */
    juce::File start;
    /** Wildcards separated by ";" ("*.gp3;*.gp4"); empty for any file. */
    juce::String patterns;
    /** saveFile: ask before an existing file is chosen. */
    bool warnAboutOverwriting = false;
};
