#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** Where a document writer sends its elements: a tree of juce::XmlElement
    (QNXmlTreeWriter) or XML text directly (QNXmlTextWriter). A document
    written once through this interface gives the same text either way.

    An element's attributes come after its startElement and before its first
    child. Tag and attribute names are plain ASCII names that live as long
    as the writer (literals).

    Threading: one writer per thread. */
class QNXmlWriter
{
public:
    virtual ~QNXmlWriter() = default;

    /** Opens an element as the next child of the open one (or as the document element). */
    virtual void startElement (const char* tag) = 0;
    /** Closes the element opened last. */
    virtual void endElement() = 0;

    virtual void attribute (const char* name, const juce::String& value) = 0;
    virtual void attribute (const char* name, int value) = 0;
    /** A value given as UTF-8 text. */
    virtual void attribute (const char* name, std::string_view value) = 0;
    void attribute (const char* name, const char* value) { attribute (name, std::string_view (value)); }

    /** Adds a whole element built elsewhere as the next child of the open one. */
    virtual void element (const juce::XmlElement& e) = 0;
};
