#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quadrel
{
/** The plug-in format of the maker's VST2 bundles on this platform: a bundle
    folder Name.vst whose binary is Contents/x86_64-linux/Name.so. It maps
    the bundle to its binary and hands that to JUCE's VST2 hosting; its name
    is JUCE's VST2 format name, "VST".

    Threading: as juce::AudioPluginFormat; instances are created on the message
    thread (createPluginInstanceAsync posts there; never wait for it on the
    message thread). */
class QNBundleVSTFormat : public juce::AudioPluginFormat
{
public:
    /** "VST". */
    juce::String getName() const override;
    /** Describes the plug-in of a bundle (loads it to ask). */
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String& fileOrIdentifier) override;
    /** True for a bundle folder named *.vst (any case) that holds its binary. */
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;
    /** The bundle's name without its extension. */
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override;
    /** True when the bundle's modification time changed. */
    bool pluginNeedsRescanning (const juce::PluginDescription&) override;
    /** True when the bundle still exists. */
    bool doesPluginStillExist (const juce::PluginDescription&) override;
    /** True. */
    bool canScanForPlugins() const override { return true; }
    /** False: describing a plug-in loads it. */
    bool isTrivialToScan() const override { return false; }
    /** The bundles in the given folders. */
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool recursive, bool) override;
    /** The default plug-ins folder. */
    juce::FileSearchPath getDefaultLocationsToSearch() override;
    /** False: VST2 instances are created on the message thread. */
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    /** The description JUCE's VST2 hosting gets for a bundle's description:
        the same with the binary's path. */
    static juce::PluginDescription toBinaryDescription (const juce::PluginDescription& bundleDescription);

protected:
    /** Message thread: creates the instance from the bundle's binary. */
    void createPluginInstance (const juce::PluginDescription&, double initialSampleRate,
                               int initialBufferSize, PluginCreationCallback) override;

private:
    juce::VSTPluginFormat vst2;
};
} // namespace quadrel
