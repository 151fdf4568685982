#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quadrel
{
/** Opens web pages in the system's browser: http and https addresses only,
    so a page address can never start a program or open a local file.
    Tests replace the opening with setOpener. Threading: message thread. */
class QNUrlOpener
{
public:
    /** True for an http or https address with a host. */
    static bool isOpenable (const juce::String& address);
    /** Opens the address when it is openable; false otherwise or when the system refused. */
    static bool open (const juce::String& address);
    /** Replaces the system call (nullptr restores it). */
    static void setOpener (std::function<bool (const juce::String&)> opener);
};
} // namespace quadrel
