#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNGuardedXml.h"
#include "QNXmlText.h"
#include "QNXmlView.h"
#include "support/TempRoot.h"

#include <cmath>

namespace
{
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
    for (juce::juce_wchar c = 1; c < 128; ++c)
        all += juce::String::charToString (c);
    all += juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8"));
    auto root = std::make_unique<juce::XmlElement> ("QNE_STATE");
    root->setAttribute ("Name", all);
    root->setAttribute ("Empty", "");
    auto* child = root->createNewChildElement ("Riff");
    child->setAttribute ("Path", "/a \"b\" & 'c' <d>");
    child->createNewChildElement ("Note")->setAttribute ("Fret", 3);
    child->addTextElement (all);
    root->createNewChildElement ("Empty-Element");
    return root;
}
} // namespace

TEST (XmlText, WritesWhatJuceWrites)
{
    TempRoot::clear();
    OrvoAudioProcessor p;
    for (const auto& document : { awkwardDocument(), p.getParameterList().saveState() })
    {
        std::string ours;
        QNXmlText::write (*document, ours);
        EXPECT_EQ (ours, juceText (*document));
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
        { "other entity", "<A v='&nbsp;'/>", false },
        { "entity in capitals", "<A v='&AMP;'/>", false },
        { "unclosed", "<A><B/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto* text = c.text.data();
        ASSERT_EQ (QNGuardedXml::check (text, c.text.size(), QNGuardedXml::Kind::state), "");
        auto ours = QNXmlText::read (text, c.text.size());
        EXPECT_EQ (ours != nullptr, c.plain);
        if (ours == nullptr)
            continue;
        auto theirs = QNGuardedXml::parse (text, c.text.size(), QNGuardedXml::Kind::state);
        ASSERT_NE (theirs.root, nullptr) << theirs.error;
        EXPECT_EQ (juceText (*ours), juceText (*theirs.root));
        EXPECT_TRUE (ours->isEquivalentTo (theirs.root.get(), false));
    }
}

TEST (XmlText, TheViewAnswersWhatJucesTreeAnswers)
{
    // Values as the readers meet them in documents, read as numbers and text.
    const char* values[] = { "12", " -7 ", "+3", "4294967306", "99999999999999999999", "0x1F", "1e3", "2.5", ".5",
                             "-0.125e-2", "1e400", "nan", "inf", "-inf", "", "abc", "12abc", "&#x31;&#50;",
                             "&lt;&amp;&gt;&quot;&apos;", "\xc3\xa9t\xc3\xa9" };
    std::string text = "<Root>";
    for (const auto* v : values)
        text += std::string ("<E Value='") + v + "' Other=\"x\"/>";
    text += "<e/></Root>";

    ASSERT_EQ (QNGuardedXml::check (text.data(), text.size(), QNGuardedXml::Kind::state), "");
    QNXmlView view;
    ASSERT_TRUE (view.parse (text.data(), text.size()));
    const auto theirs = QNGuardedXml::parse (text.data(), text.size(), QNGuardedXml::Kind::state);
    ASSERT_NE (theirs.root, nullptr);

    const auto* ours = view.getDocumentElement()->getFirstChildElement();
    for (auto* e : theirs.root->getChildIterator())
    {
        ASSERT_NE (ours, nullptr);
        SCOPED_TRACE (e->getStringAttribute ("Value"));
        EXPECT_EQ (ours->getTagName().toString(), e->getTagName());
        EXPECT_EQ (ours->hasTagName ("E"), e->getTagName().equalsIgnoreCase ("E"));
        for (const auto* name : { "Value", "value", "Other", "Missing" })
        {
            EXPECT_EQ (ours->hasAttribute (name), e->hasAttribute (name));
            EXPECT_EQ (ours->getStringAttribute (name), e->getStringAttribute (name));
            EXPECT_EQ (ours->getIntAttribute (name, -99), e->getIntAttribute (name, -99));
            const double a = ours->getDoubleAttribute (name, -9.5), b = e->getDoubleAttribute (name, -9.5);
            EXPECT_TRUE (a == b || (std::isnan (a) && std::isnan (b))) << a << " " << b;
        }
        ours = ours->getNextElement();
    }
    EXPECT_EQ (ours, nullptr);
}
