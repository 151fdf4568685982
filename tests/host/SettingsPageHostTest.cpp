// The settings window through the real bundle, in the command-line host on a
// display of the test's own: one editor process walks a table of gestures
// over the Display, MIDI, Riffer, Sample and System pages. Each gesture must
// land in the settings file or in the saved state, and change only the
// pixels of its control, its siblings and what it drives.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "QNProperty.h"
#include "TempRoot.h"

#include <vector>

namespace settingspagehost
{
using namespace editorsession;

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** The window opens centred on the 1600 x 1200 screen: 620 x 605 at (490, 298). */
const Area window { 490, 298, 620, 605 };

/** A settings page's area in screen pixels (pages lie at (11, 60) in the window). */
Area page (int x, int y, int w, int h) { return { window.getX() + 11 + x, window.getY() + 60 + y, w, h }; }

juce::String centre (Area a) { return juce::String (a.getCentreX()) + "," + juce::String (a.getCentreY()); }

juce::String point (Area a, int dx, int dy) { return juce::String (a.getX() + dx) + "," + juce::String (a.getY() + dy); }

/** A press at one place and a move by (dx, dy). */
juce::String dragBy (const juce::String& from, int dx, int dy)
{
    const auto xy = juce::StringArray::fromTokens (from, ",", "");
    return from + "," + juce::String (xy[0].getIntValue() + dx) + "," + juce::String (xy[1].getIntValue() + dy);
}

/** The window tab of a page (System, MIDI, Sample, Riffer, Display, About). */
juce::String tab (int index)
{
    const int x[] = { 129, 176, 223, 270, 317, 364 };
    return juce::String (window.getX() + x[index] + 13) + "," + juce::String (window.getY() + 35);
}

enum Page
{
    systemPage,
    midiPage,
    samplePage,
    rifferPage,
    displayPage
};

namespace at
{
// Display
const Area onTop = page (32, 29, 15, 15), animation = page (32, 59, 15, 15), openGL = page (32, 89, 15, 15),
           tooltips = page (32, 119, 15, 15), skin = page (120, 149, 200, 26);
// The main page's keyboard, in the editor's window at the screen's corner.
const Area keyboard { 176, 436, 990, 144 };
// MIDI
const Area exportModes = page (124, 59, 96, 15), channels = page (57, 114, 410, 26), invert = page (56, 147, 90, 20),
           sensitivity = page (117, 264, 326, 26), autoOff = page (32, 299, 15, 15);
// Riffer
const Area noteDisplay = page (113, 119, 200, 26), metronomeVelocity = page (162, 179, 330, 26), swing = page (162, 209, 330, 26),
           velocityHumanisation = page (162, 239, 330, 26);
// Sample
const Area cycleModes = page (56, 59, 215, 15), extraCycles = page (32, 89, 15, 15), envelope = page (27, 174, 515, 157);
// System
const Area browse = page (390, 27, 90, 20), masterTune = page (111, 54, 329, 26), voices = page (111, 84, 329, 26), bendRange = page (111, 174, 329, 26),
           polyBend = page (32, 209, 15, 15), pedalNoise = page (159, 209, 15, 15), modulation = page (27, 294, 515, 157),
           modTime = page (99, 443, 60, 26), modGain = page (271, 443, 60, 26), modPitch = page (442, 443, 60, 26);
} // namespace at

/** An envelope point at its place in the curve (the point's centre is 6 px
    right of its value and 16 px below the top of a 90 px level range). */
juce::String curvePoint (Area curve, double x, double y)
{
    return point (curve, (int) std::lround (x + 6.0), (int) std::lround (16.0 + 90.0 - y));
}

struct Case
{
    const char* name;
    Page page;
    juce::StringArray actions;
    std::vector<Area> allowed;
    std::vector<std::pair<const char*, const char*>> keys; // settings key, stored text after
    std::vector<std::pair<const char*, int>> rows;          // row name and index that must move
};

std::vector<Case> cases()
{
    const auto margin = [] (Area a) { return a.expanded (3); };
    std::vector<Case> t;
    // Display: four toggles off their defaults, then the next keyboard skin
    // (the menu closed, the focused box steps to its next item).
    // The window itself is the target: its stacking changes.
    t.push_back ({ "always on top", displayPage, { "--click", centre (at::onTop) }, { margin (at::onTop), window }, { { "DlgAlwaysOnTop", "false" } }, {} });
    t.push_back ({ "animations", displayPage, { "--click", centre (at::animation) }, { margin (at::animation) }, { { "AnimationEnabled", "false" } }, {} });
    t.push_back ({ "OpenGL", displayPage, { "--click", centre (at::openGL) }, { margin (at::openGL) }, { { "GLEnabled", "false" } }, {} });
    t.push_back ({ "tooltips", displayPage, { "--click", centre (at::tooltips) }, { margin (at::tooltips) }, { { "TooltipEnabled", "false" } }, {} });
    t.push_back ({ "keyboard skin", displayPage, { "--click", centre (at::skin), "--pause", "200", "--key", "Escape", "--key", "Down" },
                   { margin (at::skin), at::keyboard }, { { "KBSkin", "Seaboard Keys" } }, {} });

    // MIDI: export by string, the channels inverted, sensitivity, auto-off velocity.
    t.push_back ({ "export mode", midiPage, { "--click", centre (page (124, 59, 15, 15)) }, { margin (at::exportModes) },
                   { { "midiExportMode", "channel" } }, {} });
    t.push_back ({ "invert", midiPage, { "--click", centre (at::invert) }, { margin (at::invert), margin (at::channels) },
                   { { "midiZuvazaChannel1", "6" }, { "midiZuvazaChannel2", "5" }, { "midiZuvazaChannel3", "4" },
                     { "midiZuvazaChannel4", "3" }, { "midiZuvazaChannel5", "2" }, { "midiZuvazaChannel6", "1" } }, {} });
    t.push_back ({ "sensitivity", midiPage, { "--drag", dragBy (point (at::sensitivity, 145, 13), -60, 0) }, { margin (at::sensitivity) },
                   {}, { { "Vel Sensitivity", 415 } } });
    t.push_back ({ "auto-off velocity", midiPage, { "--click", centre (at::autoOff) }, { margin (at::autoOff) }, {},
                   { { "Auto Off Velocity", 417 } } });

    // Riffer: the next note display, three sliders.
    t.push_back ({ "note display", rifferPage, { "--click", centre (at::noteDisplay), "--pause", "200", "--key", "Escape", "--key", "Down" },
                   { margin (at::noteDisplay) }, { { "riffNoteDisp", "Pitch & Fret" } }, {} });
    t.push_back ({ "metronome velocity", rifferPage, { "--drag", dragBy (point (at::metronomeVelocity, 145, 13), -60, 0) },
                   { margin (at::metronomeVelocity) }, {}, { { "R-Metronome Vel", 47 } } });
    t.push_back ({ "swing", rifferPage, { "--drag", dragBy (point (at::swing, 145, 13), 60, 0) }, { margin (at::swing) }, {},
                   { { "R-Swing", 36 } } });
    t.push_back ({ "velocity humanisation", rifferPage, { "--drag", dragBy (point (at::velocityHumanisation, 145, 13), 60, 0) },
                   { margin (at::velocityHumanisation) }, {}, { { "R-Vel Hum", 37 } } });

    // Sample: random cycles, extra cycles, each envelope point from the last
    // (a point moves the ones after it). Default points: start 35 ms, attack
    // 1 ms, decay 500 ms, sustain 0 dB, release 50 ms.
    t.push_back ({ "cycle mode", samplePage, { "--click", centre (page (256, 59, 15, 15)) }, { margin (at::cycleModes) }, {},
                   { { "Cycle Mode Switch", 317 } } });
    t.push_back ({ "extra cycles", samplePage, { "--click", centre (at::extraCycles) }, { margin (at::extraCycles) }, {},
                   { { "Cycle Plus Tog", 318 } } });
    {
        const double start = 6 + 114 * std::pow (35.0 / 50.0, 0.25), attack = start + 15,
                     decay = attack + 15 + 105 * std::pow (499.0 / 8999.0, 0.25), sustain = decay + 15, release = sustain + 15;
        // One case for the five points: they share the curve's area.
        const auto e = at::envelope;
        t.push_back ({ "envelope points", samplePage,
                       { "--drag", dragBy (curvePoint (e, release, 0), 20, 0), "--drag", dragBy (curvePoint (e, sustain, 90), 0, 20),
                         "--drag", dragBy (curvePoint (e, decay, 70), 10, 0), "--drag", dragBy (curvePoint (e, attack, 90), 20, 0),
                         "--drag", dragBy (curvePoint (e, start, 0), -20, 0) },
                       { e }, {},
                       { { "M-Release Time", 325 }, { "M-Sustain DB", 324 }, { "M-Decay Time", 323 }, { "M-Attack Time", 322 },
                         { "M-Start Time", 321 } } });
    }

    // System: three sliders, two toggles, the modulation fields and each
    // point of the modulation curve, again from the last. Default points:
    // start 260 ms, attack 750 ms, hold 500 ms, decay 500 ms, sustain 0 %.
    // The page's first control keeps the focus its tab gave it until the first click.
    t.push_back ({ "master tune", systemPage, { "--drag", dragBy (point (at::masterTune, 145, 13), 40, 0) },
                   { margin (at::masterTune), margin (at::browse) }, {}, { { "Master Tune", 413 } } });
    t.push_back ({ "voice limit", systemPage, { "--drag", dragBy (point (at::voices, 145, 13), -40, 0) },
                   { margin (at::voices), margin (page (69, 112, 200, 30)) }, {}, { { "Max Voices", 414 } } });
    t.push_back ({ "bend range", systemPage, { "--drag", dragBy (point (at::bendRange, 145, 13), 40, 0) }, { margin (at::bendRange) },
                   {}, { { "Bend Range", 311 } } });
    t.push_back ({ "poly bend", systemPage, { "--click", centre (at::polyBend) }, { margin (at::polyBend) }, {},
                   { { "Poly Bender Tog", 312 } } });
    t.push_back ({ "pedal noise", systemPage, { "--click", centre (at::pedalNoise) }, { margin (at::pedalNoise) }, {},
                   { { "Pedal Noise Tog", 319 } } });
    t.push_back ({ "modulation pitch", systemPage, { "--drag", dragBy (centre (at::modPitch), 0, -20) }, { margin (at::modPitch) },
                   {}, { { "S-Mod Pitch Range", 313 } } });
    t.push_back ({ "modulation gain", systemPage, { "--drag", dragBy (centre (at::modGain), 0, -20) }, { margin (at::modGain) },
                   {}, { { "S-Mod Volume Range", 314 } } });
    // The curve's time scale follows the modulation time.
    t.push_back ({ "modulation time", systemPage, { "--drag", dragBy (centre (at::modTime), 0, -20) }, { margin (at::modTime), at::modulation },
                   {}, { { "S-Mod Time", 315 } } });
    {
        const double start = 6 + 114 * std::pow (0.26, 0.25), attack = start + 15 + 105 * std::pow (740.0 / 990.0, 0.25),
                     hold = attack + 15 + 105 * std::pow (490.0 / 990.0, 0.25),
                     decay = hold + 15 + 105 * std::pow (490.0 / 4990.0, 0.25), sustain = decay + 15;
        const auto m = at::modulation;
        t.push_back ({ "modulation points", systemPage,
                       { "--drag", dragBy (curvePoint (m, sustain, 0), 0, -30), "--drag", dragBy (curvePoint (m, decay, 30), 20, 0),
                         "--drag", dragBy (curvePoint (m, hold, 90), 10, 0), "--drag", dragBy (curvePoint (m, attack, 90), -20, 0),
                         "--drag", dragBy (curvePoint (m, start, 0), -20, 0) },
                       { m }, {},
                       { { "S-Mod Sustain", 467 }, { "S-Mod Decay Time", 466 }, { "S-Mod Hold Time", 465 },
                         { "S-Mod Attack Time", 464 }, { "S-Mod Start Time", 463 } } });
    }
    return t;
}

juce::String infoKey (const char* key) { return QNProperty::readKey ("info", "ORVO", key).toString(); }

/** Rows below this index are the host's parameters. */
constexpr int hostParameterRows = 326;

/** The host's view of one row over a stretch of the host's output: the
    changes it heard, the gestures around them, the changes outside any
    gesture and whether a gesture opened twice or stayed open. */
struct HostView
{
    int changes = 0, gestures = 0, outside = 0;
    bool nested = false, open = false;
};

HostView hostView (const juce::StringArray& lines, int from, int to, int row)
{
    HostView v;
    const juce::String index (row);
    for (int i = from; i < to; ++i)
    {
        const auto f = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (f[0] == "param" && f[1] == index)
        {
            ++v.changes;
            v.outside += v.open ? 0 : 1;
        }
        else if (f[0] == "gesture" && f[2] == index)
        {
            const bool begin = f[1] == "begin";
            v.nested = v.nested || begin == v.open;
            v.gestures += begin ? 1 : 0;
            v.open = begin;
        }
    }
    return v;
}

/** The line at which the host printed that it wrote this shot. */
int shotLine (const juce::StringArray& lines, const juce::File& shot)
{
    const auto path = shot.getFullPathName();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith ("shot\t") && (lines[i].endsWith ("\t" + path) || lines[i].contains ("\t" + path + "\t")))
            return i;
    return -1;
}

using SettingsPageHost = SineWindowTest;

// One editor process for the whole table: the Settings tab, then each
// page's gestures, a screen shot after each, the state before and after.
TEST_F (SettingsPageHost, EachGestureStoresItsChoiceAndChangesOnlyItsPixels)
{
    const auto table = cases();
    const auto before = file ("settings-before.state"), after = file ("settings-after.state");
    const auto shot = [] (size_t i) { return file ("settings-" + juce::String ((int) i) + ".png"); };

    juce::StringArray actions { "--click", "308,24", "--pause", "600", "--state-out", before.getFullPathName() };
    int shown = -1;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& c = table[i];
        if (c.page != shown)
        {
            actions.addArray ({ "--click", tab (c.page), "--pause", "200" });
            shown = c.page;
        }
        actions.addArray ({ "--shot-screen", shot (2 * i).getFullPathName() });
        actions.addArray (c.actions);
        actions.addArray ({ "--shot-screen", shot (2 * i + 1).getFullPathName() });
    }
    actions.addArray ({ "--state-out", after.getFullPathName() });

    auto r = editor (actions);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The window where the table expects it.
    bool placed = false;
    for (auto& line : juce::StringArray::fromLines (r.output))
        placed = placed || line.endsWith ("\t490\t298\t620\t605");
    ASSERT_TRUE (placed) << r.output;

    const auto lines = juce::StringArray::fromLines (r.output);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& c = table[i];
        SCOPED_TRACE (c.name);
        for (auto& [key, value] : c.keys)
            EXPECT_EQ (infoKey (key), juce::String (value)) << key;
        for (auto& [name, index] : c.rows)
            EXPECT_NE (storedRow (before, name), storedRow (after, name)) << name;

        // The host hears each change of its parameters inside a gesture of
        // the row, one gesture for each click or drag at most, all closed.
        const int from = shotLine (lines, shot (2 * i)), to = shotLine (lines, shot (2 * i + 1));
        ASSERT_TRUE (from >= 0 && to > from) << r.output;
        int presses = 0;
        for (auto& a : c.actions)
            presses += a == "--click" || a == "--drag" ? 1 : 0;
        for (auto& [name, index] : c.rows)
            if (index < hostParameterRows)
            {
                const auto v = hostView (lines, from, to, index);
                EXPECT_GT (v.changes, 0) << name;
                EXPECT_EQ (v.outside, 0) << name << ": changes outside a gesture";
                EXPECT_GE (v.gestures, 1) << name;
                EXPECT_LE (v.gestures, presses) << name;
                EXPECT_FALSE (v.nested || v.open) << name << ": gestures out of step";
            }

        const auto a = load (shot (2 * i)), b = load (shot (2 * i + 1));
        ASSERT_TRUE (a.isValid() && b.isValid()) << r.output;
        // The control clicked before loses the keyboard focus: its own pixels may change too.
        auto allowed = c.allowed;
        if (i > 0 && table[i - 1].page == c.page)
            allowed.push_back (table[i - 1].allowed.front());
        const auto o = differingOutside (a, b, allowed);
        EXPECT_EQ (o.pixels, 0) << o.box.toString();
        int changed = 0;
        for (auto& area : c.allowed)
            changed += differingPixels (a, b, area);
        EXPECT_GT (changed, 0);
    }
    // The skin reached the keyboard.
    const auto skinAt = [&table] {
        for (size_t i = 0; i < table.size(); ++i)
            if (juce::String (table[i].name) == "keyboard skin")
                return i;
        return (size_t) 0;
    }();
    EXPECT_GT (differingPixels (load (shot (2 * skinAt)), load (shot (2 * skinAt + 1)), at::keyboard), 0);
}

std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString().toStdString();
}

// Settings files a user or another program may leave behind. One that does
// not parse (not XML, 50 MB) keeps its bytes through the clicks and the
// window says the choice is not remembered; values that make no sense (a
// skin "Neon", channel 17, a value holding a structure, a key without value)
// read as their defaults.
TEST_F (SettingsPageHost, HostileSettingsFilesReadAsDefaultsAndOneThatDoesNotParseIsLeftAlone)
{
    const auto settings = QNProperty::getSettingsFile ("info", "ORVO");
    const juce::String installed = settings.loadFileAsString();
    ASSERT_TRUE (installed.contains ("<dict>")) << installed;
    const auto body = installed.upToLastOccurrenceOf ("</dict>", false, false);
    const auto tail = installed.fromLastOccurrenceOf ("</dict>", true, false);

    // Display: always on top, then the skin; the window's message line.
    const juce::StringArray clicks { "--click", "308,24", "--pause", "600", "--click", tab (displayPage), "--pause", "200",
                                     "--shot-screen", file ("hostile-0.png").getFullPathName(), "--click", centre (at::onTop),
                                     "--click", centre (at::skin), "--pause", "200", "--key", "Escape", "--key", "Down",
                                     "--shot-screen", file ("hostile-1.png").getFullPathName(), "--click", tab (midiPage),
                                     "--pause", "200", "--click", centre (at::invert), "--pause", "200" };
    const auto message = page (22, 192, 540, 36);

    struct Unreadable
    {
        const char* name;
        std::string bytes;
    };
    std::string big = body.toStdString();
    while (big.size() < (size_t) 50 * 1024 * 1024)
        big += "<key>Filler</key><string>" + std::string (4000, 'x') + "</string>\n";
    big += tail.toStdString();
    for (const auto& u : { Unreadable { "not XML", "this is not a property list\n" }, Unreadable { "50 MB", big } })
    {
        SCOPED_TRACE (u.name);
        settings.replaceWithData (u.bytes.data(), u.bytes.size());
        auto r = editor (clicks);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (bytesOf (settings) == u.bytes) << "the file was rewritten";
        const auto a = load (file ("hostile-0.png")), b = load (file ("hostile-1.png"));
        ASSERT_TRUE (a.isValid() && b.isValid());
        EXPECT_GT (differingPixels (a, b, message), 100) << "no line says the choice is not stored";
    }

    // A file that parses, with values that do not.
    settings.replaceWithText (body + "<key>KBSkin</key><string>Neon</string>\n"
                                     "<key>midiZuvazaChannel1</key><string>17</string>\n"
                                     "<key>riffNoteDisp</key><dict><key>Fret</key><string>1</string></dict>\n"
                                     "<key>DlgAlwaysOnTop</key>\n"
                              + tail);
    auto r = editor (clicks);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // Read as on top, the Seaboard skin after the default one, channel 1
    // inverted from the default 1.
    EXPECT_EQ (infoKey ("DlgAlwaysOnTop"), "false");
    EXPECT_EQ (infoKey ("KBSkin"), "Seaboard Keys");
    EXPECT_EQ (infoKey ("midiZuvazaChannel1"), "6");
    EXPECT_EQ (infoKey ("midiZuvazaChannel6"), "1");
    // The structure stays as it was.
    EXPECT_TRUE (settings.loadFileAsString().contains ("<key>riffNoteDisp</key>")) << settings.loadFileAsString();
    const auto a = load (file ("hostile-0.png")), b = load (file ("hostile-1.png"));
    ASSERT_TRUE (a.isValid() && b.isValid());
    EXPECT_EQ (differingPixels (a, b, message), 0) << "a message although every choice was stored";
}
} // namespace settingspagehost

namespace settingspagehost
{
// While voices sound the voice limit takes no drag and is greyed out, bar
// and number; with none sounding it looks as it always did. The MIDI page's
// six channel boxes are narrower than their plate: each is drawn whole, its
// right end the plate's right end with the arrow.
TEST_F (SettingsPageHost, TheLockedVoiceLimitIsGreyedOutAndTheChannelBoxesAreWhole)
{
    const auto chords = HostInstall::strummedChords ("settings-voices.mid", 8.0).getFullPathName();
    const juce::StringArray open { "--click", "308,24", "--pause", "600", "--click", tab (systemPage), "--pause", "500" };
    juce::StringArray sounding { "--audio", "--midi", chords };
    sounding.addArray (open);
    sounding.addArray ({ "--shot-screen", file ("voices-sounding.png").getFullPathName() });
    auto r = editor (sounding);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    juce::StringArray quiet (open);
    quiet.addArray ({ "--shot-screen", file ("voices-quiet.png").getFullPathName(), "--click", tab (midiPage), "--pause", "300",
                      "--shot-screen", file ("channels.png").getFullPathName() });
    r = editor (quiet);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto locked = load (file ("voices-sounding.png")), free = load (file ("voices-quiet.png")), midi = load (file ("channels.png"));
    ASSERT_TRUE (locked.isValid() && free.isValid() && midi.isValid());
    const Area bar = page (111, 84, 290, 26), number = page (410, 84, 30, 26);
    EXPECT_GT (differingPixels (locked, free, bar, 8), 300) << "the bar while voices sound";
    EXPECT_GT (differingPixels (locked, free, number, 8), 20) << "the number while voices sound";

    // Every box's right end shows the same plate end as the others, and that
    // end differs from the plate's middle just left of it.
    for (int k = 0; k < 6; ++k)
    {
        const Area end = page (57 + 70 * k + 44, 114, 16, 26), middle = page (57 + 70 * k + 28, 114, 16, 26);
        int differing = 0;
        for (int y = 0; y < end.getHeight(); ++y)
            for (int x = 0; x < end.getWidth(); ++x)
                differing += midi.getPixelAt (end.getX() + x, end.getY() + y) != midi.getPixelAt (middle.getX() + x, middle.getY() + y) ? 1 : 0;
        EXPECT_GT (differing, 20) << "box " << k << ": no arrow at its right end";
    }
}
} // namespace settingspagehost
