#pragma once

#include "QNXmlWriter.h"

#include <memory>
#include <unordered_map>
#include <vector>

/** Builds a juce::XmlElement tree from what a document writer sends.

    Threading: one thread. */
class QNXmlTreeWriter final : public QNXmlWriter
{
public:
    QNXmlTreeWriter() = default;
    ~QNXmlTreeWriter() override;

    void startElement (const char* tag) override;
    void endElement() override;
    void attribute (const char* name, const juce::String& value) override;
    void attribute (const char* name, int value) override;
    void attribute (const char* name, std::string_view value) override;
    using QNXmlWriter::attribute;
    void element (const juce::XmlElement& e) override;

    /** The document element written so far; the writer gives it up. */
    std::unique_ptr<juce::XmlElement> release() { return std::move (root); }

    /** A document element tag with what write (called with the writer,
        the element open) gives it: its attributes, then its children. */
    template <typename Write>
    static std::unique_ptr<juce::XmlElement> build (const char* tag, Write&& write)
    {
        QNXmlTreeWriter w;
        w.startElement (tag);
        write (static_cast<QNXmlWriter&> (w));
        w.endElement();
        return w.release();
    }

private:
    const juce::Identifier& name (const char* text);
    void add (juce::XmlElement* e);

    std::unique_ptr<juce::XmlElement> root;
    /** Open elements with the children they will hold; the children are
        attached when the element closes (appending walks the whole list). */
    struct Open
    {
        juce::XmlElement* element;
        std::vector<juce::XmlElement*> children;
    };
    std::vector<Open> open;
    std::unordered_map<const char*, juce::Identifier> names;

    JUCE_DECLARE_NON_COPYABLE (QNXmlTreeWriter)
};
