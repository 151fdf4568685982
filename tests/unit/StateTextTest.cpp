// The host's state is written straight to text and read back from a flat
// view of the text: the bytes must be those of the element tree, and every
// document must leave the same state as the tree's reader does.

#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNStateChunk.h"
#include "QNXmlView.h"
#include "TempRoot.h"

namespace
{
// Asks for the state through getStateInformation, as a host does, so comparisons cover the bytes
// around the text too.
juce::MemoryBlock savedChunkOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Every row away from its default, all pattern slots, chords, a riff of
    every note kind with bends, and names that need escaping. */
void fillFullState (OrvoAudioProcessor& p)
{
    auto& list = p.getParameterList();
    // Rows without a parameter give null and are skipped. The uneven fraction asks for values with
    // many decimals, which exercises the number formatting: a range of 0 to 10 is set to about
    // 3.718.
    for (auto i : QNGRows::all())
        if (auto* param = list.getParam (i))
            list.setParameter (i, param->min + (param->max - param->min) * 0.3718291f);

    int k = 0;
    for (auto& pattern : list.live().patterns)
    {
        // k is raised here, before the notes use it: the first pattern is number 1 and its notes
        // get velocity 91. The quotes, the ampersand and the opening bracket cannot stand raw in a
        // double-quoted attribute.
        pattern.name = "Strum \"" + juce::String (++k) + "\" & <more>";
        pattern.notes.clear();
        for (int n = 0; n < 12; ++n)
            pattern.notes.push_back ({ 48 + n, 90 + k, n * 2, n * 2 + 1 });
    }

    auto& riff = list.live().riff;
    // These are a two-byte and a four-byte UTF-8 character. CharPointer_UTF8 makes JUCE decode
    // them instead of taking each byte for a character.
    riff.name = juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 riff \xf0\x9f\x8e\xb8 'one'"));
    // An XML reader turns a raw tab or line break in an attribute into a space, so the writer has
    // to emit character references for them.
    riff.author = "A\tB\r\nC^`";
    riff.measures = 8;
    for (int lane = 0; lane < 6; ++lane)
    {
        riff.noteLists[(size_t) lane].clear();
        for (int n = 0; n < 20; ++n)
        {
            auto* note = riff.noteLists[(size_t) lane].add (new QNRiffNote());
            note->string = lane;
            note->fret = (n + lane) % 20;
            note->begin = note->end = n * 3;
            note->velocity = 70 + n;
            note->legato = n % 4;
            note->setBendType (n % 4);
        }
    }
    // This list is an index that hides the parameter list of the same name. Each list from fxList
    // to chordList gets one note: kind 1 on string 6 or kind 2 on string 7, both past the six
    // lanes filled above.
    for (int list = QNRiff::fxList; list <= QNRiff::chordList; ++list)
    {
        riff.noteLists[(size_t) list].clear();
        auto* note = riff.noteLists[(size_t) list].add (new QNRiffNote());
        note->kind = list == QNRiff::fxList ? 1 : 2;
        note->string = list == QNRiff::fxList ? 6 : 7;
        note->begin = note->end = 5;
        note->velocity = 100;
        note->direction = true;
        note->strumTime = 40;
        note->chordRoot = 3;
        note->chordType = 2;
    }
}

/** The bytes of JUCE's own chunk of the tree the processor builds. */
juce::MemoryBlock juceChunkOf (OrvoAudioProcessor& p)
{
    // copyXmlToBinary is a protected static member of juce::AudioProcessor. The using line makes
    // it public here, and being static it needs no Access object.
    struct Access : juce::AudioProcessor
    {
        using juce::AudioProcessor::copyXmlToBinary;
    };
    juce::MemoryBlock block;
    Access::copyXmlToBinary (*p.getParameterList().saveState(), block);
    return block;
}
} // namespace

class StateText : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }
};

TEST_F (StateText, WritingStraightToTextGivesTheBytesOfTheTree)
{
    OrvoAudioProcessor fresh, full;
    fillFullState (full);
    for (auto* p : { &fresh, &full })
    {
        // The same state takes three routes to a chunk: the processor's own writer, JUCE's writer
        // on the tree, and QNStateChunk::wrap on the tree. All three must agree byte for byte.
        const auto ours = savedChunkOf (*p);
        EXPECT_EQ (ours, juceChunkOf (*p));
        juce::MemoryBlock throughTree;
        QNStateChunk::wrap (*p->getParameterList().saveState(), throughTree);
        EXPECT_EQ (ours, throughTree);

        // A state file: the bytes JUCE writes for the tree in its default layout
        // (after the background database load, which sets the layers).
        p->waitForLoad();
        const auto folder = TempRoot::get().getChildFile ("state-text");
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("a.orvostate"), expected = folder.getChildFile ("b.orvostate");
        ASSERT_TRUE (p->saveStateToFile (file.getFullPathName()));
        ASSERT_TRUE (p->getParameterList().saveState()->writeTo (expected, juce::XmlElement::TextFormat()));
        juce::MemoryBlock fileBytes, expectedBytes;
        ASSERT_TRUE (file.loadFileAsData (fileBytes));
        ASSERT_TRUE (expected.loadFileAsData (expectedBytes));
        const std::string written (static_cast<const char*> (fileBytes.getData()), fileBytes.getSize()),
            wanted (static_cast<const char*> (expectedBytes.getData()), expectedBytes.getSize());
        // Two empty files would compare equal below, so a minimum size is checked too.
        EXPECT_GT (written.size(), 1000u);
        // Finds the first differing byte. If one text is a prefix of the other, at stops at the
        // shorter length and so misses the longer one: 3 against 4 for abc and abcd.
        size_t at = 0;
        while (at < written.size() && at < wanted.size() && written[at] == wanted[at])
            ++at;
        // The message shows 160 characters, starting 80 before the difference. at never exceeds
        // either length, so substr cannot throw.
        EXPECT_EQ (at, std::max (written.size(), wanted.size()))
            << "written: " << written.substr (at < 80 ? 0 : at - 80, 160) << "\nwanted: " << wanted.substr (at < 80 ? 0 : at - 80, 160);
        folder.deleteRecursively();
    }
}

TEST_F (StateText, TheTextReaderLeavesWhatTheTreeReaderLeaves)
{
    OrvoAudioProcessor source;
    fillFullState (source);
    const auto full = savedChunkOf (source);
    // A chunk has 8 bytes before the text and one closing zero after it, so the text is 9 bytes
    // shorter than the chunk.
    const auto fullText = std::string (static_cast<const char*> (full.getData()) + 8, full.getSize() - 9);

    // Replaces the first match only. A search text that no longer occurs fails the test, because
    // the case would otherwise load the unchanged full state and show nothing.
    auto replaced = [&fullText] (const std::string& from, const std::string& to)
    {
        auto text = fullText;
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace (at, from.size(), to);
    };
    auto inState = [] (const std::string& children) { return "<QNE_STATE Name='x'>" + children + "</QNE_STATE>"; };

    // Putting 99 before the first fret value turns a 3 into 993. 4294967306 is 2 to the power of
    // 32 plus 10, so keeping only the low 32 bits gives 10. The literal is split after \xaf
    // because the d and e that follow are hex digits and would join the escape.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "a full state", fullText },
        { "a riff that fails validation", replaced ("Measures=\"8\"", "Measures=\"0\"") },
        { "a pattern note that is not a number", replaced ("<Note Note=\"48\"", "<Note Note=\"4x8\"") },
        { "a chord fret out of range", replaced ("Fret=\"", "Fret=\"99") },
        { "a riff in a Measure element, tags in other case",
          inState ("<riff Measures='2' Time-Signature='4/4' Quantize='1/16'><MEASURE><string ID='3'>"
                   "<note FX='0' Begin='2' End='2' Fret='25' Velocity='300' Bend-Type='Bend' Legato='Slide Out' ExpPos='120'>"
                   "<Bend-Point Position=' 0.75' Value='60'/><Bend-Point Position='-1e400' Value='-3'/></note>"
                   "</string><Note FX='1' Begin='3' End='3' Articulation='nope'/><Note Direction='Down' Begin='1' End='1'/>"
                   "</MEASURE></riff>") },
        { "a chord bank in other case",
          inState ("<chords Author='a &amp; b' Key='E' Category='Rock' Path='/nowhere'><Chord ID='3' Root='D' Type='m' Pos=' 2'>"
                   "<String ID='1' Fret='5'/><String ID='9' Fret='1'/><STRING ID='6' Fret='-1'/></Chord>"
                   "<Chord ID='30'/><Chord ID='24' Root='?\?' Pos='4'/></chords>") },
        { "a chord bank with an ID that is not a number",
          inState ("<Chords><Chord ID='3' Root='D'/><Chord ID='x'/></Chords>") },
        { "riff names in other case and spelling",
          inState ("<Riff Measures='2' Time-Signature='4/4' Quantize='1/16' Key='' Category='Nope'><String ID='2'>"
                   "<Note FX='0' Begin='1' End='1' Fret='3' Velocity='90' Bend-Type='bend' Legato='sLIDE oUT' ExpPos='30'/>"
                   "<Note FX='0' Begin='2' End='2' Fret='3' Velocity='90' Legato='Sl\xc3\xaf" "de Out' Articulation='SIA'/>"
                   "<Note FX='0' Begin='3' End='3' Fret='3' Velocity='90' Legato='1/8 Slide Out' Vibrato-Type='x'"
                   " Vibrato-Percentage='40'/></String>"
                   "<Note FX='2' Direction='down' Begin='4' End='4' Chord-Root='C#' Chord-Type='m7'/>"
                   "<Note FX='1' Begin='5' End='5' Articulation='' Velocity='12345678901'/></Riff>") },
        { "huge, odd and named values",
          inState ("<Parameter Name='M-Pan' Value='1e30'/><Parameter Name='max voices' Value=' 4294967306'/>"
                   "<Parameter Name='Master Tune' Value='-0x10'/><Parameter Name='M-Capo' Value='nan'/>"
                   "<Parameter Name='AMP-Type-Index' Value='Tweed'/><Parameter NAME='M-Pan' VALUE='2'/>"
                   "<Layer ID='2' Value='4294967306'/><Control ID='3' Parameter='M-Pan'/><Position Value='+7x'/>"
                   "<Pattern ID='2' BPM='' Time-Signature='4/4'/><Articulation Value='Mute'/><Unknown/>") },
        { "entities in values", inState ("<Parameter Name='M-&#80;an' Value='&#x31;&#50;'/><Riff Name='&lt;&amp;&gt;' Measures='1'/>") },
        { "wrong root", "<Riff><Parameter Name='M-Pan' Value='3'/></Riff>" },
        // Outside the plain subset: read by JUCE's parser on both paths.
        { "a comment", inState ("<!-- c --><Parameter Name='M-Pan' Value='9'/>") },
        { "an attribute named twice", inState ("<Parameter Name='M-Pan' Value='9' Value='8'/>") },
    };

    // The full state must lie in the subset the text reader accepts. Otherwise both processors
    // would go through JUCE's parser and their agreement would say nothing about the text reader.
    QNXmlView plain;
    EXPECT_TRUE (plain.parse (fullText.data(), fullText.size()));

    // One pair of instances: each case starts from what the ones before left.
    OrvoAudioProcessor fromText, fromTree;
    // Since state carries over, both processors must load the cases in the same order, and a
    // difference in one case can show again in later ones.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto load = [] (OrvoAudioProcessor& p, const std::string& text)
        {
            juce::MemoryBlock chunk;
            QNStateChunk::wrapText (text, chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        };
        load (fromText, c.text);
        // A comment before the document element puts it outside the text reader's subset.
        auto commented = c.text;
        // A text that opens with an XML declaration gets the comment before the next element,
        // since nothing may stand in front of the declaration. Without one, the comment goes to
        // the first bracket.
        auto at = commented.find ('<');
        while (commented.compare (at, 2, "<?") == 0)
            at = commented.find ('<', at + 1);
        load (fromTree, commented.insert (at, "<!-- through the tree -->"));

        // This holds for refused documents as well: both paths must report the same status and
        // leave the same state behind.
        EXPECT_EQ (fromText.getDocumentStatus(), fromTree.getDocumentStatus());
        EXPECT_EQ (savedChunkOf (fromText), savedChunkOf (fromTree));
    }
}
