/*
 * Parses a plain subset of XML into flat arrays and answers queries on them without building a
 * tree. Parsing fills one array of nodes in document order, one of attributes and one buffer of
 * decoded values; nodes refer to each other by index and to names by offset in the caller's text,
 * which must therefore outlive the view. Lookups compare names against that text and read values
 * from the buffer, and a Reader remembers where its last hit was. On request a node and what lies
 * below it are copied into JUCE elements. Anything refused makes parse return false with no nodes
 * left.
 */
#include "QNXmlView.h"

#include "QNGuardedXml.h"
#include "QNXmlBytes.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace
{

char lower (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

template <typename Text>
void appendUtf8 (Text& out, juce::uint32 c)
{
    // Leading byte first, then six bits per following byte: U+20AC gives e2 82 ac. Surrogates and
    // values above 10ffff are not caught here; readEntity refuses them beforehand.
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
} // namespace

//==============================================================================
bool QNXmlView::Name::equalsIgnoreCase (const char* other) const noexcept
{
    const size_t n = std::strlen (other);
    if (n != text.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (lower (text[i]) != lower (other[i]))
            return false;
    return true;
}

bool QNXmlView::Name::operator== (const char* other) const noexcept
{
    return text == std::string_view (other);
}

QNXmlView::Children::Iterator& QNXmlView::Children::Iterator::operator++() noexcept
{
    node = node->getNextElement();
    return *this;
}

//==============================================================================
QNXmlView::Name QNXmlView::Node::getTagName() const noexcept
{
    return { std::string_view (owner->text + tagStart, tagLength) };
}

const QNXmlView::Node* QNXmlView::Node::child (juce::uint32 index) const noexcept
{
    // The value none marks an absent child or sibling. The pointer leads into the node array, so
    // another parse invalidates it.
    return index == none ? nullptr : owner->nodes.data() + index;
}

const QNXmlView::Node::Attribute* QNXmlView::Node::find (const char* name) const noexcept
{
    return findFrom (name, 0);
}

const QNXmlView::Node::Attribute* QNXmlView::Node::findFrom (const char* name, juce::uint32 from) const noexcept
{
    // Names are unique within a node (parse refuses a repeated one), so where the search starts
    // does not change what it finds.
    const size_t n = std::strlen (name);
    const auto* first = owner->attributes.data() + firstAttribute;
    // A start past the end, as after finding the last attribute, goes back to the first. The loop
    // then visits each attribute at most once, wrapping round: of four, starting at 2, it tries 2,
    // 3, 0, 1.
    if (from >= numAttributes)
        from = 0;
    for (juce::uint32 k = 0, i = from; k < numAttributes; ++k, i = i + 1 == numAttributes ? 0 : i + 1)
    {
        const auto* a = first + i;
        if (a->nameLength == n && std::memcmp (owner->text + a->nameStart, name, n) == 0)
            return a;
    }
    return nullptr;
}

std::string_view QNXmlView::Node::textOf (const Attribute* a) const noexcept
{
    return a != nullptr ? std::string_view (owner->values.data() + a->value, a->valueLength) : std::string_view();
}

std::string_view QNXmlView::Node::getAttributeText (const char* name) const noexcept
{
    return textOf (find (name));
}

juce::String QNXmlView::Node::getStringAttribute (const char* name) const
{
    const auto v = getAttributeText (name);
    return v.empty() ? juce::String() : juce::String::fromUTF8 (v.data(), (int) v.size());
}

int QNXmlView::Node::getIntAttribute (const char* name, int fallback) const noexcept
{
    return intOf (find (name), fallback);
}

int QNXmlView::Node::intOf (const Attribute* a, int fallback) const noexcept
{
    // The fallback stands for a missing attribute only; one with unreadable text gives what JUCE's
    // parsing makes of it.
    if (a == nullptr)
        return fallback;
    const char* value = owner->values.data() + a->value;

    // Up to nine digits, with or without a minus: read here, as atoi (which
    // JUCE calls) reads them. Any other text goes to atoi itself.
    if (int n = 0; QNXmlBytes::readPlainDecimal<int, 9> (value, value + a->valueLength, n))
        return n;
    return juce::CharPointer_UTF8 (value).getIntValue32();
}

double QNXmlView::Node::getDoubleAttribute (const char* name, double fallback) const noexcept
{
    return doubleOf (find (name), fallback);
}

double QNXmlView::Node::doubleOf (const Attribute* a, double fallback) const noexcept
{
    if (a == nullptr)
        return fallback;
    const char* value = owner->values.data() + a->value;

    // A plain unsigned decimal of at most 17 digits (what our writers give):
    // JUCE hands these digits unchanged to strtod, whose correctly rounded
    // result from_chars gives too. Any other text is read as JUCE reads it.
    const char* const end = value + a->valueLength;
    // Setting the count to 18 marks text that is not plain: 0.25 counts 3 digits and takes the
    // short way, while -1.5, .5 and 1e5 go to JUCE. Leading zeros count as digits too.
    int digits = 0;
    bool point = false;
    for (const char* p = value; p < end; ++p)
    {
        if (*p >= '0' && *p <= '9')
            ++digits;
        else if (*p == '.' && ! point && p != value)
            point = true;
        else
            digits = 18;
        if (digits > 17)
            break;
    }
    if (digits > 0 && digits <= 17)
    {
        double result = 0.0;
        if (const auto r = std::from_chars (value, end, result); r.ec == std::errc() && r.ptr == end)
            return result;
    }
    return juce::CharPointer_UTF8 (value).getDoubleValue();
}

//==============================================================================
const QNXmlView::Node::Attribute* QNXmlView::Node::Reader::findNext (const char* name) noexcept
{
    const auto* a = node.findFrom (name, next);
    // A hit moves the start to the attribute after it, so asking in the order of the text finds
    // each name at the first comparison; a miss leaves the start where it was.
    if (a != nullptr)
        next = (juce::uint32) (a - (node.owner->attributes.data() + node.firstAttribute)) + 1;
    return a;
}

std::string_view QNXmlView::Node::Reader::getAttributeText (const char* name) noexcept
{
    return node.textOf (findNext (name));
}

int QNXmlView::Node::Reader::getIntAttribute (const char* name, int fallback) noexcept
{
    return node.intOf (findNext (name), fallback);
}

double QNXmlView::Node::Reader::getDoubleAttribute (const char* name, double fallback) noexcept
{
    return node.doubleOf (findNext (name), fallback);
}

std::unique_ptr<juce::XmlElement> QNXmlView::Node::createXmlElement() const
{
    // Names are pooled once per call; children are prepended from the last,
    // as appending walks the whole list each time.
    std::unordered_map<std::string_view, juce::Identifier> names;
    // The map's keys are views into the parsed text, which has to stay in place during the call.
    auto identifier = [&names] (std::string_view s)
    {
        if (auto it = names.find (s); it != names.end())
            return it->second;
        const juce::Identifier id (juce::String::fromUTF8 (s.data(), (int) s.size()));
        names.emplace (s, id);
        return id;
    };

    // A std::function, because a lambda cannot call itself by name. Recursion goes as deep as the
    // elements nest. The raw pointers pass to the parent when they are prepended, and the topmost
    // goes to the unique_ptr.
    std::function<juce::XmlElement* (const Node&)> build = [&] (const Node& node) -> juce::XmlElement*
    {
        auto* e = new juce::XmlElement (identifier (node.getTagName().text));
        const auto* a = owner->attributes.data() + node.firstAttribute;
        for (juce::uint32 i = 0; i < node.numAttributes; ++i, ++a)
            e->setAttribute (identifier ({ owner->text + a->nameStart, a->nameLength }),
                             juce::String::fromUTF8 (owner->values.data() + a->value, (int) a->valueLength));
        std::vector<juce::XmlElement*> children;
        for (const auto* c : node.getChildIterator())
            children.push_back (build (*c));
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            e->prependChildElement (*it);
        return e;
    };
    return std::unique_ptr<juce::XmlElement> (build (*this));
}

//==============================================================================
const char* QNXmlView::readEntity (const char* p, const char* end)
{
    // Decodes the reference at p into values and returns the place after it, or null when it is
    // not one of the accepted forms. The caller passes the closing quote as end, so a reference
    // cannot run past its value.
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
            values.push_back (e.c);
            return p + n;
        }
    }
    if (end - p < 4 || p[1] != '#')
        return nullptr;
    const char* q = p + 2;
    const bool hex = *q == 'x' || *q == 'X';
    if (hex)
        ++q;
    juce::uint32 code = 0;
    int digits = 0;
    // At most 8 digits are taken, which cannot overflow 32 bits even in hex; a ninth one stands
    // where the semicolon is expected and the reference is refused. &#x41; gives 4 * 16 + 1 = 65,
    // the letter A.
    for (; q < end && digits < 8; ++q, ++digits)
    {
        const int d = QNGuardedXml::referenceDigit (*q, hex);
        if (d < 0)
            break;
        code = code * (hex ? 16u : 10u) + (juce::uint32) d;
    }
    if (digits == 0 || q >= end || *q != ';' || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return nullptr;
    appendUtf8 (values, code);
    return q + 1;
}

bool QNXmlView::parse (const char* textToRead, size_t size)
{
    text = textToRead;
    nodes.clear();
    attributes.clear();
    values.clear();
    // Offsets and indices are 32 bits wide with none kept for absence, so the text has to be
    // shorter than that value.
    if (text == nullptr || size == 0 || size >= none)
        return false;

    const char* p = text;
    const char* const end = text + size;
    // Clearing the nodes leaves nothing of a half-read document to reach.
    auto fail = [this]
    {
        nodes.clear();
        return false;
    };
    auto skipSpace = [&p, end] { p = QNXmlBytes::skipSpaces (p, end); };

    if (size >= 3 && (juce::uint8) p[0] == 0xef && (juce::uint8) p[1] == 0xbb && (juce::uint8) p[2] == 0xbf)
        p += 3;
    // The prolog: blanks and processing instructions only.
    for (;;)
    {
        skipSpace();
        if (end - p >= 2 && p[0] == '<' && p[1] == '?')
        {
            const char* close = nullptr;
            for (const char* q = p + 2; q + 2 <= end; ++q)
                if (q[0] == '?' && q[1] == '>')
                {
                    close = q;
                    break;
                }
            if (close == nullptr)
                return fail();
            p = close + 2;
            continue;
        }
        break;
    }
    if (p + 1 >= end || *p != '<' || ! QNXmlBytes::isNameByte (p[1]))
        return fail();

    // Roughly one element and a few attributes per 40 bytes of our documents.
    nodes.reserve (size / 40 + 1);
    attributes.reserve (size / 16 + 1);
    values.reserve (size / 2 + 1);

    struct Open
    {
        juce::uint32 node, lastChild;
    };
    // Elements whose end tag is still to come, each with its last child so far, so that linking a
    // new child needs no walk along its siblings.
    std::vector<Open> open;

    while (p < end)
    {
        if (*p != '<')
        {
            // Only blanks between elements.
            if (! QNXmlBytes::isSpace (*p))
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
            // An end tag closes the innermost element. When that was the document element, parsing
            // is done and the rest of the text is not read.
            open.pop_back();
            if (open.empty())
                return true;
            continue;
        }
        if (! QNXmlBytes::isNameByte (p[1]))
            return fail(); // comments, character data, declarations

        const auto index = (juce::uint32) nodes.size();
        // The reference stays good through the attributes because nodes grows only at the next
        // element; links between elements go by index, as growth may move the array.
        Node& node = nodes.emplace_back();
        node.owner = this;
        ++p;
        node.tagStart = (juce::uint32) (p - text);
        p = QNXmlBytes::skipNameBytes (p, end);
        node.tagLength = (juce::uint32) (p - text) - node.tagStart;
        // The attributes of one element lie side by side, as its children are read only after its
        // start tag is complete.
        node.firstAttribute = (juce::uint32) attributes.size();

        bool selfClosing = false;
        std::uint64_t seenNames = 0;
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
            const char* nameStart = p;
            p = QNXmlBytes::skipNameBytes (p, end);
            if (p == nameStart)
                return fail();
            const auto nameLength = (juce::uint32) (p - nameStart);
            // A name given twice keeps both for JUCE's parser; not this subset. The names seen
            // so far are compared only when one of them shares this one's length and end bytes.
            const auto bit = std::uint64_t { 1 } << ((nameLength * 7u + (juce::uint8) nameStart[0]
                                                       + (juce::uint8) p[-1] * 3u) & 63u);
            // A clear bit proves the name is new; a set one may be chance, so the names themselves
            // are compared. For the name id the sum is 14 + 105 + 300 = 419, which leaves bit 35
            // after the mask.
            if ((seenNames & bit) != 0)
                for (auto k = node.firstAttribute; k < (juce::uint32) attributes.size(); ++k)
                    if (attributes[k].nameLength == nameLength
                        && std::memcmp (text + attributes[k].nameStart, nameStart, nameLength) == 0)
                        return fail();
            seenNames |= bit;
            skipSpace();
            if (p >= end || *p != '=')
                return fail();
            ++p;
            skipSpace();
            if (p >= end || (*p != '"' && *p != '\''))
                return fail();
            const char quote = *p++;
            const auto valueStart = (juce::uint32) values.size();
            bool plain = true;
            const char* const close = QNXmlBytes::findValueEnd (p, end, quote, plain);
            if (close == nullptr)
                return fail();
            if (plain)
            {
                values.append (p, (size_t) (close - p));
                p = close + 1;
            }
            else
            {
                // Copies the stretch before each ampersand, then decodes the reference: a&lt;b
                // gives the letter a, a less-than sign, then b. Searching only up to the closing
                // quote keeps the loop inside this value.
                for (;;)
                {
                    const auto* amp = static_cast<const char*> (std::memchr (p, '&', (size_t) (close - p)));
                    const char* run = p;
                    p = amp != nullptr ? amp : close;
                    values.append (run, (size_t) (p - run));
                    if (p == close)
                    {
                        ++p;
                        break;
                    }
                    p = readEntity (p, close);
                    if (p == nullptr)
                        return fail();
                }
            }
            attributes.push_back ({ (juce::uint32) (nameStart - text), nameLength, valueStart,
                                    (juce::uint32) values.size() - valueStart });
            // The null lets the number readers stop at the value's end and is not part of its
            // length. Decoding never lengthens text and the null takes no more than the quotes
            // did, so offsets into values fit in 32 bits too.
            values.push_back ('\0');
        }
        node.numAttributes = (juce::uint32) attributes.size() - node.firstAttribute;

        // Links the node as first child or behind the last one. With an outer element at index 0
        // and two children at 1 and 2, the outer one gets first child 1, then node 1 gets next
        // sibling 2.
        if (! open.empty())
        {
            auto& parent = open.back();
            if (parent.lastChild == none)
                nodes[parent.node].firstChild = index;
            else
                nodes[parent.lastChild].nextSibling = index;
            parent.lastChild = index;
        }
        if (selfClosing)
        {
            if (open.empty())
                return true;
            continue;
        }
        open.push_back ({ index, none });
    }
    // The text ran out with an element still open.
    return fail();
}
