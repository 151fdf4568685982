/*
 * Checks that effect and amplifier presets written to real files come back through the parameter
 * list unchanged, and that unusable files are refused without side effects. Small helpers write
 * preset XML and WAV files into one folder below the temporary root. The tests load them through
 * an OrvoAudioProcessor's parameter list, or through a preset manager on top of it, and then
 * compare parameter values, the saved state text and the reverb's response. The fixture empties
 * the temporary root before each test, so helpers create the folder again on demand and file names
 * can be reused between tests.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "QNFxModuleV1.h"
#include "QNGPresetReader.h"
#include "QNParam.h"
#include "support/RowValues.h"
#include "TempRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace juce
{
// JUCE defines this function but does not declare it in its public headers, so it is declared
// here. The manager test uses it to deliver queued messages itself, as no message loop runs during
// a test. Passing true makes it return false at once when the queue is empty, instead of waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Creating the folder on each call is needed because the fixture clears the root before a test; on
// a folder that already exists the call changes nothing.
juce::File presetFolder()
{
    auto folder = TempRoot::get().getChildFile ("presets");
    folder.createDirectory();
    return folder;
}

juce::File writePreset (const juce::String& name, const juce::XmlElement& root)
{
    // The file is replaced if it exists, which lets the round-trip test write "preset.xml" once
    // per kind. A failed write is recorded as a test failure, but the File is still returned.
    auto file = presetFolder().getChildFile (name);
    EXPECT_TRUE (root.writeTo (file));
    return file;
}

juce::File writePresetText (const juce::String& name, const juce::String& text)
{
    auto file = presetFolder().getChildFile (name);
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

/** A WAV file whose channel c holds 0.1 * (c + 1) at every 100th frame. */
juce::File writeWav (const juce::String& name, int channels, int frames)
{
    auto file = presetFolder().getChildFile (name);
    // A JUCE FileOutputStream opens an existing file at its end, so without the delete a second
    // WAV of the same name would be appended to the first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream. Its destructor, at the end of this function, completes the
    // header and closes the file, so callers get a finished WAV.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, (unsigned int) channels, 24, {}, 0));
    juce::AudioBuffer<float> b (channels, frames);
    b.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; i += 100)
            b.setSample (c, i, 0.1f * (float) (c + 1));
    writer->writeFromAudioSampleBuffer (b, 0, frames);
    return file;
}

/** The state document's text: what a failed load must leave unchanged. */
juce::String stateText (QNGParameterList& list) { return list.saveState()->toString(); }

/** An effect preset as the save dialog writes it. */
std::unique_ptr<juce::XmlElement> effectPreset (QNGParameterList& list, int kind)
{
    // The kind indexes the two arrays below, whose slot 0 is a placeholder, so only the
    // compressor, echo and equaliser kinds may reach them. The reverb goes its own way because its
    // preset also carries the third_IR element with the response path. Amplifier presets come from
    // ampPreset instead.
    std::unique_ptr<juce::XmlElement> root;
    if (kind == presetReverb)
        root = list.createXmlForReverb();
    else
    {
        root = std::make_unique<juce::XmlElement> (QNGPresetReader::rootTagOf (kind));
        const QNGRow first[] = { QNGRow::none, QNGRow::fxCompToggle, QNGRow::fxDelayToggle, QNGRow::fxEqToggle };
        const QNGRow last[] = { QNGRow::none, QNGRow::fxCompCFReleaseTime, QNGRow::fxDelayLowcutFreq6, QNGRow::fxEqEnabled8 };
        list.getParametersXml (*root, first[kind], last[kind]);
    }
    // These attributes are no parameters. They are there so that the round trip also proves that a
    // load accepts a root carrying them.
    root->setAttribute ("Author", "Someone");
    root->setAttribute ("Category", "Lead");
    root->setAttribute ("Rating", 3);
    return root;
}

/** An amplifier preset as the save dialog writes it. */
std::unique_ptr<juce::XmlElement> ampPreset (QNGParameterList& list)
{
    // Rows are chosen by the reader's own isAmpPresetRow, so writer and reader cannot disagree
    // about which rows belong. The value is the row's display text, not the raw float, and a load
    // has to turn that text back into the same number.
    auto root = std::make_unique<juce::XmlElement> ("amp");
    root->setAttribute ("Ver", "1.0");
    for (auto i : QNGRows::all())
        if (QNGPresetReader::isAmpPresetRow (i))
        {
            auto* e = root->createNewChildElement ("Parameter");
            e->setAttribute ("Name", list.getParam (i)->name);
            e->setAttribute ("Value", list.convertParameterToString (i, list.getParameter (i)));
            e->setAttribute ("Index", QNGRows::indexOf (i));
        }
    return root;
}

// First and last row of each effect, both inclusive, indexed by preset kind. Slot 0 is an unused
// placeholder. The amplifier has no entry because its rows are picked by a predicate, so callers
// must test for presetAmp before indexing.
const std::pair<QNGRow, QNGRow> effectRows[] = { { QNGRow::none, QNGRow::none },
                                           { QNGRow::fxCompToggle, QNGRow::fxCompCFReleaseTime },
                                           { QNGRow::fxDelayToggle, QNGRow::fxDelayLowcutFreq6 },
                                           { QNGRow::fxEqToggle, QNGRow::fxEqEnabled8 },
                                           { QNGRow::fxReverbToggle, QNGRow::fxReverbSend } };
} // namespace

// Clearing in SetUp rather than after a test means that leftovers of an aborted run cannot disturb
// the next one; mkfifo, for instance, fails if its name already exists.
class EffectPresets : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }
};

// For each kind, the source's rows are changed, written to a file and loaded into the target,
// which must then match row by row. Both processors live through the whole loop, which works only
// while no kind touches another's rows.
TEST_F (EffectPresets, EveryKindRoundTripsThroughItsFile)
{
    // The kinds' rows do not overlap: one source and one target serve them all.
    OrvoAudioProcessor source, target;
    auto& from = source.getParameterList();
    auto& to = target.getParameterList();
    for (int kind : { (int) presetCompressor, (int) presetEcho, (int) presetEQ, (int) presetReverb, (int) presetAmp })
    {
        SCOPED_TRACE (kind);
        std::vector<QNGRow> rows;
        for (auto i : QNGRows::all())
            if (kind == presetAmp ? QNGPresetReader::isAmpPresetRow (i)
                                  : effectRows[kind].first != QNGRow::none && i >= effectRows[kind].first && i <= effectRows[kind].second)
                rows.push_back (i);
        for (auto i : rows)
            from.setParameter (i, rowvalues::otherValue (from, i));

        const auto file = writePreset ("preset.xml", kind == presetAmp ? *ampPreset (from) : *effectPreset (from, kind));
        // Guards against a test that passes without loading anything: before the load more than
        // half of the rows must differ. With 10 rows, 10 / 2 is 5, so at least 6 have to differ.
        int differing = 0;
        for (auto i : rows)
            differing += to.getParameter (i) != from.getParameter (i) ? 1 : 0;
        EXPECT_GT (differing, (int) rows.size() / 2);

        const auto result = kind == presetAmp ? to.loadAmpPreset (file.getFullPathName())
                                              : to.loadFXPreset (file.getFullPathName(), kind);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        // The comparison is exact although the values went through text, so the written form must
        // keep enough digits to give back the same float.
        for (auto i : rows)
            EXPECT_EQ (to.getParameter (i), from.getParameter (i)) << to.getParam (i)->name;
    }
}

TEST_F (EffectPresets, RootsNamesAndValuesAsTheReadersTakeThem)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    const auto compToggle = QNGRow::fxCompToggle;
    const float compOff = list.getParameter (compToggle);

    // Effect roots in any case; another effect's root is refused with nothing changed.
    auto lower = writePresetText ("lower.xml", "<compressor><Parameter Name='FX-Comp-Toggle' Value='1'/></compressor>");
    // The file's root is all lower case, while the other compressor file in this test spells it
    // "Compressor"; both must load as the same kind.
    EXPECT_TRUE (list.loadFXPreset (lower.getFullPathName(), presetCompressor).wasOk());
    EXPECT_EQ (list.getParameter (compToggle), 1.0f);
    // Put back so that the refused file, which also sets this toggle to 1, would show if it were
    // applied after all.
    list.setParameter (compToggle, compOff);
    auto delay = writePresetText ("delay.xml", "<Delay><Parameter Name='FX-Comp-Toggle' Value='1'/></Delay>");
    const auto refused = list.loadFXPreset (delay.getFullPathName(), presetCompressor);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("Delay"));
    EXPECT_EQ (list.getParameter (compToggle), compOff);

    // Effect names match exactly and only in the effect's rows; the amplifier's without case.
    auto loose = writePresetText ("loose.xml", "<Compressor><Parameter Name='fx-comp-toggle' Value='1'/>"
                                               "<Parameter Name='FX-EQ-Toggle' Value='1'/>"
                                               "<Parameter Name='FX-Comp-Ratio' Value='1e9'/></Compressor>");
    // Of the three elements in loose.xml only the ratio may take effect: the first name differs in
    // case and the second lies outside the compressor's rows. Both are passed over without failing
    // the load, while 1e9 is cut to the row's maximum.
    const float eqBefore = list.getParameter (QNGRow::fxEqToggle);
    EXPECT_TRUE (list.loadFXPreset (loose.getFullPathName(), presetCompressor).wasOk());
    EXPECT_EQ (list.getParameter (compToggle), compOff);
    EXPECT_EQ (list.getParameter (QNGRow::fxEqToggle), eqBefore);
    const auto ratio = list.getIndexOfName ("FX-Comp-Ratio");
    // The index is used to look up the row right after this, so the test must stop here if the
    // name is unknown.
    ASSERT_NE (ratio, QNGRow::none);
    EXPECT_EQ (list.getParameter (ratio), list.getParam (ratio)->max); // clamped to its row

    const auto bend = QNGRow::bendRange;
    const float bendBefore = list.getParameter (bend);
    const auto& enabled = list.getParam (QNGRow::ampEnabled)->name;
    // The text is the opposite of the current setting, 1 giving "0" and 0 giving "1", so a
    // successful load is visible whatever the default is.
    const auto flipped = list.getParameter (QNGRow::ampEnabled) > 0.5f ? "0" : "1";
    // Root and first name are in upper case to show that case does not matter here. The bend range
    // is a real row but not an amplifier one, so its value of 7 must be ignored.
    auto amp = writePresetText ("amp.xml", "<AMP><Parameter Name='" + enabled.toUpperCase() + "' Value='" + flipped + "'/>"
                                           "<parameter name='x' Name='Bend Range' Value='7'/>"
                                           "<Parameter Name='" + list.getParam (QNGRow::ampTypeIndex)->name
                                           + "' Value='" + list.convertParameterToString (QNGRow::ampTypeIndex, 1.0f) + "'/></AMP>");
    const float enabledBefore = list.getParameter (QNGRow::ampEnabled);
    EXPECT_TRUE (list.loadAmpPreset (amp.getFullPathName()).wasOk());
    EXPECT_NE (list.getParameter (QNGRow::ampEnabled), enabledBefore);
    EXPECT_EQ (list.getParameter (QNGRow::ampTypeIndex), 1.0f);
    EXPECT_EQ (list.getParameter (bend), bendBefore);

    // Any other root is no amplifier preset.
    list.setParameter (QNGRow::ampTypeIndex, 0.0f);
    auto notAmp = writePresetText ("notamp.xml", "<Reverb><Parameter Name='" + list.getParam (QNGRow::ampTypeIndex)->name
                                                 + "' Value='2'/></Reverb>");
    EXPECT_TRUE (list.loadAmpPreset (notAmp.getFullPathName()).failed());
    EXPECT_EQ (list.getParameter (QNGRow::ampTypeIndex), 0.0f);
}

TEST_F (EffectPresets, ReverbElementsWriteDoublesAndRoundTrip)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    list.setParameter (QNGRow::fxReverbToggle, 1.0f);
    list.setParameter (QNGRow::fxReverbSize, 50.0f);
    list.setParameter (QNGRow::fxReverbBassGain, 0.5f);

    juce::XmlElement parent ("Reverb");
    parent.createNewChildElement ("Existing");
    list.getParametersXml (parent, QNGRow::fxReverbToggle, QNGRow::fxReverbSend);
    list.getParametersXml (parent, QNGRow::mPickARatio, QNGRow::mAccMode); // nothing for an empty range
    // One existing child, ten reverb rows and nothing from the last call make 11. New elements are
    // appended, so child 1 is the first row, the toggle, and child 5 is the fifth, the size, whose
    // 50 is written as "50.0".
    ASSERT_EQ (parent.getNumChildElements(), 11);
    EXPECT_EQ (parent.getChildElement (0)->getTagName(), "Existing");
    EXPECT_EQ (parent.getChildElement (1)->getStringAttribute ("Name"), "FX-Reverb-Toggle");
    EXPECT_EQ (parent.getChildElement (1)->getStringAttribute ("Value"), "1.0");
    EXPECT_EQ (parent.getChildElement (5)->getStringAttribute ("Value"), "50.0");
    EXPECT_EQ (parent.getChildElement (7)->getStringAttribute ("Value"), "0.5");

    std::vector<float> saved;
    for (auto i : QNGRows::Range (QNGRow::fxReverbToggle, QNGRow::fxReverbSend))
        saved.push_back (list.getParameter (i));
    // Every row is moved off its saved value first; otherwise the comparison below would hold even
    // if the load did nothing.
    for (auto i : QNGRows::Range (QNGRow::fxReverbToggle, QNGRow::fxReverbSend))
        list.setParameter (i, rowvalues::otherValue (list, i));
    // This takes the first child, not the root, and has to go on through its siblings. That first
    // child is "Existing", so an element that is no parameter must be skipped without ending the
    // walk.
    EXPECT_TRUE (list.loadXmlForReverb (parent.getFirstChildElement()).wasOk());
    for (auto i : QNGRows::Range (QNGRow::fxReverbToggle, QNGRow::fxReverbSend))
        EXPECT_EQ (list.getParameter (i), saved[(size_t) (i - QNGRow::fxReverbToggle)]) << i;
}

TEST_F (EffectPresets, TheUserResponseBecomesResponseFourOnceAndOnlyWhenUsable)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto& list = p.getParameterList();
    auto& reverb = p.getParameterList().fxModule->reverb;

    // A four-channel file plays its first two channels; the IR type may come after the file.
    const auto four = writeWav ("four.wav", 4, 4410);
    // Puts third_IR ahead of the IR type, so a reader that decided on the file before seeing the
    // type would go wrong. Type 4 plays the user response; another type leaves the file unplayed.
    auto preset = [] (const juce::String& path, int type)
    {
        return "<Reverb><third_IR path='" + path + "'/><Parameter Name='FX-Reverb-IRType' Value='"
               + juce::String (type) + "'/></Reverb>";
    };
    auto good = writePresetText ("good.xml", preset (four.getFullPathName(), 4));
    ASSERT_TRUE (list.loadFXPreset (good.getFullPathName(), presetReverb).wasOk());
    EXPECT_EQ (reverb.getResponseIndex(), 4);
    EXPECT_EQ (reverb.userResponsePath, four.getFullPathName());
    // Kept beyond the lock only to compare addresses later, which tells whether the response was
    // replaced. Reading through it is done only while the response lock is held.
    QNIRData* loaded = nullptr;
    {
        const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
        loaded = reverb.getResponse (4);
        ASSERT_NE (loaded, nullptr);
        // writeWav puts 0.1 and 0.2 at frame 0 of the first two channels. One 24-bit step is about
        // 1.2e-7, so the tolerance of 1e-5 covers rounding but not a swapped channel or a changed
        // level.
        EXPECT_NEAR (loaded->base.getSample (0, 0), 0.1f, 1e-5f);
        EXPECT_NEAR (loaded->base.getSample (1, 0), 0.2f, 1e-5f);
    }
    EXPECT_EQ (list.createXmlForReverb()->getChildByName ("third_IR")->getStringAttribute ("path"), four.getFullPathName());

    // The same file named in other case is not read again (that name is no file here).
    auto upper = writePresetText ("upper.xml", preset (four.getFullPathName().toUpperCase(), 4));
    ASSERT_TRUE (list.loadFXPreset (upper.getFullPathName(), presetReverb).wasOk());
    EXPECT_EQ (reverb.userResponsePath, four.getFullPathName().toUpperCase());
    {
        const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
        EXPECT_EQ (reverb.getResponse (4), loaded);
    }

    // An empty path forgets the file's name but keeps the response.
    auto empty = writePresetText ("empty.xml", preset ({}, 4));
    ASSERT_TRUE (list.loadFXPreset (empty.getFullPathName(), presetReverb).wasOk());
    EXPECT_EQ (reverb.userResponsePath, juce::String());
    // Restores the name by hand, so that the loop below can check that a bad file leaves both the
    // path and the response as they are.
    reverb.userResponsePath = four.getFullPathName();

    // Files that cannot be used: refused whole while the preset plays them,
    // skipped and named when it plays another response.
    auto folder = presetFolder();
    auto sparse = folder.getChildFile ("hour.wav");
    {
        // A header that declares an hour of stereo 16-bit audio over a sparse file of that size.
        juce::MemoryOutputStream header;
        // 3600 s x 44100 frames x 4 bytes is 635,040,000, which still fits a signed 32-bit int, so
        // the casts below keep the value.
        const juce::uint32 dataBytes = 3600u * 44100u * 4u;
        header.write ("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 gives the 36
        // added to the data. writeInt and writeShort store little-endian, as WAV requires.
        header.writeInt ((int) (dataBytes + 36u));
        header.write ("WAVEfmt ", 8);
        header.writeInt (16);
        header.writeShort (1);
        header.writeShort (2);
        header.writeInt (44100);
        header.writeInt (44100 * 4);
        header.writeShort (4);
        header.writeShort (16);
        header.write ("data", 4);
        header.writeInt ((int) dataBytes);
        sparse.replaceWithData (header.getData(), header.getDataSize());
        // Extends the file to header plus data without writing the audio. Its length then agrees
        // with its header, so it has to be refused for its size and not as a truncated file.
        ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) dataBytes + 44), 0);
    }
    auto truncated = folder.getChildFile ("truncated.wav");
    {
        juce::MemoryBlock m;
        // Half of the bytes keep the header, which still promises 20000 frames, but only about
        // half of the audio.
        writeWav ("whole.wav", 2, 20000).loadFileAsData (m);
        truncated.replaceWithData (m.getData(), m.getSize() / 2);
    }
    auto directory = folder.getChildFile ("folder.wav");
    directory.createDirectory();
    auto fifo = folder.getChildFile ("fifo.wav");
    // A plain blocking open of a FIFO for reading waits until something writes to it. A load that
    // tried this would hang the test, so the file type has to be noticed beforehand.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& bad : { folder.getChildFile ("missing.wav"), sparse, truncated, directory, fifo })
    {
        SCOPED_TRACE (bad.getFileName());
        // Taken anew for each file, because the successful load at the end of the previous round
        // changes the state.
        const auto before = stateText (list);
        auto plays = writePresetText ("plays.xml", preset (bad.getFullPathName(), 4));
        const auto result = list.loadFXPreset (plays.getFullPathName(), presetReverb);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (bad.getFileName())) << result.getErrorMessage();
        EXPECT_EQ (stateText (list), before);
        EXPECT_EQ (reverb.userResponsePath, four.getFullPathName());

        auto skips = writePresetText ("skips.xml", preset (bad.getFullPathName(), 1));
        juce::String notice;
        // With type 1 the bad file is not needed for playing, so the load succeeds, applies the
        // type and reports the skipped file through the notice. The earlier path and response stay
        // in place.
        ASSERT_TRUE (list.loadFXPreset (skips.getFullPathName(), presetReverb, &notice).wasOk());
        EXPECT_TRUE (notice.contains (bad.getFileName())) << notice;
        EXPECT_EQ (list.getParameter (QNGRow::fxReverbIRType), 1.0f);
        EXPECT_EQ (reverb.userResponsePath, four.getFullPathName());
        {
            const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
            EXPECT_EQ (reverb.getResponse (4), loaded);
        }
        // Returns to the user response, so each round starts with the same type selected as the
        // first.
        list.setParameter (QNGRow::fxReverbIRType, 4.0f);
    }
    fifo.deleteFile();
    sparse.deleteFile();
}

TEST_F (EffectPresets, FilesThatAreNoPresetChangeNothing)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    auto folder = presetFolder();
    auto fifo = folder.getChildFile ("fifo.gamp");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // In order: no such file, a folder, a FIFO, malformed XML, a relative path and an empty one.
    // Each goes through both loaders, and a single snapshot serves for all because none may change
    // anything.
    const juce::String paths[] = { folder.getChildFile ("missing.gamp").getFullPathName(), folder.getFullPathName(),
                                   fifo.getFullPathName(), writePresetText ("broken.gamp", "<amp><Parameter").getFullPathName(),
                                   "relative.gamp", {} };
    const auto before = stateText (list);
    for (const auto& path : paths)
    {
        EXPECT_TRUE (list.loadAmpPreset (path).failed()) << path;
        EXPECT_TRUE (list.loadFXPreset (path, presetEQ).failed()) << path;
    }
    // The file itself is a proper equaliser preset; it is the kind that is refused, since
    // loadFXPreset does not take amplifier presets.
    EXPECT_TRUE (list.loadFXPreset (writePresetText ("eq.xml", "<EQ/>").getFullPathName(), presetAmp).failed());
    EXPECT_EQ (stateText (list), before);
    fifo.deleteFile();
}

TEST_F (EffectPresets, AnEmptyEqualiserPresetStillRebuildsTheBands)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto& eq = p.getParameterList().fxModule->eq;
    // Only the address is kept, to see later that a new filter object has taken its place; it is
    // not read through.
    const auto* before = eq.bandFilters[0].get();
    auto file = writePresetText ("eq.fxeqstate", "<eq/>");
    EXPECT_TRUE (p.getParameterList().loadFXPreset (file.getFullPathName(), presetEQ).wasOk());
    EXPECT_TRUE (eq.initialised.load());
    // No audio block runs in this test, so the swap that the load has prepared must be triggered
    // by hand before the filters are compared.
    eq.applyPendingChanges(); // what the next block does first
    EXPECT_NE (eq.bandFilters[0].get(), before);
}

TEST_F (EffectPresets, ManagersLoadTheirKindAndMakeItCurrent)
{
    OrvoAudioProcessor p;
    auto& list = p.getParameterList();
    auto& amps = *list.files().ampPresetManager;
    juce::File (amps.root.path).createDirectory();
    auto good = juce::File (amps.root.path).getChildFile ("Crunch.gamp");
    good.replaceWithText ("<amp Ver='1.0'><Parameter Name='" + list.getParam (QNGRow::ampTypeIndex)->name + "' Value='"
                          + list.convertParameterToString (QNGRow::ampTypeIndex, 2.0f) + "'/></amp>");
    auto bad = juce::File (amps.root.path).getChildFile ("Bad.gamp");
    bad.replaceWithText ("<state/>");
    // The scan comes after both files are written, so that the manager can find them in its
    // content when it makes one current.
    amps.refreshContent();

    // The bad file goes first, while nothing is current: a failed load must leave the index at -1
    // rather than select the file.
    EXPECT_TRUE (amps.loadPreset (bad.getFullPathName()).failed());
    EXPECT_EQ (amps.currentIndex, -1);
    ASSERT_TRUE (amps.loadPreset (good.getFullPathName()).wasOk());
    EXPECT_EQ (list.getParameter (QNGRow::ampTypeIndex), 2.0f);
    EXPECT_EQ (amps.current.name, "Crunch");

    auto& reverbs = *list.files().getPresetManager (presetReverb);
    juce::File (reverbs.root.path).createDirectory();
    auto skipping = juce::File (reverbs.root.path).getChildFile ("Room.fxreverbstate");
    skipping.replaceWithText ("<Reverb><third_IR path='/nowhere/room.wav'/></Reverb>");
    reverbs.refreshContent();
    // Success here only means that the load was started. The notice and the current preset are
    // checked after the wait below.
    ASSERT_TRUE (reverbs.loadPreset (skipping.getFullPathName()).wasOk());
    // The response file is read on the rack's worker; the preset applies when it answers.
    for (int i = 0; i < 100000 && reverbs.isWaitingForResponse(); ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    EXPECT_FALSE (reverbs.isWaitingForResponse());
    EXPECT_TRUE (reverbs.lastNotice.contains ("room.wav")) << reverbs.lastNotice;
    EXPECT_EQ (reverbs.current.name, "Room");
}
