/*
 * Packs a plug-in's chunk into the XML state a host saves, and takes it out again. On the way in,
 * text or a document is wrapped by QNStateChunk, encoded as the text of an "IComponent" element
 * and turned into binary by JUCE; on the way out the same layers come off in reverse. The two row
 * helpers change a plug-in document in place, so they can serve inside the edit callback. Nothing
 * is kept between calls.
 */
#include "SavedHostState.h"

#include "QNStateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::MemoryBlock SavedHostState::hostState (std::string_view text)
{
    juce::MemoryBlock chunk;
    QNStateChunk::wrapText (text, chunk);
    return hostStateOfChunk (chunk);
}

juce::MemoryBlock SavedHostState::hostState (const juce::XmlElement& document)
{
    juce::MemoryBlock chunk;
    QNStateChunk::wrap (document, chunk);
    return hostStateOfChunk (chunk);
}

juce::MemoryBlock SavedHostState::hostStateOfChunk (const juce::MemoryBlock& chunk)
{
    juce::XmlElement state ("VST3PluginState");
    // JUCE's own base 64 form puts the byte count and a full stop before the data, so
    // fromBase64Encoding has to be the reader.
    state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (state, saved);
    return saved;
}

bool SavedHostState::editSavedState (const juce::MemoryBlock& saved, const juce::File& out,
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
    // addTextElement appends, so the old chunk's text has to go first or both would be read back
    // as one.
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock written;
    // Only the text of "IComponent" has changed; the host's other elements are written back with
    // it.
    juce::AudioProcessor::copyXmlToBinary (*hostDoc, written);
    return out.replaceWithData (written.getData(), written.getSize());
}

bool SavedHostState::editSavedState (const juce::File& saved, const juce::File& out,
                                     const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock bytes;
    // A file that cannot be read leaves bytes empty, in which no XML is found, so the result is
    // false and out stays untouched.
    saved.loadFileAsData (bytes);
    return editSavedState (bytes, out, edit);
}

bool SavedHostState::setRow (juce::XmlElement& document, const juce::String& name, const juce::String& value)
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

void SavedHostState::keepOnlyRows (juce::XmlElement& document, std::initializer_list<std::pair<juce::String, juce::String>> rows)
{
    // Removes children of every tag, not only "Parameter"; the root element keeps its name and
    // attributes.
    document.deleteAllChildElements();
    for (const auto& [name, value] : rows)
    {
        auto* p = document.createNewChildElement ("Parameter");
        p->setAttribute ("Name", name);
        p->setAttribute ("Value", value);
    }
}

std::unique_ptr<juce::XmlElement> SavedHostState::pluginDocument (const juce::MemoryBlock& saved)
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
