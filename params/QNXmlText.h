#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** A fast writer and reader of the XML text of documents made of elements
    and attributes (state chunks), beside JUCE's own.

    write() gives the text that JUCE's XmlElement::writeTo gives with a
    single-line format, byte for byte, without an output stream call per
    character (see QNXmlTextWriter). read() builds the document of such a
    text through QNXmlView and returns null for anything outside its plain
    subset (a document type,
    comments, character data, non-blank text, other entities than the five
    predefined ones and numeric references, attributes named twice, a text
    that does not close its elements): the caller then hands the text to
    JUCE's parser, whose reading it matches on the subset.

    read() expects text that QNGuardedXml::check accepted (valid UTF-8,
    tags of the strict form, bounded nesting).

    Threading: pure functions, any thread but the audio thread (they allocate). */
class QNXmlText
{
public:
    /** Appends the single-line text of a document, with JUCE's default header. */
    static void write (const juce::XmlElement& document, std::string& out);

    /** The document element of a checked text, or null when the text lies
        outside the plain subset. */
    static std::unique_ptr<juce::XmlElement> read (const char* text, size_t size);

private:
    QNXmlText() = delete;
};
