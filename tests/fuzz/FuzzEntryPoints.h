#pragma once

// What each fuzz target does with one input. The libFuzzer targets call these,
// and the unit tests replay every saved regression input through all of them.

#include "params/QNGuardedXml.h"
#include "params/QNPlistDict.h"
#include "params/QNStateChunk.h"
#include "params/QNXmlView.h"
#include "product/QNPresetRootTag.h"
#include "tab/QNGP3Reader.h"
#include "tab/QNGP4Reader.h"
#include "tab/QNGP5Reader.h"
#include "tab/QNGPXReader.h"
#include "tab/QNTabLoader.h"

#include <cstdint>

namespace fuzzing
{
/** A tab file's body read by reader. A load error is the expected outcome
    for most inputs; a crash, a sanitizer report or an allocation failure
    escaping as std::bad_alloc is a finding. */
template <typename Reader>
void readBody (Reader&& reader, const uint8_t* data, size_t size)
{
    QNTabSong song;
    QNTabByteReader in (data, size);
    try
    {
        reader.readSong (in, song);
    }
    catch (const QNTabLoadError&)
    {
    }
}

/** The body of a version 3 tab file. */
inline void gp3Body (const uint8_t* data, size_t size)
{
    readBody (QNGP3Reader ("FICHIER ZUVAZA PRO v3.00"), data, size);
}

/** The body of a version 4 file; the first byte picks the minor version. */
inline void gp4Body (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    readBody (QNGP4Reader ((data[0] & 1) != 0 ? "FICHIER ZUVAZA PRO v4.00" : "FICHIER ZUVAZA PRO v4.07"), data + 1, size - 1);
}

/** The body of a version 5 file; the first byte picks the minor version. */
inline void gp5Body (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    readBody (QNGP5Reader ((data[0] & 1) != 0 ? "FICHIER ZUVAZA PRO v5.00" : "FICHIER ZUVAZA PRO v5.10"), data + 1, size - 1);
}

/** A whole GPX container. */
inline void gpxContainer (const uint8_t* data, size_t size)
{
    QNGPXReader reader (data, size);
    QNTabSong song;
    reader.readSong (song);
}

/** The score document inside a GPX container. */
inline void gpifScore (const uint8_t* data, size_t size)
{
    QNTabSong song;
    const juce::MemoryBlock document (data, size);
    QNGPXReader::parseSong (song, document);
}

/** The loader's choice of reader by version header, with every reader behind
    it; the first byte picks a ".gpx" or a ".gp5" name. A load that reports
    success must give a playable track. */
inline void tabLoader (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const auto result = QNTabLoader::loadFromMemory (data + 1, size - 1, (data[0] & 1) != 0 ? "f.gpx" : "f.gp5");
    if (result.wasOk() && (result.trackIndex < 0 || ! result.song->tracks[(size_t) result.trackIndex].isPlayable()))
        __builtin_trap();
}

/** Any XML document through the guard; the first byte picks its kind. An
    accepted document is walked whole, and property lists are read as the
    settings store and the host read them. */
inline void xmlDocument (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const auto kind = (QNGuardedXml::Kind) (data[0] % 9);
    auto result = QNGuardedXml::parse (data + 1, size - 1, kind);
    if (result.root == nullptr)
    {
        if (result.error.isEmpty())
            __builtin_trap(); // a refusal always has a reason
        return;
    }

    size_t attributes = 0;
    for (auto* e = result.root->getFirstChildElement(); e != nullptr; e = e->getNextElement())
        attributes += (size_t) e->getNumAttributes() + (size_t) e->getAllSubText().length();

    if (auto* dict = QNPlistDict::findDict (*result.root))
        QNPlistDict::forEachPair (*dict, [&attributes] (const QNPlistDict::Pair& pair)
                                  { attributes += (size_t) pair.valueElement->getAllSubText().length(); });
    (void) attributes;
}

/** A host state chunk. */
inline void stateChunk (const uint8_t* data, size_t size)
{
    juce::String error;
    const auto document = QNStateChunk::unwrap (data, (int) std::min<size_t> (size, 1u << 30), error);
    if (document == nullptr && error.isEmpty())
        __builtin_trap();

    // The flat view of a checked text holds what JUCE's parser reads from it.
    const auto text = QNStateChunk::getText (data, (int) std::min<size_t> (size, 1u << 30), error);
    QNXmlView view;
    if (! text.empty() && view.parse (text.data(), text.size()))
    {
        const auto juces = QNGuardedXml::parse (text.data(), text.size(), QNGuardedXml::Kind::state);
        const auto tree = view.getDocumentElement()->createXmlElement();
        if (juces.root == nullptr || ! tree->isEquivalentTo (juces.root.get(), false))
            __builtin_trap();
    }
}
/** The root start tag a preset scan reads of a file's first bytes: a tag
    or a reason, never a read past the prefix. */
inline void presetRootTag (const uint8_t* data, size_t size)
{
    const auto r = QNPresetRootTag::read (data, size);
    if (r.root == nullptr)
        return;
    for (int i = 0; i < r.root->getNumAttributes(); ++i)
        (void) r.root->getAttributeValue (i).getIntValue();
}

} // namespace fuzzing
