#include "QNXmlText.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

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

void appendNumber (std::string& out, juce::uint32 n)
{
    char digits[12];
    int k = 0;
    do
    {
        digits[k++] = (char) ('0' + n % 10);
        n /= 10;
    } while (n != 0);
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
                appendNumber (out, c);
                out.push_back (';');
                break;
        }
    }
}

void appendString (std::string& out, const juce::String& s)
{
    out.append (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

void writeElement (const juce::XmlElement& e, std::string& out)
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
        writeElement (*child, out);
    out += "</";
    appendString (out, e.getTagName());
    out.push_back ('>');
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

void appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x80)
        out.push_back ((char) c);
    else if (c < 0x800)
    {
        out.push_back ((char) (0xc0 | (c >> 6)));
        out.push_back ((char) (0x80 | (c & 0x3f)));
    }
    else if (c < 0x10000)
    {
        out.push_back ((char) (0xe0 | (c >> 12)));
        out.push_back ((char) (0x80 | ((c >> 6) & 0x3f)));
        out.push_back ((char) (0x80 | (c & 0x3f)));
    }
    else
    {
        out.push_back ((char) (0xf0 | (c >> 18)));
        out.push_back ((char) (0x80 | ((c >> 12) & 0x3f)));
        out.push_back ((char) (0x80 | ((c >> 6) & 0x3f)));
        out.push_back ((char) (0x80 | (c & 0x3f)));
    }
}

/** One pass over a checked text; every method returns false where the text
    leaves the plain subset. */
class Reader
{
public:
    Reader (const char* t, size_t n) : p (t), end (t + n) {}

    std::unique_ptr<juce::XmlElement> run()
    {
        if (end - p >= 3 && (juce::uint8) p[0] == 0xef && (juce::uint8) p[1] == 0xbb && (juce::uint8) p[2] == 0xbf)
            p += 3;
        // The prolog: blanks and processing instructions only.
        for (;;)
        {
            skipSpace();
            if (end - p >= 2 && p[0] == '<' && p[1] == '?')
            {
                const auto* close = find ("?>");
                if (close == nullptr)
                    return nullptr;
                p = close + 2;
                continue;
            }
            break;
        }
        if (p >= end || *p != '<' || p + 1 >= end || ! isNameChar (p[1]))
            return nullptr;

        std::vector<juce::XmlElement*> open;
        std::vector<std::vector<juce::XmlElement*>> children;
        std::unique_ptr<juce::XmlElement> root;

        auto fail = [&]
        {
            // Elements not yet attached to a parent are freed here.
            for (auto& list : children)
                for (auto* c : list)
                    delete c;
            for (auto* e : open)
                if (e != root.get())
                    delete e;
            return nullptr;
        };
        auto close = [&]
        {
            auto* e = open.back();
            auto& list = children.back();
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                e->prependChildElement (*it);
            list.clear();
            children.pop_back();
            open.pop_back();
            if (open.empty())
                return;
            children.back().push_back (e);
        };

        while (p < end)
        {
            if (*p != '<')
            {
                // Only blanks between elements.
                if (! isSpace (*p))
                    return fail();
                ++p;
                continue;
            }
            if (p + 1 >= end)
                return fail();
            if (p[1] == '/')
            {
                const auto* gt = static_cast<const char*> (std::memchr (p, '>', (size_t) (end - p)));
                if (gt == nullptr || open.empty())
                    return fail();
                p = gt + 1;
                close();
                if (open.empty())
                    return root;
                continue;
            }
            if (! isNameChar (p[1]))
                return fail(); // comments, character data, declarations

            ++p;
            const char* nameStart = p;
            while (p < end && isNameChar (*p))
                ++p;
            auto element = std::make_unique<juce::XmlElement> (identifier (nameStart, p));
            bool selfClosing = false;
            namesSeen.clear();
            for (;;)
            {
                skipSpace();
                if (p >= end)
                    return fail();
                if (*p == '>')
                {
                    ++p;
                    break;
                }
                if (*p == '/')
                {
                    if (p + 1 >= end || p[1] != '>')
                        return fail();
                    p += 2;
                    selfClosing = true;
                    break;
                }
                const char* attributeStart = p;
                while (p < end && isNameChar (*p))
                    ++p;
                if (p == attributeStart)
                    return fail();
                const auto name = identifier (attributeStart, p);
                skipSpace();
                if (p >= end || *p != '=')
                    return fail();
                ++p;
                skipSpace();
                if (p >= end || (*p != '"' && *p != '\''))
                    return fail();
                const char quote = *p++;
                value.clear();
                for (;;)
                {
                    const char* run = p;
                    while (p < end && *p != quote && *p != '&')
                        ++p;
                    value.append (run, (size_t) (p - run));
                    if (p >= end)
                        return fail();
                    if (*p == quote)
                    {
                        ++p;
                        break;
                    }
                    if (! readEntity())
                        return fail();
                }
                // A name given twice keeps both for JUCE's parser; not this reader's subset.
                // Pooled names are equal exactly when their texts are the same object.
                const auto* text = name.getCharPointer().getAddress();
                if (std::find (namesSeen.begin(), namesSeen.end(), text) != namesSeen.end())
                    return fail();
                namesSeen.push_back (text);
                element->setAttribute (name, juce::String::fromUTF8 (value.data(), (int) value.size()));
            }

            auto* raw = element.release();
            if (open.empty())
            {
                if (root != nullptr)
                {
                    delete raw;
                    return fail();
                }
                root.reset (raw);
                if (selfClosing)
                    return root;
                open.push_back (raw);
                children.emplace_back();
                continue;
            }
            if (selfClosing)
            {
                children.back().push_back (raw);
                continue;
            }
            open.push_back (raw);
            children.emplace_back();
        }
        return fail();
    }

private:
    void skipSpace() noexcept
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    const char* find (const char* token) const noexcept
    {
        const size_t n = std::strlen (token);
        for (const char* q = p; q + n <= end; ++q)
            if (std::memcmp (q, token, n) == 0)
                return q;
        return nullptr;
    }

    /** The pooled name of a tag or attribute, looked up once per reader. */
    juce::Identifier identifier (const char* from, const char* to)
    {
        const std::string_view key (from, (size_t) (to - from));
        if (auto it = names.find (key); it != names.end())
            return it->second;
        const juce::Identifier id (juce::String::fromUTF8 (from, (int) (to - from)));
        keys.emplace_back (key);
        names.emplace (std::string_view (keys.back()), id);
        return id;
    }

    /** At "&": appends the character of a predefined entity or numeric reference. */
    bool readEntity()
    {
        static constexpr struct
        {
            const char* text;
            char c;
        } predefined[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
        for (const auto& e : predefined)
        {
            const size_t n = std::strlen (e.text);
            if ((size_t) (end - p) >= n && std::memcmp (p, e.text, n) == 0)
            {
                value.push_back (e.c);
                p += n;
                return true;
            }
        }
        if (end - p < 4 || p[1] != '#')
            return false;
        const char* q = p + 2;
        const bool hex = *q == 'x' || *q == 'X';
        if (hex)
            ++q;
        juce::uint32 code = 0;
        int digits = 0;
        for (; q < end && digits < 8; ++q, ++digits)
        {
            const char c = *q;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                break;
            code = code * (hex ? 16u : 10u) + (juce::uint32) d;
        }
        if (digits == 0 || q >= end || *q != ';' || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        appendUtf8 (value, code);
        p = q + 1;
        return true;
    }

    const char* p;
    const char* end;
    std::string value;
    std::vector<const char*> namesSeen;
    std::unordered_map<std::string_view, juce::Identifier> names;
    std::deque<std::string> keys;
};
} // namespace

void QNXmlText::write (const juce::XmlElement& document, std::string& out)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    writeElement (document, out);
}

std::unique_ptr<juce::XmlElement> QNXmlText::read (const char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return nullptr;
    Reader reader (text, size);
    return reader.run();
}
