// The tab player's MIDI export read back with JUCE's MIDI file reader.

#include "LocalParameters.h"
#include "QNGTabGenerators.h"
#include "QNInstrument.h"
#include "QNTabMidiExport.h"
#include "support/TabSongParts.h"
#include "support/FakePluginApi.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

namespace
{
using namespace tabparts;

// Builds a song of one track whose single measure takes the whole beat list, however long it is.
// Strings are numbered from the highest, while openStringNotes starts at the lowest: string 1
// takes index 5 and string 6 index 0, which the tests expect to sound as 64 and 40.
std::unique_ptr<QNTabSong> exportSong (std::vector<QNTabBeat> beats, const juce::String& title = "tSong")
{
    auto song = std::make_unique<QNTabSong>();
    song->tempo = 120;
    song->title = title;
    QNTabTrack t;
    for (int s = 1; s <= 6; ++s)
        t.strings.push_back ({ s, QNTabPlayer::openStringNotes[6 - s] });
    QNTabMeasure m;
    m.header.timeSignature.denominator.value = 4;
    m.beats = std::move (beats);
    t.measures.push_back (std::move (m));
    song->tracks.push_back (std::move (t));
    return song;
}

// Joins the tab generators to a fake plugin API so that a song can be exported without a host. The
// order of the members matters: tab is built from references to params, inst and api, so it has to
// stay below them.
struct ExportRig
{
    FakePluginApi api;
    QNInstrument inst { 1, 4096, false };
    QNGParameterList params { nullptr, nullptr, nullptr };
    QNGTabGenerators tab { params, inst, api };
    juce::File folder = TempRoot::get().getChildFile ("Temp Mid Tab");
    bool byChannel = false;

    ExportRig()
    {
        api.table = &params;
        tab.registerHandlers();
        // Starts from the default values, so that a test changes just the parameter it is about.
        // Rows without a parameter return null and are skipped.
        for (auto i : QNGRows::all())
            if (auto* p = params.getParam (i))
                params.setParameter (i, p->defaultValue);
        tab.player.exportFolder = folder;
        // Looks up byChannel when the settings are read, so a test can still switch it after
        // building the rig. The lambda holds this, so a rig must not be copied or moved.
        tab.player.readExportSettings = [this] (QNTabPlayer::ExportSettings& s)
        {
            s.byChannel = byChannel;
            // Zero-based MIDI channels, string 1 first: 10 gives the note-on status 0x9a, and 15
            // gives 0x9f for string 6.
            s.channels = { 10, 11, 12, 13, 14, 15 };
        };
    }

    /** (tick, status, data1) of every event of the exported file. */
    std::vector<std::array<int, 3>> exportEvents (std::unique_ptr<QNTabSong> song)
    {
        // EXPECT is used throughout because gtest's ASSERT macros can't return from a function
        // that has a result.
        EXPECT_TRUE (tab.loadSong (std::move (song)));
        const auto path = tab.player.generateFile();
        EXPECT_TRUE (path.isNotEmpty()) << tab.player.lastExportError;
        juce::FileInputStream in { juce::File (path) };
        juce::MidiFile file;
        EXPECT_TRUE (file.readFrom (in));
        EXPECT_EQ (file.getTimeFormat(), 480);
        std::vector<std::array<int, 3>> r;
        // Time stamps stay in ticks, as nothing converts them to seconds: with a time format of
        // 480, a quarter is 480 apart.
        if (file.getNumTracks() == 1)
            for (auto* e : *file.getTrack (0))
                if (! e->message.isMetaEvent())
                    r.push_back ({ (int) e->message.getTimeStamp(), (int) e->message.getRawData()[0], e->message.getRawData()[1] });
        return r;
    }
};

std::vector<std::array<int, 3>> only (const std::vector<std::array<int, 3>>& events, int status)
{
    std::vector<std::array<int, 3>> r;
    // The mask removes the channel, so 0x90 matches note-ons of all 16 channels.
    for (auto& e : events)
        if ((e[0] >= 0) && (e[1] & 0xf0) == status)
            r.push_back (e);
    return r;
}
} // namespace

TEST (TabExport, NotesKeysAndStringsTickForTickInBothModes)
{
    // A three-note chord, then two single notes (string 1 open, string 6 fret 3).
    auto beats = [] { return std::vector<QNTabBeat> { tabBeat ({ tabNote (1, 0), tabNote (2, 1), tabNote (3, 0) }),
                                                      tabBeat ({ tabNote (1, 0) }), tabBeat ({ tabNote (6, 3) }),
                                                      tabBeat ({ tabNote (1, 5) }) }; };
    {
        SCOPED_TRACE ("strman");
        ExportRig rig;
        const auto events = rig.exportEvents (exportSong (beats()));
        // One channel carries everything here, so a key naming the string comes one tick before
        // each note: 36 for string 1, 35 for string 2, 31 for string 6. The chord has no room
        // before tick 0, so its keys and notes alternate over ticks 0 to 5. Fret 3 on string 6 is
        // 40 + 3 = 43.
        const std::vector<std::array<int, 3>> ons {
            { 0, 0x90, 24 }, { 0, 0x90, 36 }, { 1, 0x90, 64 }, { 2, 0x90, 35 }, { 3, 0x90, 60 }, { 4, 0x90, 34 },
            { 5, 0x90, 55 }, { 479, 0x90, 36 }, { 480, 0x90, 64 }, { 959, 0x90, 31 }, { 960, 0x90, 43 },
            { 1439, 0x90, 36 }, { 1440, 0x90, 69 },
        };
        EXPECT_EQ (only (events, 0x90), ons);
        const auto offs = only (events, 0x80);
        EXPECT_NE (std::find (offs.begin(), offs.end(), std::array<int, 3> { 478, 0x80, 64 }), offs.end())
            << "a note ends 2 ticks before the next beat";
    }
    {
        SCOPED_TRACE ("channel");
        ExportRig rig;
        rig.byChannel = true;
        const auto events = rig.exportEvents (exportSong (beats()));
        // The channel names the string in this mode, so the string keys are gone and the three
        // chord notes share tick 1.
        const std::vector<std::array<int, 3>> ons {
            { 0, 0x90, 24 }, { 1, 0x9a, 64 }, { 1, 0x9b, 60 }, { 1, 0x9c, 55 }, { 480, 0x9a, 64 }, { 960, 0x9f, 43 }, { 1440, 0x9a, 69 },
        };
        std::vector<std::array<int, 3>> all;
        for (auto& e : events)
            if ((e[1] & 0xf0) == 0x90)
                all.push_back (e);
        EXPECT_EQ (all, ons);
    }
}

TEST (TabExport, JitterIsFreshPerBeatBendsAreLimitedAndHighNotesDropped)
{
    ExportRig rig;
    rig.byChannel = true;
    rig.params.setParameter (QNGRow::tSwing, 50.0f);
    std::vector<QNTabBeat> beats;
    // Thirty-two sixteenths of 120 ticks each, all on the open first string, so that their
    // note-ons can be picked out below as 0x9a with note 64.
    for (int i = 0; i < 32; ++i)
        beats.push_back (tabBeat ({ tabNote (1, 0) }, 16));
    auto bent = tabNote (3, 5);
    bent.effect.bend = true;
    bent.effect.bendPoints = { { 0, 0, false }, { 600, 40, false }, { 1200, 40, false } };
    beats.push_back (tabBeat ({ bent }));
    beats.push_back (tabBeat ({ tabNote (1, 99) }));
    const auto events = rig.exportEvents (exportSong (beats));

    std::vector<int> ticks;
    for (auto& e : events)
        if (e[1] == 0x9a && e[2] == 64)
            ticks.push_back (e[0]);
    // Checked first, since one lost beat would move the later entries by 120 ticks and fail them
    // for the wrong reason.
    ASSERT_EQ (ticks.size(), 32u);
    // Each beat is held against its own grid position, not against the beat before it. Offsets
    // that added up over the run could leave the 26 ticks of tolerance.
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR (ticks[i], 120.0 * (double) i, 26.0) << "beat " << i;

    int highest = 0;
    for (auto& e : events)
        if ((e[1] & 0xf0) == 0xe0)
            highest = std::max (highest, e[2]);
    EXPECT_EQ (highest, 127) << "the bend stops at the top of the range";
    // Fret 99 on string 1 would be note 163, which wraps to 35 in seven bits. In string key mode
    // 35 is also the key of string 2, so this check relies on byChannel being set.
    for (auto& e : events)
        EXPECT_FALSE ((e[1] & 0xf0) == 0x90 && e[2] == (64 + 99) % 128) << "a note above 127 is left out";
}

TEST (TabExport, TitlesStayInTheFolderAndFailedWritesKeepTheEarlierFile)
{
    for (const auto* title : { "t../../x", "", "ta/b" })
    {
        SCOPED_TRACE (title);
        ExportRig rig;
        ASSERT_TRUE (rig.tab.loadSong (exportSong ({ tabBeat ({ tabNote (1, 0) }) }, title)));
        const juce::File written (rig.tab.player.generateFile());
        EXPECT_TRUE (written.existsAsFile());
        // Slashes and dots in a title must not turn into path steps, and an empty title must still
        // give a file.
        EXPECT_EQ (written.getParentDirectory(), rig.folder);
    }

    ExportRig rig;
    ASSERT_TRUE (rig.tab.loadSong (exportSong ({ tabBeat ({ tabNote (1, 0) }) }, "tkeep")));
    const juce::File first (rig.tab.player.generateFile());
    ASSERT_TRUE (first.existsAsFile());
    // The content is kept for comparison, because the failed export below must leave this file as
    // it was and report through an empty path and an error text.
    const auto before = first.loadFileAsString();

    // A folder that cannot be made (a file stands in its way): nothing is written.
    const auto blocked = TempRoot::get().getChildFile ("blocked");
    blocked.replaceWithText ("a file");
    rig.tab.player.exportFolder = blocked.getChildFile ("Temp Mid Tab");
    EXPECT_EQ (rig.tab.player.generateFile(), juce::String());
    EXPECT_TRUE (rig.tab.player.lastExportError.isNotEmpty());
    EXPECT_EQ (first.loadFileAsString(), before);

    // Nothing to export without a song.
    ExportRig empty;
    EXPECT_EQ (empty.tab.player.generateFile(), juce::String());
}
