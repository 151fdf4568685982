#pragma once

#include "QNLargePageAllocator.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

/** A read-only view of an XML text of plain elements and attributes, parsed
    in one pass into flat arrays: no allocation per element or attribute.

    Its nodes answer the questions the document readers ask of a
    juce::XmlElement (tag, attributes by name, children in order) with the
    same results JUCE's own parse of the text would give, so a reader
    written once as a template reads either.

    parse() accepts the plain subset only and returns false for anything
    else (a document type, comments, character data, non-blank text, other
    entities than the five predefined ones and numeric references,
    attributes named twice, a text that does not close its elements): the
    caller then hands the text to JUCE's parser through QNGuardedXml. It
    expects a text that QNGuardedXml::check accepted (valid UTF-8, tags of
    the strict form, bounded nesting). As JUCE's parser, it reads up to the
    end of the document element and looks no further.

    Threading: one thread at a time; a view may be read by several threads
    once parsed. Not for the audio thread (parse allocates). */
class QNXmlView
{
public:
    class Node;

    /** A tag name as the text spells it. */
    struct Name
    {
        std::string_view text;

        bool equalsIgnoreCase (const char* other) const noexcept;
        bool operator== (const char* other) const noexcept;
        juce::String toString() const { return juce::String::fromUTF8 (text.data(), (int) text.size()); }
    };

    /** The children of a node, in document order, as pointers. */
    class Children
    {
    public:
        class Iterator
        {
        public:
            const Node* operator*() const noexcept { return node; }
            Iterator& operator++() noexcept;
            bool operator!= (const Iterator& other) const noexcept { return node != other.node; }

            const Node* node;
        };

        Iterator begin() const noexcept { return { first }; }
        Iterator end() const noexcept { return { nullptr }; }

        const Node* first;
    };

    /** An element of the document. */
    class Node
    {
    public:
        Name getTagName() const noexcept;
        /** The tag compared ignoring case, as XmlElement::hasTagName does. */
        bool hasTagName (const char* tag) const noexcept { return getTagName().equalsIgnoreCase (tag); }

        int getNumAttributes() const noexcept { return (int) numAttributes; }
        bool hasAttribute (const char* name) const noexcept { return find (name) != nullptr; }
        /** The decoded value (empty when absent). */
        juce::String getStringAttribute (const char* name) const;
        /** The decoded value as UTF-8 text, or an empty view when absent. */
        std::string_view getAttributeText (const char* name) const noexcept;
        /** The value read as String::getIntValue reads it, or fallback when absent. */
        int getIntAttribute (const char* name, int fallback = 0) const noexcept;
        /** The value read as String::getDoubleValue reads it, or fallback when absent. */
        double getDoubleAttribute (const char* name, double fallback = 0.0) const noexcept;

        Children getChildIterator() const noexcept { return { child (firstChild) }; }
        const Node* getFirstChildElement() const noexcept { return child (firstChild); }
        const Node* getNextElement() const noexcept { return child (nextSibling); }

        /** A juce::XmlElement holding this element and everything inside it. */
        std::unique_ptr<juce::XmlElement> createXmlElement() const;

    private:
        friend class QNXmlView;
        struct Attribute;
        const Attribute* find (const char* name) const noexcept;
        /** find, starting at the attribute with index from and going round. */
        const Attribute* findFrom (const char* name, juce::uint32 from) const noexcept;
        std::string_view textOf (const Attribute* a) const noexcept;
        int intOf (const Attribute* a, int fallback) const noexcept;
        double doubleOf (const Attribute* a, double fallback) const noexcept;
        const Node* child (juce::uint32 index) const noexcept;

        const QNXmlView* owner = nullptr;
        juce::uint32 tagStart = 0, tagLength = 0;
        juce::uint32 firstAttribute = 0, numAttributes = 0;
        juce::uint32 firstChild = none, nextSibling = none;

    public:
        /** Reads one node's attributes by name as the node does, looking first just after the
            attribute it found last: a reader that asks in the order of the text finds each one
            at the first comparison instead of searching from the start every time. */
        class Reader
        {
        public:
            explicit Reader (const Node& n) noexcept : node (n) {}
            std::string_view getAttributeText (const char* name) noexcept;
            int getIntAttribute (const char* name, int fallback = 0) noexcept;
            double getDoubleAttribute (const char* name, double fallback = 0.0) noexcept;

        private:
            const Attribute* findNext (const char* name) noexcept;

            const Node& node;
            juce::uint32 next = 0;
        };
    };

    QNXmlView() = default;

    /** Parses a checked text; false when it lies outside the plain subset.
        The text must outlive the view. */
    bool parse (const char* text, size_t size);

    /** The document element of the last successful parse, or null. */
    const Node* getDocumentElement() const noexcept { return nodes.empty() ? nullptr : nodes.data(); }

private:
    static constexpr juce::uint32 none = 0xffffffffu;

    /** Appends the character of the reference at p to values: the position after it, or null
        when it is none this subset reads. */
    const char* readEntity (const char* p, const char* end);

    const char* text = nullptr;
    // A large configuration fills megabytes of these: large pages where the system has them.
    std::vector<Node, QNLargePageAllocator<Node>> nodes;
    std::vector<Node::Attribute, QNLargePageAllocator<Node::Attribute>> attributes;
    std::basic_string<char, std::char_traits<char>, QNLargePageAllocator<char>> values;

    JUCE_DECLARE_NON_COPYABLE (QNXmlView)
};

struct QNXmlView::Node::Attribute
{
    juce::uint32 nameStart, nameLength;
    /** Offset of the NUL-terminated decoded value in values. */
    juce::uint32 value, valueLength;
};
