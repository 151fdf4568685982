/*
 * Builds a tree of JUCE elements from writer calls. Children wait in a list on the stack of open
 * elements and are attached when their element ends, so the tree is complete only after the last
 * end call. Attributes go straight to the element opened last.
 */
#include "QNXmlTreeWriter.h"

QNXmlTreeWriter::~QNXmlTreeWriter()
{
    // Elements never closed still own nothing: their children are freed here.
    while (! open.empty())
        endElement();
}

const juce::Identifier& QNXmlTreeWriter::name (const char* text)
{
    // Names are literals: pooled once per pointer.
    auto it = names.find (text);
    // The key is the address, not the characters, so a pointer must keep standing for the same
    // name while the writer lives.
    if (it == names.end())
        it = names.emplace (text, juce::Identifier (text)).first;
    return it->second;
}

void QNXmlTreeWriter::add (juce::XmlElement* e)
{
    if (open.empty())
    {
        jassert (root == nullptr);
        root.reset (e);
        return;
    }
    open.back().children.push_back (e);
}

void QNXmlTreeWriter::startElement (const char* tag)
{
    auto* e = new juce::XmlElement (name (tag));
    add (e);
    open.push_back ({ e, {} });
}

void QNXmlTreeWriter::endElement()
{
    jassert (! open.empty());
    auto& [e, children] = open.back();
    // Prepending from the last child back keeps the order and costs one step per child.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        e->prependChildElement (*it);
    open.pop_back();
}

void QNXmlTreeWriter::attribute (const char* attributeName, const juce::String& value)
{
    open.back().element->setAttribute (name (attributeName), value);
}

void QNXmlTreeWriter::attribute (const char* attributeName, int value)
{
    open.back().element->setAttribute (name (attributeName), value);
}

void QNXmlTreeWriter::attribute (const char* attributeName, std::string_view value)
{
    open.back().element->setAttribute (name (attributeName), juce::String::fromUTF8 (value.data(), (int) value.size()));
}

void QNXmlTreeWriter::element (const juce::XmlElement& e)
{
    add (new juce::XmlElement (e));
}
