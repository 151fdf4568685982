#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostRunner.h"
#include "QNStateChunk.h"

#include <dlfcn.h>

#include <atomic>
#include <functional>
#include <memory>

/** The built bundle hosted in this process as a host hosts it: JUCE's VST3
    hosting on our side, the plug-in's VST3 wrapper on the other. */
struct HostedBundle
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

    /** A host's state (as JUCE's VST3 hosting saves it) carrying text as the plug-in's chunk. */
    static juce::MemoryBlock hostState (std::string_view text)
    {
        juce::MemoryBlock chunk;
        QNStateChunk::wrapText (text, chunk);
        return hostStateOfChunk (chunk);
    }

    /** The same carrying a plug-in document. */
    static juce::MemoryBlock hostState (const juce::XmlElement& document)
    {
        juce::MemoryBlock chunk;
        QNStateChunk::wrap (document, chunk);
        return hostStateOfChunk (chunk);
    }

    /** The same carrying the plug-in's chunk as it is. */
    static juce::MemoryBlock hostStateOfChunk (const juce::MemoryBlock& chunk)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock saved;
        juce::AudioProcessor::copyXmlToBinary (state, saved);
        return saved;
    }

    /** Writes to `out` a host's saved state with the plug-in's document
        changed by edit; false (nothing written) when the saved state holds
        no plug-in document. */
    static bool editSavedState (const juce::MemoryBlock& saved, const juce::File& out,
                                const std::function<void (juce::XmlElement&)>& edit)
    {
        auto hostDoc = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto* component = hostDoc != nullptr ? hostDoc->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock chunk;
        if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText().trim()))
            return false;
        auto doc = QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
        if (doc == nullptr)
            return false;
        edit (*doc);
        QNStateChunk::wrap (*doc, chunk);
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock written;
        juce::AudioProcessor::copyXmlToBinary (*hostDoc, written);
        return out.replaceWithData (written.getData(), written.getSize());
    }

    /** The same from a saved state file. */
    static bool editSavedState (const juce::File& saved, const juce::File& out, const std::function<void (juce::XmlElement&)>& edit)
    {
        juce::MemoryBlock bytes;
        saved.loadFileAsData (bytes);
        return editSavedState (bytes, out, edit);
    }

    /** Sets every "Parameter" row of a plug-in document named `name`; false when there is none. */
    static bool setRow (juce::XmlElement& document, const juce::String& name, const juce::String& value)
    {
        bool found = false;
        for (auto* e : document.getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == name)
            {
                e->setAttribute ("Value", value);
                found = true;
            }
        return found;
    }

    /** Replaces the rows of a plug-in document with only the given ones (name,
        value): loaded, it changes those rows and nothing else (a whole state
        would also reload the patterns and the riff, which ends the notes that
        play). */
    static void keepOnlyRows (juce::XmlElement& document, std::initializer_list<std::pair<juce::String, juce::String>> rows)
    {
        document.deleteAllChildElements();
        for (const auto& [name, value] : rows)
        {
            auto* p = document.createNewChildElement ("Parameter");
            p->setAttribute ("Name", name);
            p->setAttribute ("Value", value);
        }
    }

    /** The plug-in's state document inside a host's saved state; null when there is none. */
    static std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& saved)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return nullptr;
        juce::MemoryBlock chunk;
        if (! chunk.fromBase64Encoding (component->getAllSubText().trim()))
            return nullptr;
        return QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
    }
};
