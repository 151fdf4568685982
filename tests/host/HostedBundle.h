#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostRunner.h"
#include "SavedHostState.h"

#include <dlfcn.h>

#include <atomic>
#include <memory>

/** The built bundle hosted in this process as a host hosts it: JUCE's VST3
    hosting on our side, the plug-in's VST3 wrapper on the other. The states
    such a host saves, and their edits, come with it (SavedHostState). */
struct HostedBundle : SavedHostState
{
    /** A host's transport: playing at 120 BPM in 4/4 from the start at 48 kHz. */
    struct RunningHead : juce::AudioPlayHead
    {
        std::atomic<juce::int64> frame { 0 };
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            info.setTimeInSamples (frame.load());
            info.setPpqPosition ((double) frame.load() / 48000.0 * 2.0);
            return info;
        }
    };

    /** A new instance of the bundle, or null with the reason in error. */
    static std::unique_ptr<juce::AudioPluginInstance> create (double rate, int block, juce::String& error)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, HostRunner::bundle());
        if (types.isEmpty())
        {
            error = "the bundle holds no plug-in";
            return nullptr;
        }
        return format.createInstanceFromDescription (*types[0], rate, block, error);
    }

    /** How many database loads the bundle loaded into this process runs (-1 when it is not loaded). */
    static int loadsRunning()
    {
        const auto library = juce::File (HostRunner::bundle()).getChildFile ("Contents/x86_64-linux/Norvik Orvo.so");
        void* handle = ::dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        auto* count = handle != nullptr ? reinterpret_cast<int (*)()> (::dlsym (handle, "NorvikOrvoLoadsRunning")) : nullptr;
        const int running = count != nullptr ? count() : -1;
        if (handle != nullptr)
            ::dlclose (handle);
        return running;
    }

    /** Waits (up to 90 s) until no load runs; true when none does. */
    static bool waitForLoads()
    {
        for (int waited = 0; loadsRunning() != 0 && waited < 9000; ++waited)
            juce::Thread::sleep (10);
        return loadsRunning() == 0;
    }
};
