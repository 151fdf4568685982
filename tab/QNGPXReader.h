#pragma once

#include "QNTabSong.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

/** Reads GPX files: the "BCFZ" (compressed) or "BCFS" (plain) container of
    4096-byte sectors, the score document "score.gpif" inside it, and the
    score itself into a QNTabSong.

    Everything happens in memory: the score document is extracted into a
    buffer and parsed from there, nothing is written to disk. Damaged input
    never makes the reader read outside its buffers, loop for ever or grow
    without bound: decoded sizes are capped by what the input can encode,
    every offset is checked and the sector walk never goes back.

    The reader never throws of its own; a failure leaves the song without
    tracks, which the loader reports.

    Threading: one reader per load, on the loading thread; never on the audio thread. */
class QNGPXReader
{
public:
    /** A reader over the whole file, which must outlive the reader. */
    QNGPXReader (const void* fileData, size_t fileSize) noexcept;

    /** Index (0 to 7) of the next bit of currentByte; 8 when it is used up. */
    int bitPosition = 8;
    /** The byte last read from the file. */
    uint8_t currentByte = 0;

    /** Reads the container and fills song from its score document; false,
        with the reason in getError(), when the container holds no score
        document or the document is no XML that can be read. */
    bool readSong (QNTabSong& song);

    /** Reads the container and extracts "score.gpif"; false, with the
        reason in getError(), when the tag is unknown or there is no such
        entry. */
    bool readScoreDocument (juce::MemoryBlock& document);

    /** Why the last read failed ("it is no GPX container ..."); empty after
        a read that succeeded. */
    const juce::String& getError() const noexcept { return error; }

    /** Decodes a "BCFZ" body (the reader standing behind the tag) into out,
        without the inner tag. */
    void decompress (std::vector<uint8_t>& out);

    /** Reads one bit; bits past the end of the file are 0. */
    int readBit() noexcept;
    /** Reads eight bits, the first becoming the most significant. */
    int8_t readByte() noexcept;
    /** Reads an n-bit number, most significant bit first. */
    int readBits (int n) noexcept;
    /** Reads an n-bit number, least significant bit first. */
    int readBitsReversed (int n) noexcept;
    /** True when every byte of the file has been taken into the bit reader. */
    bool isExhausted() const noexcept { return position >= size; }

    /** Walks the sectors of the container data and copies the last entry
        named "score.gpif" into document; false when there is none. */
    static bool readUncompressedBuffer (const uint8_t* data, size_t dataSize, juce::MemoryBlock& document);

    /** Parses a score document and fills song from it; the reason when the
        document is refused (empty when it was parsed). */
    static juce::String parseSong (QNTabSong& song, const juce::MemoryBlock& document);

    /** Fills song from the parsed document element of a score. Joining the
        tables copies notes into beats, beats into voices and voices into
        measures; workBudget caps those copies (one unit per beat and per
        note), so that ids listed over and over cannot multiply the song
        beyond what the document can hold. A score over budget is abandoned
        and leaves the song without tracks. */
    static void parseScore (const juce::XmlElement& root, QNTabSong& song, int64_t workBudget);

    /** The copy budget for a score document of the given size in bytes. */
    static int64_t getWorkBudget (size_t documentBytes) noexcept { return (int64_t) (documentBytes / 8) + 100000; }

    /** Open-string MIDI notes of a six-string guitar, lowest string first. */
    static constexpr int GB_OPEN_STRING_NOTES[6] = { 40, 45, 50, 55, 59, 64 };

    /** Largest decoded container the reader accepts (bytes). */
    static constexpr size_t maxDecodedSize = 256u * 1024u * 1024u;

private:
    const uint8_t* data;
    size_t size;
    juce::String error;
    size_t position = 0;
};
