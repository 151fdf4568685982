#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The command-line host's list of scanned plug-ins, kept as hosts keep one.

    Scanning a VST3 bundle creates an instance of its plug-in (JUCE asks it for
    its buses), as costly as the instance the host then makes to play it. The
    description of each bundle is kept in the user's cache folder,
    Norvik/orvo-host/scanned.xml, with a stamp of every file inside the bundle
    (name, size, modification time): while the stamp holds, the description is
    taken from there and the bundle is not scanned again.

    Threading: message thread; processes that share the file replace it whole. */
class PluginScanCache
{
public:
    /** The first plug-in of the bundle, from the cache or from a scan (which
        then goes into the cache); nothing when the bundle holds none. */
    static std::optional<juce::PluginDescription> describe (juce::VST3PluginFormat& format, const juce::File& bundle);

    /** The first plug-in of the bundle from a fresh scan, which replaces the
        bundle's entry in the cache; nothing when the bundle holds none. */
    static std::optional<juce::PluginDescription> scan (juce::VST3PluginFormat& format, const juce::File& bundle);

private:
    static juce::File cacheFile();
    static juce::String stampOf (const juce::File& bundle);
};
