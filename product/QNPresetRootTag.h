#pragma once

#include "QNGuardedXml.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Reads what a preset scan needs of a file: the root element's start tag
    and its attributes, from at most the file's first 8192 bytes.

    The prologue (a byte-order mark, the XML declaration, processing
    instructions, comments, a document type) is stepped over; the root start
    tag must end within the prefix. The prologue and the tag, closed as an
    empty element, then go through the guarded reader (QNGuardedXml), so the
    refusals every document meets apply to them too: invalid UTF-8, entity
    declarations, tags of a loose form. Nothing after the start tag is read,
    so a file whose body is broken or huge still gives its tag.

    Threading: pure functions; readFile touches the disk (not on the audio
    thread). */
class QNPresetRootTag
{
public:
    /** How much of a file is read. */
    static constexpr size_t prefixBytes = 8192;

    /** The root element without children, or why there is none. */
    struct Result
    {
        std::unique_ptr<juce::XmlElement> root;
        juce::String error;

        explicit operator bool() const noexcept { return root != nullptr; }
    };

    /** Reads the root start tag from the first prefixBytes of data. size is
        the whole text's size (more may be given than is read). */
    static Result read (const void* data, size_t size);

    /** Reads the root start tag of a file: a regular file (a FIFO, device or
        folder is refused without blocking) of at most sizeLimit bytes, of
        which only the first prefixBytes are read. */
    static Result readFile (const juce::File& file, size_t sizeLimit);

private:
    QNPresetRootTag() = delete;
};
