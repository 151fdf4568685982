/*
 * Drives OrvoAudioProcessor through calls a host makes: bus and name queries, state chunks,
 * parameter changes and tempo, along with its settings and state files. State tests set rows in
 * the parameter list or build an XML document, pass it on as a chunk or file, then read back
 * single rows or compare the whole saved chunk. Chunk equality stands for "nothing changed", so
 * these tests need saving to give the same bytes for the same state. The tests share the temporary
 * root, cleared before each one, and the process-wide instance counter, which is read relative to
 * its starting value.
 */
#include <gtest/gtest.h>

#include "LocalAppInfo.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "QNStateChunk.h"
#include "QNUtility.h"
#include "TempRoot.h"

namespace
{
// A property list with an empty dictionary, for a settings file that exists but holds no key. That
// is a different case from having no file at all.
const char* const emptyPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                               "<plist version=\"1.0\">\r\n  <dict/>\r\n</plist>\r\n";

juce::File settingsFile (const juce::String& group)
{
    return QNProperty::getSettingsFile (group, LocalAppInfo::getInstance()->getAppName());
}

// Rewrites the whole file on each call, so a BufSize left by an earlier case cannot survive. An
// empty bufSize leaves the key out instead of storing empty text.
void installSettings (const juce::String& bufSize)
{
    auto f = settingsFile ("info");
    // After a clear the folder may not exist, and replaceWithText does not create missing parents.
    f.getParentDirectory().createDirectory();
    f.replaceWithText (emptyPlist);
    if (bufSize.isNotEmpty())
        QNProperty::setKey ("info", "ORVO", "BufSize", bufSize);
}

// MemoryBlock compares size and content, so two results can be checked against each other with a
// single EXPECT_EQ.
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

class ProcessorCore : public ::testing::Test
{
protected:
    // Runs before the test body, and so before any processor in it is constructed and can look for
    // its settings.
    void SetUp() override { TempRoot::clear(); }
};

TEST_F (ProcessorCore, AnswersTheHostsQuestions)
{
    OrvoAudioProcessor p;
    EXPECT_EQ (p.getName(), "Norvik Orvo");
    // The bus counts are asserted, not just expected, because getBus returns null for a bus that
    // does not exist and the lines below dereference it.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    // The output plays without the host activating it; the input waits for the host.
    EXPECT_FALSE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
    // A disabled bus counts as zero channels, so the input total is 0 here and becomes 2 once
    // enableAllBuses has run.
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (p.enableAllBuses());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    // Indexes count from zero and names from one: input 0 is "1" and output 1 is "2".
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (1), "2");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_TRUE (p.getProgramName (0).isNotEmpty());
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.silenceInProducesSilenceOut());
}

TEST_F (ProcessorCore, CountsInstancesAndNamesTheirLoadingThreads)
{
    // Other live processors may already be counted, so expectations are offsets. With before at 0
    // the threads are numbered 1 and 2, and the count goes from 2 back to 0.
    const int before = QNUtility::instanceCount.load();
    {
        // The inner scope destroys both processors before the last check, which needs their
        // destructors to have lowered the counter.
        OrvoAudioProcessor first;
        OrvoAudioProcessor second;
        EXPECT_EQ (first.getThreadName(), "ORVO Loading Thread " + juce::String (before + 1));
        EXPECT_EQ (second.getThreadName(), "ORVO Loading Thread " + juce::String (before + 2));
        EXPECT_EQ (QNUtility::instanceCount.load(), before + 2);
    }
    EXPECT_EQ (QNUtility::instanceCount.load(), before);
}

TEST_F (ProcessorCore, BufSizeDefaultsWhenMissingOrUnusable)
{
    // Stored text paired with the size expected from it. Missing, zero, negative and non-numeric
    // values all give the default, while 32768 is used as stored.
    const std::vector<std::pair<juce::String, int>> cases {
        { "", OrvoAudioProcessor::defaultBufSize },          // key missing
        { "0", OrvoAudioProcessor::defaultBufSize },
        { "-4096", OrvoAudioProcessor::defaultBufSize },
        { "lots", OrvoAudioProcessor::defaultBufSize },
        { "32768", 32768 },
    };
    {
        // Has to come before the loop, whose first installSettings call creates the file.
        OrvoAudioProcessor noFile;
        EXPECT_EQ (noFile.getBufSize(), OrvoAudioProcessor::defaultBufSize);
        EXPECT_FALSE (settingsFile ("info").exists()) << "the plug-in never creates a settings file";
    }
    for (const auto& [stored, expected] : cases)
    {
        // A new processor is constructed after every rewrite, so each case sees its own file from
        // the start.
        installSettings (stored);
        OrvoAudioProcessor p;
        EXPECT_EQ (p.getBufSize(), expected) << stored;
        // installSettings never writes Version, and the first case has no BufSize either. Finding
        // both shows that construction fills in missing keys when the file exists.
        EXPECT_EQ (QNProperty::readKey ("info", "ORVO", "Version").toString(), "3.5.0");
        EXPECT_EQ (QNProperty::readKey ("info", "ORVO", "BufSize").toString().isEmpty(), false);
    }
}

TEST_F (ProcessorCore, HostStateRoundTripsAndBadChunksChangeNothing)
{
    OrvoAudioProcessor source;
    auto& list = source.getParameterList();
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mRelGain), 0.6f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mFrGain), 0.5f);
    // A float row, an integer row, a toggle and a controller assignment, so that each kind of
    // stored value makes the trip.
    list.setParameter (QNGRow::mMic1Vol, 1.25f);
    list.setParameter (QNGRow::mCapo, 7.0f);
    list.setParameter (QNGRow::mDoublingTog, 1.0f);
    list.controllerMap[QNParameterList::rowFirstController + 1] = 17;
    const auto saved = stateOf (source);

    OrvoAudioProcessor target;
    target.setStateInformation (saved.getData(), (int) saved.getSize());
    auto& restored = target.getParameterList();
    EXPECT_FLOAT_EQ (restored.getParameter (QNGRow::mMic1Vol), 1.25f);
    EXPECT_FLOAT_EQ (restored.getParameter (QNGRow::mCapo), 7.0f);
    EXPECT_FLOAT_EQ (restored.getParameter (QNGRow::mDoublingTog), 1.0f);
    EXPECT_EQ (restored.controllerMap[QNParameterList::rowFirstController + 1].load(), 17);
    // Saving the restored state must give identical bytes, which also covers the rows not read one
    // by one above.
    EXPECT_EQ (stateOf (target), saved);

    // Damaged chunks: nothing changes, nothing crashes.
    std::vector<juce::MemoryBlock> bad;
    bad.emplace_back (saved.getData(), 8);
    bad.emplace_back (saved.getData(), saved.getSize() / 2);
    // A copy with one leading byte altered and everything after it intact, so only the check of
    // the header can reject it. The original stays whole for the comparisons.
    juce::MemoryBlock otherMagic (saved);
    static_cast<char*> (otherMagic.getData())[1] = 'x';
    bad.push_back (otherMagic);
    juce::MemoryBlock noise (4096);
    // A fixed pattern keeps the noise the same on every run: the bytes start 7, 138, 13, since 2 *
    // 131 + 7 = 269 wraps to 13.
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (i * 131 + 7);
    bad.push_back (noise);
    // The same target takes every chunk in turn, so a partial change made by one of them would
    // still show in later comparisons.
    for (auto& chunk : bad)
    {
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (stateOf (target), saved);
    }
    target.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (target), saved);
}

TEST_F (ProcessorCore, StateValuesAreClampedToTheirRanges)
{
    OrvoAudioProcessor p;
    juce::XmlElement doc ("QNE_STATE");
    // The document owns the child elements, so the pointer is only needed while the attributes are
    // set.
    auto add = [&doc] (const char* name, const char* value)
    {
        auto* e = doc.createNewChildElement ("Parameter");
        e->setAttribute ("Name", name);
        e->setAttribute ("Value", value);
    };
    add ("M-Capo", "4000");
    add ("m-mic 2 vol", "-3");      // names compare without case
    add ("M-Pan", "nan");
    add ("No Such Parameter", "1");
    juce::MemoryBlock chunk;
    // Packs the document as a chunk that setStateInformation accepts, which lets the test supply
    // values the processor itself would not save.
    QNStateChunk::wrap (doc, chunk);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto& list = p.getParameterList();
    // 4000 is cut to the top of the row's range, 11, and -3 below is raised to the bottom, 0. The
    // unknown name in the same document does not stop either.
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mCapo), 11.0f);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMic2Vol), 0.0f);
    EXPECT_TRUE (std::isfinite (list.getParameter (QNGRow::mPan)));
}

TEST_F (ProcessorCore, NonFiniteStateValuesLeaveTheirRowsAndTheRestApplies)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    // Two float rows, an integer row and a toggle, each given a number that
    // is not finite, beside valid values for other rows.
    const QNGRow rows[] = { QNGRow::mMic2Vol, QNGRow::mPan, QNGRow::mCapo, QNGRow::mDoublingTog };
    // "1e400" looks like an ordinary number but exceeds the largest double, about 1.8e308, so it
    // cannot be read as a finite value.
    const char* const values[] = { "nan", "inf", "-inf", "1e400" };
    juce::XmlElement doc ("QNE_STATE");
    float before[4] {};
    for (int i = 0; i < 4; ++i)
    {
        before[i] = list.getParameter (rows[i]);
        auto* e = doc.createNewChildElement ("Parameter");
        e->setAttribute ("Name", list.getParam (rows[i])->name);
        e->setAttribute ("Value", values[i]);
    }
    auto* big = doc.createNewChildElement ("Parameter");
    big->setAttribute ("Name", list.getParam (QNGRow::mMasterVol)->name);
    // 1e38 still fits a float, whose limit is about 3.4e38. It is therefore finite and gets
    // clamped to the row's maximum, where an infinity would be ignored.
    big->setAttribute ("Value", "1e38");
    auto* small = doc.createNewChildElement ("Parameter");
    small->setAttribute ("Name", list.getParam (QNGRow::mAccMode)->name);
    small->setAttribute ("Value", "-1e38");

    juce::MemoryBlock chunk;
    QNStateChunk::wrap (doc, chunk);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // The comparison is exact because the row must not be touched at all. A NaN that got in would
    // fail too, as it equals nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (list.getParameter (rows[i]), before[i]) << values[i];
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mMasterVol), list.getParam (QNGRow::mMasterVol)->max);
    EXPECT_FLOAT_EQ (list.getParameter (QNGRow::mAccMode), list.getParam (QNGRow::mAccMode)->min);
}

TEST_F (ProcessorCore, ARefusedHostStateIsReportedAndChangesNothing)
{
    OrvoAudioProcessor p;
    juce::MemoryBlock before;
    p.getStateInformation (before);
    // A juce::XmlElement tree has no node for a processing instruction, so this document is
    // written as raw text and packed with wrapText.
    const std::string text = "<QNE_STATE><?a?>text</QNE_STATE>";
    juce::MemoryBlock chunk;
    QNStateChunk::wrapText (text, chunk);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // setStateInformation returns nothing, so the refusal is read from the document status.
    EXPECT_TRUE (p.getDocumentStatus().contains ("processing instruction")) << p.getDocumentStatus();
    juce::MemoryBlock after;
    p.getStateInformation (after);
    EXPECT_EQ (after, before);
}

TEST_F (ProcessorCore, ParameterChangesOutsideTheTableAreIgnored)
{
    OrvoAudioProcessor p;
    const auto before = stateOf (p);
    // Indexes on both sides of the table, including the most negative int. 468 must stay past the
    // last row; if the table grows to include it, this case needs another index.
    for (int index : { -1, 468, 100000, std::numeric_limits<int>::min() })
    {
        p.setParameterFromGUI (QNParamRow::fromIndex (index), 1.0f, nullptr);
        p.setParameterFromAudio (QNParamRow::fromIndex (index), 1.0f);
    }
    EXPECT_EQ (stateOf (p), before);
    // A valid row does change, which shows that the unchanged state above comes from the index
    // check and not from a setter without effect.
    p.setParameterFromGUI (QNGRow::mMasterVol, 1.5f, nullptr);
    EXPECT_FLOAT_EQ (p.getParameterList().getParameter (QNGRow::mMasterVol), 1.5f);
}

TEST_F (ProcessorCore, StateFileRoundTripsAndBadFilesAreRefused)
{
    OrvoAudioProcessor p;
    p.getParameterList().setParameter (QNGRow::mPickARatio, 2.5f);
    auto file = TempRoot::get().getChildFile ("state.orvostate");
    p.saveStateToFile (file.getFullPathName());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QNE_STATE"));

    // A second processor that never had the row set, so 2.5 can only have come from the file.
    OrvoAudioProcessor q;
    EXPECT_TRUE (q.loadStateFromFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (q.getParameterList().getParameter (QNGRow::mPickARatio), 2.5f);

    auto junk = TempRoot::get().getChildFile ("junk.orvostate");
    // Cut off inside an attribute, so the text is not well-formed XML.
    junk.replaceWithText ("<QNE_STATE><Parameter Name=");
    EXPECT_FALSE (q.loadStateFromFile (junk.getFullPathName()));
    EXPECT_FALSE (q.loadStateFromFile (TempRoot::get().getChildFile ("missing").getFullPathName()));
    EXPECT_FLOAT_EQ (q.getParameterList().getParameter (QNGRow::mPickARatio), 2.5f);

    // A file the one-pass reader leaves to JUCE's parser (a comment, character
    // data) is applied the same; a foreign root is not.
    auto commented = TempRoot::get().getChildFile ("commented.orvostate");
    commented.replaceWithText ("<?xml version=\"1.0\"?>\n<!-- by hand -->\n<QNE_STATE><Parameter Name=\"M-Master Vol\" "
                               "Value=\"1.25\"/><![CDATA[ ]]></QNE_STATE>");
    EXPECT_TRUE (q.loadStateFromFile (commented.getFullPathName()));
    EXPECT_FLOAT_EQ (q.getParameterList().getParameter (QNGRow::mMasterVol), 1.25f);
    auto foreign = TempRoot::get().getChildFile ("foreign.orvostate");
    // Names the same row with a different value, so applying it despite the root would turn 1.25
    // into 0.5.
    foreign.replaceWithText ("<QNE_PRESET><Parameter Name=\"M-Master Vol\" Value=\"0.5\"/></QNE_PRESET>");
    EXPECT_FALSE (q.loadStateFromFile (foreign.getFullPathName()));
    EXPECT_FLOAT_EQ (q.getParameterList().getParameter (QNGRow::mMasterVol), 1.25f);

    // A state file cannot pull another file in through a DTD.
    TempRoot::get().getChildFile ("volume.dtd").replaceWithText ("<!ENTITY volume \"1.5\">");
    auto entity = TempRoot::get().getChildFile ("entity.orvostate");
    // The system identifier is relative and volume.dtd lies in the same folder, so a parser that
    // follows it would find the entity and produce 1.5.
    entity.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE QNE_STATE SYSTEM \"volume.dtd\">\n"
                            "<QNE_STATE><Parameter Name=\"M-Master Vol\" Value=\"&volume;\"/></QNE_STATE>");
    // The result is not checked: the load may be refused or applied, as long as the DTD's value
    // does not reach the row.
    q.loadStateFromFile (entity.getFullPathName());
    EXPECT_NE (q.getParameterList().getParameter (QNGRow::mMasterVol), 1.5f);
}

TEST_F (ProcessorCore, UpdateBpmDerivesTheBeatRates)
{
    OrvoAudioProcessor p;
    // The sample rate has to be known first, since the beats per frame depend on it.
    p.prepareToPlay (48000.0, 256);
    p.updateBpm (90.0, 4);
    auto& list = p.getParameterList();
    // 90 beats per minute / 60 = 1.5 per second, / 1000 = 0.0015 per millisecond, and 1.5 / 48000
    // = 0.00003125 per frame.
    EXPECT_DOUBLE_EQ (list.beatsPerSecond, 1.5);
    EXPECT_DOUBLE_EQ (list.beatsPerMillisecond, 0.0015);
    EXPECT_DOUBLE_EQ (list.beatsPerFrame, 1.5 / 48000.0);
}
