// The effects page through the real bundle, in the command-line host on a
// display of the test's own: the equaliser and compressor pages a new
// instance opens, each gesture changing only its controls and what they
// drive, the same pictures in software, the live displays moving only inside
// their areas, what a band drag does to the sound, the delay's tap drag, the
// reverb's room buttons and a reverb preset bringing the user's response,
// and the window opened and closed on the page while the audio thread plays.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "QNProperty.h"
#include "support/CycleCount.h"
#include "TempRoot.h"
#include "HostParamArg.h"

#include <juce_dsp/juce_dsp.h>

namespace fxpagehost
{
using editorsession::Area;

/** A page area in window pixels (the page lies at (1, 291) in the window). */
Area page (int x, int y, int w, int h) { return { x + 1, y + 291, w, h }; }

namespace at
{
const Area fxTab { 248, 11, 27, 27 }, fretboard { 233, 147, 824, 135 };
const Area pageSwitch = page (84, 159, 26, 26);
const Area eqPanel = page (120, 39, 1020, 205), bandRow = page (442, 250, 360, 26);
const Area spectrum = page (129, 48, 1002, 188), eqMeter = page (1211, 43, 35, 201);
const Area compPanel = page (120, 39, 858, 204), compRow = page (518, 250, 312, 26);
// Levels above 0 dB are drawn above the wave area (a tenth of its height for
// 6 dB), and the newest point on its right edge (page x 978).
const Area wave = page (316, 20, 664, 216), compMeters = page (1119, 43, 127, 201);
const Area pageArea { 0, 290, 1250, 290 };
const Area tapPanel = page (400, 24, 420, 219), tapRow = page (295, 250, 624, 26);
const Area roomButtons = page (184, 72, 140, 140), irPicture = page (368, 42, 479, 180), typeLabel = page (350, 250, 80, 26);
// Each effect page's preset bar (241 x 27 at page (10, 258)) and its Next button.
const Area fxPresetBar = page (10, 258, 241, 27);
const juce::String reverbNext ("206,562");
} // namespace at

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** Strummed chords, eight a second for the given number of seconds. */
juce::File strums (double seconds) { return HostInstall::strummedChords ("fx-strums.mid", seconds); }

/** The left channel of 2 s of the MIDI file played from a saved state, the
    amplifier stage out (an empty vector when the render failed). */
std::vector<float> renderState (const juce::File& midi, const juce::File& state)
{
    const auto out = file (state.getFileNameWithoutExtension() + ".wav");
    auto rendered = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                                       out.getFullPathName(), "--state-in", state.getFullPathName(), "--seconds", "2.0",
                                       "--wait", "120", "--param", paramArg (QNGRow::ampEnabled, 0.0f) });
    EXPECT_EQ (rendered.exitCode, 0) << rendered.output;
    return editorsession::leftChannel (out);
}

/** Where two renders of the same notes start: the note in the first, and what
    the second adds (their difference), in frames; -1 where nothing sounds. */
struct Onsets
{
    double note = -1.0, difference = -1.0;
};

Onsets onsets (const std::vector<float>& x, const std::vector<float>& y)
{
    auto firstAbove = [] (const std::vector<float>& v, float level) {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs (v[i]) > level)
                return (double) i;
        return -1.0;
    };
    std::vector<float> added (std::min (x.size(), y.size()));
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = y[i] - x[i];
    return { firstAbove (x, 1e-4f), firstAbove (added, 1e-5f) };
}

/** The dry render x and the render with the echo y: the echo adds its first
    sound a quarter second (250 ms at 48 kHz) after the note. */
void expectEchoAQuarterSecondAfterTheNote (const std::vector<float>& x, const std::vector<float>& y, size_t minFrames)
{
    ASSERT_EQ (x.size(), y.size());
    ASSERT_GE (x.size(), minFrames);
    const auto starts = onsets (x, y);
    ASSERT_GE (starts.note, 0.0);
    ASSERT_GE (starts.difference, 0.0);
    EXPECT_NEAR ((starts.difference - starts.note) / 48.0, 250.0, 1.0) << "ms after the note; the note at " << starts.note / 48.0 << " ms";
}

constexpr auto count = editorsession::lines;

/** The page pixels of two pictures whose colours differ by more than tolerance in a channel. */
int differingBeyond (const juce::Image& a, const juce::Image& b, Area area, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                         || std::abs (p.getBlue() - q.getBlue()) > tolerance
                     ? 1
                     : 0;
        }
    return n;
}

using EffectsPageHost = editorsession::GuitarWindowTest;

// A new instance opens the effects page on the equaliser; the page switch,
// a band drag and the compressor's two points each change their controls and
// what they drive; the states before and after a band drag sound 7.6 dB
// louder at the band's centre and the same far from it.
TEST_F (EffectsPageHost, GesturesChangeTheirControlsAndTheBandDragShapesTheSound)
{
    const juce::File shots[] = { file ("fx-eq.png"), file ("fx-eq-on.png"), file ("fx-eq-drag.png"), file ("fx-comp.png"),
                                 file ("fx-comp-drag.png") };
    const auto before = file ("fx-before.state"), after = file ("fx-after.state"), comp = file ("fx-comp.state");
    using editorsession::editor;
    // The first shot waits for the context's second frame. The first still
    // shows the page as painted before the context existed; the second
    // follows the repaint the frame asks for once the context is made, and
    // its picture differs a little all over from that one (a software
    // renderer brings both late on a loaded machine).
    auto r = editor ({ "--click", "261,24", "--wait-gl", "2", "--shot", shots[0].getFullPathName(),
                       "--click", "98,463", "--state-out", before.getFullPathName(), "--shot", shots[1].getFullPathName(),
                       "--drag", "698,433,698,393", "--state-out", after.getFullPathName(), "--shot", shots[2].getFullPathName(),
                       "--click", "30,364", "--pause", "600", "--shot", shots[3].getFullPathName(),
                       "--drag", "316,366,316,376", "--drag", "260,394,260,376", "--state-out", comp.getFullPathName(),
                       "--shot", shots[4].getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "no-gl\t"), 0) << r.output;

    EXPECT_EQ (count (r.output, "param\t73\t1.0000"), 1) << r.output;
    for (int row : { 99, 83, 91 })
    {
        EXPECT_EQ (count (r.output, "gesture\tbegin\t" + juce::String (row)), 1) << row;
        EXPECT_EQ (count (r.output, "gesture\tend\t" + juce::String (row)), 1) << row;
    }
    EXPECT_NEAR (editorsession::storedRow (after, "FX-EQ-Freq1"), 1007.7, 0.5);
    EXPECT_NEAR (editorsession::storedRow (after, "FX-EQ-Gain1"), 7.60, 0.01);
    EXPECT_NEAR (editorsession::storedRow (after, "FX-EQ-Q1"), 1.0, 1e-6);
    EXPECT_NEAR (editorsession::storedRow (comp, "FX-Comp-Ratio"), 3.00, 0.01);
    EXPECT_NEAR (editorsession::storedRow (comp, "FX-Comp-Thres"), -12.0, 0.05);

    juce::Image images[5];
    for (int i = 0; i < 5; ++i)
    {
        images[i] = editorsession::load (shots[i]);
        ASSERT_TRUE (images[i].isValid()) << shots[i].getFullPathName();
    }
    using editorsession::differingOutside;
    editorsession::Outside o;
    EXPECT_GT (editorsession::differingPixels (images[0], images[1], at::pageSwitch), 0);
    // The FX tab was the click before the first shot: its lit look under the
    // pointer may be drawn in one shot and gone in the next.
    EXPECT_EQ ((o = differingOutside (images[0], images[1], { at::pageSwitch, at::fxTab })).pixels, 0) << o.box.toString();
    EXPECT_GT (editorsession::differingPixels (images[1], images[2], at::eqPanel), 0);
    EXPECT_GT (editorsession::differingPixels (images[1], images[2], at::bandRow), 0);
    // The switch was the click before: its lit look under the pointer may
    // still be drawn in one shot and gone once the drag has moved the pointer.
    EXPECT_EQ ((o = differingOutside (images[1], images[2], { at::eqPanel, at::bandRow, at::pageSwitch })).pixels, 0)
        << o.box.toString();
    EXPECT_GT (editorsession::differingPixels (images[3], images[4], at::compRow), 0);
    EXPECT_EQ ((o = differingOutside (images[3], images[4], { at::compPanel, at::compRow })).pixels, 0) << o.box.toString();

    // The same pages painted in software.
    HostInstall::strumGuitar();
    QNProperty::setKey ("info", "ORVO", "GLEnabled", "FALSE");
    const juce::File soft[] = { file ("fx-eq-soft.png"), file ("fx-comp-soft.png") };
    r = editor ({ "--click", "261,24", "--pause", "600", "--shot", soft[0].getFullPathName(), "--click", "30,364",
                  "--pause", "600", "--shot", soft[1].getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_LT (differingBeyond (images[0], editorsession::load (soft[0]), at::pageArea, 24), 200) << "equaliser";
    EXPECT_LT (differingBeyond (images[3], editorsession::load (soft[1]), at::pageArea, 24), 200) << "compressor";
    HostInstall::strumGuitar();

    // The sound of the two equaliser states: their ratio is the band's response.
    const auto midi = strums (3.0);
    auto spectrumOf = [&] (const juce::File& state) {
        const auto out = file ("fx-" + state.getFileNameWithoutExtension() + ".wav");
        // Offline, both renders play the same notes through the same rack but
        // for the band. The amplifier stage stays out: its cabinet would take
        // away the highs where the band's response is measured.
        auto rendered = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                                           out.getFullPathName(), "--state-in", state.getFullPathName(), "--seconds", "3.5",
                                           "--wait", "120", "--param", paramArg (QNGRow::ampEnabled, 0.0f) });
        EXPECT_EQ (rendered.exitCode, 0) << rendered.output;
        const auto x = editorsession::leftChannel (out);
        constexpr int order = 13, size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<double> power (size / 2 + 1, 0.0);
        std::vector<float> frame (2 * size);
        for (size_t start = 0; start + size <= x.size(); start += size / 2)
        {
            std::copy (x.begin() + (long) start, x.begin() + (long) start + size, frame.begin());
            std::fill (frame.begin() + size, frame.end(), 0.0f);
            window.multiplyWithWindowingTable (frame.data(), size);
            fft.performFrequencyOnlyForwardTransform (frame.data());
            for (int k = 0; k <= size / 2; ++k)
                power[(size_t) k] += (double) frame[(size_t) k] * frame[(size_t) k];
        }
        return power;
    };
    const auto flat = spectrumOf (before), shaped = spectrumOf (after);
    ASSERT_EQ (flat.size(), shaped.size());
    auto ratioDb = [&] (double hz) {
        const auto k = (size_t) std::lround (hz * 8192.0 / 48000.0);
        return 10.0 * std::log10 (shaped[k] / flat[k]);
    };
    EXPECT_NEAR (ratioDb (1008.0), 7.6, 0.5);
    EXPECT_NEAR (ratioDb (100.0), 0.0, 0.5);
    EXPECT_NEAR (ratioDb (10000.0), 0.0, 0.5);
}

// The echo page: its switch, then the first tap dragged from ring 4 onto
// ring 2 straight above the centre; only the tap panel and the tap row
// change, and the state renders the tap's echo 250 ms after an isolated note
// at 120 BPM.
TEST_F (EffectsPageHost, DelayTapDragMovesItsEcho)
{
    const juce::File shots[] = { file ("delay-on.png"), file ("delay-drag.png") };
    const auto before = file ("delay-before.state"), after = file ("delay-after.state");
    using editorsession::editor;
    // The delay page's fans come from the OpenGL context, which a software
    // renderer brings late on a loaded machine: both shots are taken once it
    // has drawn.
    auto r = editor ({ "--click", "261,24", "--wait-gl", "2", "--click", "30,454", "--click", "98,463",
                       "--state-out", before.getFullPathName(), "--shot", shots[0].getFullPathName(),
                       "--drag", "580,430,610,474", "--state-out", after.getFullPathName(), "--shot", shots[1].getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "no-gl\t"), 0) << r.output;
    EXPECT_EQ (count (r.output, "param\t131\t1.0000"), 1) << r.output;
    // The tap times are no host parameters: the pan carries the drag's gesture.
    EXPECT_EQ (count (r.output, "gesture\tbegin\t159"), 1) << r.output;
    EXPECT_EQ (count (r.output, "gesture\tend\t159"), 1) << r.output;
    EXPECT_EQ (count (r.output, "gesture\tbegin\t158"), 0) << r.output;
    EXPECT_EQ (editorsession::storedRow (after, "FX-Delay-Time1"), 2.0);
    EXPECT_EQ (editorsession::storedRow (after, "FX-Delay-Pan1"), 0.0);
    EXPECT_EQ (editorsession::storedRow (before, "FX-Delay-Time1"), 4.0);

    const auto a = editorsession::load (shots[0]), b = editorsession::load (shots[1]);
    ASSERT_TRUE (a.isValid() && b.isValid());
    EXPECT_GT (editorsession::differingPixels (a, b, at::tapPanel), 0);
    editorsession::Outside o;
    // The page switch was clicked before the first shot: the pointer rests on
    // it there (its lit look, drawn or not yet) and has left it after the drag.
    EXPECT_EQ ((o = editorsession::differingOutside (a, b, { at::tapPanel, at::tapRow, at::pageSwitch })).pixels, 0)
        << o.box.toString();

    // One strum; both states play it the same, so their difference starts
    // where the moved echo does. The amplifier stage stays out.
    const auto midi = strums (0.125);
    expectEchoAQuarterSecondAfterTheNote (renderState (midi, before), renderState (midi, after), 96000);
}

// The reverb page's four room buttons: each click sets the type (no host
// parameter: read from the saved states) and changes only the buttons, the
// type's name and the picture; the states' tails lengthen from the room to
// the large hall.
TEST_F (EffectsPageHost, RoomButtonsChooseTheResponseAndItsPicture)
{
    using editorsession::editor;
    juce::StringArray args { "--click", "261,24", "--wait-gl", "2", "--click", "30,500", "--pause", "600" };
    const int xs[] = { 215, 295, 215, 295 }, ys[] = { 393, 393, 473, 473 };
    std::vector<juce::File> states, shots;
    for (int t = 0; t < 4; ++t)
    {
        states.push_back (file ("reverb-" + juce::String (t) + ".state"));
        shots.push_back (file ("reverb-" + juce::String (t) + ".png"));
        for (const auto& a : { juce::String ("--click"), juce::String (xs[t]) + "," + juce::String (ys[t]), juce::String ("--pause"),
                               juce::String ("600"), juce::String ("--state-out"), states.back().getFullPathName(),
                               juce::String ("--shot"), shots.back().getFullPathName() })
            args.add (a);
    }
    auto r = editor (args);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "no-gl\t"), 0) << r.output;
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (editorsession::storedRow (states[(size_t) t], "FX-Reverb-IRType"), (double) t) << t;
    for (int t = 1; t < 4; ++t)
    {
        const auto a = editorsession::load (shots[(size_t) t - 1]), b = editorsession::load (shots[(size_t) t]);
        ASSERT_TRUE (a.isValid() && b.isValid());
        EXPECT_GT (editorsession::differingPixels (a, b, at::roomButtons), 0) << t;
        editorsession::Outside o;
        EXPECT_EQ ((o = editorsession::differingOutside (a, b, { at::roomButtons, at::irPicture, at::typeLabel })).pixels, 0)
            << t << " " << o.box.toString();
    }

    // The tail after one strum: the energy of the last second grows with the room.
    const auto midi = strums (0.125);
    std::vector<double> tails;
    for (const auto& state : states)
    {
        const auto out = file (state.getFileNameWithoutExtension() + ".wav");
        auto rendered = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                                           out.getFullPathName(), "--state-in", state.getFullPathName(), "--seconds", "4.0",
                                           "--wait", "120", "--param", paramArg (QNGRow::ampEnabled, 0.0f) });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
        const auto x = editorsession::leftChannel (out);
        double energy = 0.0;
        for (size_t i = x.size() - 48000; i < x.size(); ++i)
            energy += (double) x[i] * x[i];
        tails.push_back (energy);
    }
    EXPECT_LT (tails[0], tails[3]) << "room against large hall";
    EXPECT_LT (tails[1], tails[3]) << "small hall against large hall";
}

// A reverb preset that names a response of the user's own (one impulse at
// 250 ms), loaded by the reverb page's Next: the response is read off the
// message thread, then the type is 4, shown as "3rd Party" with its picture
// and no room button lit (only the buttons, name, picture and the bar's name
// change), the saved state keeps the file, and it renders the strum again
// 250 ms after itself, where the same state with the reverb off does not.
// The next preset names a text file: a warning, and nothing changes.
TEST_F (EffectsPageHost, AReverbPresetBringsTheUsersResponse)
{
    const auto response = file ("quarter-second.wav");
    {
        response.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (response), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (1, 24000);
        b.clear();
        b.setSample (0, 12000, 1.0f);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples()));
    }
    const auto folder = juce::File (std::getenv ("NORVIK_APPS_DIR")).getChildFile ("Norvik/FX/Reverb");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    juce::XmlElement preset ("Reverb");
    const std::pair<const char*, double> rows[] = { { "FX-Reverb-Toggle", 1 },          { "FX-Reverb-BassGainEnabled", 0 },
                                                    { "FX-Reverb-TrebleGainEnabled", 0 }, { "FX-Reverb-IRType", 4 },
                                                    { "FX-Reverb-Size", 100 },           { "FX-Reverb-PreDelay", 0 } };
    for (auto [name, value] : rows)
    {
        auto* e = preset.createNewChildElement ("Parameter");
        e->setAttribute ("Name", name);
        e->setAttribute ("Value", value);
    }
    preset.createNewChildElement ("third_IR")->setAttribute ("path", response.getFullPathName());
    ASSERT_TRUE (preset.writeTo (folder.getChildFile ("Mine.fxreverbstate")));
    // The next preset names a text file called .wav: refused with a warning.
    const auto text = file ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not a wave"));
    preset.getChildByName ("third_IR")->setAttribute ("path", text.getFullPathName());
    ASSERT_TRUE (preset.writeTo (folder.getChildFile ("Zed.fxreverbstate")));

    const auto before = file ("user-ir-before.png"), after = file ("user-ir-after.png"), refused = file ("user-ir-refused.png");
    const auto loaded = file ("user-ir.state"), dry = file ("user-ir-dry.state"), kept = file ("user-ir-kept.state");
    auto r = editorsession::editor ({ "--click", "261,24", "--wait-gl", "2", "--click", "30,500", "--pause", "600", "--shot",
                                      before.getFullPathName(), "--click", at::reverbNext, "--pause", "800", "--shot",
                                      after.getFullPathName(), "--state-out", loaded.getFullPathName(), "--click",
                                      at::reverbNext, "--pause", "800", "--shot", refused.getFullPathName(), "--state-out",
                                      kept.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "no-gl\t"), 0) << r.output;
    EXPECT_EQ (editorsession::storedRow (loaded, "FX-Reverb-IRType"), 4.0);
    auto document = editorsession::stateDocument (loaded);
    ASSERT_NE (document, nullptr);
    ASSERT_NE (document->getChildByName ("third_IR"), nullptr);
    EXPECT_EQ (document->getChildByName ("third_IR")->getStringAttribute ("path"), response.getFullPathName());
    // The refused preset: one warning; the response, its name and picture stay.
    EXPECT_EQ (editorsession::occurrences (r.output, "window\tWarning\t"), 1) << r.output;
    auto keptDocument = editorsession::stateDocument (kept);
    ASSERT_NE (keptDocument, nullptr);
    ASSERT_NE (keptDocument->getChildByName ("third_IR"), nullptr);
    EXPECT_EQ (keptDocument->getChildByName ("third_IR")->getStringAttribute ("path"), response.getFullPathName());
    EXPECT_EQ (editorsession::storedRow (kept, "FX-Reverb-IRType"), 4.0);
    {
        const auto a = editorsession::load (after), b = editorsession::load (refused);
        ASSERT_TRUE (a.isValid() && b.isValid());
        for (const auto& area : { at::roomButtons, at::irPicture, at::typeLabel })
            EXPECT_EQ (editorsession::differingPixels (a, b, area), 0) << area.toString();
    }

    const auto a = editorsession::load (before), b = editorsession::load (after);
    ASSERT_TRUE (a.isValid() && b.isValid());
    EXPECT_GT (editorsession::differingPixels (a, b, at::typeLabel), 0) << "the name did not change";
    EXPECT_GT (editorsession::differingPixels (a, b, at::irPicture), 0) << "the picture did not change";
    editorsession::Outside o;
    EXPECT_EQ ((o = editorsession::differingOutside (a, b, { at::roomButtons, at::irPicture, at::typeLabel, at::fxPresetBar })).pixels, 0)
        << o.box.toString();

    // The same state with the reverb off: the difference is the reverb's
    // output alone, the strum again 250 ms later.
    for (auto* e : document->getChildWithTagNameIterator ("Parameter"))
        if (e->getStringAttribute ("Name") == "FX-Reverb-Toggle")
            e->setAttribute ("Value", 0.0);
    ASSERT_TRUE (editorsession::writeStateDocument (loaded, *document, dry));
    // One strum a second in: the reverb's engine has long taken the state's
    // response by then (it fades over from the one it started with).
    std::vector<std::array<int, 4>> events;
    const int keys[] = { 40, 47, 52, 56, 59, 64 };
    for (int s = 0; s < 6; ++s)
        events.push_back ({ 1920 + s * 8, 0x90, keys[s], 100 });
    for (int s = 0; s < 6; ++s)
        events.push_back ({ 1920 + 220, 0x80, keys[s], 0 });
    const auto midi = HostInstall::midiFile ("user-ir-strum.mid", events);
    expectEchoAQuarterSecondAfterTheNote (renderState (midi, dry), renderState (midi, loaded), 48000);
}

// Playing with the compressor and the equaliser on: two pictures of each page
// a frame apart differ, and only inside the live displays.
TEST_F (EffectsPageHost, LiveDisplaysMoveOnlyInsideTheirAreas)
{
    const juce::File shots[] = { file ("fx-live-eq1.png"), file ("fx-live-eq2.png"), file ("fx-live-comp1.png"),
                                 file ("fx-live-comp2.png") };
    // Grabbed at once: a live display never settles. Each grab waits for the
    // display's next frame instead of a fixed time (a software renderer
    // draws them late on a loaded machine). The first waits for the
    // context's OpenGL picture (its second frame, as in the gesture test),
    // then for a live one; the page comes without its slide, whose steps
    // would count too.
    QNProperty::setKey ("info", "ORVO", "AnimationEnabled", "false");
    auto changes = [] (const Area& a, int count) {
        return juce::String (a.getX()) + "," + juce::String (a.getY()) + "," + juce::String (a.getWidth()) + ","
               + juce::String (a.getHeight()) + "," + juce::String (count);
    };
    auto r = editorsession::editor ({ "--audio", "--midi", strums (20.0).getFullPathName(), "--param", paramArg (QNGRow::fxCompToggle, 1.0f), "--param", paramArg (QNGRow::fxEqToggle, 1.0f), "--param", paramArg (QNGRow::ampEnabled, 0.0f),
                                   "--click", "261,24", "--wait-gl", "2", "--wait-change", changes (at::spectrum, 1), "--grab", shots[0].getFullPathName(),
                                   "--wait-change", changes (at::spectrum, 1), "--grab", shots[1].getFullPathName(),
                                   "--click", "30,364", "--pause", "800", "--wait-change", changes (at::wave, 1), "--grab",
                                   shots[2].getFullPathName(), "--wait-change", changes (at::wave, 1), "--grab", shots[3].getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    HostInstall::strumGuitar();
    EXPECT_EQ (editorsession::occurrences (r.output, "unchanged\t"), 0) << r.output;
    EXPECT_EQ (editorsession::occurrences (r.output, "no-gl\t"), 0) << r.output;
    juce::Image images[4];
    for (int i = 0; i < 4; ++i)
        images[i] = editorsession::load (shots[i]);
    const Area header { 0, 0, 1250, 290 };
    editorsession::Outside o;
    EXPECT_GT (editorsession::differingPixels (images[0], images[1], at::spectrum), 0);
    EXPECT_EQ ((o = editorsession::differingOutside (images[0], images[1], { header, at::spectrum, at::eqMeter })).pixels, 0)
        << o.box.toString();
    EXPECT_GT (editorsession::differingPixels (images[2], images[3], at::wave), 0);
    EXPECT_EQ ((o = editorsession::differingOutside (images[2], images[3], { header, at::wave, at::compMeters })).pixels, 0)
        << o.box.toString();
}

// The window closed and opened again on the effects page while the audio
// thread plays: before the context is attached, while it is, and with the
// band type popup open. With the sanitizers fifty times at first (a fifth
// of that sampled), then once more in the middle of a band drag (the window
// closes under the held button). Without them, rendered offline: the
// session sounds as a render without any window. (Here and in the live test
// the amplifier stage stays out: the time goes to the page, not to it.)
TEST_F (EffectsPageHost, OpensAndClosesOnTheEffectsPageWhileTheAudioThreadPlays)
{
    const auto midi = strums (4.0).getFullPathName();
    const juce::StringArray rows { "--param", paramArg (QNGRow::fxCompToggle, 1.0f), "--param", paramArg (QNGRow::fxEqToggle, 1.0f), "--param", paramArg (QNGRow::ampEnabled, 0.0f) };
    auto cycling = [] (const juce::String& first) {
        return juce::StringArray { "--click", "261,24", "--cycles", first, "--pause", "600", "--cycles", "1", "--pause", "600",
                                   "--click", "556,554", "--cycles", "2", "--click", "30,364", "--pause", "600", "--cycles", "1" };
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    juce::StringArray actions { "--audio", "--midi", midi, "--out", file ("fx-cycles.wav").getFullPathName() };
    actions.addArray (rows);
    actions.addArray (cycling (cycles (50)));
    actions.addArray ({ "--click", "30,409", "--pause", "600", "--drag-hold", "698,433,698,413", "--cycles", "1" });
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (count (r.output, "cycled\t" + cycles (50)), 1);
    EXPECT_EQ (count (r.output, "cycled\t2"), 1);
    EXPECT_EQ (count (r.output, "cycled\t1"), 3); // two in the cycling, one after the held drag
    // The drag's gestures end as its window closes.
    for (const char* row : { "83", "91", "99" })
    {
        EXPECT_EQ (count (r.output, juce::String ("gesture\tbegin\t") + row), 1) << row;
        EXPECT_EQ (count (r.output, juce::String ("gesture\tend\t") + row), 1) << row;
    }
#else
    juce::StringArray actions { "--audio", "--offline", "--midi", midi, "--out", file ("fx-offline.wav").getFullPathName() };
    actions.addArray (rows);
    actions.addArray (cycling ("10"));
    auto r = editorsession::editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (count (r.output, "cycled\t10"), 1);
    const auto b = editorsession::leftChannel (file ("fx-offline.wav"));
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;
    editorsession::expectSameAsPlainRender (b, midi, file ("fx-plain.wav"), rows);
#endif
}
} // namespace fxpagehost
