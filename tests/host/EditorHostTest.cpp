#include <gtest/gtest.h>

#include <sys/stat.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/SineFrequency.h"
#include "TempRoot.h"
#include "support/CycleCount.h"
#include "HostParamArg.h"

#include <cmath>
#include <cstdlib>

// The plug-in's window hosted by the command-line host through the bundle,
// driven with real X input, each run on a virtual X server of its own.

namespace editorhost
{
using Area = juce::Rectangle<int>;

/** Places in the window (window pixels). */
namespace at
{
const Area header { 0, 0, 1250, 290 }, page { 0, 290, 1250, 290 };
const Area fretboard { 233, 147, 824, 135 }, pick { 932, 133, 58, 126 };
const Area masterKnob { 464, 336, 13, 74 }, masterText { 453, 417, 35, 20 };
const Area doublingToggle { 643, 360, 26, 26 };
const Area bender { 55, 478, 11, 66 };
const Area sustain { 50, 375, 36, 36 }, palmMute { 90, 375, 36, 36 };
const Area keyboard { 180, 443, 980, 133 }, meter { 1170, 325, 30, 97 };
const Area dbSelector { 388, 11, 44, 27 }, dbPicture { 1099, 49, 80, 37 }, loadBanner { 304, 85, 650, 60 };
const Area humanKnob { 1153, 20, 41, 41 }, attackText { 1155, 116, 33, 11 };
} // namespace at

using namespace editorsession;

/** The longest stretch of [from, to) where the sound holds throughout: every
    5 ms window at least a quarter of the loudest one's level, less 10 ms at
    each end. In real time a voice whose data is late from disk plays silence
    meanwhile; zero crossings counted across such a gap (or the ringing of
    the amplifier and cabinet as it starts and ends) give no pitch of the note. */
std::pair<juce::int64, juce::int64> unbrokenStretch (const std::vector<float>& x, juce::int64 from, juce::int64 to)
{
    constexpr juce::int64 window = 240;
    from = std::max<juce::int64> (0, from);
    to = std::min<juce::int64> (to, (juce::int64) x.size());
    std::vector<double> levels;
    for (auto w = from; w + window <= to; w += window)
        levels.push_back (rms (x, w, w + window));
    double loudest = 0.0;
    for (auto l : levels)
        loudest = std::max (loudest, l);
    size_t bestStart = 0, bestEnd = 0, start = 0;
    for (size_t i = 0; i <= levels.size(); ++i)
        if (i == levels.size() || levels[i] < 0.25 * loudest)
        {
            if (i - start > bestEnd - bestStart)
                bestStart = start, bestEnd = i;
            start = i + 1;
        }
    if (bestEnd - bestStart <= 4)
        return { from, from };
    return { from + (juce::int64) (bestStart + 2) * window, from + (juce::int64) (bestEnd - 2) * window };
}

/** The screen shots, loaded; one that does not load fails the test and is left out. */
template <size_t N>
std::vector<juce::Image> loadShots (const juce::File (&shots)[N], const juce::String& output)
{
    std::vector<juce::Image> images;
    for (auto& f : shots)
    {
        auto image = load (f);
        EXPECT_TRUE (image.isValid()) << f.getFullPathName() << "\n" << output;
        if (image.isValid())
            images.push_back (image);
    }
    return images;
}

/** Rows of the column x, from y0 to y1, where the shade turns lighter than
    the row above (by more than rounding): a plate lit from above only
    darkens downwards, so each is an edge or a line crossing it. */
std::vector<int> lighterRows (const juce::Image& image, int x, int y0, int y1)
{
    std::vector<int> rows;
    for (int y = y0 + 1; y <= y1; ++y)
        if (image.getPixelAt (x, y).getPerceivedBrightness() > image.getPixelAt (x, y - 1).getPerceivedBrightness() + 0.01f)
            rows.push_back (y);
    return rows;
}

class EditorHost : public WindowTest
{
};

// The tests stay inside the namespace: the host tests are compiled in batches,
// and other files have helpers of the same names.

// One window, no audio: the picture, then each gesture changes its control,
// its sibling and what it drives, nothing else.
TEST_F (EditorHost, ShowsHeaderAndPageAndEachGestureChangesOnlyItsControls)
{
    auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };
    const juce::File shots[] = { file ("editor-main.png"), file ("editor-master.png"), file ("editor-doubling.png"),
                                 file ("editor-bender.png"), file ("editor-strum.png") };
    const auto before = file ("editor-before.state"), after = file ("editor-after.state");
    auto r = editor ({ "--shot", shots[0].getFullPathName(), "--state-out", before.getFullPathName(),
                       // The master level's knob, 25 px up from its middle.
                       "--drag", "470,373,470,348", "--shot", shots[1].getFullPathName(),
                       // The doubling toggle.
                       "--click", "656,373", "--shot", shots[2].getFullPathName(),
                       // The bender, pulled up and let go.
                       "--drag", "60,511,60,478", "--shot", shots[3].getFullPathName(),
                       "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--shot", shots[4].getFullPathName(),
                       // The header's pick-attack knob (1153, 70, 41 x 41), up from its centre.
                       "--drag", "1173,90,1173,40", "--state-out", after.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto images = loadShots (shots, r.output);
    ASSERT_EQ (images.size(), std::size (shots));

    Outside o;
    const auto& image = images[0];
    EXPECT_EQ (image.getWidth(), 1250);
    EXPECT_EQ (image.getHeight(), 580);
    EXPECT_GE (colours (image, image.getBounds()), 64);
    EXPECT_GT (colours (image, at::header), 1) << "header";
    EXPECT_GT (colours (image, at::page), 1) << "page";
    // The pick-attack knobs share one plate: beside them, from the HUMAN
    // knob's top to the ATTACK value's bottom, no edge of the header bar or
    // of the plate crosses.
    for (int x : { 1200, 1220, 1236 })
        EXPECT_EQ (lighterRows (image, x, at::humanKnob.getY(), at::attackText.getBottom()), std::vector<int>()) << "x " << x;

    // Master level: one gesture, +0.50 stored; the knob and its text move.
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t2\n"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "gesture\tend\t2\n"), 1) << r.output;
    EXPECT_LT (r.output.indexOf ("gesture\tbegin\t2\n"), r.output.indexOf ("param\t2\t"));
    EXPECT_LT (r.output.lastIndexOf ("param\t2\t"), r.output.indexOf ("gesture\tend\t2\n"));
    EXPECT_NEAR (storedRow (after, "M-Master Vol") - storedRow (before, "M-Master Vol"), 0.50, 0.01);
    EXPECT_GT (differingPixels (images[0], images[1], at::masterKnob), 0);
    EXPECT_GT (differingPixels (images[0], images[1], at::masterText), 0);
    EXPECT_EQ ((o = differingOutside (images[0], images[1], { at::masterKnob, at::masterText })).pixels, 0) << o.box.toString();

    // Doubling: on, and only the toggle changes.
    EXPECT_EQ (storedRow (before, "M-Doubling Tog"), 0.0);
    EXPECT_EQ (storedRow (after, "M-Doubling Tog"), 1.0);
    EXPECT_TRUE (r.output.contains ("param\t9\t1.0000")) << r.output;
    EXPECT_GT (differingPixels (images[1], images[2], at::doublingToggle), 0);
    EXPECT_EQ ((o = differingOutside (images[1], images[2], { at::doublingToggle })).pixels, 0) << o.box.toString();

    // Bender: back in the middle, and the host heard the centre before the gesture ended.
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t16\n"), 1) << r.output;
    const int benderEnd = r.output.indexOf ("gesture\tend\t16\n");
    ASSERT_GT (benderEnd, 0) << r.output;
    bool pulled = false;
    for (auto& line : juce::StringArray::fromLines (r.output.substring (0, benderEnd)))
        pulled = pulled || (line.startsWith ("param\t16\t") && line.fromLastOccurrenceOf ("\t", false, false).getFloatValue() > 0.6f);
    EXPECT_TRUE (pulled) << r.output;
    EXPECT_EQ (r.output.substring (r.output.substring (0, benderEnd).lastIndexOf ("param\t16\t"), benderEnd),
               "param\t16\t0.5000\n");
    EXPECT_EQ (storedRow (after, "M-Pitch Bend"), 0.0);
    // (The doubling toggle may lose the lit look it had while the pointer rested on it.)
    EXPECT_EQ ((o = differingOutside (images[2], images[3], { at::doublingToggle })).pixels, 0)
        << "it sprang back; differs in " << o.box.toString();

    // Strum mode: the pick appears at its place; the on-screen keyboard
    // recolours; the rest of the page stays.
    EXPECT_GT (differingPixels (images[3], images[4], at::pick), 200);
    EXPECT_GT (differingPixels (images[3], images[4], at::keyboard), 0) << "the keyboard shows strum mode";
    EXPECT_EQ ((o = differingOutside (images[3], images[4], { at::header, at::keyboard })).pixels, 0) << o.box.toString();
    EXPECT_EQ ((o = differingOutside (images[3], images[4], { at::page, at::pick })).pixels, 0) << o.box.toString();

    // The pick-attack knob writes its row between one gesture's begin and end.
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t5\n"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "gesture\tend\t5\n"), 1) << r.output;
    EXPECT_LT (r.output.indexOf ("gesture\tbegin\t5\n"), r.output.indexOf ("param\t5\t"));
    EXPECT_LT (r.output.lastIndexOf ("param\t5\t"), r.output.indexOf ("gesture\tend\t5\n"));
}

// One window with audio and the sine database: held keys and frets sound
// while held and show on the fretboard, and the articulation buttons light
// from what the audio thread took. (The sine database has sustain samples
// only: the palm mute comes last.)
TEST_F (EditorHost, KeyFretAndArticulationGesturesReachTheAudioThread)
{
    HostInstall::sines();
    auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };
    const juce::File shots[] = { file ("editor-a0.png"), file ("editor-key.png"), file ("editor-fret.png"),
                                 file ("editor-palm.png"), file ("editor-key-held.png") };
    const auto out = file ("editor-gestures.wav");
    const auto fretboardArea = juce::String (at::fretboard.getX()) + "," + juce::String (at::fretboard.getY()) + ","
                             + juce::String (at::fretboard.getWidth()) + "," + juce::String (at::fretboard.getHeight());
    // The key stays down while the fretboard is watched and grabbed: its
    // string vibrates, so the picture never settles until the key is let go.
    auto r = editor ({ "--audio", "--out", out.getFullPathName(), "--shot", shots[0].getFullPathName(),
                       "--drag-hold", "610,530,610,530", "--wait-change", fretboardArea + ",3", "--grab", shots[4].getFullPathName(),
                       "--pause", "300", "--release", "--pause", "600", "--shot", shots[1].getFullPathName(),
                       "--hold", "439,205,600", "--pause", "600", "--shot", shots[2].getFullPathName(),
                       "--click", "108,393", "--shot", shots[3].getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto images = loadShots (shots, r.output);
    ASSERT_EQ (images.size(), std::size (shots));

    Outside o;
    // While the key sounds the fretboard shows it (its mark, its string
    // moving from frame to frame); once it ends the fretboard is as before.
    EXPECT_EQ (occurrences (r.output, "\nchanged\t3\t"), 1) << "the fretboard did not follow the key\n" << r.output;
    EXPECT_GT (differingPixels (images[0], images[4], at::fretboard), 50);
    EXPECT_EQ (differingPixels (images[0], images[1], at::fretboard), 0) << "the mark and the vibration go with the note";

    // The key and the fret: sound only while held (and its release after).
    const auto left = leftChannel (out);
    ASSERT_FALSE (left.empty()) << r.output;
    const auto key = framesOf (r.output, "drag-hold", 0), fret = framesOf (r.output, "hold", 0);
    ASSERT_GT (key.first, 0) << r.output;
    ASSERT_GT (fret.first, key.second) << r.output;
    const juce::int64 settle = 4 * 512; // a block to take the event, a little for the attack
    const double keyLevel = rms (left, key.first + settle, key.second);
    const double fretLevel = rms (left, fret.first + settle, fret.second);
    EXPECT_GT (keyLevel, 0.01);
    EXPECT_GT (fretLevel, 0.01);
    EXPECT_LT (rms (left, 0, key.first), 1.0e-4) << "nothing before the key";
    const auto unbroken = unbrokenStretch (left, key.first + settle, key.second);
    EXPECT_GE (unbroken.second - unbroken.first, 4800) << "no 100 ms of unbroken sound while the key was held";
    EXPECT_NEAR (sineFrequency (left, 48000.0, (size_t) unbroken.first, (size_t) unbroken.second), 261.63, 1.5)
        << "note 60, frames " << unbroken.first << " to " << unbroken.second << " of " << key.first + settle << " to " << key.second;
    EXPECT_LT (rms (left, fret.first - 4800, fret.first), 0.1 * keyLevel) << "the key's note ended with it";
    const auto click = framesOf (r.output, "click", 0);
    ASSERT_GT (click.first, fret.second) << r.output;
    EXPECT_LT (rms (left, click.first - 4800, click.first), 0.1 * fretLevel) << "the fret's note ended with it";

    // Each changes pixels in the keyboard, the fretboard, the pick and the meter only.
    for (int i : { 1, 2 })
        EXPECT_EQ ((o = differingOutside (images[(size_t) i - 1], images[(size_t) i], { at::keyboard, at::fretboard, at::pick, at::meter })).pixels, 0) << o.box.toString() << i;

    // Palm mute lit, sustain dark, when the shot was taken.
    EXPECT_GT (differingPixels (images[2], images[3], at::palmMute), 0);
    EXPECT_GT (differingPixels (images[2], images[3], at::sustain), 0);
    EXPECT_EQ ((o = differingOutside (images[2], images[3], { at::palmMute, at::sustain, at::fretboard, at::keyboard })).pixels, 0) << o.box.toString();
}

// With no samples the window says so, and the header keeps its pickup
// selector and picture: they show the pickup a load would take (the default
// one, as in a window whose samples loaded).
TEST_F (EditorHost, APickupSelectorShowsWhenTheSamplesFailedToLoad)
{
    auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };
    const auto empty = file ("editor-no-samples");
    empty.deleteRecursively();
    ASSERT_TRUE (empty.createDirectory());
    ASSERT_TRUE (HostInstall::writeSettings (empty, false, 16384));
    const auto failedShot = file ("editor-no-samples.png"), loadedShot = file ("editor-samples.png");
    auto failed = editor ({ "--shot", failedShot.getFullPathName() });
    ASSERT_EQ (failed.exitCode, 0) << failed.output;
    HostInstall::sines();
    auto loaded = editor ({ "--shot", loadedShot.getFullPathName() });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    const auto withoutSamples = load (failedShot), withSamples = load (loadedShot);
    ASSERT_TRUE (withoutSamples.isValid() && withSamples.isValid());

    EXPECT_GT (differingPixels (withoutSamples, withSamples, at::loadBanner), 1000) << "the failure banner shows";
    EXPECT_EQ (differingPixels (withoutSamples, withSamples, at::dbSelector), 0);
    EXPECT_EQ (differingPixels (withoutSamples, withSamples, at::dbPicture), 0);
}

// With audio running, the host's own inputs fail with their reason: a
// parameter the plug-in has none for (once a segmentation fault) and a state
// file that is a FIFO (once a wait for ever). A state loaded mid-session
// before it tells only the instrument's parameters, none of the controller
// parameters the VST3 wrapper adds ("param -1").
TEST_F (EditorHost, HostInputsFailWithTheirReasonAndStatesTellOnlyTheInstrumentsParameters)
{
    HostInstall::sines();
    auto noRow = editor ({ "--audio", "--param", "9999=0.5", "--pause", "100" });
    EXPECT_EQ (noRow.exitCode, 1) << noRow.output;
    EXPECT_TRUE (noRow.output.contains ("error: the plug-in has no host parameter with index 9999")) << noRow.output;

    const auto fifo = TempRoot::get().getChildFile ("editor-state.fifo");
    fifo.deleteFile();
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto state = HostInstall::hostStateWithChunk ("editor-mid-session",
                                                        "<QNE_STATE><Parameter Name=\"M-Pan\" Value=\"-20\"/></QNE_STATE>");
    auto r = editor ({ "--audio", "--pause", "200", "--state-in", state.getFullPathName(), "--pause", "300",
                       "--state-in", fifo.getFullPathName() });
    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.contains ("not a regular file")) << r.output;
    EXPECT_EQ (occurrences (r.output, "state-in\t"), 1) << r.output;
    EXPECT_FALSE (r.output.contains ("param\t-1")) << r.output.substring (0, 2000);
    EXPECT_TRUE (r.output.contains ("param\t")) << "the state's rows are told";
    fifo.deleteFile();
}

TEST_F (EditorHost, OpensAndClosesFiftyTimesWhileTheAudioThreadPlays)
{
    HostInstall::sines();
#if defined(__SANITIZE_ADDRESS__)
    // Leak checking is on for this run of the host: every window built and
    // taken down again must give everything back.
    const juce::String asanOptions (std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "");
    setenv ("ASAN_OPTIONS", (asanOptions + ":detect_leaks=1").toRawUTF8(), 1);
#endif
    const auto out = TempRoot::get().getChildFile ("editor-cycles.wav");
    auto r = editor ({ "--audio", "--midi", HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(),
                       "--out", out.getFullPathName(), "--param", paramArg (QNGRow::sStrumToggle, 1.0f), "--cycles", cycles (50), "--click", "13,11",
                       "--param", paramArg (QNGRow::sStrumToggle, 0.0f), "--cycles", "5" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "cycled"), cycles (50));
    auto reader = HostRunner::openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 48000);
}

// The preset browser and the save dialog of the header's bar open while the
// window closes and opens again thirty times: both go with the window.
TEST_F (EditorHost, PresetWindowsGoWithTheWindowThroughThirtyCycles)
{
    HostInstall::sines();
    const auto out = TempRoot::get().getChildFile ("editor-preset-cycles.wav");
    auto r = editor ({ "--audio", "--midi", HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(),
                       "--out", out.getFullPathName(), "--click", "608,24", "--click", "731,24", "--cycles", cycles (30),
                       "--click", "608,24", "--cycles", "1" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "cycled"), cycles (30));
    EXPECT_EQ (occurrences (r.output, "window\tpresetWindow\t"), 2) << r.output;
    EXPECT_EQ (occurrences (r.output, "window\tpresetSaveDialog\t"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "closed\tpresetWindow\n"), 2) << r.output;
    EXPECT_EQ (occurrences (r.output, "closed\tpresetSaveDialog\n"), 1) << r.output;
    auto reader = HostRunner::openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 48000);
}

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Rendered offline, the audio of a session that opens and closes the window
// all along (with the preset browser and save dialog open) is the audio of a
// render without any window.
TEST_F (EditorHost, CyclingTheWindowLeavesTheOfflineRenderUnchanged)
{
    HostInstall::sines();
    const auto midi = HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName();
    const auto plain = TempRoot::get().getChildFile ("editor-plain.wav");
    const auto cycled = TempRoot::get().getChildFile ("editor-cycled.wav");
    // The effects are off in both: their impulse responses arrive from a
    // loading thread after the first blocks, at no fixed block.
    // The header's preset browser and save dialog are open through the cycles.
    auto r = editor ({ "--audio", "--offline", "--midi", midi, "--out", cycled.getFullPathName(), "--param", paramArg (QNGRow::fxBypassed, 0.0f),
                       "--click", "608,24", "--click", "731,24", "--cycles", "10" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto b = leftChannel (cycled);
    ASSERT_GT (b.size(), (size_t) 48000) << r.output;
    expectSameAsPlainRender (b, midi, plain, { "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
}
#endif

// The actions of the later pages: a state loaded as a host restores one, the
// host's transport from the next block, the whole screen's picture, and the
// top-level windows as they come and go.
TEST_F (EditorHost, StateInTransportScreenAndWindowActions)
{
    auto file = [] (const char* name) { return TempRoot::get().getChildFile (name); };
    const auto a = file ("actions-a.state"), b = file ("actions-b.state"), c = file ("actions-c.state");
    const auto screen = file ("actions-screen.png");
    auto r = editor ({ "--audio", "--tempo", "90", "--playing", "1", "--state-out", a.getFullPathName(), "--param", paramArg (QNGRow::mDoublingTog, 1.0f),
                       "--state-out", b.getFullPathName(), "--state-in", a.getFullPathName(), "--state-out",
                       c.getFullPathName(), "--playing", "0", "--tempo", "150", "--right-click", "700,150",
                       "--double-click", "700,150", "--shot-screen", screen.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    EXPECT_EQ (storedRow (a, "M-Doubling Tog"), 0.0);
    EXPECT_EQ (storedRow (b, "M-Doubling Tog"), 1.0);
    EXPECT_EQ (storedRow (c, "M-Doubling Tog"), 0.0) << "the state read back in";
    EXPECT_TRUE (r.output.contains ("state-in\t")) << r.output;

    // Leading transport actions hold from the first block and print nothing;
    // later ones print the frame at which the audio thread took them.
    juce::StringArray transport;
    for (auto& line : juce::StringArray::fromLines (r.output))
        if (line.startsWith ("transport\t"))
            transport.add (line);
    ASSERT_EQ (transport.size(), 2) << r.output;
    EXPECT_TRUE (transport[0].startsWith ("transport\t90\t0\t")) << transport[0];
    EXPECT_TRUE (transport[1].startsWith ("transport\t150\t0\t")) << transport[1];
    const auto stopped = transport[0].fromLastOccurrenceOf ("\t", false, false).getLargeIntValue();
    const auto retempo = transport[1].fromLastOccurrenceOf ("\t", false, false).getLargeIntValue();
    EXPECT_GT (stopped, 0);
    EXPECT_EQ (stopped % 512, 0) << "at a block's start";
    EXPECT_GT (retempo, stopped);
    EXPECT_GE (framesOf (r.output, "right-click").first, retempo);
    EXPECT_GT (framesOf (r.output, "double-click").first, framesOf (r.output, "right-click").first);

    const auto image = load (screen);
    EXPECT_EQ (image.getWidth(), 1600);
    EXPECT_EQ (image.getHeight(), 1200);
    EXPECT_GT (colours (image, at::header), 1);

    EXPECT_EQ (occurrences (r.output, "window\torvo-host\t0\t0\t1250\t580\n"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "closed\torvo-host\n"), 1) << r.output;
}

TEST_F (EditorHost, RefusesBadActionsClearly)
{
    for (auto args : { juce::StringArray { "--click", "12" }, juce::StringArray { "--hold", "1,2,x" },
                       juce::StringArray { "--param", paramArg (QNGRow::sStrumToggle, 2.0f) }, juce::StringArray { "--out", "x.wav" },
                       juce::StringArray { "--offline" }, juce::StringArray { "--cycles", "-1" },
                       juce::StringArray { "--double-click", "1" }, juce::StringArray { "--key", "NoSuchKey" },
                       juce::StringArray { "--key", "hyper+a" }, juce::StringArray { "--type", "" },
                       juce::StringArray { "--state-in", "" }, juce::StringArray { "--tempo", "120" },
                       juce::StringArray { "--audio", "--tempo", "0" }, juce::StringArray { "--audio", "--playing", "2" } })
    {
        // Refused before anything needs a display.
        for (auto front : { HostRunner::bundle(), juce::String ("--bundle"), juce::String ("editor") })
            args.insert (0, front);
        auto r = HostRunner::run (args);
        EXPECT_EQ (r.exitCode, 1) << args.joinIntoString (" ") << "\n" << r.output;
        EXPECT_TRUE (r.output.contains ("error: ")) << r.output;
    }
}
} // namespace editorhost
