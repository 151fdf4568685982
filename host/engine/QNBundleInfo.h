#pragma once

#include <juce_core/juce_core.h>

namespace quadrel
{
/** What a plug-in bundle's "Contents/Info.plist" says about it, read
    through QNGuardedXml (a regular file of modest size, sound UTF-8, no
    declarations, bounded nesting), so that a malformed or hostile file is
    refused with a message instead of hanging or exhausting the stack.

    Threading: any thread; no shared state. */
class QNBundleInfo
{
public:
    /** Reads the bundle's property list. When it cannot be read, ok() is
        false and getError() says why. */
    static QNBundleInfo read (const juce::File& bundle);

    /** True when the property list was read and has a dict. */
    bool ok() const noexcept { return error.isEmpty(); }
    /** Why the property list could not be read; empty when it could. */
    const juce::String& getError() const noexcept { return error; }

    /** The value of CFBundleName (the last one when the key repeats). */
    juce::String name;
    /** The value of CFBundleVersion. */
    juce::String version;
    /** True when some CFBundleIdentifier names the maker. */
    bool namesMaker = false;

    /** True when a bundle identifier names the maker: the part between its
        first and second "." is "norvik", ignoring case. */
    static bool identifierNamesMaker (const juce::String& identifier);

    /** The plug-in binary inside a bundle: Contents/x86_64-linux/<bundle name>.so. */
    static juce::File getBinary (const juce::File& bundle);

private:
    juce::String error;
};
} // namespace quadrel
