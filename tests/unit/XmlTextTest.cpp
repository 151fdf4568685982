/*
 * Holds the QN XML writer, reader and view to what JUCE does with the same documents. For writing,
 * JUCE's own output is the expected text, compared byte for byte, both for whole trees and for
 * trees sent to the writer piece by piece. For reading, a text is first passed through the guard's
 * check, then read by the code under test and by the guarded parser, and the two results are
 * compared. The byte-skipping helpers are instead checked against their own per-byte
 * classification.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNGuardedXml.h"
#include "QNXmlText.h"
#include "QNXmlTextWriter.h"
#include "QNXmlBytes.h"
#include "QNXmlView.h"
#include "TempRoot.h"

#include <cmath>

namespace
{
// Gives the expected one-line text, header included, so a writer compared with it has to write the
// header too.
std::string juceText (const juce::XmlElement& e)
{
    juce::MemoryOutputStream out;
    e.writeTo (out, juce::XmlElement::TextFormat().singleLine());
    return out.toString().toStdString();
}

/** An element whose attributes and text hold every ASCII character and a few beyond. */
std::unique_ptr<juce::XmlElement> awkwardDocument()
{
    juce::String all;
    // Starts at 1 because a zero character would end the string. The bytes added after the loop
    // are UTF-8 sequences of two, three and four bytes.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        all += juce::String::charToString (c);
    all += juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8"));
    auto root = std::make_unique<juce::XmlElement> ("QNE_STATE");
    root->setAttribute ("Name", all);
    root->setAttribute ("Empty", "");
    auto* child = root->createNewChildElement ("Riff");
    child->setAttribute ("Path", "/a \"b\" & 'c' <d>");
    child->createNewChildElement ("Note")->setAttribute ("Fret", 3);
    // The text comes after Riff's only child element. An element after the text would make the
    // document one that JUCE cannot write on a single line.
    child->addTextElement (all);
    root->createNewChildElement ("Empty-Element");
    return root;
}
} // namespace

TEST (XmlText, WritesWhatJuceWrites)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    // The entries of a braced list are const, so the unique_ptrs are bound by reference here; the
    // list owns the documents until the loop ends.
    for (const auto& document : { awkwardDocument(), p.getParameterList().saveState() })
    {
        std::string ours;
        QNXmlText::write (*document, ours);
        EXPECT_EQ (ours, juceText (*document));
    }
}

namespace
{
/** Sends a tree to a writer element by element, as the document writers do;
    text children go as whole elements. */
void replay (const juce::XmlElement& e, QNXmlWriter& w)
{
    // The order of calls matters: attributes belong to the start tag, so they are sent before any
    // child, and endElement comes after the last child, which closes nested elements from the
    // inside out.
    w.startElement (e.getTagName().toRawUTF8());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        w.attribute (e.getAttributeName (i).toRawUTF8(), e.getAttributeValue (i));
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        // A text node has no tag of its own to start and end, so it cannot take the recursive
        // path.
        if (child->isTextElement())
            w.element (*child);
        else
            replay (*child, w);
    }
    w.endElement();
}

/** Long start tags that wrap at several depths, numbers, empty elements,
    and elements after text. */
std::unique_ptr<juce::XmlElement> wrappingDocument()
{
    auto root = std::make_unique<juce::XmlElement> ("QNE_STATE");
    root->setAttribute ("Name", "a name that is long enough to pass the wrap length on its own, \"quoted\"");
    root->setAttribute ("Ver", 2);
    root->setAttribute ("Empty", "");
    auto* riff = root->createNewChildElement ("Riff");
    // The values run from -40000 at i = 0 to 16009371 at i = 13, so the attributes differ in
    // length, and together they are several times the wrap length of 60.
    for (int i = 0; i < 14; ++i)
        riff->setAttribute ("Attribute-" + juce::String (i), juce::String (i * 1234567 - 40000));
    auto* string = riff->createNewChildElement ("String");
    string->setAttribute ("ID", 6);
    for (int n = 0; n < 3; ++n)
    {
        auto* note = string->createNewChildElement ("Note");
        // Three levels below the root, these values mix markup characters, a two-byte character,
        // line breaks and a tab, so escaping and wrapping are tested in the same start tag.
        note->setAttribute ("Articulation", "Sus&PM");
        note->setAttribute ("Velocity-Of-A-Rather-Long-Name", n);
        note->setAttribute ("Bend-Type", juce::String (juce::CharPointer_UTF8 ("Bend \xc3\xa9 <Release>")));
        note->setAttribute ("Line", "one\r\ntwo\tthree");
        note->createNewChildElement ("Bend-Point")->setAttribute ("Position", "0.3333333333333333");
    }
    riff->addTextElement ("text & more\nline");
    // The layout test looks this name up to leave the document out of its one-line part, so
    // renaming it here means renaming it there.
    riff->createNewChildElement ("After-Text")->createNewChildElement ("Inner");
    riff->createNewChildElement ("Last");
    root->createNewChildElement ("Empty-Element");
    return root;
}
} // namespace

TEST (XmlText, LaysOutTextAsJuceDoes)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    for (const auto& document : { awkwardDocument(), wrappingDocument(), p.getParameterList().saveState() })
    {
        juce::MemoryOutputStream out;
        document->writeTo (out, juce::XmlElement::TextFormat());
        const auto theirs = out.toString().toStdString();

        std::string whole, replayed;
        // The line ending and the width of 60 have to equal the defaults of the TextFormat() used
        // above, because the texts are compared byte for byte.
        QNXmlTextWriter wholeWriter (whole, "\r\n", 60), replayWriter (replayed, "\r\n", 60);
        wholeWriter.header();
        // One writer walks the tree itself, the other is driven from outside by replay; both have
        // to arrive at the same layout.
        wholeWriter.element (*document);
        replayWriter.header();
        replay (*document, replayWriter);
        EXPECT_EQ (whole, theirs);
        EXPECT_EQ (replayed, theirs);

        // And on one line, element by element (JUCE cannot write an element
        // after text on one line).
        if (document->getChildByName ("Riff") != nullptr && document->getChildByName ("Riff")->getChildByName ("After-Text") != nullptr)
            continue;
        std::string line;
        // With no line ending or width given, the writer keeps everything on one line, the form
        // juceText produces.
        QNXmlTextWriter lineWriter (line);
        lineWriter.header();
        replay (*document, lineWriter);
        EXPECT_EQ (line, juceText (*document));
    }
}

TEST (XmlText, ReadsThePlainSubsetAsJuceDoesAndDeclinesTheRest)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    const auto state = juceText (*p.getParameterList().saveState());

    const struct
    {
        const char* what;
        std::string text;
        // True where QNXmlText::read has to build a tree, false where it has to return null.
        bool plain;
    } cases[] = {
        { "a whole state", state, true },
        { "references", "<A v='&amp;&lt;&gt;&quot;&apos;&#233;&#x1F3B8;' w=\"x'y\"><B/>\r\n <C d = 'e' /></A>", true },
        { "prolog and byte-order mark", "\xef\xbb\xbf<?xml version='1.0'?>\n<?pi x?> <A><B></B></A>", true },
        { "end tag names are not compared", "<A><B></C></A>", true },
        { "trailing blanks", "<A/>\n\n", true },
        { "comment", "<A><!-- c --><B/></A>", false },
        { "character data", "<A><![CDATA[x]]></A>", false },
        { "text", "<A>text</A>", false },
        { "document type", "<!DOCTYPE A SYSTEM 'a.dtd'><A/>", false },
        { "attribute named twice", "<A v='1' v='2'/>", false },
        { "attribute named twice among others", "<A ab='1' b='2' c='3' ba='4' aXb='5' ab='6'/>", false },
        { "names alike but not the same", "<A aXb='1' aYb='2' abb='3' a-b='4'/>", true },
        { "long values", "<A v='a longer value than a few bytes' w='&amp;&amp;&amp;&amp;&amp;&amp;'/>", true },
        { "other entity", "<A v='&nbsp;'/>", false },
        { "entity in capitals", "<A v='&AMP;'/>", false },
        { "unclosed", "<A><B/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto* text = c.text.data();
        // The guard accepts every text in the list, even the unclosed one, so a null from read()
        // below is the reader's own decision.
        ASSERT_EQ (QNGuardedXml::check (text, c.text.size(), QNGuardedXml::Kind::state), "");
        auto ours = QNXmlText::read (text, c.text.size());
        EXPECT_EQ (ours != nullptr, c.plain);
        // A declined text is done at this point; only accepted ones go on to the comparison with
        // the guarded parser.
        if (ours == nullptr)
            continue;
        auto theirs = QNGuardedXml::parse (text, c.text.size(), QNGuardedXml::Kind::state);
        ASSERT_NE (theirs.root, nullptr) << theirs.error;
        EXPECT_EQ (juceText (*ours), juceText (*theirs.root));
        // The false keeps attribute order in the comparison, so the same attributes in another
        // order would fail.
        EXPECT_TRUE (ours->isEquivalentTo (theirs.root.get(), false));
    }
}

TEST (XmlText, TheViewAnswersWhatJucesTreeAnswers)
{
    // Values as the readers meet them in documents, read as numbers and text.
    const char* values[] = { "12", " -7 ", "+3", "4294967306", "99999999999999999999", "0x1F", "1e3", "2.5", ".5",
                             "-0.125e-2", "1e400", "nan", "inf", "-inf", "", "abc", "12abc", "&#x31;&#50;",
                             "&lt;&amp;&gt;&quot;&apos;", "\xc3\xa9t\xc3\xa9",
                             // Around the short forms the view reads itself.
                             "0", "-0", "007", "-", "--1", "123456789", "-123456789", "1234567890", "-2147483649",
                             "0.75", "0.1", "1.", "1.2.3", "0.30000000000000004", "0.300000000000000044",
                             "12345678901234567", "123456789012345678", "0.000000000000000001", "5 " };
    // The values are pasted in unescaped, which is why those with markup characters are already
    // written as references. 4294967306 is 2^32 + 10 and -2147483649 is one below the smallest
    // 32-bit int, so integer reading is tried past both ends.
    std::string text = "<Root>";
    for (const auto* v : values)
        text += std::string ("<E Value='") + v + "' Other=\"x\"/>";
    // A lower-case tag without attributes, for the tag comparison that ignores case and for
    // lookups that find nothing.
    text += "<e/></Root>";

    ASSERT_EQ (QNGuardedXml::check (text.data(), text.size(), QNGuardedXml::Kind::state), "");
    QNXmlView view;
    ASSERT_TRUE (view.parse (text.data(), text.size()));
    const auto theirs = QNGuardedXml::parse (text.data(), text.size(), QNGuardedXml::Kind::state);
    ASSERT_NE (theirs.root, nullptr);

    // The view's elements are walked by hand in step with JUCE's iterator, so the advance at the
    // end of the loop body must happen once per element.
    const auto* ours = view.getDocumentElement()->getFirstChildElement();
    for (auto* e : theirs.root->getChildIterator())
    {
        ASSERT_NE (ours, nullptr);
        SCOPED_TRACE (e->getStringAttribute ("Value"));
        EXPECT_EQ (ours->getTagName().toString(), e->getTagName());
        EXPECT_EQ (ours->hasTagName ("E"), e->getTagName().equalsIgnoreCase ("E"));
        // "value" differs from "Value" only in case and "Missing" is in no element, so both sides
        // must agree on what counts as a match and on when the fallback is returned.
        for (const auto* name : { "Value", "value", "Other", "Missing" })
        {
            EXPECT_EQ (ours->hasAttribute (name), e->hasAttribute (name));
            EXPECT_EQ (ours->getStringAttribute (name), e->getStringAttribute (name));
            // Neither -99 nor the -9.5 below is among the values, so a fallback cannot be mistaken
            // for a number that was read.
            EXPECT_EQ (ours->getIntAttribute (name, -99), e->getIntAttribute (name, -99));
            const double a = ours->getDoubleAttribute (name, -9.5), b = e->getDoubleAttribute (name, -9.5);
            // Equality alone would take -0 for 0 and would reject two NaNs, hence the sign
            // comparison and the separate NaN case.
            EXPECT_TRUE ((a == b && std::signbit (a) == std::signbit (b)) || (std::isnan (a) && std::isnan (b)))
                << a << " " << b;
        }
        // A reader that goes on from the attribute it found last answers as the node does,
        // whatever the order it asks in.
        QNXmlView::Node::Reader reader (*ours);
        // In the document Value stands before Other, so the second lookup has to go back. Missing
        // finds nothing, and the Value asked for after it must still be found.
        for (const auto* name : { "Other", "Value", "Missing", "Value", "value", "Other" })
        {
            EXPECT_EQ (reader.getAttributeText (name), ours->getAttributeText (name));
            EXPECT_EQ (reader.getIntAttribute (name, -99), ours->getIntAttribute (name, -99));
            const double a = reader.getDoubleAttribute (name, -9.5), b = ours->getDoubleAttribute (name, -9.5);
            EXPECT_TRUE ((a == b && std::signbit (a) == std::signbit (b)) || (std::isnan (a) && std::isnan (b)));
        }
        ours = ours->getNextElement();
    }
    // Null only if the view ran out of elements together with JUCE's tree; a surplus element would
    // be left over here.
    EXPECT_EQ (ours, nullptr);
}

TEST (XmlText, NameBytesAndBlanksAreSkippedAsTheTablesHaveThem)
{
    // Every byte value at every place of a sixteen-byte block and just past it.
    for (int b = 0; b < 256; ++b)
        for (size_t at = 0; at < 40; ++at)
        {
            // Forty bytes are two blocks of sixteen and eight more, so the odd byte also falls on
            // both block edges and into the remainder.
            std::string text (40, 'a');
            text[at] = (char) b;
            const auto* end = QNXmlBytes::skipNameBytes (text.data(), text.data() + text.size());
            // A name byte lets the skip run to the end, giving 40; any other stops it at its own
            // place, so '<' at 17 gives 17.
            const size_t expected = QNXmlBytes::isNameByte ((unsigned char) b) ? text.size() : at;
            ASSERT_EQ ((size_t) (end - text.data()), expected) << "byte " << b << " at " << at;

            // Blanks the same way, from runs of none, one, two and more.
            std::string blanks (40, ' ');
            blanks[at] = (char) b;
            const size_t expectedBlanks = QNXmlBytes::isSpace ((unsigned char) b) ? blanks.size() : at;
            // Starting at the odd byte, or one or two places before it, leaves none, one or two
            // blanks ahead of it; near the front the start is held at 0. The result is measured
            // from the start of the string, so the three starts share one expected value: 'a' at
            // 10 gives 10 from 10, 9 and 8.
            for (size_t from : { (size_t) 0, at > 0 ? at - 1 : 0, at > 1 ? at - 2 : 0 })
                ASSERT_EQ ((size_t) (QNXmlBytes::skipSpaces (blanks.data() + from, blanks.data() + blanks.size()) - blanks.data()),
                           expectedBlanks) << "byte " << b << " at " << at << " from " << from;
        }
}
