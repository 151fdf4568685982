#include "QNXmlTextWriter.h"

namespace
{
/** The ASCII characters written as themselves; every other one (controls,
    the quote, "&", "<", ">", "^", "`", DEL and anything beyond ASCII) is
    written as a reference, as JUCE's writer does. */
constexpr bool writtenPlain (juce::uint32 c) noexcept
{
    if (c < 32 || c >= 127)
        return false;
    return c != '"' && c != '&' && c != '<' && c != '>' && c != '^' && c != '`';
}

void appendNumber (std::string& out, juce::int64 n)
{
    auto u = (juce::uint64) n;
    if (n < 0)
    {
        out.push_back ('-');
        u = 0 - u;
    }
    char digits[24];
    int k = 0;
    do
    {
        digits[k++] = (char) ('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (k > 0)
        out.push_back (digits[--k]);
}

void appendEscaped (std::string& out, const juce::String& text, bool inAttribute)
{
    auto p = text.getCharPointer();
    for (;;)
    {
        // Runs of plain ASCII are copied at once.
        const char* run = p.getAddress();
        const char* q = run;
        while (writtenPlain ((juce::uint8) *q))
            ++q;
        out.append (run, (size_t) (q - run));
        p = juce::String::CharPointerType (q);

        const auto c = (juce::uint32) p.getAndAdvance();
        switch (c)
        {
            case 0:   return;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '>': out += "&gt;"; break;
            case '<': out += "&lt;"; break;
            case '\n':
            case '\r':
                if (! inAttribute)
                {
                    out.push_back ((char) c);
                    break;
                }
                [[fallthrough]];
            default:
                out += "&#";
                appendNumber (out, (juce::int64) c);
                out.push_back (';');
                break;
        }
    }
}

void appendString (std::string& out, const juce::String& s)
{
    out.append (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

void writeTree (const juce::XmlElement& e, std::string& out)
{
    if (e.isTextElement())
    {
        appendEscaped (out, e.getText(), false);
        return;
    }
    out.push_back ('<');
    appendString (out, e.getTagName());
    const int numAttributes = e.getNumAttributes();
    for (int i = 0; i < numAttributes; ++i)
    {
        out.push_back (' ');
        appendString (out, e.getAttributeName (i));
        out += "=\"";
        appendEscaped (out, e.getAttributeValue (i), true);
        out.push_back ('"');
    }
    if (e.getFirstChildElement() == nullptr)
    {
        out += "/>";
        return;
    }
    out.push_back ('>');
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        writeTree (*child, out);
    out += "</";
    appendString (out, e.getTagName());
    out.push_back ('>');
}
} // namespace

void QNXmlTextWriter::header()
{
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
}

void QNXmlTextWriter::closeStartTag()
{
    if (startTagOpen)
        text.push_back ('>');
    startTagOpen = false;
}

void QNXmlTextWriter::startElement (const char* tag)
{
    closeStartTag();
    text.push_back ('<');
    text += tag;
    open.emplace_back (tag);
    startTagOpen = true;
}

void QNXmlTextWriter::endElement()
{
    jassert (! open.empty());
    if (startTagOpen)
    {
        text += "/>";
        startTagOpen = false;
    }
    else
    {
        text += "</";
        text += open.back();
        text.push_back ('>');
    }
    open.pop_back();
}

void QNXmlTextWriter::beginAttribute (const char* name)
{
    jassert (startTagOpen);
    text.push_back (' ');
    text += name;
    text += "=\"";
}

void QNXmlTextWriter::attribute (const char* name, const juce::String& value)
{
    beginAttribute (name);
    appendEscaped (text, value, true);
    text.push_back ('"');
}

void QNXmlTextWriter::attribute (const char* name, int value)
{
    beginAttribute (name);
    appendNumber (text, value);
    text.push_back ('"');
}

void QNXmlTextWriter::attribute (const char* name, std::string_view value)
{
    for (const char c : value)
        if (! writtenPlain ((juce::uint8) c))
        {
            attribute (name, juce::String::fromUTF8 (value.data(), (int) value.size()));
            return;
        }
    beginAttribute (name);
    text += value;
    text.push_back ('"');
}

void QNXmlTextWriter::element (const juce::XmlElement& e)
{
    closeStartTag();
    writeTree (e, text);
}
