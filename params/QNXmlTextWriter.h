#pragma once

#include "QNXmlWriter.h"

#include <string>
#include <vector>

/** Writes what a document writer sends as XML text: the text JUCE's
    XmlElement::writeTo gives for the same tree, byte for byte, either on
    one line (TextFormat().singleLine()) or laid out with line ends, an
    indentation of two spaces per level and long start tags wrapped, as
    JUCE's default TextFormat does.

    Threading: one thread. */
class QNXmlTextWriter final : public QNXmlWriter
{
public:
    /** Appends to out, which must outlive the writer, on one line. */
    explicit QNXmlTextWriter (std::string& out) : text (out) {}
    /** Appends to out laid out with newLine (a literal) between lines and
        start tags wrapped after lineWrapLength bytes of attributes. */
    QNXmlTextWriter (std::string& out, const char* newLine, int lineWrapLength)
        : text (out), newLineChars (newLine), wrapLength (lineWrapLength)
    {
    }

    /** JUCE's default header, with what follows it in this format. */
    void header();

    void startElement (const char* tag) override;
    /** Closes the element opened last; in the laid-out format the document
        element ends with a line end. */
    void endElement() override;
    void attribute (const char* name, const juce::String& value) override;
    void attribute (const char* name, int value) override;
    void attribute (const char* name, std::string_view value) override;
    using QNXmlWriter::attribute;
    void element (const juce::XmlElement& e) override;

private:
    struct Open
    {
        std::string_view tag;
        /** Spaces before the tag; -1 on one line. */
        int indentation;
        /** Bytes of attributes written since the start tag's last line began. */
        int lineLength;
        bool lastWasText;
    };

    /** Ends a start tag that has its attributes and is about to get a child. */
    void closeStartTag();
    /** Opens the next child's place: the parent's start tag closed and, laid
        out, a line end; the child's indentation. */
    int beginChild();
    /** Wraps the start tag when its line is full and begins an attribute;
        where the attribute begins. */
    size_t beginAttribute (const char* name);
    void endAttribute (size_t start);
    void writeTree (const juce::XmlElement& e, int indentation);
    void spaces (int n) { text.append ((size_t) n, ' '); }

    std::string& text;
    const char* newLineChars = nullptr;
    int wrapLength = 0;
    std::vector<Open> open;
    bool startTagOpen = false;

    JUCE_DECLARE_NON_COPYABLE (QNXmlTextWriter)
};
