#pragma once

#include <juce_core/juce_core.h>

#include <sstream>
#include <string>

/** A diagnostic line on standard error, written with one call, so that lines
    of other threads (loaders, the disk streamer, the effects' log writer)
    never land inside it. std::cerr writes each piece of a chain of << on its
    own, and the line end after them; a message goes through here instead.
    Threading: any thread but the audio thread (the line is built in memory). */
class QNErrorLine
{
public:
    /** Writes the parts, as an output stream shows them, and a line end
        (unless the text ends with one) in one write. */
    template <typename... Parts>
    static void write (const Parts&... parts)
    {
        std::ostringstream line;
        (line << ... << parts);
        writeText (line.str());
    }

    /** Writes text and a line end (unless it ends with one) in one write. */
    static void writeText (std::string text);
};
