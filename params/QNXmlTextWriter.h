#pragma once

#include "QNXmlWriter.h"

#include <string>
#include <vector>

/** Writes what a document writer sends as XML text: the text JUCE's
    XmlElement::writeTo gives with a single-line format, byte for byte, for
    the same tree.

    Threading: one thread. */
class QNXmlTextWriter final : public QNXmlWriter
{
public:
    /** Appends to out, which must outlive the writer. */
    explicit QNXmlTextWriter (std::string& out) : text (out) {}

    /** JUCE's default header, with the blank that follows it on one line. */
    void header();

    void startElement (const char* tag) override;
    void endElement() override;
    void attribute (const char* name, const juce::String& value) override;
    void attribute (const char* name, int value) override;
    void attribute (const char* name, std::string_view value) override;
    using QNXmlWriter::attribute;
    void element (const juce::XmlElement& e) override;

private:
    /** Ends a start tag that has its attributes and is about to get a child. */
    void closeStartTag();
    void beginAttribute (const char* name);

    std::string& text;
    std::vector<std::string_view> open;
    bool startTagOpen = false;

    JUCE_DECLARE_NON_COPYABLE (QNXmlTextWriter)
};
