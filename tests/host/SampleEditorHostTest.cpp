#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/SineFrequency.h"
#include "TempRoot.h"
#include "support/CycleCount.h"
#include "HostParamArg.h"

#include <cmath>

// The sample editor through the bundle, as a user meets it: the Editor tab
// opens its window, the pitch filter keeps one note, a typed Tune moves every
// selected row, and the next note sounds retuned.

namespace sampleeditorhost
{
using namespace editorsession;

/** Places in the sample editor's window (its own pixels, as laid out at its first size). */
namespace in
{
const juce::Point<int> pitchFilter { 646, 756 };
const juce::Point<int> selectAll { 90, 35 };
const juce::Point<int> firstTuneCell { 717, 99 };
} // namespace in

const char* const editorTab = "355,24";

/** The window the host printed last with this title: its screen bounds (empty when none). */
juce::Rectangle<int> windowNamed (const juce::String& output, const juce::String& title)
{
    juce::Rectangle<int> found;
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("window\t" + title + "\t"))
        {
            auto f = juce::StringArray::fromTokens (line, "\t", "");
            found = { f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue(), f[5].getIntValue() };
        }
    return found;
}

juce::String point (juce::Rectangle<int> window, juce::Point<int> p)
{
    return juce::String (window.getX() + p.x) + "," + juce::String (window.getY() + p.y);
}

class SampleEditorHost : public WindowTest
{
};

/** The bar's Save button in a sample editor window of the given width (bar centred at the top). */
juce::Point<int> saveButton (int width) { return { ((width - 310) >> 1) + 10 + 277, 35 }; }

/** Note 40 held from 0.25 s to 1.25 s. */
juce::File note40()
{
    const int tick = 960;
    return HostInstall::midiFile ("note40-once.mid", { { tick / 2, 0x90, 40, 100 }, { 5 * tick / 2, 0x80, 40, 0 } });
}

// Pitch filter "E1(40)", select all, 30 typed into a Tune cell: note 40 of
// the same run sounds 30 cents higher than before (at 0.25 s and at 10 s).
TEST_F (SampleEditorHost, ATypedTuneRetunesTheNextNoteOfEveryFilteredSample)
{
    HostInstall::sines();
    const auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };

    // Where the window opens.
    auto first = editor ({ "--click", editorTab, "--pause", "200" });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto window = windowNamed (first.output, "Edit");
    ASSERT_FALSE (window.isEmpty()) << first.output;
    EXPECT_GE (window.getWidth(), 916);

    const double rate = 48000.0;
    const int tick = 960; // per beat, 120 BPM: 1920 ticks a second
    const auto midi = HostInstall::midiFile ("note40.mid", { { tick / 2, 0x90, 40, 100 },
                                                             { 5 * tick / 2, 0x80, 40, 0 },
                                                             { 20 * tick, 0x90, 40, 100 },
                                                             { 22 * tick, 0x80, 40, 0 } });
    const auto out = file ("sample-editor-tune.wav");
    auto r = editor ({ "--audio", "--midi", midi.getFullPathName(), "--out", out.getFullPathName(),
                       // The engine's own output: the amplifier stage and the effects stay out.
                       "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f), "--click", editorTab, "--pause", "200", "--click",
                       point (window, in::pitchFilter), "--pause", "200",
                       // The menu closed, the focused box steps to its next item.
                       "--key", "Escape", "--key", "Down", "--click", point (window, in::selectAll), "--click",
                       point (window, in::firstTuneCell), "--type", "30", "--key", "Return", "--pause", "12000" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto left = leftChannel (out);
    ASSERT_GT (left.size(), (size_t) (11.2 * rate)) << r.output;

    // The Tune cell was clicked (and then typed into) well before the second note.
    const auto cell = framesOf (r.output, "click", 3);
    ASSERT_GT (cell.first, 0) << r.output;
    ASSERT_LT (cell.second, (juce::int64) (8.0 * rate)) << r.output;

    const double before = sineFrequency (left, rate, (size_t) (0.45 * rate), (size_t) (1.2 * rate));
    const double after = sineFrequency (left, rate, (size_t) (10.2 * rate), (size_t) (10.95 * rate));
    ASSERT_GT (before, 0.0) << r.output;
    EXPECT_NEAR (1200.0 * std::log2 (after / before), 30.0, 1.0) << before << " Hz, then " << after << " Hz";
}

// The same edit saved through the tuning bar: the saved state names the
// file, and a render of that state sounds note 40 30 cents higher than a
// render of the state before.
TEST_F (SampleEditorHost, ASavedTuningSoundsInARenderOfTheStateThatNamesIt)
{
    HostInstall::sines();
    const auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };
    const auto before = file ("tuning-before.state"), after = file ("tuning-after.state");
    auto r = editor ({ "--state-out", before.getFullPathName(), "--click", editorTab, "--pause", "300" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto window = windowNamed (r.output, "Edit");
    ASSERT_FALSE (window.isEmpty()) << r.output;

    r = editor ({ "--click", editorTab, "--pause", "300", "--click",
                  point (window, in::pitchFilter), "--pause", "200", "--key", "Escape", "--key", "Down", "--click",
                  point (window, in::selectAll), "--click", point (window, in::firstTuneCell), "--type", "30", "--key", "Return",
                  "--click", point (window, saveButton (window.getWidth())), "--pause", "500",
                  // The chooser (600 x 500, centred): its file name box, the name, Return.
                  "--click", "809,786", "--key", "ctrl+a", "--type", "Plus30", "--key", "Return", "--pause", "500",
                  "--state-out", after.getFullPathName() });
    EXPECT_TRUE (r.output.contains ("window\tSave to\t500\t350\t600\t500\n")) << r.output;
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::File saved;
    for (const auto& entry : juce::RangedDirectoryIterator (TempRoot::get(), true, "Plus30.*", juce::File::findFiles))
        saved = entry.getFile();
    ASSERT_TRUE (saved.existsAsFile()) << r.output;
    EXPECT_EQ (saved.getFileExtension(), ".ORVOBg");
    const auto document = stateDocument (after);
    ASSERT_NE (document, nullptr);
    juce::String named;
    for (auto* e : document->getChildWithTagNameIterator ("Tune-Path"))
        named = e->getStringAttribute ("Value");
    EXPECT_EQ (named, saved.getFullPathName());

    const double rate = 48000.0;
    const auto render = [&] (const juce::File& state, const char* out) {
        const auto wav = file (out);
        auto run = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", wav.getFullPathName(), "--state-in",
                                      state.getFullPathName(), "--midi", note40().getFullPathName(), "--param", paramArg (QNGRow::ampEnabled, 0.0f),
                                      "--param", paramArg (QNGRow::fxBypassed, 0.0f), "--seconds", "1.5" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto left = leftChannel (wav);
        return sineFrequency (left, rate, (size_t) (0.45 * rate), (size_t) (1.2 * rate));
    };
    const double plain = render (before, "tuning-plain.wav"), tuned = render (after, "tuning-tuned.wav");
    ASSERT_GT (plain, 0.0);
    EXPECT_NEAR (1200.0 * std::log2 (tuned / plain), 30.0, 1.0) << plain << " Hz, then " << tuned << " Hz";

    // Tuning files the pool refuses, named by a state: no sample changes,
    // not even the entries before the bad one.
    const auto text = saved.loadFileAsString();
    const auto lastValue = [&text] (const juce::String& attribute, const juce::String& value) {
        const int at = text.lastIndexOf (attribute + "=\"") + attribute.length() + 2;
        return text.substring (0, at) + value + text.substring (text.indexOfChar (at, '"'));
    };
    ASSERT_GT (text.indexOf ("Gain=\""), 0) << text;
    const std::pair<const char*, juce::String> hostile[] = {
        { "not XML", "Tune 30 everywhere, please" },
        { "truncated", text.substring (0, text.length() * 2 / 3) },
        { "gain nan", lastValue ("Gain", "nan") },
        { "tune 1e309", lastValue ("Tune", "1e309") },
    };
    auto plainDocument = stateDocument (before);
    ASSERT_NE (plainDocument, nullptr);
    for (const auto& [name, body] : hostile)
    {
        SCOPED_TRACE (name);
        const auto bad = saved.getSiblingFile (juce::String ("Hostile ") + name + ".ORVOBg");
        ASSERT_TRUE (bad.replaceWithText (body));
        for (auto* e : plainDocument->getChildWithTagNameIterator ("Tune-Path"))
            e->setAttribute ("Value", bad.getFullPathName());
        const auto state = file ("tuning-hostile.state");
        ASSERT_TRUE (writeStateDocument (before, *plainDocument, state));
        EXPECT_NEAR (1200.0 * std::log2 (render (state, "tuning-hostile.wav") / plain), 0.0, 0.3);
    }
}

// The three windows of the settings pages (the settings window, the sample
// editor and the controller window) open while the audio thread plays, and
// the editor closes under them: all three at once, then each alone; then a
// database switch arrives while a Tune drag of every sample holds the
// button down. Every window goes with the editor, and the audio thread plays
// on. Under the address sanitizer leaks are counted.
TEST_F (SampleEditorHost, OpensAndClosesWithTheSettingsAndControllerWindowsWhileTheAudioThreadPlays)
{
    HostInstall::pickupSines (16384);
#if defined(__SANITIZE_ADDRESS__)
    const juce::String asanOptions (std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "");
    setenv ("ASAN_OPTIONS", (asanOptions + ":detect_leaks=1").toRawUTF8(), 1);
#endif
    const auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };

    // Where the sample editor opens (centred, the same each time).
    auto first = editor ({ "--click", editorTab, "--pause", "200" });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto window = windowNamed (first.output, "Edit");
    ASSERT_FALSE (window.isEmpty()) << first.output;

    // The controller window is modal, so it comes last, from the bend range
    // of the settings window's System page (on top of the sample editor).
    const juce::StringArray controllerWindow { "--right-click", "757,545", "--pause", "100" },
        settingsWindow { "--click", "308,24", "--pause", "300" }, sampleEditor { "--click", editorTab, "--pause", "200" };
    const auto neck = HostInstall::hostStateWithChunk ("sample-editor-neck.state", "<QNE_STATE><DBName Value=\"ORVONk\"/></QNE_STATE>");
    const auto bridge = HostInstall::hostStateWithChunk ("sample-editor-bridge.state", "<QNE_STATE><DBName Value=\"ORVOBg\"/></QNE_STATE>");
    const auto out = file ("sample-editor-cycles.wav");
    juce::StringArray actions { "--audio", "--midi", HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(),
                                "--out", out.getFullPathName() };
    // Fifty cycles, the first of every ten with all three windows open.
    constexpr int rounds = 5;
    for (int i = 0; i < rounds; ++i)
    {
        actions.addArray (sampleEditor);
        actions.addArray (settingsWindow);
        actions.addArray (controllerWindow);
        actions.addArray ({ "--cycles", cycles (10) });
    }
    for (const auto* alone : { &sampleEditor, &settingsWindow })
    {
        actions.addArray (*alone);
        actions.addArray ({ "--cycles", "1" });
    }
    // The controller window alone, from the master knob.
    actions.addArray ({ "--right-click", "470,373", "--pause", "100", "--cycles", "1" });
    // Every sample selected, a Tune cell held mid-drag while the state names
    // the other database, and back; the editor closes after each switch.
    const auto cell = point (window, in::firstTuneCell);
    const auto up = point (window, in::firstTuneCell - juce::Point<int> (0, 30));
    for (const auto& state : { neck, bridge })
    {
        actions.addArray (sampleEditor);
        actions.addArray ({ "--click", point (window, in::selectAll), "--drag-hold", cell + "," + up, "--state-in",
                            state.getFullPathName(), "--pause", "500", "--cycles", "1" });
    }
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t"), rounds + 5) << r.output;

    // Each window went as often as it came.
    int settingsShown = 0;
    for (auto& line : juce::StringArray::fromLines (r.output))
        settingsShown += line.startsWith ("window\t") && line.endsWith ("\t490\t298\t620\t605") ? 1 : 0;
    EXPECT_EQ (settingsShown, rounds + 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tCPC\t"), rounds + 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "closed\tCPC\n"), rounds + 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tEdit\t"), rounds + 3) << r.output;
    EXPECT_EQ (occurrences (r.output, "closed\tEdit\n"), rounds + 3) << r.output;

    // The audio thread played through it all.
    const auto left = leftChannel (out);
    EXPECT_GT (left.size(), (size_t) 48000 * 5) << r.output;
    EXPECT_GT (rms (left, 0, (juce::int64) left.size()), 1.0e-3) << r.output;
}

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Rendered offline while the three windows open and the editor closes under
// them, the phrase sounds exactly as a render without any window. The
// effects stay out (their responses arrive from a loading thread at no fixed
// block).
TEST_F (SampleEditorHost, TheWindowsLeaveTheOfflineAudioAsItWas)
{
    HostInstall::pickupSines (16384);
    const auto midi = HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName();
    const juce::StringArray setUp { "--midi", midi, "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    const auto cycled = TempRoot::get().getChildFile ("windows-offline.wav"),
               plain = TempRoot::get().getChildFile ("windows-plain.wav");
    juce::StringArray actions { "--audio", "--offline", "--out", cycled.getFullPathName() };
    actions.addArray (setUp);
    for (int i = 0; i < 2; ++i)
        actions.addArray ({ "--click", editorTab, "--pause", "200", "--click", "308,24", "--pause", "300", "--right-click", "757,545",
                            "--pause", "100", "--cycles", "5" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t5"), 2) << r.output;
    EXPECT_EQ (occurrences (r.output, "closed\tCPC\n"), 2) << r.output;
    const auto b = leftChannel (cycled);
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;

    juce::StringArray render { "render", "--bundle", HostRunner::bundle(), "--out", plain.getFullPathName(), "--seconds",
                               juce::String ((double) b.size() / 48000.0, 6), "--wait", "120" };
    render.addArray (setUp);
    auto rendered = HostRunner::run (render);
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    const auto a = leftChannel (plain);
    ASSERT_EQ (a.size(), b.size());
    EXPECT_GT (rms (a, 0, (juce::int64) a.size()), 1.0e-3);
    EXPECT_EQ (firstDifferingFrame (a, b), a.size()) << "first differing frame";
}
#endif
} // namespace sampleeditorhost
