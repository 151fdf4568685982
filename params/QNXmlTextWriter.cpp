/*
 * Turns start, attribute and end calls, or whole JUCE trees, into XML text appended to the
 * caller's string. A stack of open elements carries the indentation, the attribute bytes on the
 * current line and whether text came last, and a start tag stays unfinished until a child, text or
 * the end call decides how it closes. Attributes must therefore come before the element's first
 * child. An indentation of -1 stands for the one-line format and passes down from parent to child,
 * which switches off line ends and wrapping together.
 */
#include "QNXmlTextWriter.h"

#include <charconv>
#include <cstring>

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

// Takes the digits from the lowest up into a buffer and copies them out backwards; 24 places hold
// the 20 digits of the largest 64-bit value.
void appendNumber (std::string& out, juce::int64 n)
{
    auto u = (juce::uint64) n;
    if (n < 0)
    {
        out.push_back ('-');
        // Negating in unsigned arithmetic also works for the lowest int64, whose positive value
        // does not fit the signed type.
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
        // The terminating null is not a plain character, so the run ends there at the latest and
        // the switch returns on it.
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
            // In an attribute a line end becomes a reference, as an XML reader would otherwise
            // normalise it to a space; in text it stays as it is.
            case '\n':
            case '\r':
                if (! inAttribute)
                {
                    out.push_back ((char) c);
                    break;
                }
                [[fallthrough]];
            default:
                // References are decimal code points, not bytes: U+00E9 gives &#233; and ^ gives
                // &#94;.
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

} // namespace

void QNXmlTextWriter::header()
{
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (newLineChars == nullptr)
    {
        text.push_back (' ');
        return;
    }
    text += newLineChars;
    text += newLineChars;
}

void QNXmlTextWriter::closeStartTag()
{
    if (startTagOpen)
        text.push_back ('>');
    startTagOpen = false;
}

int QNXmlTextWriter::beginChild()
{
    if (open.empty())
        return newLineChars != nullptr ? 0 : -1;
    closeStartTag();
    auto& parent = open.back();
    if (parent.indentation < 0)
        return -1;
    // White space next to text would become part of it, so a child after text follows at once with
    // indentation 0; otherwise a parent at 2 puts its child at 4.
    const int indentation = parent.lastWasText ? 0 : parent.indentation + 2;
    if (! parent.lastWasText)
        text += newLineChars;
    parent.lastWasText = false;
    return indentation;
}

void QNXmlTextWriter::startElement (const char* tag)
{
    const int indentation = beginChild();
    if (indentation > 0)
        spaces (indentation);
    text.push_back ('<');
    text += tag;
    // The stack keeps a view of the tag, not a copy, so its characters must stay valid until the
    // element ends.
    open.push_back ({ tag, indentation, 0, false });
    startTagOpen = true;
}

void QNXmlTextWriter::endElement()
{
    jassert (! open.empty());
    const auto& e = open.back();
    if (startTagOpen)
    {
        text += "/>";
        startTagOpen = false;
    }
    else
    {
        if (e.indentation >= 0 && ! e.lastWasText)
        {
            text += newLineChars;
            spaces (e.indentation);
        }
        text += "</";
        text += e.tag;
        text.push_back ('>');
    }
    open.pop_back();
    if (open.empty() && newLineChars != nullptr)
        text += newLineChars;
}

size_t QNXmlTextWriter::beginAttribute (const char* name)
{
    jassert (startTagOpen);
    auto& e = open.back();
    // A long start tag goes on below its tag name.
    if (e.lineLength > wrapLength && e.indentation >= 0)
    {
        text += newLineChars;
        spaces (e.indentation + (int) e.tag.size() + 1);
        e.lineLength = 0;
    }
    const auto start = text.size();
    text.push_back (' ');
    text += name;
    text += "=\"";
    return start;
}

void QNXmlTextWriter::endAttribute (size_t start)
{
    text.push_back ('"');
    open.back().lineLength += (int) (text.size() - start);
}

void QNXmlTextWriter::attribute (const char* name, const juce::String& value)
{
    const auto start = beginAttribute (name);
    appendEscaped (text, value, true);
    endAttribute (start);
}

void QNXmlTextWriter::attribute (const char* name, int value)
{
    jassert (startTagOpen);
    // Composed in one piece: the most frequent attribute of our documents.
    char piece[64];
    const auto nameLength = std::strlen (name);
    auto& e = open.back();
    // A name of up to 48 bytes fits: with 3 bytes of punctuation before the value, 11 for the
    // longest int and a closing quote it comes to 63 of 64.
    if (nameLength > sizeof (piece) - 16 || (e.lineLength > wrapLength && e.indentation >= 0))
    {
        const auto start = beginAttribute (name);
        appendNumber (text, value);
        endAttribute (start);
        return;
    }
    char* p = piece;
    *p++ = ' ';
    std::memcpy (p, name, nameLength);
    p += nameLength;
    *p++ = '=';
    *p++ = '"';
    p = std::to_chars (p, piece + sizeof (piece) - 1, value).ptr;
    *p++ = '"';
    text.append (piece, (size_t) (p - piece));
    e.lineLength += (int) (p - piece);
}

void QNXmlTextWriter::attribute (const char* name, std::string_view value)
{
    // One character that needs a reference sends the whole value to the escaping overload; nothing
    // has been written by then.
    for (const char c : value)
        if (! writtenPlain ((juce::uint8) c))
        {
            attribute (name, juce::String::fromUTF8 (value.data(), (int) value.size()));
            return;
        }
    const auto start = beginAttribute (name);
    text += value;
    endAttribute (start);
}

void QNXmlTextWriter::element (const juce::XmlElement& e)
{
    if (e.isTextElement() && ! open.empty())
    {
        // Text follows what comes before it directly, and the next element follows it.
        closeStartTag();
        appendEscaped (text, e.getText(), false);
        open.back().lastWasText = true;
        return;
    }
    // beginChild has by then closed the parent's start tag and written the line end; the tree
    // below is written by recursion without touching the stack.
    writeTree (e, beginChild());
    if (open.empty() && newLineChars != nullptr)
        text += newLineChars;
}

void QNXmlTextWriter::writeTree (const juce::XmlElement& e, int indentation)
{
    if (indentation > 0)
        spaces (indentation);
    if (e.isTextElement())
    {
        appendEscaped (text, e.getText(), false);
        return;
    }
    text.push_back ('<');
    appendString (text, e.getTagName());
    const int attributeIndentation = indentation + e.getTagName().length() + 1;
    int lineLength = 0;
    const int numAttributes = e.getNumAttributes();
    for (int i = 0; i < numAttributes; ++i)
    {
        if (lineLength > wrapLength && indentation >= 0)
        {
            text += newLineChars;
            spaces (attributeIndentation);
            lineLength = 0;
        }
        const auto start = text.size();
        text.push_back (' ');
        appendString (text, e.getAttributeName (i));
        text += "=\"";
        appendEscaped (text, e.getAttributeValue (i), true);
        text.push_back ('"');
        lineLength += (int) (text.size() - start);
    }
    if (e.getFirstChildElement() == nullptr)
    {
        text += "/>";
        return;
    }
    text.push_back ('>');
    bool lastWasText = false;
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            appendEscaped (text, child->getText(), false);
            lastWasText = true;
            continue;
        }
        if (indentation >= 0 && ! lastWasText)
            text += newLineChars;
        writeTree (*child, indentation < 0 ? -1 : (lastWasText ? 0 : indentation + 2));
        lastWasText = false;
    }
    if (indentation >= 0 && ! lastWasText)
    {
        text += newLineChars;
        spaces (indentation);
    }
    text += "</";
    appendString (text, e.getTagName());
    text.push_back ('>');
}
