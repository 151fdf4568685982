#pragma once

#include "QNGP3Reader.h"
#include "QNTabSong.h"

#include <juce_core/juce_core.h>
#include <memory>

/** Loads a tab file into a new QNTabSong: picks the reader from the file name
    and the version header, reads the song, chooses the first playable track
    and gives an untitled song the file's name.

    The song is built completely before it is handed back, and a failed load
    hands back nothing, so the caller's current song stays as it was. The
    caller swaps the new song in only while nothing plays it.

    Threading: message thread or a loading thread; never the audio thread. */
class QNTabLoader
{
public:
    /** The outcome of a load. */
    struct Result
    {
        /** The new song; null when the load failed. */
        std::unique_ptr<QNTabSong> song;
        /** Index of the first playable track; -1 when the load failed. */
        int trackIndex = -1;
        /** Why the load failed; empty on success. */
        juce::String error;
        /** Byte offset in the file where a reader gave up; -1 when not known. */
        int64_t errorPosition = -1;

        /** True when a song was loaded. */
        bool wasOk() const noexcept { return song != nullptr; }
    };

    /** Reads the file at path: a regular file within its format's cap
        (maxFileSizeFor), read without blocking; anything else is refused with
        the reason. */
    static Result loadFile (const juce::File& file);

    /** Reads a file held in memory; path supplies the extension and the default title. */
    static Result loadFromMemory (const void* data, size_t size, const juce::String& path);

    /** The reader for a 31-byte version header, or null when no version
        matches. The header is matched on its layout ("FICHIER ", any word of
        six letters, " PRO ", the version) and its version alone; the reader
        carries the matched version text spelt with the word of our own files. */
    static std::unique_ptr<QNGP3Reader> createReader (const juce::String& header);

    /** Index of the first playable track (QNTabTrack::isPlayable), or -1. */
    static int findPlayableTrack (const QNTabSong& song);

    /** Size of the version header of a Zuvaza Pro file. */
    static constexpr size_t headerSize = 31;

    /** Largest file accepted (bytes): a compressed container. A read song takes
        up to a few hundred times its file's size in memory; real tab files
        stay far below this. */
    static constexpr size_t maxFileSize = 64u * 1024u * 1024u;
    /** Largest file of the binary layouts (versions 3 to 5), whose bytes are the
        song itself: real files are a few hundred kilobytes. */
    static constexpr size_t maxBinaryFileSize = 16u * 1024u * 1024u;
    /** The cap of the file at path, by its extension. */
    static size_t maxFileSizeFor (const juce::String& path);
};
