#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class QNResidentBlock;

/** The one way every XML document from outside (files, host chunks, decoded
    configurations) is parsed.

    JUCE's XmlDocument hangs, recurses without bound or reads past its buffer on
    some inputs, so a document is checked before it reaches the parser:
    - a size cap for its kind, applied before anything is decoded;
    - from a file: regular files only (a FIFO or device is never opened for
      blocking reads), read whole into memory and parsed from there;
    - valid UTF-8 over the whole text (no overlong forms, surrogates or NUL);
      a leading byte-order mark is dropped;
    - no entity declaration: a document type may only name its definition
      (as property lists do), never declare anything itself; no other "<!"
      markup than comments and CDATA sections;
    - processing instructions only before the document element, each followed
      by white space and markup, never by text;
    - tags of a strict form (name, attributes with quoted values), so that a
      "/>" or ">" inside a quoted value cannot fool the count of
      - element nesting, bounded by maxDepth in one linear pass.

    A refused document gives a reason; the caller keeps what it had. The input
    is only read, never changed.

    Threading: pure functions, safe on any thread except the audio thread
    (they allocate, and parseFile touches the disk). */
class QNGuardedXml
{
public:
    /** What a document is; each kind has its own size cap. */
    enum class Kind
    {
        settings,       ///< settings files (property lists), host settings
        propertyList,   ///< a bundle's Info.plist
        state,          ///< host state chunks and state files
        chordBank,      ///< chord banks
        strumPattern,   ///< strum patterns
        riff,           ///< riff files
        tuning,         ///< sample tuning files
        databaseConfig, ///< decoded sample database configurations
        score           ///< uncompressed tab score documents
    };

    /** The deepest element nesting accepted; our documents use fewer than 10 levels. */
    static constexpr int maxDepth = 256;

    /** The value of one digit of a character reference ("&#65;", "&#x41;"),
        or -1 when c is none. */
    static constexpr int referenceDigit (char c, bool hex) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /** The largest document of a kind, in bytes. */
    static size_t getSizeLimit (Kind kind);

    /** The outcome of a parse: the document element, or a reason. */
    struct Result
    {
        std::unique_ptr<juce::XmlElement> root;
        juce::String error;

        explicit operator bool() const noexcept { return root != nullptr; }
    };

    /** The reason a document would be refused before parsing, or an empty
        string when the parser may read it. */
    static juce::String check (const void* data, size_t size, Kind kind);

    /** Checks and parses a document held in memory. */
    static Result parse (const void* data, size_t size, Kind kind);

    /** Reads a regular file of at most the kind's cap into memory. False with
        a reason when the file is missing, is not a regular file, is too large
        or cannot be read. */
    static bool readFile (const juce::File& file, Kind kind, juce::MemoryBlock& bytes, juce::String& error);

    /** readFile() into resident memory (QNResidentBlock), for a large file
        read once whose pages would otherwise fault in one by one: the block
        (its first size bytes read), or null with a reason. */
    static std::shared_ptr<QNResidentBlock> readFileResident (const juce::File& file, Kind kind, size_t& size,
                                                              juce::String& error);

    /** Reads a regular file of at most limit bytes holding UTF-8 text without
        NUL (a leading byte-order mark is kept). False with a reason naming
        the file otherwise; the text is then empty. For the plain-text files
        the instrument reads (translations, attack offsets). */
    static bool readTextFile (const juce::File& file, size_t limit, juce::String& text, juce::String& error);

    /** Reads, checks and parses a file; a reason names the file. */
    static Result parseFile (const juce::File& file, Kind kind);

    /** Reads a regular file of at most limit bytes, whatever it holds, into
        memory: opened without blocking and checked again once open, so that
        a FIFO, a device, a folder or a file larger than the cap is refused
        at once. False with a reason naming the file otherwise (bytes empty).
        For every file a state, a setting or the user names (tabs, MIDI
        imports, responses). */
    static bool readRegularFile (const juce::File& file, size_t limit, juce::MemoryBlock& bytes, juce::String& error);

    /** Why what stands at the path is no regular file (a folder, a device, a
        link in a loop or to nowhere), naming the path; an empty string when
        nothing is there or it is a regular file. For readers that treat a
        missing file as normal but must not take anything else for one. */
    static juce::String whyNotARegularFile (const juce::File& file);

private:
    QNGuardedXml() = delete;
};
