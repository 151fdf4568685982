// The riff page of the plug-in's window, hosted by the command-line host
// through the bundle and driven with real X input.

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "TempRoot.h"
#include "support/CycleCount.h"

#include "QNSystemFolders.h"
#include "HostParamArg.h"

#include <cmath>
#include <set>

namespace riffpagehost
{
using namespace editorsession;

/** Places in the window (window pixels). */
namespace at
{
const char* const rifferTab = "120,24";
const Area rifferTabButton { 107, 11, 27, 27 };
// The control bar: the sync button and the well the tempo slider and the
// host's tempo label share.
const Area syncButton { 837, 545, 26, 26 }, tempoWell { 921, 545, 60, 26 };
const char* const dice = "675,558";
const char* const roll = "603,244";
const char* const play = "804,558";
const char* const fileMenu = "193,558";
const char* const bendButton = "1130,326";
// The grid's viewport sits at (87, 339): a step is 34 pixels wide, the string
// lanes 12 pixels high from 45 down, the top string first.
const char* const topStringStep0 = "104,389";
const char* const lowStringStep0 = "104,449";
// An empty spot of the grid: a click there gives the grid the keys back.
const char* const emptyGridSpot = "700,440";
// The File and Edit menus open below their buttons at (180, 571) and (216, 571).
const char* const importMidiItem = "243,680";
const char* const editMenu = "229,558", *const undoItem = "290,585";
const char* const loadItem = "243,608", *const saveAsItem = "243,656";
// Screen pixels of the windows the page opens, centred on the screen: the
// file chooser (500, 350), the save window (540, 397), the browser (190, 390).
const char* const chooserFileBox = "800,786";
const char* const saveWindowName = "842,518", *const saveWindowSave = "977,765", *const saveWindowClose = "1031,431";
const char* const loadWindowClose = "1381,425";
} // namespace at

/** The riff folder of the maker's applications folder. */
juce::File riffFolder()
{
    return QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik").getChildFile ("Riffs").getChildFile ("Zuvaza");
}

/** The "Riff" element of a host state file, as text (empty when missing). */
juce::String stateRiff (const juce::File& hostState)
{
    auto document = stateDocument (hostState);
    auto* riff = document != nullptr ? document->getChildByName ("Riff") : nullptr;
    return riff != nullptr ? riff->toString() : juce::String();
}

std::unique_ptr<juce::XmlElement> stateRiffElement (const juce::File& hostState)
{
    auto document = stateDocument (hostState);
    auto* riff = document != nullptr ? document->getChildByName ("Riff") : nullptr;
    return riff != nullptr ? std::make_unique<juce::XmlElement> (*riff) : nullptr;
}

/** A riff's string note: its lane's string number (1 top .. 6 lowest), steps and fret. */
struct StringNote
{
    int string, begin, end, fret;
};

std::vector<StringNote> stringNotes (const juce::XmlElement& riff)
{
    std::vector<StringNote> notes;
    for (auto* lane : riff.getChildWithTagNameIterator ("String"))
        for (auto* n : lane->getChildWithTagNameIterator ("Note"))
            notes.push_back ({ lane->getIntAttribute ("ID"), n->getIntAttribute ("Begin") - 1, n->getIntAttribute ("End") - 1,
                               n->getIntAttribute ("Fret") });
    return notes;
}

/** The pitch of a string note (open strings E2 A2 D3 G3 B3 E4), in Hz. */
double pitchOf (const StringNote& n)
{
    const int open[7] = { 0, 64, 59, 55, 50, 45, 40 };
    return 440.0 * std::pow (2.0, (open[juce::jlimit (1, 6, n.string)] + n.fret - 69) / 12.0);
}

/** Seconds of one step of a riff element's grid at its own tempo ("1/16", "1/8T" ...). */
double stepSeconds (const juce::XmlElement& riff)
{
    const auto quantize = riff.getStringAttribute ("Quantize");
    const double division = quantize.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
    const double beats = (4.0 / division) * (quantize.endsWithIgnoreCase ("T") ? 2.0 / 3.0 : 1.0);
    return beats * 60.0 / riff.getDoubleAttribute ("Tempo", 120.0);
}


juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }


using RiffPageHost = WindowTest;

// One window: the page as a user first sees it, then the host turning riff
// sync on, which swaps the riff's tempo slider for the host's tempo and
// lights the sync button, and changes nothing else on the page.
TEST_F (RiffPageHost, ShowsThePageAndHostSyncSwapsOnlyTheTempoWell)
{
    const juce::StringArray actions { "--click", at::rifferTab, "--shot", file ("riff.png").getFullPathName(),
                                      "--state-out", file ("riff.state").getFullPathName(),
                                      "--param", paramArg (QNGRow::rSyncToggle, 1.0f), "--pause", "100",
                                      "--shot", file ("riff-sync.png").getFullPathName(),
                                      "--state-out", file ("riff-sync.state").getFullPathName(),
                                      "--key", "ctrl+shift+n", "--click", "675,558",
                                      "--shot-screen", file ("dice.png").getFullPathName(),
                                      "--param", paramArg (QNGRow::rDiceKey, 0.5f), "--pause", "100",
                                      "--shot-screen", file ("dice-key.png").getFullPathName(),
                                      "--click", "603,244", "--state-out", file ("rolled.state").getFullPathName() };
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto first = load (file ("riff.png")), synced = load (file ("riff-sync.png"));
    ASSERT_TRUE (first.isValid() && synced.isValid()) << r.output;
    EXPECT_EQ (first.getBounds(), Area (0, 0, 1250, 580));
    EXPECT_GE (colours (first, first.getBounds()), 64);

    EXPECT_EQ (storedRow (file ("riff.state"), "R-Sync Toggle"), 0.0);
    EXPECT_EQ (storedRow (file ("riff-sync.state"), "R-Sync Toggle"), 1.0);
    EXPECT_GT (differingPixels (first, synced, at::tempoWell), 0);
    EXPECT_GT (differingPixels (first, synced, at::syncButton), 0);
    Outside o;
    EXPECT_EQ ((o = differingOutside (first, synced, { at::tempoWell, at::syncButton, at::rifferTabButton })).pixels, 0)
        << o.box.toString();

    // The dice: its panel beside the page, the key row turning its box and
    // circle, and a roll that replaces the new riff with notes of its own.
    EXPECT_EQ (occurrences (r.output, "window\tRiff Dice\t500\t41\t"), 1) << r.output;
    const auto dice = load (file ("dice.png")), turned = load (file ("dice-key.png"));
    ASSERT_TRUE (dice.isValid() && turned.isValid());
    // The panel's window sits at (500, 41) with its key box and circle inside.
    const Area keyBox { 500 + 41, 41 + 10, 60, 26 }, circle { 500 + 28, 41 + 128, 148, 148 };
    EXPECT_GT (differingPixels (dice, turned, keyBox), 0);
    EXPECT_GT (differingPixels (dice, turned, circle), 0);
    // Inside the panel nothing else changes. (Elsewhere on the screen a
    // transient window of the display may come and go between the two grabs.)
    const Area panel { 500, 41, 205, 307 };
    const auto origin = panel.getPosition();
    EXPECT_EQ ((o = differingOutside (dice.getClippedImage (panel), turned.getClippedImage (panel),
                                      { keyBox - origin, circle - origin })).pixels, 0)
        << o.box.toString();

    const auto before = stateDocument (file ("riff.state")), rolled = stateDocument (file ("rolled.state"));
    ASSERT_TRUE (before != nullptr && rolled != nullptr);
    const auto* riff = rolled->getChildByName ("Riff");
    ASSERT_NE (riff, nullptr);
    EXPECT_TRUE (riff->getStringAttribute ("Name").startsWith ("Untitled Riff")) << riff->getStringAttribute ("Name");
    EXPECT_GT (riff->getNumChildElements(), 0);
    EXPECT_FALSE (riff->isEquivalentTo (before->getChildByName ("Riff"), false));
}

// With the sine database, one window: a rolled riff played from its Play
// button starts each note on its step, counted from the first; saved through
// the save window, then a new riff, then loaded back through the browser, the
// riff is the one saved.
TEST_F (RiffPageHost, RolledRiffPlaysOnItsStepsAndLoadsBackAsSaved)
{
    HostInstall::sines();
    riffFolder().deleteRecursively();
    const auto wav = file ("rolled-play.wav"), rolled = file ("rolled-play.state"), saved = file ("rolled-saved.state"),
               renewed = file ("rolled-new.state"), loaded = file ("rolled-loaded.state");
    auto r = editor ({ "--audio", "--out", wav.getFullPathName(), "--param", paramArg (QNGRow::rMetronome, 0.0f), "--param", paramArg (QNGRow::sBodyResponse, 0.0f), "--click", at::rifferTab,
                       "--pause", "300", "--key", "ctrl+shift+n", "--click", at::dice, "--click", at::roll, "--pause", "200",
                       "--state-out", rolled.getFullPathName(), "--click", at::play, "--pause", "2600",
                       "--click", at::play, "--pause", "300",
                       "--key", "ctrl+shift+s", "--pause", "300", "--shot-screen", file ("rolled-save.png").getFullPathName(),
                       "--click", at::saveWindowSave, "--pause", "300", "--state-out", saved.getFullPathName(),
                       "--key", "ctrl+shift+n", "--pause", "200", "--state-out", renewed.getFullPathName(),
                       "--key", "ctrl+o", "--pause", "500", "--shot-screen", file ("rolled-load.png").getFullPathName(),
                       "--double-click", "613,489", "--pause", "300", "--state-out", loaded.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto riff = stateRiffElement (rolled);
    ASSERT_NE (riff, nullptr) << r.output;
    const auto notes = stringNotes (*riff);
    ASSERT_FALSE (notes.empty()) << riff->toString();
    const double step = stepSeconds (*riff);
    const double measure = step * riff->getIntAttribute ("Measures", 1)
                           * (riff->getStringAttribute ("Time-Signature") == "4/4" ? 16.0 : 0.0);

    // Each step that starts a note, within the first pass of the riff.
    std::set<int> begins;
    for (const auto& n : notes)
        begins.insert (n.begin);
    const auto x = leftChannel (wav);
    const auto pressed = framesOf (r.output, "click", 3).first;
    ASSERT_GT (pressed, 0) << r.output;
    const auto heard = firstSound (x, pressed);
    ASSERT_GT (heard, pressed) << "the riff sounds after Play";
    const auto first = onsetNear (x, heard, 480);
    ASSERT_GE (first, 0);
    const int firstBegin = *begins.begin();
    int checked = 0;
    for (int b : begins)
    {
        const double seconds = (b - firstBegin) * step;
        if (measure > 0.0 && seconds >= measure)
            break;
        const auto expected = first + (juce::int64) std::llround (seconds * 48000.0);
        if (expected + 4800 > (juce::int64) x.size())
            break;
        const auto onset = onsetNear (x, expected, 1200);
        EXPECT_NEAR ((double) (onset - expected) / 48.0, 0.0, 5.0) << "step " << b << " (ms from where it should start)";
        ++checked;
    }
    EXPECT_GE (checked, 1);

    // Saved: the file in the riff folder, the riff named after it.
    const auto riffFile = riffFolder().getChildFile ("Untitled Riff.griff");
    ASSERT_TRUE (riffFile.existsAsFile()) << r.output;
    const auto savedRiff = stateRiffElement (saved), loadedRiff = stateRiffElement (loaded), newRiff = stateRiffElement (renewed);
    ASSERT_TRUE (savedRiff != nullptr && loadedRiff != nullptr && newRiff != nullptr);
    EXPECT_EQ (savedRiff->getStringAttribute ("Name"), "Untitled Riff");
    EXPECT_FALSE (newRiff->isEquivalentTo (savedRiff.get(), false)) << "a new riff replaced it";
    EXPECT_TRUE (loadedRiff->isEquivalentTo (savedRiff.get(), false)) << loadedRiff->toString() << "\n" << savedRiff->toString();
    // The notes are the rolled ones, as the file holds them.
    auto onDisk = juce::parseXML (riffFile);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (stringNotes (*onDisk).size(), notes.size());
    for (auto* lane : onDisk->getChildIterator())
    {
        auto* same = loadedRiff->getChildByAttribute ("ID", lane->getStringAttribute ("ID"));
        ASSERT_NE (same, nullptr) << lane->toString();
        EXPECT_TRUE (same->isEquivalentTo (lane, false));
    }
}

// The grid through the bundle: a double click on step 0 of the top string
// draws a note there; key A#6 starts the riff, which plays it at its pitch
// from the key's frame on.
TEST_F (RiffPageHost, ADrawnNoteSoundsAtItsPitchWhenTheKeyStartsTheRiff)
{
    HostInstall::sines();
    // The key comes 6 s into the audio, long after the note was drawn.
    const auto midi = HostInstall::midiFile ("riff-grid-key.mid", { { 6 * 960 * 2, 0x90, 106, 100 } });
    const auto wav = file ("riff-grid.wav"), drawn = file ("riff-grid.state");
    auto r = editor ({ "--audio", "--midi", midi.getFullPathName(), "--out", wav.getFullPathName(), "--param", paramArg (QNGRow::rMetronome, 0.0f), "--param",
                       paramArg (QNGRow::sBodyResponse, 0.0f), "--click", at::rifferTab, "--pause", "300", "--key", "ctrl+shift+n", "--double-click",
                       at::topStringStep0, "--pause", "200", "--state-out", drawn.getFullPathName(),
                       "--shot", file ("riff-grid.png").getFullPathName(), "--pause", "6500" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto riff = stateRiffElement (drawn);
    ASSERT_NE (riff, nullptr) << r.output;
    const auto notes = stringNotes (*riff);
    ASSERT_EQ (notes.size(), 1u) << riff->toString();
    EXPECT_EQ (notes[0].string, 1) << "the top string";
    EXPECT_EQ (notes[0].begin, 0);
    const auto clicked = framesOf (r.output, "double-click").second;
    ASSERT_GT (clicked, 0) << r.output;
    ASSERT_LT (clicked, 6 * 48000) << "the note was drawn before the key came";

    const auto x = leftChannel (wav);
    const juce::int64 key = 6 * 48000;
    ASSERT_GT ((juce::int64) x.size(), key + 48000);
    EXPECT_LT (rms (x, key - 24000, key - 240), 1.0e-4) << "silence before the key";
    const auto heard = firstSound (x, key - 24000);
    EXPECT_NEAR ((double) (heard - key) / 48.0, 0.0, 5.0) << "ms from the key to the note";
    const double f = pitchOf (notes[0]);
    const double lasts = (notes[0].end - notes[0].begin + 1) * stepSeconds (*riff);
    const auto sounding = peakNear (x, heard + 480, heard + (juce::int64) (lasts * 48000.0), f);
    EXPECT_NEAR (1200.0 * std::log2 (sounding / f), 0.0, 20.0) << "cents from the note's pitch";
}

// A riff of one "Bend" note loaded with the state and selected, its bend
// editor's second point dragged from two semitones down to one: rendered
// offline, the held part of the note bends one semitone, two before the edit.
TEST_F (RiffPageHost, TheBendEditorsDragChangesTheRenderedBend)
{
    HostInstall::sines();
    const auto base = file ("bend-base.state"), fixture = file ("bend-fixture.state"), edited = file ("bend-edited.state");
    auto made = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", file ("bend-base.wav").getFullPathName(),
                                   "--seconds", "0.1", "--wait", "90", "--state-out", base.getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    auto document = stateDocument (base);
    ASSERT_NE (document, nullptr);
    auto* riff = document->getChildByName ("Riff");
    ASSERT_NE (riff, nullptr);
    riff->deleteAllChildElements();
    riff->setAttribute ("Name", "Bend");
    riff->setAttribute ("Measures", 1);
    riff->setAttribute ("Time-Signature", "4/4");
    riff->setAttribute ("Quantize", "1/16");
    riff->setAttribute ("Tempo", 120);
    auto* note = riff->createNewChildElement ("String");
    note->setAttribute ("ID", 6);
    note = note->createNewChildElement ("Note");
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { "FX", "0" }, { "Velocity", "100" }, { "Begin", "1" }, { "End", "8" }, { "Fret", "5" }, { "Bend-Type", "Bend" } })
        note->setAttribute (name, value);
    for (auto [position, value] : { std::pair<const char*, int> { "0", 0 }, { "0.5", 4 } })
    {
        auto* point = note->createNewChildElement ("Bend-Point");
        point->setAttribute ("Position", position);
        point->setAttribute ("Value", value);
    }
    ASSERT_TRUE (writeStateDocument (base, *document, fixture));

    auto r = editor ({ "--state-in", fixture.getFullPathName(), "--click", at::rifferTab, "--pause", "300", "--click",
                       at::lowStringStep0, "--click", at::bendButton, "--pause", "300",
                       "--shot-screen", file ("bend-editor.png").getFullPathName(),
                       "--drag", "704,160,704,231", "--pause", "200", "--state-out", edited.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto after = stateRiffElement (edited);
    ASSERT_NE (after, nullptr) << r.output;
    auto* bent = after->getChildByName ("String") != nullptr ? after->getChildByName ("String")->getChildByName ("Note") : nullptr;
    ASSERT_NE (bent, nullptr) << after->toString();
    std::vector<std::pair<double, int>> points;
    for (auto* p : bent->getChildWithTagNameIterator ("Bend-Point"))
        points.emplace_back (p->getDoubleAttribute ("Position"), p->getIntAttribute ("Value"));
    EXPECT_EQ (points, (std::vector<std::pair<double, int>> { { 0.0, 0 }, { 0.5, 2 } })) << bent->toString();

    // Rendered with the host playing from beat 0 and A#6 starting the riff:
    // the note (A2, steps 0 to 7 at 120 BPM) lasts one second.
    const auto key = HostInstall::midiFile ("bend-key.mid", { { 0, 0x90, 106, 100 } });
    const double a2 = 110.0;
    for (const auto& [state, cents] : { std::pair<juce::File, double> { fixture, 200.0 }, { edited, 100.0 } })
    {
        const auto out = file ("bend-" + juce::String ((int) cents) + ".wav");
        auto rendered = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--state-in", state.getFullPathName(),
                                           "--midi", key.getFullPathName(), "--out", out.getFullPathName(), "--seconds", "1.2",
                                           "--param", paramArg (QNGRow::rMetronome, 0.0f), "--param", paramArg (QNGRow::sBodyResponse, 0.0f), "--wait", "90" });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
        const auto x = leftChannel (out);
        ASSERT_GT (x.size(), (size_t) 48000);
        const double target = a2 * std::pow (2.0, cents / 1200.0);
        const auto held = peakNear (x, (juce::int64) (0.6 * 48000), (juce::int64) (0.9 * 48000), target);
        EXPECT_NEAR (1200.0 * std::log2 (held / a2), cents, 5.0) << state.getFileName();
    }
}

namespace
{
/** A riff file's text: `notes` notes on the top string, one a step. */
std::string riffText (const std::string& measures, const std::string& tempo, int notes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Riff Author=\"\" Category=\"Rock\" Measures=\"" + measures
                       + "\" Time-Signature=\"4/4\" Quantize=\"1/16\" Tempo=\"" + tempo + "\" Key=\"C\">\r\n<String ID=\"1\">";
    for (int n = 0; n < notes; ++n)
        text += "<Note FX=\"0\" Begin=\"" + std::to_string (n % 16 + 1) + "\" End=\"" + std::to_string (n % 16 + 1) + "\" Fret=\"3\"/>";
    return text + "</String>\r\n</Riff>\r\n";
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}
} // namespace

// One window: riff files that cannot be a riff, MIDI files that cannot be
// imported and a name that leaves the riff folder are each refused with a
// message; the riff, its undo history and the folder stay as they were.
TEST_F (RiffPageHost, HostileFilesAndNamesAreRefusedAndChangeNothing)
{
    const auto folder = riffFolder();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto good = riffText ("1", "120", 4);
    // Listed in name order in the browser.
    const std::vector<std::pair<juce::String, std::string>> badRiffs {
        { "h1 not xml.griff", "this is not a riff" },
        { "h2 truncated.griff", good.substr (0, good.size() / 2) },
        { "h3 huge.griff", "<?xml version=\"1.0\"?><Riff>" + std::string (50 * 1024 * 1024, ' ') + "</Riff>" },
        { "h4 crowded.griff", riffText ("1", "120", 9000) },
        { "h5 tempo 0.griff", riffText ("1", "0", 1) },
        { "h6 999 measures.griff", riffText ("999", "120", 1) },
    };
    for (const auto& [name, text] : badRiffs)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (text.data(), text.size()));

    const auto midiFolder = TempRoot::get().getChildFile ("hostile-midi");
    midiFolder.createDirectory();
    juce::MemoryBlock wholeMidi;
    HostInstall::midiFile ("whole.mid", { { 0, 0x90, 52, 100 }, { 480, 0x80, 52, 0 } }).loadFileAsData (wholeMidi);
    std::string huge ("MThd\0\0\0\6\0\0\0\1\3\xc0MTrk", 18);
    huge.resize (50 * 1024 * 1024, '\x90');
    const std::vector<std::pair<juce::String, std::string>> badMidi {
        { "m1 not midi.mid", "this is not a MIDI file" },
        { "m2 truncated.mid", std::string ((const char*) wholeMidi.getData(), wholeMidi.getSize() - 6) },
        { "m3 huge.mid", huge },
    };
    for (const auto& [name, text] : badMidi)
        ASSERT_TRUE (midiFolder.getChildFile (name).replaceWithData (text.data(), text.size()));

    const auto before = file ("hostile-before.state"), after = file ("hostile-after.state"), undone = file ("hostile-undone.state");
    // A new riff with one drawn note: one step in the undo history.
    juce::StringArray actions { "--click", at::rifferTab, "--pause", "300", "--key", "ctrl+shift+n", "--double-click",
                                at::topStringStep0, "--pause", "200", "--state-out", before.getFullPathName(),
                                // Load asks first (the drawn note is not saved).
                                "--key", "ctrl+o", "--pause", "300", "--key", "Return", "--pause", "500",
                                "--shot-screen", file ("hostile-browser.png").getFullPathName() };
    const auto row = [] (int n) { return "613," + juce::String (489 + 26 * n); };
    for (int n = 0; n < (int) badRiffs.size(); ++n)
        actions.addArray ({ "--double-click", row (n), "--pause", "300", "--key", "Return", "--pause", "200" });
    actions.addArray ({ "--click", at::loadWindowClose, "--pause", "200" });
    for (const auto& [name, text] : badMidi)
        actions.addArray ({ "--click", at::fileMenu, "--pause", "200", "--click", at::importMidiItem, "--pause", "500", "--click",
                            at::chooserFileBox, "--key", "ctrl+a", "--type", midiFolder.getChildFile (name).getFullPathName(),
                            "--key", "Return", "--key", "Return", "--pause", "500", "--key", "Return", "--pause", "200" });
    // Save as under a name that climbs out of the folder: refused, the window
    // stays until closed.
    actions.addArray ({ "--click", at::emptyGridSpot, "--key", "ctrl+shift+s", "--pause", "300", "--click", at::saveWindowName, "--key", "ctrl+a", "--type", "../x",
                        "--click", at::saveWindowSave, "--pause", "300", "--shot-screen", file ("hostile-name.png").getFullPathName(),
                        "--key", "Return", "--pause", "200", "--click", at::saveWindowClose, "--pause", "200",
                        "--state-out", after.getFullPathName(),
                        // The drawn note is still the step to undo.
                        "--click", at::editMenu, "--pause", "200", "--click", at::undoItem, "--pause", "200",
                        "--state-out", undone.getFullPathName() });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto riffBefore = stateRiff (before);
    ASSERT_TRUE (riffBefore.contains ("<Note")) << riffBefore;
    EXPECT_EQ (stateRiff (after), riffBefore);
    // The drawn note is still the last step to undo.
    const auto undoneRiff = stateRiffElement (undone);
    ASSERT_NE (undoneRiff, nullptr);
    EXPECT_TRUE (stringNotes (*undoneRiff).empty()) << undoneRiff->toString();

    // A message for each refusal; the refused name kept the save window open
    // under its message until it was closed.
    EXPECT_EQ (occurrences (r.output, "window\tWarning\t"), (int) badRiffs.size()) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tMIDI Import\t"), (int) badMidi.size()) << r.output;
    const auto saveWindow = r.output.fromFirstOccurrenceOf ("window\tpresetSaveDialog\t", false, false);
    EXPECT_TRUE (saveWindow.upToFirstOccurrenceOf ("closed\tpresetSaveDialog", false, false).contains ("\nwindow\t")) << r.output;
    // Nothing written or removed in the folder, nothing outside it.
    for (const auto& [name, text] : badRiffs)
        EXPECT_TRUE (bytesOf (folder.getChildFile (name)) == juce::MemoryBlock (text.data(), text.size())) << name;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) badRiffs.size());
    juce::Array<juce::File> escaped;
    QNSystemFolders::getApplicationsFolder().findChildFiles (escaped, juce::File::findFiles, true, "x.griff");
    EXPECT_TRUE (escaped.isEmpty()) << escaped[0].getFullPathName();
}

// On a disk that takes only part of the new file, Ctrl+S on a riff loaded
// from its file and then changed says so in a message and keeps the old file
// as it was, with no temporary file beside it.
TEST_F (RiffPageHost, ASaveTheDiskCannotHoldKeepsTheOldRiffAndSaysSo)
{
    const auto folder = riffFolder();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto old = folder.getChildFile ("Old.griff");
    const auto oldText = riffText ("1", "120", 16);
    ASSERT_TRUE (old.replaceWithData (oldText.data(), oldText.size()));
    const auto loaded = file ("cut-riff-loaded.state"), refused = file ("cut-riff-refused.png");
    auto r = editor ({ "--click", at::rifferTab, "--pause", "300", "--key", "ctrl+o", "--pause", "500", "--double-click",
                       "613,489", "--pause", "300", "--click", at::loadWindowClose, "--pause", "200", "--state-out",
                       loaded.getFullPathName(), "--double-click",
                       at::lowStringStep0, "--pause", "200", "--click", at::emptyGridSpot, "--file-size-limit", "200",
                       "--key", "ctrl+s", "--pause", "500", "--file-size-limit", "0", "--shot-screen",
                       refused.getFullPathName(), "--key", "Return", "--pause", "200" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto riff = stateRiffElement (loaded);
    ASSERT_NE (riff, nullptr) << r.output;
    ASSERT_EQ (riff->getStringAttribute ("Name"), "Old") << "the riff was not loaded from its file";
    EXPECT_EQ (occurrences (r.output, "window\tSave\t"), 1) << r.output;
    EXPECT_TRUE (bytesOf (old) == juce::MemoryBlock (oldText.data(), oldText.size()));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "a temporary file was left behind";
}

// The window closed and reopened over and over on the riff page with the dice
// panel, the bend editor, the save window and the browser open, the riff
// playing. Under the sanitizers 50 times and once more in the middle of a
// bend drag; in the release build the offline audio equals that of a render
// without any window.
TEST_F (RiffPageHost, OpensAndClosesWithItsWindowsWhileTheRiffPlays)
{
    HostInstall::sines();
    // The riff starts 4 s in, once the windows are open (a playing riff is not
    // edited, and its bend editor stays shut).
    const auto midi = HostInstall::midiFile ("riff-cycles.mid", { { 4 * 2 * 960, 0x90, 106, 100 } }).getFullPathName();
    // The default riff's notes selected (with the keys: a click would sound
    // the note), then every window.
    const juce::StringArray windows { "--click", at::rifferTab, "--pause", "300", "--key", "ctrl+a", "--click",
                                      at::dice, "--click", at::bendButton, "--click", at::fileMenu, "--pause", "200",
                                      "--click", at::saveAsItem, "--pause", "300", "--click", at::fileMenu, "--pause", "200",
                                      "--click", at::loadItem, "--pause", "2000" };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    juce::StringArray actions { "--audio", "--midi", midi, "--out", file ("riff-cycles.wav").getFullPathName() };
    actions.addArray (windows);
    actions.addArray ({ "--cycles", cycles (50), "--pause", "300" });
    actions.addArray (windows);
    actions.addArray ({ "--drag-hold", "704,160,704,200", "--cycles", "1", "--pause", "300" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t" + cycles (50) + "\n"), 1);
    EXPECT_EQ (occurrences (r.output, "cycled\t1\n"), 1);
    EXPECT_GE (occurrences (r.output, "window\tpresetSaveDialog\t"), 2) << r.output;
    EXPECT_GE (occurrences (r.output, "window\tpresetWindow\t"), 2) << r.output;
#else
    const auto cycled = file ("riff-cycles-offline.wav"), plain = file ("riff-cycles-plain.wav");
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", cycled.getFullPathName() };
    actions.addArray (windows);
    actions.addArray ({ "--cycles", "10", "--pause", "300" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t10"), 1);
    EXPECT_EQ (occurrences (r.output, "window\tpresetSaveDialog\t"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tpresetWindow\t"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tRiff Dice\t"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tBend Editor\t"), 1) << r.output;
    const auto b = leftChannel (cycled);
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;
    expectSameAsPlainRender (b, midi, plain);
#endif
}
// After the riff browser closes, the page has the keys again: Ctrl+A and
// Delete clear the riff without a click into the grid first.
TEST_F (RiffPageHost, KeysReachThePageAgainAfterTheBrowserCloses)
{
    HostInstall::sines();
    const auto before = file ("keys-before.state"), after = file ("keys-after.state");
    auto r = editor ({ "--click", at::rifferTab, "--pause", "300", "--state-out", before.getFullPathName(), "--key", "ctrl+o",
                       "--pause", "500", "--click", at::loadWindowClose, "--pause", "300", "--key", "ctrl+a", "--key", "Delete",
                       "--state-out", after.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_TRUE (r.output.contains ("window\tpresetWindow\t190\t390\t")) << "the browser did not open\n" << r.output;
    ASSERT_TRUE (r.output.contains ("closed\tpresetWindow\n")) << "the browser did not close\n" << r.output;
    auto riffBefore = stateRiffElement (before), riffAfter = stateRiffElement (after);
    ASSERT_NE (riffBefore, nullptr);
    ASSERT_NE (riffAfter, nullptr);
    EXPECT_FALSE (stringNotes (*riffBefore).empty());
    EXPECT_TRUE (stringNotes (*riffAfter).empty()) << "the keys did not reach the page";
}
} // namespace riffpagehost
