// The strummer page of the plug-in's window, hosted by the command-line host
// through the bundle and driven with real X input: what the chord slots, the
// chord map, the step grid and the switches change, the row keys' sound, and
// a pattern saved through the page's dialog.

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "TempRoot.h"
#include "support/CycleCount.h"
#include "QNSystemFolders.h"
#include "HostParamArg.h"

#include <map>
#include <tuple>

namespace strumpagehost
{
using namespace editorsession;

/** Places in the window (window pixels). */
namespace at
{
// The header's Strummer tab, lit while the pointer rests on it after its click.
const Area strumTabButton { 58, 10, 30, 30 };
const char* const strumTab = "73,24";
const Area map { 312, 306, 303, 78 }, slots { 312, 400, 303, 140 }, grid { 652, 316, 288, 224 }, labels { 964, 319, 130, 100 };
const Area adsr { 198, 362, 26, 26 }, pairs { 134, 349, 60, 92 }, rowKeys { 635, 316, 15, 224 };
} // namespace at

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

class StrumPageHost : public WindowTest
{
};

// One window, no audio: each gesture changes its row and only its part of the page.
TEST_F (StrumPageHost, GesturesChangeTheirRowsAndOnlyTheirPixels)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--shot", file ("strum.png").getFullPathName(),
                       "--click", "322,433", "--state-out", file ("strum-slot.state").getFullPathName(),
                       "--shot", file ("strum-slot.png").getFullPathName(),
                       "--click", "733,436", "--shot", file ("strum-grid.png").getFullPathName(),
                       "--click", "211,375", "--state-out", file ("strum-adsr.state").getFullPathName(),
                       "--shot", file ("strum-adsr.png").getFullPathName(),
                       "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--pause", "300", "--shot", file ("strum-on.png").getFullPathName(),
                       "--param", paramArg (QNGRow::sStrumToggle, 0.0f), "--pause", "300", "--shot", file ("strum-off.png").getFullPathName(),
                       "--click", "325,560", "--pause", "300", "--state-out", file ("strum-detect.state").getFullPathName(),
                       "--shot", file ("strum-detect.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto first = load (file ("strum.png")), slot = load (file ("strum-slot.png")), grid = load (file ("strum-grid.png")),
               adsr = load (file ("strum-adsr.png")), off = load (file ("strum-off.png")), detect = load (file ("strum-detect.png"));
    for (auto* image : { &first, &slot, &grid, &adsr, &off, &detect })
        ASSERT_TRUE (image->isValid()) << r.output;
    EXPECT_EQ (first.getBounds(), Area (0, 0, 1250, 580));
    EXPECT_GE (colours (first, Area (0, 290, 1250, 290)), 64);

    EXPECT_EQ (storedRow (file ("strum-slot.state"), "S-Chord Index"), 2.0);
    Outside o;
    EXPECT_EQ ((o = differingOutside (first, slot, { at::slots, at::map, at::strumTabButton })).pixels, 0) << o.box.toString();

    // A bar in the grid, the readout and the unsaved mark beside it.
    EXPECT_GT (differingPixels (slot, grid, at::grid), 0);
    EXPECT_GT (differingPixels (slot, grid, at::labels), 0);
    // (The slot clicked before may still settle from the refresh tick: its section is left out.)
    EXPECT_EQ ((o = differingOutside (slot, grid, { at::grid, at::labels, at::slots, at::map })).pixels, 0) << o.box.toString();

    // The ADSR switch swaps the body-resonance pair for the mute-depth pair.
    EXPECT_EQ (storedRow (file ("strum-adsr.state"), "S-ADSR Switch"), 1.0);
    EXPECT_GT (differingPixels (grid, adsr, at::pairs), 0);
    EXPECT_EQ ((o = differingOutside (grid, adsr, { at::adsr, at::pairs, at::grid, at::labels })).pixels, 0) << o.box.toString();

    // Strum on and off from the host light and dim the row keys.
    const auto on = load (file ("strum-on.png"));
    ASSERT_TRUE (on.isValid());
    EXPECT_GT (differingPixels (adsr, on, at::rowKeys), 0);
    EXPECT_GT (differingPixels (on, off, at::rowKeys), 0);

    // Detect mode replaces the slots with the detected chord.
    EXPECT_EQ (storedRow (file ("strum-detect.state"), "S-Chord Mode"), 1.0);
    EXPECT_GT (differingPixels (off, detect, at::slots), 1000);
}

// With the sine database, one window: slot 3 then row key 7 held sounds slot 3's
// frets over the open strings (a key's velocity of 80 strums the four lowest
// sounding strings down); a click on the map moves the top string to fret 3,
// which the state keeps and which leaves the four strummed strings as they were.
// Then the pattern: cleared, one strum written and played, then moved.
TEST_F (StrumPageHost, RowKeysMapAndPatternPlayback)
{
    HostInstall::sines();
    const auto out = file ("strum-pitches.wav"), slotState = file ("strum-pitches-slot.state"),
               mapState = file ("strum-pitches-map.state");
    // Offline, the plug-in waits for its streamed samples: a busy machine
    // leaves no gap in a ringing chord that would count as a strum.
    auto r = editor ({ "--audio", "--offline", "--out", out.getFullPathName(), "--playing", "1", "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--click", at::strumTab,
                       "--pause", "300", "--click", "322,433", "--pause", "300", "--state-out", slotState.getFullPathName(),
                       "--hold", "642,435,1500", "--pause", "300",
                       "--click", "384,319", "--pause", "300", "--state-out", mapState.getFullPathName(),
                       "--hold", "642,435,1500", "--pause", "1500",
                       // Clear, row 7 at step 4, play two cycles; then the note moved to step 8.
                       "--click", "1068,560", "--click", "733,436", "--pause", "300", "--click", "792,560", "--pause", "4300",
                       "--click", "792,560", "--pause", "2000", "--double-click", "733,436", "--click", "805,436", "--pause", "300",
                       "--click", "792,560", "--pause", "4300", "--click", "792,560", "--pause", "300" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto left = leftChannel (out);
    ASSERT_FALSE (left.empty()) << r.output;
    const auto first = framesOf (r.output, "hold", 0), second = framesOf (r.output, "hold", 1);
    ASSERT_GT (first.first, 0) << r.output;
    ASSERT_GT (second.first, first.second) << r.output;
    EXPECT_LT (rms (left, 0, first.first), 1.0e-4) << "nothing before the key";
    EXPECT_GT (rms (left, first.first + 4 * 512, first.second), 0.005) << "the key sounds while held";

    const int open[6] = { 40, 45, 50, 55, 59, 64 };
    const auto hz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    const auto frets = storedChordFrets (slotState, 3);
    ASSERT_EQ (frets.size(), 6u) << r.output;
    const auto strummed = [&] (std::pair<juce::int64, juce::int64> hold, const std::vector<int>& chord) {
        int sounding = 0;
        for (int s = 0; s < 6 && sounding < 4; ++s)
            if (chord[(size_t) s] >= 0)
            {
                ++sounding;
                const double f = hz (open[s] + chord[(size_t) s]);
                EXPECT_NEAR (peakNear (left, hold.first + 4800, hold.second, f) / f, 1.0, 0.005)
                    << "string " << s << " fret " << chord[(size_t) s];
                EXPECT_GT (toneMagnitude (left, hold.first + 4800, hold.second, f), 1.0e-3) << "string " << s;
            }
        EXPECT_EQ (sounding, 4);
    };
    strummed (first, frets);

    const auto edited = storedChordFrets (mapState, 3);
    ASSERT_EQ (edited.size(), 6u);
    EXPECT_EQ (edited[5], 3);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ (edited[(size_t) s], frets[(size_t) s]) << s;
    strummed (second, edited);

    // Clear, row 7 at step 4, play: from silence the strum comes four steps
    // (0.5 s at 120 BPM) after the sequencer starts; at step 8 four steps later.
    const auto onsetAfter = [&left] (juce::int64 from) {
        for (auto i = from; i + 480 < (juce::int64) left.size(); i += 480)
            if (rms (left, i, i + 480) > 0.01)
                return i;
        return (juce::int64) -1;
    };
    const auto play1 = framesOf (r.output, "click", 5).first, play2 = framesOf (r.output, "click", 8).first;
    ASSERT_GT (play1, second.second) << r.output;
    ASSERT_GT (play2, play1) << r.output;
    const auto onset1 = onsetAfter (play1), onset2 = onsetAfter (play2);
    ASSERT_GT (onset1, play1);
    ASSERT_GT (onset2, play2);
    EXPECT_LT (rms (left, play1, onset1 - 480), 1.0e-3) << "silence until the step";
    EXPECT_LT (rms (left, play2, onset2 - 480), 1.0e-3) << "silence until the step";
    const double rate = 48000.0, lag1 = (double) (onset1 - play1) / rate, lag2 = (double) (onset2 - play2) / rate;
    EXPECT_GT (lag1, 0.5 - 0.02) << lag1;
    EXPECT_LT (lag1, 0.5 + 0.25) << lag1;
    // Each lag holds the click's way from the window to the audio thread, which
    // differs between the two presses on a loaded machine; a step either way
    // (0.125 s) still fails.
    EXPECT_NEAR (lag2 - lag1, 0.5, 0.1) << lag1 << " " << lag2;

    // Each run played the pattern (16 steps, 2 s a cycle) for some 4.3 s: one
    // strum in each cycle, at its step, none between and none missing.
    const auto stop1 = framesOf (r.output, "click", 6).first, stop2 = framesOf (r.output, "click", 9).first;
    for (const auto& [play, stop, onset] : { std::tuple (play1, stop1, onset1), std::tuple (play2, stop2, onset2) })
    {
        const auto starts = noteStarts (left, play, stop);
        ASSERT_GE (starts.size(), 2u) << "strums from " << (double) play / rate << " s to " << (double) stop / rate << " s";
        EXPECT_NEAR ((double) (starts[0] - onset) / rate, 0.0, 0.011);
        for (size_t k = 1; k < starts.size(); ++k)
            EXPECT_NEAR ((double) (starts[k] - starts[0]) / rate, 2.0 * (double) k, 0.05) << "strum " << k;
        // None missing before the stop (which reaches the audio thread a block or two later).
        EXPECT_GT ((double) (starts.back() - stop) / rate + 2.0, -0.05);
    }
}

// A pattern saved through the page's dialog, as a user types it.
TEST_F (StrumPageHost, PatternSavedThroughTheDialog)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--click", "733,436", "--click", "720,560", "--pause", "300",
                       "--type", "Groove", "--click", "977,730", "--pause", "300",
                       "--shot", file ("strum-saved.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_TRUE (r.output.contains ("window\tpresetSaveDialog\t540\t432\t520\t336")) << r.output;
    juce::Array<juce::File> found;
    TempRoot::get().findChildFiles (found, juce::File::findFiles, true, "Groove.strumseq");
    ASSERT_EQ (found.size(), 1) << r.output;
    const auto text = found[0].loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("<Note")) << text;
}

// The window closed and reopened over and over on the strummer page while the
// host's keys hold chord 1 and pattern 1, a single down strum at step 4: each
// cycle of the pattern (16 steps, 2 s at 120 BPM) strums once, at its step,
// the window open or not. With the sanitizers fifty times, then once more
// with each of the page's windows and states the window can close under (the
// chord browser, the save dialog, a question, a row key held, a grid drag).
// Without them, rendered offline: the session sounds as a render without any
// window.
TEST_F (StrumPageHost, OpensAndClosesWhileAPatternPlays)
{
    HostInstall::sines();
    const auto state = HostInstall::hostStateWithChunk (
        "strum-cycles.state", "<QNE_STATE><Pattern ID=\"1\" Author=\"\" Category=\"Rock\" Time-Signature=\"4/4\" Quantize=\"1/16\" "
                              "BPM=\"120\"><Note Note=\"72\" Velocity=\"100\" Begin=\"5\" End=\"5\"/></Pattern></QNE_STATE>");
    const auto midi = HostInstall::midiFile ("strum-cycles.mid", { { 0, 0x90, 36, 100 }, { 0, 0x90, 60, 100 } }).getFullPathName();
    // Set before the first block: the transport plays from it, the pattern's
    // bar starts at frame 0. (The effects stay out: their responses arrive
    // from a loading thread at no fixed block.)
    const juce::StringArray start { "--tempo", "120", "--playing", "1", "--state-in", state.getFullPathName(), "--param", paramArg (QNGRow::sStrumToggle, 1.0f),
                                    "--param", paramArg (QNGRow::fxBypassed, 0.0f), "--click", at::strumTab };
    constexpr double rate = 48000.0, cycle = 2.0, step = 0.125;
    // One strum in each whole cycle before `end` (frames), at step 4.
    const auto oneStrumACycle = [&] (const std::vector<float>& left, juce::int64 end) {
        const int cycles = (int) ((double) end / rate / cycle);
        ASSERT_GE (cycles, 2) << "the session ended after " << (double) end / rate << " s";
        for (int k = 0; k < cycles; ++k)
        {
            const auto from = (juce::int64) (k * cycle * rate);
            const auto starts = noteStarts (left, from, from + (juce::int64) (cycle * rate));
            ASSERT_EQ (starts.size(), 1u) << "cycle " << k;
            EXPECT_NEAR ((double) (starts[0] - from) / rate, 4 * step, 0.05) << "cycle " << k;
        }
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Offline here too (the plug-in waits for its streamed samples): a slow
    // disk read under the sanitizer would break a ringing chord.
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", file ("strum-cycles.wav").getFullPathName() };
    actions.addArray (start);
    // However fast the sampled cycles run, the count covers at least two
    // whole pattern cycles: it ends after a pause that follows them.
    actions.addArray ({ "--cycles", cycles (50), "--pause", "4200", "--cycles", "0", "--pause", "300",
                        // The chord bank browser, the save dialog, then a question (an edited chord, then load).
                        "--click", "496,560", "--pause", "300", "--cycles", "1", "--click", "532,560", "--pause", "300", "--cycles",
                        "1", "--click", "384,319", "--click", "496,560", "--pause", "300", "--cycles", "1",
                        // Row key 7 held, then a drag in the grid.
                        "--drag-hold", "642,435,642,436", "--pause", "300", "--cycles", "1", "--drag-hold", "733,436,733,420",
                        "--cycles", "1", "--pause", "300" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t" + cycles (50) + "\n"), 1);
    EXPECT_EQ (occurrences (r.output, "cycled\t1\n"), 5);
    EXPECT_GE (occurrences (r.output, "window\tpresetSaveDialog\t"), 1) << r.output;
    // Counted up to the end of the pause after the cycles, before the page's own strums.
    juce::int64 cyclesEnd = -1;
    bool pauseEnded = false;
    for (const auto& line : juce::StringArray::fromLines (r.output))
    {
        pauseEnded = pauseEnded || line == "cycled\t0";
        if (pauseEnded && cyclesEnd < 0 && line.startsWith ("at\tcycles\t"))
            cyclesEnd = juce::StringArray::fromTokens (line, "\t", "")[2].getLargeIntValue();
    }
    ASSERT_GT (cyclesEnd, 0) << r.output;
    oneStrumACycle (leftChannel (file ("strum-cycles.wav")), cyclesEnd);
#else
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", file ("strum-cycles-offline.wav").getFullPathName() };
    actions.addArray (start);
    actions.addArray ({ "--cycles", "10", "--pause", "1500", "--cycles", "10", "--pause", "4500" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t10"), 2);
    const auto b = leftChannel (file ("strum-cycles-offline.wav"));
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;
    oneStrumACycle (b, (juce::int64) b.size());
    auto rendered = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi, "--out",
                                       file ("strum-cycles-plain.wav").getFullPathName(), "--seconds",
                                       juce::String ((double) b.size() / rate, 6), "--tempo", "120", "--playing", "1", "--wait", "120",
                                       "--state-in", state.getFullPathName(), "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    const auto a = leftChannel (file ("strum-cycles-plain.wav"));
    ASSERT_EQ (a.size(), b.size());
    EXPECT_EQ (firstDifferingFrame (a, b), a.size()) << "first differing frame";
#endif
}
} // namespace strumpagehost

namespace strumpagehost
{
namespace
{
/** A chord bank document of 24 C major chords; fret replaces the top string's fret of the first. */
std::string chordBank (int fret)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Chords Author=\"\" Category=\"Rock\" Key=\"C\">\r\n";
    for (int c = 1; c <= 24; ++c)
    {
        text += "<Chord ID=\"" + std::to_string (c) + "\" Root=\"C\" Type=\"Maj\" Pos=\"1\">";
        const int frets[] = { 0, 1, 0, 2, 3, -1 }; // string ID 1 (top) .. 6
        for (int id = 1; id <= 6; ++id)
            text += "<String ID=\"" + std::to_string (id) + "\" Fret=\"" + std::to_string (c == 1 && id == 1 ? fret : frets[id - 1]) + "\"/>";
        text += "</Chord>\r\n";
    }
    return text + "</Chords>\r\n";
}

/** A strum pattern document. */
std::string pattern (const std::string& bpm, int notes, int begin)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Pattern Author=\"\" Category=\"Rock\" Time-Signature=\"4/4\" "
                       "Quantize=\"1/16\" BPM=\"" + bpm + "\">\r\n";
    for (int n = 0; n < notes; ++n)
        text += "<Note Note=\"72\" Velocity=\"90\" Begin=\"" + std::to_string (begin) + "\" End=\"" + std::to_string (begin) + "\"/>\r\n";
    return text + "</Pattern>\r\n";
}

const std::string entityBomb = "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Chords [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                               "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\r\n"
                               "<Chords Author=\"&d;&d;&d;&d;&d;&d;&d;&d;\" Category=\"Rock\" Key=\"C\"/>\r\n";
} // namespace

// One window, no audio: a chord bank and a pattern saved through the page's
// dialogs, edited, and loaded back through the browsers equal what was saved;
// then every hostile file of the folders is refused with a message and leaves
// the state as it was, and nothing is written.
TEST_F (StrumPageHost, FilesRoundTripAndHostileFilesAreRefused)
{
    const auto maker = QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik");
    const auto chords = maker.getChildFile ("Chord Banks"), patterns = maker.getChildFile ("Strum Patterns");
    // The folders hold only this test's files (the tests before it in this
    // process saved into them too: a "Groove" there would be asked about).
    chords.deleteRecursively();
    patterns.deleteRecursively();
    chords.createDirectory();
    patterns.createDirectory();
    // Listed after the saved file ("Bank1", "Groove"), in name order.
    const std::vector<std::pair<juce::String, std::string>> badChords {
        { "h1 not xml.chords", "this is not a chord bank" },
        { "h2 huge.chords", "<?xml version=\"1.0\"?><Chords>" + std::string (2 * 1024 * 1024, ' ') + "</Chords>" },
        { "h3 fret 99.chords", chordBank (99) },
        { "h4 entities.chords", entityBomb },
        { "h5 wrong root.chords", pattern ("120", 1, 5) },
        { "h6 empty.chords", "" },
    };
    const std::vector<std::pair<juce::String, std::string>> badPatterns {
        { "h1 bpm 0.strumseq", pattern ("0", 1, 5) },
        { "h2 5000 notes.strumseq", pattern ("120", 5000, 5) },
        { "h3 step 100000.strumseq", pattern ("120", 1, 100000) },
    };
    for (const auto& [name, text] : badChords)
        ASSERT_TRUE (text.empty() ? chords.getChildFile (name).create().wasOk()
                                  : chords.getChildFile (name).replaceWithData (text.data(), text.size()));
    for (const auto& [name, text] : badPatterns)
        ASSERT_TRUE (patterns.getChildFile (name).replaceWithData (text.data(), text.size()));
    ASSERT_TRUE (chords.getChildFile ("h7 folder.chords").createDirectory());

    // Rows of the browsers (screen pixels, the window centred on the screen).
    const auto row = [] (int n) { return "613," + juce::String (489 + 26 * n); };
    juce::StringArray actions { "--click", at::strumTab, "--pause", "300",
                                // The chord bank: saved, edited, loaded back.
                                "--click", "532,560", "--pause", "300", "--type", "Bank1", "--click", "976,714", "--pause", "300",
                                "--state-out", file ("files-chords-saved.state").getFullPathName(),
                                "--click", "384,319", "--click", "496,560", "--pause", "300", "--key", "Return", "--pause", "300",
                                "--double-click", row (0), "--pause", "300",
                                "--state-out", file ("files-chords-loaded.state").getFullPathName() };
    // The folder shows in the tree, not as a row: six rows to refuse.
    for (int n = 1; n <= (int) badChords.size(); ++n)
        actions.addArray ({ "--double-click", row (n), "--pause", "300", "--key", "Return", "--pause", "200" });
    actions.addArray ({ "--state-out", file ("files-chords-hostile.state").getFullPathName(), "--pause", "300", "--click", "1182,425", "--pause", "300",
                        // The pattern: saved, edited, loaded back.
                        "--click", "720,560", "--pause", "500", "--type", "Groove", "--click", "977,730", "--pause", "300",
                        "--state-out", file ("files-pattern-saved.state").getFullPathName(),
                        "--click", "733,436", "--click", "684,560", "--pause", "300", "--key", "Return", "--pause", "300",
                        "--double-click", row (0), "--pause", "300",
                        "--state-out", file ("files-pattern-loaded.state").getFullPathName() });
    for (int n = 1; n <= (int) badPatterns.size(); ++n)
        actions.addArray ({ "--double-click", row (n), "--pause", "300", "--key", "Return", "--pause", "200" });
    actions.addArray ({ "--state-out", file ("files-pattern-hostile.state").getFullPathName() });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // Saved files: JUCE's header and "\r\n".
    for (const auto& saved : { chords.getChildFile ("Bank1.chords"), patterns.getChildFile ("Groove.strumseq") })
    {
        ASSERT_TRUE (saved.existsAsFile()) << saved.getFullPathName() << "\n" << r.output;
        const auto text = saved.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml")) << text.substring (0, 80);
        EXPECT_TRUE (text.contains ("\r\n"));
    }

    // Loaded back after an edit: what the save left in the state.
    const auto element = [] (const juce::File& state, const juce::String& tag) {
        auto document = stateDocument (state);
        auto* e = document != nullptr ? document->getChildByName (tag) : nullptr;
        return e != nullptr ? e->toString() : juce::String();
    };
    const auto chordsSaved = file ("files-chords-saved.state"), chordsLoaded = file ("files-chords-loaded.state");
    EXPECT_TRUE (element (chordsSaved, "Chords").contains ("Bank1")) << r.output;
    EXPECT_EQ (element (chordsSaved, "Chords"), element (chordsLoaded, "Chords"));
    EXPECT_EQ (storedText (chordsSaved, "Chord-Path"), storedText (chordsLoaded, "Chord-Path"));
    const auto patternSaved = file ("files-pattern-saved.state"), patternLoaded = file ("files-pattern-loaded.state");
    EXPECT_TRUE (element (patternSaved, "Pattern").contains ("Groove")) << r.output;
    EXPECT_EQ (element (patternSaved, "Pattern"), element (patternLoaded, "Pattern"));
    EXPECT_EQ (storedText (patternSaved, "Pattern-Path"), storedText (patternLoaded, "Pattern-Path"));

    // Each hostile row said why and left the state byte for byte; nothing was written.
    EXPECT_EQ (occurrences (r.output, "window\tWarning\t"), (int) (badChords.size() + badPatterns.size())) << r.output;
    const auto bytes = [] (const juce::File& f) {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    };
    EXPECT_TRUE (bytes (chordsLoaded) == bytes (file ("files-chords-hostile.state")));
    EXPECT_TRUE (bytes (patternLoaded) == bytes (file ("files-pattern-hostile.state")));
    for (const auto& [folder, bad] : { std::make_pair (chords, badChords), std::make_pair (patterns, badPatterns) })
    {
        for (const auto& [name, text] : bad)
        {
            EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
            EXPECT_TRUE (bytes (folder.getChildFile (name)) == juce::MemoryBlock (text.data(), text.size())) << name;
        }
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) bad.size() + 1 + (folder == chords ? 1 : 0));
    }
}
} // namespace strumpagehost

namespace strumpagehost
{
namespace
{
/** The Chord element of a slot (1-based) in a state's or a bank file's Chords element. */
const juce::XmlElement* chordElement (const juce::XmlElement* chords, int id)
{
    if (chords != nullptr)
        for (auto* chord : chords->getChildWithTagNameIterator ("Chord"))
            if (chord->getIntAttribute ("ID") == id)
                return chord;
    return nullptr;
}

/** The notes of each pattern slot (1-based ID) a state holds, as "note@begin" texts. */
std::map<int, juce::StringArray> storedPatternNotes (const juce::File& state)
{
    std::map<int, juce::StringArray> notes;
    if (auto document = stateDocument (state))
        for (auto* pattern : document->getChildWithTagNameIterator ("Pattern"))
        {
            auto& list = notes[pattern->getIntAttribute ("ID")];
            for (auto* note : pattern->getChildWithTagNameIterator ("Note"))
                list.add (note->getStringAttribute ("Note") + "@" + note->getStringAttribute ("Begin"));
        }
    return notes;
}
} // namespace

// With the sine database, one window: a voicing of C major drawn on the map
// (the low string at fret 8) is heard and kept through a transposition there
// and back, a bank save under the key of D, a load of that bank and a reload
// of the project; slot 1's pickers follow the transposition at once and show
// the same names at every other step.
TEST_F (StrumPageHost, ADrawnVoicingSurvivesTransposeSaveLoadAndReload)
{
    HostInstall::sines();
    const auto maker = QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik");
    const auto bankFile = maker.getChildFile ("Chord Banks").getChildFile ("Around.chords");
    bankFile.deleteFile();
    const auto out = file ("voicing.wav");
    const auto state = [] (int n) { return file ("voicing-" + juce::String (n) + ".state"); };
    const auto shot = [] (int n) { return file ("voicing-" + juce::String (n) + ".png"); };
    const auto take = [&] (int n) { return juce::StringArray { "--state-out", state (n).getFullPathName(), "--shot", shot (n).getFullPathName() }; };
    // The transpose box's menu lists +0 to +11, 24 pixels apart from y 586;
    // the save dialog's key menu C to B from y 702.
    juce::StringArray actions { "--audio", "--offline", "--out", out.getFullPathName(), "--playing", "1",
                                "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--click", at::strumTab, "--pause", "300",
                                "--click", "322,410", "--click", "482,379", "--pause", "300" };
    actions.addArray (take (1));
    actions.addArray ({ "--hold", "642,435,1500", "--pause", "300",
                        "--click", "443,560", "--pause", "300", "--click", "450,634", "--pause", "500" });
    actions.addArray (take (2));
    actions.addArray ({ "--click", "443,560", "--pause", "300", "--click", "450,586", "--pause", "500" });
    actions.addArray (take (3));
    actions.addArray ({ "--click", "532,560", "--pause", "500", "--type", "Around", "--click", "970,675", "--pause", "300",
                        "--click", "970,750", "--pause", "300", "--click", "976,714", "--pause", "500" });
    actions.addArray (take (4));
    actions.addArray ({ "--hold", "642,435,1500", "--pause", "300",
                        "--click", "496,560", "--pause", "500", "--double-click", "613,489", "--pause", "500", "--click", "1182,425", "--pause", "300" });
    actions.addArray (take (5));
    actions.addArray ({ "--state-in", state (4).getFullPathName(), "--pause", "500" });
    actions.addArray (take (6));
    actions.addArray ({ "--hold", "642,435,1500", "--pause", "300" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // Drawn: C major in the user's own voicing, marked so in the state.
    const auto drawn = storedChordFrets (state (1), 1);
    ASSERT_EQ (drawn.size(), 6u) << r.output;
    EXPECT_EQ (drawn[0], 8);
    {
        auto document = stateDocument (state (1));
        ASSERT_NE (document, nullptr);
        const auto* chord = chordElement (document->getChildByName ("Chords"), 1);
        ASSERT_NE (chord, nullptr);
        EXPECT_EQ (chord->getStringAttribute ("Root"), "C");
        EXPECT_EQ (chord->getStringAttribute ("Type"), "Maj");
        EXPECT_EQ (chord->getStringAttribute ("Voicing"), "User");
    }

    // Up two semitones: the voicing moves whole; back: as drawn.
    auto moved = drawn;
    for (auto& f : moved)
        f = f < 0 ? f : f + 2;
    EXPECT_EQ (storedChordFrets (state (2), 1), moved);
    EXPECT_EQ (storedRow (state (2), "S-Chord Root 1"), 2.0);
    // Back, saved under D (the bank does not move), loaded, reloaded.
    for (int n : { 3, 4, 5, 6 })
        EXPECT_EQ (storedChordFrets (state (n), 1), drawn) << "step " << n;
    EXPECT_EQ (storedRow (state (4), "S-Transpose"), 0.0);
    EXPECT_EQ (storedRow (state (6), "S-Transpose"), 0.0);

    // The file: the key of D, slot 1 in the user's voicing.
    ASSERT_TRUE (bankFile.existsAsFile()) << r.output;
    auto bank = juce::parseXML (bankFile);
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->getStringAttribute ("Key"), "D");
    const auto* saved = chordElement (bank.get(), 1);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("Voicing"), "User");

    // Slot 1's root, type and position pickers: new names at once after the
    // transposition, the drawn chord's names at every other step.
    const Area pickers { 335, 400, 126, 20 };
    const auto first = load (shot (1));
    ASSERT_TRUE (first.isValid());
    EXPECT_GT (differingPixels (first, load (shot (2)), pickers), 0) << "the pickers after +2";
    // (After the browser closed, the page composites a level apart here and there.)
    for (int n : { 3, 4, 5, 6 })
        EXPECT_EQ (differingPixels (first, load (shot (n)), pickers, 2), 0) << "the pickers at step " << n;

    // Heard: the four lowest sounding strings of the drawn voicing, each time.
    const auto left = leftChannel (out);
    ASSERT_FALSE (left.empty()) << r.output;
    const int open[6] = { 40, 45, 50, 55, 59, 64 };
    const auto hz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    for (int k = 0; k < 3; ++k)
    {
        const auto hold = framesOf (r.output, "hold", k);
        ASSERT_GT (hold.first, 0) << r.output;
        int sounding = 0;
        for (int s = 0; s < 6 && sounding < 4; ++s)
            if (drawn[(size_t) s] >= 0)
            {
                ++sounding;
                const double f = hz (open[s] + drawn[(size_t) s]);
                EXPECT_NEAR (peakNear (left, hold.first + 4800, hold.second, f) / f, 1.0, 0.005) << "hold " << k << " string " << s;
                EXPECT_GT (toneMagnitude (left, hold.first + 4800, hold.second, f), 1.0e-3) << "hold " << k << " string " << s;
            }
    }
}

// One window and no audio blocks (an editor opened before playback): the
// grid shows and edits the pattern slot the page shows, Clear empties that
// slot and no other, and the grid draws the emptied slot at once.
TEST_F (StrumPageHost, WithoutAudioTheGridEditsAndClearsTheSlotShown)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--click", "733,436", "--pause", "200",
                       "--click", "1145,351", "--pause", "300", "--click", "805,404", "--pause", "300",
                       "--state-out", file ("slots-written.state").getFullPathName(), "--shot", file ("slots-written.png").getFullPathName(),
                       "--click", "1068,560", "--pause", "300",
                       "--state-out", file ("slots-cleared.state").getFullPathName(), "--shot", file ("slots-cleared.png").getFullPathName(),
                       "--click", "1114,351", "--pause", "300", "--click", "1145,351", "--pause", "300",
                       "--shot", file ("slots-back.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto written = storedPatternNotes (file ("slots-written.state")), cleared = storedPatternNotes (file ("slots-cleared.state"));
    // Row 7 at step 4 in slot 1, row 5 at step 8 in slot 2.
    EXPECT_EQ (written[1].size(), 1) << written[1].joinIntoString (" ");
    EXPECT_EQ (written[2].size(), 1) << written[2].joinIntoString (" ");
    EXPECT_TRUE (cleared[2].isEmpty()) << cleared[2].joinIntoString (" ");
    EXPECT_EQ (cleared[1], written[1]);

    const auto before = load (file ("slots-written.png")), after = load (file ("slots-cleared.png")), back = load (file ("slots-back.png"));
    ASSERT_TRUE (before.isValid() && after.isValid() && back.isValid());
    EXPECT_GT (differingPixels (before, after, at::grid), 0);
    EXPECT_EQ (differingPixels (after, back, at::grid), 0);
}
} // namespace strumpagehost

namespace strumpagehost
{
namespace
{
int brightness (juce::Colour c) { return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()); }

/** Bright spots of area as wide and as high as a finger dot, counted as
    connected patches (a string or a fret wire, one or two pixels across, and
    where they cross, are no spot). */
int dotsIn (const juce::Image& image, Area area)
{
    const auto bright = [&] (int x, int y) { return brightness (image.getPixelAt (x, y)) > 160; };
    std::vector<juce::Point<int>> core;
    for (int y = area.getY() + 2; y < area.getBottom() - 2; ++y)
        for (int x = area.getX() + 2; x < area.getRight() - 2; ++x)
            if (bright (x, y) && bright (x - 2, y) && bright (x + 2, y) && bright (x, y - 2) && bright (x, y + 2) && bright (x - 1, y - 1)
                && bright (x + 1, y - 1) && bright (x - 1, y + 1) && bright (x + 1, y + 1))
                core.push_back ({ x, y });
    std::vector<int> patch (core.size(), -1);
    int patches = 0;
    for (size_t i = 0; i < core.size(); ++i)
    {
        if (patch[i] >= 0)
            continue;
        patch[i] = patches;
        std::vector<size_t> open { i };
        while (! open.empty())
        {
            const auto p = core[open.back()];
            open.pop_back();
            for (size_t j = 0; j < core.size(); ++j)
                if (patch[j] < 0 && std::abs (core[j].x - p.x) + std::abs (core[j].y - p.y) == 1)
                {
                    patch[j] = patches;
                    open.push_back (j);
                }
        }
        ++patches;
    }
    return patches;
}

/** The hue of the coloured pixels of area (neither grey nor dark). */
float hueOf (const juce::Image& image, Area area)
{
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getSaturation() > 0.35f && c.getBrightness() > 0.25f)
            {
                r += c.getFloatRed();
                g += c.getFloatGreen();
                b += c.getFloatBlue();
                ++n;
            }
    return n == 0 ? -1.0f : juce::Colour::fromFloatRGBA (r / (float) n, g / (float) n, b / (float) n, 1.0f).getHue();
}
} // namespace

// One window: the chord map shows one dot per sounding string (the neck's
// position marks are no dots) and the number of each fret above the neck.
TEST_F (StrumPageHost, ChordMapShowsADotPerStringAndTheFretNumbers)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--state-out", file ("map-marks.state").getFullPathName(),
                       "--shot", file ("map-marks.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto shot = load (file ("map-marks.png"));
    ASSERT_TRUE (shot.isValid()) << r.output;

    // The map shows the nut and frets 1 to 14: a dot for each string held there.
    const auto frets = storedChordFrets (file ("map-marks.state"), 1);
    ASSERT_EQ (frets.size(), 6u) << r.output;
    int held = 0;
    for (int f : frets)
        held += f >= 0 && f <= 14 ? 1 : 0;
    ASSERT_GT (held, 0);
    EXPECT_EQ (dotsIn (shot, { at::map.getX(), at::map.getY() + 10, at::map.getWidth(), 68 }), held);
    // Above the neck, each fret's number over its dots.
    for (int f = 1; f <= 13; ++f)
    {
        int ink = 0;
        for (int y = at::map.getY(); y < at::map.getY() + 9; ++y)
            for (int x = at::map.getX() + 20 * f + 12; x < at::map.getX() + 20 * f + 24; ++x)
                ink += brightness (shot.getPixelAt (x, y)) > 80 ? 1 : 0;
        EXPECT_GT (ink, 3) << "fret " << f;
    }
}

// One window: a 2/4 or a 3/4 triplet pattern greys the grid's columns past
// its end, where 4/4 fills the grid.
TEST_F (StrumPageHost, GridGreysTheColumnsPastThePatternsEnd)
{
    auto r = editor ({ "--click", at::strumTab, "--pause", "300", "--shot", file ("end-44.png").getFullPathName(),
                       "--param", paramArg (QNGRow::sSeqTimeSig, 0.0f), "--pause", "300", "--shot", file ("end-24.png").getFullPathName(),
                       "--param", paramArg (QNGRow::sSeqTimeSig, 1.0f), "--pause", "300", "--shot", file ("end-34t.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto meanBrightness = [] (const juce::Image& image, Area area) {
        double sum = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum / (double) (area.getWidth() * area.getHeight());
    };
    // Three columns each side of the 2/4 end (8 steps), away from the beat lines.
    const Area inside { 652 + 18 * 4 + 4, 316, 18 * 3, 224 }, past { 652 + 18 * 11 + 4, 316, 18 * 3, 224 };
    for (const auto& [name, steps] : { std::pair ("end-44.png", 16), std::pair ("end-24.png", 8), std::pair ("end-34t.png", 9) })
    {
        const auto shot = load (file (name));
        ASSERT_TRUE (shot.isValid()) << r.output;
        const double ratio = meanBrightness (shot, past) / meanBrightness (shot, inside);
        if (steps == 16)
        {
            EXPECT_NEAR (ratio, 1.0, 0.1) << name;
            continue;
        }
        EXPECT_LT (ratio, 0.7) << name;
        // The column after the last step is greyed; the last step is not.
        const auto lastStep = Area (652 + 18 * (steps - 1) + 4, 316, 10, 224), after = lastStep.translated (18, 0);
        EXPECT_LT (meanBrightness (shot, after) / meanBrightness (shot, lastStep), 0.7) << name;
    }
}

// One window, strum on: the 14 row keys show each their action (three muted
// strokes, two mutes, three open strokes, six single strings), one colour
// per kind.
TEST_F (StrumPageHost, RowKeysShowTheirActionColouredByKind)
{
    auto r = editor ({ "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--click", at::strumTab, "--pause", "300",
                       "--shot", file ("row-keys.png").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto shot = load (file ("row-keys.png"));
    ASSERT_TRUE (shot.isValid()) << r.output;
    const int kinds[14] = { 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3 };
    const auto key = [] (int row) { return Area (at::rowKeys.getX(), at::rowKeys.getY() + 16 * row, 15, 15); };
    for (int a = 0; a < 14; ++a)
        for (int b = a + 1; b < 14; ++b)
        {
            const float hueA = hueOf (shot, key (a)), hueB = hueOf (shot, key (b));
            ASSERT_GE (hueA, 0.0f) << a;
            const float apart = std::min (std::abs (hueA - hueB), 1.0f - std::abs (hueA - hueB));
            if (kinds[a] != kinds[b])
            {
                EXPECT_GT (apart, 0.06f) << "rows " << a + 1 << " and " << b + 1;
                continue;
            }
            // One colour, each its own symbol.
            EXPECT_LT (apart, 0.03f) << "rows " << a + 1 << " and " << b + 1;
            int differ = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 15; ++x)
                    differ += std::abs (brightness (shot.getPixelAt (key (a).getX() + x, key (a).getY() + y))
                                        - brightness (shot.getPixelAt (key (b).getX() + x, key (b).getY() + y)))
                                      > 60
                                  ? 1
                                  : 0;
            EXPECT_GT (differ, 4) << "rows " << a + 1 << " and " << b + 1 << " look alike";
        }
}
} // namespace strumpagehost
