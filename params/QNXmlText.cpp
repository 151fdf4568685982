/*
 * Writes a document as one line of text, and reads one back by copying the parsed view into a tree
 * that outlives it.
 */
#include "QNXmlText.h"

#include "QNXmlTextWriter.h"
#include "QNXmlView.h"

void QNXmlText::write (const juce::XmlElement& document, std::string& out)
{
    QNXmlTextWriter writer (out);
    writer.header();
    writer.element (document);
}

std::unique_ptr<juce::XmlElement> QNXmlText::read (const char* text, size_t size)
{
    QNXmlView view;
    if (! view.parse (text, size))
        return nullptr;
    return view.getDocumentElement()->createXmlElement();
}
