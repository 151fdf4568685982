#pragma once

#include "QNStateChunk.h"
#include "host/HostRunner.h"
#include "support/TempRoot.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Host states that select one amplifier model ("AMP-Type-Index", a row without
    a host parameter) and change nothing else, for renders through the bundle
    (--state-in, --state-at). */
struct AmpModelStates
{
    /** The six models, in the order of the row's values. */
    static const juce::StringArray& models()
    {
        static const juce::StringArray names { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };
        return names;
    }

    /** The state file that switches to model (0..5); an empty File when the plug-in's state cannot be read. */
    static juce::File state (int model)
    {
        const auto file = TempRoot::get().getChildFile ("amp-model-" + juce::String (model) + ".state");
        if (file.existsAsFile())
            return file;
        juce::MemoryBlock saved, chunk;
        base().loadFileAsData (saved);
        auto hostDoc = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto* component = hostDoc != nullptr ? hostDoc->getChildByName ("IComponent") : nullptr;
        if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText().trim()))
            return {};
        auto doc = QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
        if (doc == nullptr)
            return {};
        // Only the model row: a whole state would also reload the patterns and
        // the riff, which ends the notes that play.
        doc->deleteAllChildElements();
        auto* row = doc->createNewChildElement ("Parameter");
        row->setAttribute ("Name", "AMP-Type-Index");
        row->setAttribute ("Value", models()[model]);
        QNStateChunk::wrap (*doc, chunk);
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*hostDoc, out);
        file.replaceWithData (out.getData(), out.getSize());
        return file;
    }

private:
    /** A state the plug-in saved after a short render: the frame the model states are cut from. */
    static juce::File base()
    {
        const auto file = TempRoot::get().getChildFile ("amp-model-base.state");
        if (! file.existsAsFile())
            HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out",
                               TempRoot::get().getChildFile ("amp-model-base.wav").getFullPathName(), "--seconds", "0.1",
                               "--state-out", file.getFullPathName() });
        return file;
    }
};
