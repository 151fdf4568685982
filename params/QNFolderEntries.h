#pragma once

#include <juce_core/juce_core.h>

/** Lists what a folder holds, for folders whose names come from outside
    (the user's tuning, plug-in and preset folders).

    JUCE's directory iterator keeps a name's bytes as they are but sizes its
    copy of the name by the characters it decodes, so a name that spells a
    character in more bytes than it needs (overlong UTF-8) writes past that
    copy. This reads the folder itself and passes such names over before any
    string is made of them.

    Links are followed, as JUCE does (a link to a folder counts as a folder);
    a recursive walk enters each folder once, whatever links lead to it.
    Hidden entries are listed. Threading: any thread; no shared state. */
class QNFolderEntries
{
public:
    enum Kind
    {
        files = 1,
        folders = 2,
        filesAndFolders = 3
    };

    /** The entries of folder of the kinds asked whose names match wildcard
        (case-sensitive, as Linux names are), in the order the system gives
        them; subfolders' entries too when recursive. Nothing when folder
        cannot be read. */
    static juce::Array<juce::File> list (const juce::File& folder, Kind kind, const juce::String& wildcard = "*",
                                         bool recursive = false);

    /** Whether a name read from a folder is UTF-8 that spells each character
        in as few bytes as it needs (what JUCE's copies assume). */
    static bool isPlainName (const char* name) noexcept;
};
