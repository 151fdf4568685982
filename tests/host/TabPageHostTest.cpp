// The tab page of the plug-in's window, hosted by the command-line host
// through the bundle and driven with real X input as a new user would: a tab
// opened through the file chooser, drawn, played with the host's transport
// and by the page's own Play button, and a damaged file refused.

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "host/ToneTiming.h"
#include "TempRoot.h"
#include "support/CycleCount.h"
#include "unit/TabTestWriters.h"
#include "HostParamArg.h"

#include <cmath>

namespace tabpagehost
{
using namespace editorsession;
using namespace tonetiming;

/** Tone levels are measured over 10 ms. */
constexpr double levelWindow = 0.01;

namespace at
{
const char* const tabTab = "167,24";
const char* const load = "457,558";
const char* const play = "637,558";
const char* const hostPlayback = "817,558";
const char* const fixedByStrum = "1155,558";
const char* const toRiff = "889,558";
const char* const chooserFileBox = "800,786"; // the file name box of the chooser window at (500, 350)
const Area view { 0, 290, 1250, 255 }; // the tab view above the page's control row
const Area fixedButton { 1142, 545, 26, 26 }, strumSlider { 1072, 545, 60, 26 };
const Area hostButton { 804, 545, 26, 26 }, syncButton { 840, 545, 26, 26 };
// The Tab tab of the header: lit while the pointer rests on it after its click
// (as a button is, until the pointer goes to the next click).
const Area tabTabButton { 155, 12, 25, 26 };
} // namespace at

constexpr int pitches[4] = { 64, 67, 71, 76 };

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** A version-5 file at 120 BPM in 4/4: four measures of one whole note each on
    the top string (frets 0, 3, 7, 12), a marker on the first, a bend on the last. */
juce::File writeWholeNotes()
{
    using namespace tabtest;
    FileWriter w (Version::v500);
    SongPlan plan;
    plan.tempo = 120;
    plan.title = "Station Road";
    w.songHead (plan, 4, 1);
    for (int i = 0; i < 4; ++i)
    {
        HeaderPlan h;
        if (i == 0)
        {
            h.numerator = 4;
            h.denominator = 4;
            h.marker = "Intro";
        }
        w.measureHeader (i, h);
    }
    w.wholeNotesOnTopString ({ 0, 3, 7, 12 });
    auto out = file ("station-road.gp5");
    out.replaceWithData (w.data.data(), w.data.size());
    return out;
}

/** The actions that open a tab through the page's Load button: the chooser's
    file box takes a whole path, and Return opens it. */
juce::StringArray chooseTab (const juce::File& tab)
{
    return { "--click", at::load, "--pause", "500", "--click", at::chooserFileBox, "--key", "ctrl+a", "--type",
             tab.getFullPathName(), "--key", "Return", "--pause", "500" };
}

/** A song of one track and one measure in numerator/denominator holding the
    beats, written to a file of the test root. */
juce::File writeOneMeasure (const char* name, const char* title, int numerator, int denominator,
                            const std::vector<tabtest::BeatPlan>& beats)
{
    using namespace tabtest;
    FileWriter w (Version::v500);
    SongPlan plan;
    plan.tempo = 120;
    plan.title = title;
    w.songHead (plan, 1, 1);
    HeaderPlan h;
    h.numerator = numerator;
    h.denominator = denominator;
    w.measureHeader (0, h);
    w.track (0, TrackPlan {});
    w.tracksEnd();
    w.lastMeasure = true;
    w.measure (beats);
    auto out = file (name);
    out.replaceWithData (w.data.data(), w.data.size());
    return out;
}

/** Opens the tab page on a tab and takes a shot of the window. */
juce::Image shotOfTab (const juce::File& tab, const char* shotName)
{
    const auto shot = file (shotName);
    juce::StringArray actions { "--click", at::tabTab, "--pause", "500" };
    actions.addArray (chooseTab (tab));
    actions.addArray ({ "--shot", shot.getFullPathName() });
    auto r = editor (actions);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    return load (shot);
}

/** The frame at which the audio thread took the last "--playing 1". */
double playingFrom (const juce::String& output)
{
    double frame = -1.0;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("transport\t"))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            if (fields.size() >= 4 && fields[2] == "1")
                frame = fields[3].getDoubleValue();
        }
    return frame;
}

class TabPageHost : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        HostInstall::sines();
    }
};

// One window with the audio running: the tab opened through the chooser,
// its picture, the host's transport playing it, then a damaged file refused.
TEST_F (TabPageHost, OpensATabFollowsTheHostAndRefusesADamagedFile)
{
    const auto tab = writeWholeNotes();
    const auto damaged = file ("damaged.gp5");
    {
        juce::MemoryBlock bytes;
        tab.loadFileAsData (bytes);
        damaged.replaceWithData (bytes.getData(), bytes.getSize() / 3);
    }
    const auto wav = file ("tab-page.wav"), shot = file ("tab-page.png"), chooser = file ("tab-chooser.png"),
               alert = file ("tab-alert.png"), loaded = file ("tab-loaded.state"), after = file ("tab-after.state"),
               riffShot = file ("tab-to-riff.png"), converted = file ("tab-to-riff.state");
    juce::StringArray actions { "--audio", "--tempo", "120", "--out", wav.getFullPathName(), "--click", at::tabTab, "--pause", "500" };
    actions.addArray (chooseTab (tab));
    actions.addArray ({ "--shot", shot.getFullPathName(), "--state-out", loaded.getFullPathName(), "--click", at::hostPlayback,
                        "--playing", "1", "--pause", "8600", "--playing", "0", "--pause", "300" });
    actions.addArray (chooseTab (damaged));
    actions.addArray ({ "--shot-screen", alert.getFullPathName(), "--key", "Return", "--state-out", after.getFullPathName() });
    // Host playback off, then the page's own Play button.
    actions.addArray ({ "--click", at::hostPlayback, "--pause", "300", "--click", at::play, "--pause", "1500" });
    // Stopped again, the measure it stands at becomes the riff, on the riff page.
    actions.addArray ({ "--click", at::play, "--pause", "300", "--click", at::toRiff, "--pause", "500", "--shot",
                        riffShot.getFullPathName(), "--state-out", converted.getFullPathName() });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The page shows the song: the view holds the staff, numbers and marks.
    const auto picture = load (shot);
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (colours (picture, at::view), 20);
    EXPECT_EQ (stateDocument (loaded)->getChildByName ("Tab-Path")->getStringAttribute ("Value"), tab.getFullPathName());

    // Played in time with the host from the frame its transport started.
    const auto x = leftChannel (wav);
    const double start = playingFrom (r.output) / 48000.0;
    ASSERT_GT (start, 0.0) << r.output;
    for (int k = 0; k < 4; ++k)
    {
        const double t = start + 2.0 * k;
        const double f = measuredFrequency (x, t + 0.3, t + 0.8);
        EXPECT_NEAR (1200.0 * std::log2 (f / frequencyOf (pitches[k])), 0.0, 20.0) << "measure " << k;
        // Within 5 ms, the bound included (onsets are found on a half-millisecond grid).
        EXPECT_NEAR (toneOnset (x, frequencyOf (pitches[k]), t, levelWindow), t, 0.005 + 1e-9) << "measure " << k;
    }

    // The damaged file: an alert with the reason, the song and its path kept.
    EXPECT_TRUE (r.output.contains ("window\tOpen Tab Failed")) << r.output;
    EXPECT_EQ (stateDocument (after)->getChildByName ("Tab-Path")->getStringAttribute ("Value"), tab.getFullPathName());

    // Play alone sounds the tab within a beat of its click (the eighth click).
    const double playClick = (double) framesOf (r.output, "click", 7).second / 48000.0;
    ASSERT_GT (playClick, start);
    double loudest = 0.0;
    for (int p : pitches)
        for (double t = playClick + 0.05; t < playClick + 0.6; t += 0.01)
            loudest = std::max (loudest, toneLevel (x, frequencyOf (p), t, levelWindow));
    EXPECT_GT (loudest, 0.01);
    double before = 0.0;
    for (int p : pitches)
        before = std::max (before, toneLevel (x, frequencyOf (p), playClick - 0.05, levelWindow));
    EXPECT_LT (before, 0.01) << "silent before Play";

    // To riff: the whole note of the measure fills the riff's sixteen steps on
    // the top string, and the riff page replaced the tab page.
    const auto document = stateDocument (converted);
    ASSERT_NE (document, nullptr);
    const auto* riff = document->getChildByName ("Riff");
    ASSERT_NE (riff, nullptr);
    const auto* top = riff->getChildByName ("String");
    ASSERT_NE (top, nullptr);
    EXPECT_EQ (top->getIntAttribute ("ID"), 1);
    EXPECT_EQ (top->getNextElementWithTagName ("String"), nullptr);
    ASSERT_EQ (top->getNumChildElements(), 1);
    const auto* note = top->getFirstChildElement();
    EXPECT_EQ (note->getIntAttribute ("Begin"), 1);
    EXPECT_EQ (note->getIntAttribute ("End"), 16);
    EXPECT_TRUE (juce::Array<int> ({ 0, 3, 7, 12 }).contains (note->getIntAttribute ("Fret")));
    const auto riffPicture = load (riffShot);
    ASSERT_TRUE (riffPicture.isValid());
    EXPECT_GT (differingPixels (picture, riffPicture, at::view), at::view.getWidth() * at::view.getHeight() / 10);
}
// Switches change only themselves and what they govern: Fixed by strum its
// row and the strum slider's text ("--"), Host playback its row and the
// Tempo sync button (greyed).
TEST_F (TabPageHost, SwitchesChangeOnlyWhatTheyGovern)
{
    const auto before = file ("tab-switch-0.png"), fixed = file ("tab-switch-1.png"), host = file ("tab-switch-2.png");
    const auto s0 = file ("tab-switch-0.state"), s1 = file ("tab-switch-1.state");
    auto r = editor ({ "--click", at::tabTab, "--pause", "1500", "--shot", before.getFullPathName(), "--state-out", s0.getFullPathName(),
                       "--click", at::fixedByStrum, "--shot", fixed.getFullPathName(), "--state-out", s1.getFullPathName(), "--click",
                       at::hostPlayback, "--shot", host.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto a = load (before), b = load (fixed), c = load (host);
    ASSERT_TRUE (a.isValid() && b.isValid() && c.isValid());
    const auto first = differingOutside (a, b, { at::fixedButton, at::strumSlider, at::tabTabButton });
    EXPECT_EQ (first.pixels, 0) << first.box.toString();
    EXPECT_GT (differingPixels (a, b, at::strumSlider), 0);
    // (The pointer leaves the Fixed button, lit while it rested there.)
    const auto second = differingOutside (b, c, { at::hostButton, at::syncButton, at::fixedButton });
    EXPECT_EQ (second.pixels, 0) << second.box.toString();
    EXPECT_GT (differingPixels (b, c, at::syncButton), 0);

    // One stored row changed: Fixed by strum.
    auto d0 = stateDocument (s0), d1 = stateDocument (s1);
    ASSERT_TRUE (d0 != nullptr && d1 != nullptr);
    juce::StringArray changed;
    for (auto* e : d1->getChildWithTagNameIterator ("Parameter"))
        if (storedText (s0, e->getStringAttribute ("Name")) != e->getStringAttribute ("Value"))
            changed.add (e->getStringAttribute ("Name"));
    EXPECT_EQ (changed, juce::StringArray ("T-Fixed by Strum"));
}
// The window opened and closed on the tab page while the host's transport
// plays a tab and the view follows it. With the sanitizers: fifty times, the
// tab opened through the chooser while the audio runs, and the session ends
// cleanly. Without them, rendered offline with the tab in the state from the
// first block: the session sounds as a render without any window.
TEST_F (TabPageHost, OpensAndClosesOnThePlayingTabPage)
{
    const auto tab = writeWholeNotes();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const auto wav = file ("tab-cycles.wav");
    juce::StringArray actions { "--audio", "--tempo", "120", "--out", wav.getFullPathName(), "--click", at::tabTab, "--pause", "500" };
    actions.addArray (chooseTab (tab));
    actions.addArray ({ "--click", at::hostPlayback, "--playing", "1", "--pause", "300", "--cycles", cycles (50), "--pause", "500" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "cycled"), cycles (50));
#else
    // The tab and Host playback from the state; the effects stay out (their
    // responses arrive from a loading thread at no fixed block).
    juce::XmlElement document ("QNE_STATE");
    auto* hostPlayback = document.createNewChildElement ("Parameter");
    hostPlayback->setAttribute ("Name", "T-Playback Toggle");
    hostPlayback->setAttribute ("Value", "1");
    document.createNewChildElement ("Tab-Path")->setAttribute ("Value", tab.getFullPathName());
    const auto state = HostInstall::hostStateWithChunk (
        "tab-cycles.state", document.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()).toStdString());
    const juce::StringArray setUp { "--tempo", "120", "--playing", "1", "--state-in", state.getFullPathName(), "--param", paramArg (QNGRow::fxBypassed, 0.0f) };
    const auto cycled = file ("tab-cycles-offline.wav"), plain = file ("tab-cycles-plain.wav");
    juce::StringArray actions { "--audio", "--offline", "--out", cycled.getFullPathName() };
    actions.addArray (setUp);
    actions.addArray ({ "--click", at::tabTab, "--pause", "500", "--cycles", "10", "--pause", "1500", "--cycles", "10", "--pause", "500" });
    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (occurrences (r.output, "cycled\t10"), 2);
    const auto b = leftChannel (cycled);
    ASSERT_GT (b.size(), (size_t) 3 * 48000) << r.output;
    juce::StringArray render { "render", "--bundle", HostRunner::bundle(), "--out", plain.getFullPathName(), "--seconds",
                               juce::String ((double) b.size() / 48000.0, 6), "--wait", "120" };
    render.addArray (setUp); // the render command takes the same options
    auto rendered = HostRunner::run (render);
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    const auto a = leftChannel (plain);
    ASSERT_EQ (a.size(), b.size());
    // The render plays the tab: its first measure's pitch sounds.
    EXPECT_GT (toneLevel (a, frequencyOf (pitches[0]), 1.0, levelWindow), 0.01);
    EXPECT_EQ (firstDifferingFrame (a, b), a.size()) << "first differing frame";
#endif
}

// Tremolo-picked notes keep their fret numbers: the bars go on the stem below
// the number, so a picked note's number looks as a plain one's does.
TEST_F (TabPageHost, TremoloBarsLeaveTheFretNumbersClear)
{
    using namespace tabtest;
    // Quarter notes at fret 12 on the lowest string: picked in 32nds, plain,
    // picked in 16ths, plain.
    auto quarter = [] (int picking) {
        BeatPlan b;
        b.notes = { fretOn (5, 12) };
        if (picking > 0)
            b.notes[0].effects = { 0x00, 0x04, (uint8_t) picking };
        return b;
    };
    const auto picture = shotOfTab (writeOneMeasure ("picked.gp5", "Picked", 4, 4, { quarter (3), quarter (0), quarter (2), quarter (0) }),
                                    "picked.png");
    ASSERT_TRUE (picture.isValid());

    // The staff's lowest string lies at window row 467, the stems reach down to
    // row 494: they are found in the row above their ends.
    constexpr int lowestString = 467, stemRow = 493;
    std::vector<int> stems;
    for (int x = 100; x < 1140; ++x)
        if (picture.getPixelAt (x, stemRow).getBrightness() < 0.4f && (stems.empty() || x > stems.back() + 2))
            stems.push_back (x);
    ASSERT_EQ (stems.size(), 4u) << "stems";
    // The third beat (picked in 16ths) against the fourth (plain): the same
    // number, and below it bars only on the picked one's stem.
    auto differing = [&] (int top, int height) {
        int n = 0;
        for (int y = top; y < top + height; ++y)
            for (int dx = -10; dx <= 10; ++dx)
                n += picture.getPixelAt (stems[2] + dx, y) != picture.getPixelAt (stems[3] + dx, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ (differing (lowestString - 7, 14), 0) << "the bars cross the fret number";
    EXPECT_GT (differing (lowestString + 8, 18), 20) << "no bars on the stem";
}

// A bar of 1/4 shows its one as a one (with its flag), not as the upper half
// of a tall four: the one's ink spreads left of its upright.
TEST_F (TabPageHost, AOneFourBarShowsItsOne)
{
    using namespace tabtest;
    BeatPlan quarter;
    quarter.notes = { fretOn (0, 5) };
    const auto picture = shotOfTab (writeOneMeasure ("one-four.gp5", "One", 1, 4, { quarter }), "one-four.png");
    ASSERT_TRUE (picture.isValid());

    // The signature stands at the start of the staff (window rows 405 to 460):
    // the one's upright is the column with the most ink, its top the first
    // inked row there.
    auto ink = [&] (int x, int y) { return picture.getPixelAt (x, y).getBrightness() < 0.4f; };
    int upright = -1, most = 0;
    for (int x = 100; x < 138; ++x)
    {
        int n = 0;
        for (int y = 405; y < 460; ++y)
            n += ink (x, y) ? 1 : 0;
        if (n > most)
            most = n, upright = x;
    }
    ASSERT_GT (most, 20) << "no time signature";
    int top = 405;
    while (top < 460 && ! ink (upright, top))
        ++top;
    int flag = 0;
    for (int y = top; y < top + 9; ++y)
        for (int x = upright - 10; x < upright - 1; ++x)
            flag += ink (x, y) ? 1 : 0;
    EXPECT_GT (flag, 6) << "the one has no flag";
}

// The transport's buttons each show their own picture: with a song loaded
// (every button enabled) Play and Next measure differ, and the drag-to-host
// button carries a picture, not a bare key.
TEST_F (TabPageHost, PlayNextAndDragShowTheirOwnPictures)
{
    const auto picture = shotOfTab (writeWholeNotes(), "tab-buttons.png");
    ASSERT_TRUE (picture.isValid());
    const Area play { 624, 545, 26, 26 }, next { 660, 545, 26, 26 }, drag { 407, 545, 26, 26 };
    // The glyphs are ivory on a dark key: compare where each button is bright.
    auto bright = [&picture] (Area a, int x, int y) { return picture.getPixelAt (a.getX() + x, a.getY() + y).getBrightness() > 0.55f; };
    int differing = 0, dragGlyph = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
        {
            differing += bright (play, x, y) != bright (next, x, y) ? 1 : 0;
            dragGlyph += bright (drag, x, y) ? 1 : 0;
        }
    EXPECT_GT (differing, 30) << "Play and Next measure show the same triangle";
    EXPECT_GT (dragGlyph, 20) << "the drag button is a bare key";
}
} // namespace tabpagehost
