#include <gtest/gtest.h>

#include "host/HostRunner.h"
#include "support/TempRoot.h"

#include <cstdlib>
#include <set>

// The plug-in's window hosted by the command-line host through the bundle,
// driven with real X input. Needs an X server (the test scripts start Xvfb).

namespace
{
class EditorHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    }

    static HostRunner::Result editor (juce::StringArray actions)
    {
        actions.insert (0, HostRunner::bundle());
        actions.insert (0, "--bundle");
        actions.insert (0, "editor");
        return HostRunner::run (actions, 180000);
    }

    static int occurrences (const juce::String& text, const juce::String& what)
    {
        int n = 0;
        for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + 1, what))
            ++n;
        return n;
    }

    static juce::Image load (const juce::File& f) { return juce::ImageFileFormat::loadFrom (f); }

    static int colours (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::set<juce::uint32> seen;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                seen.insert (image.getPixelAt (x, y).getARGB());
        return (int) seen.size();
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (EditorHost, ShowsHeaderAndPagePickInStrumModeAndAKnobGesture)
{
    const auto plain = TempRoot::get().getChildFile ("editor-main.png");
    const auto strum = TempRoot::get().getChildFile ("editor-strum.png");
    const auto state = TempRoot::get().getChildFile ("editor-knob.state");
    // The pick-attack knob (1153, 70, 41 x 41) is dragged up from its centre.
    auto r = editor ({ "--shot", plain.getFullPathName(), "--param", "18=1", "--shot", strum.getFullPathName(),
                       "--drag", "1173,90,1173,40", "--state-out", state.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto image = load (plain);
    ASSERT_TRUE (image.isValid()) << r.output;
    EXPECT_EQ (image.getWidth(), 1250);
    EXPECT_EQ (image.getHeight(), 580);
    EXPECT_GE (colours (image, image.getBounds()), 64);
    EXPECT_GT (colours (image, { 0, 0, 1250, 290 }), 1) << "header";
    EXPECT_GT (colours (image, { 0, 290, 1250, 290 }), 1) << "page";

    // The pick appears at its place and nowhere else.
    const auto withPick = load (strum);
    ASSERT_TRUE (withPick.isValid());
    const juce::Rectangle<int> pickArea (932, 133, 58, 126);
    EXPECT_GT (differingPixels (image, withPick, pickArea), 200);
    // Strum mode recolours the on-screen keyboard (page y 153, 980 x 133 at x 180);
    // the rest of the page stays as it was.
    EXPECT_EQ (differingPixels (image, withPick, { 0, 290, 1250, 153 }), 0);
    EXPECT_EQ (differingPixels (image, withPick, { 0, 290 + 153, 180, 133 }), 0);
    EXPECT_EQ (differingPixels (image, withPick, { 1160, 290 + 153, 90, 133 }), 0);
    EXPECT_GT (differingPixels (image, withPick, { 180, 290 + 153, 980, 133 }), 0) << "the keyboard shows strum mode";

    // The knob writes its parameter between one gesture's begin and end.
    EXPECT_EQ (occurrences (r.output, "gesture\tbegin\t5"), 1) << r.output;
    EXPECT_EQ (occurrences (r.output, "gesture\tend\t5"), 1) << r.output;
    EXPECT_TRUE (r.output.contains ("param\t5\t")) << r.output;
    EXPECT_LT (r.output.indexOf ("gesture\tbegin\t5"), r.output.indexOf ("param\t5\t"));
    EXPECT_LT (r.output.lastIndexOf ("param\t5\t"), r.output.indexOf ("gesture\tend\t5"));
    EXPECT_TRUE (state.existsAsFile());
}

TEST_F (EditorHost, OpensAndClosesFiftyTimesWhileTheAudioThreadPlays)
{
    const auto out = TempRoot::get().getChildFile ("editor-cycles.wav");
    auto r = editor ({ "--audio", "--midi", HostRunner::sourceDir().getChildFile ("resources/midi/phrase.mid").getFullPathName(),
                       "--out", out.getFullPathName(), "--param", "18=1", "--cycles", "50", "--click", "13,11",
                       "--param", "18=0", "--cycles", "5" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (HostRunner::field (r.output, "cycled"), "50");
    auto reader = HostRunner::openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 48000);
}

TEST_F (EditorHost, RefusesBadActionsClearly)
{
    for (auto args : { juce::StringArray { "--click", "12" }, juce::StringArray { "--hold", "1,2,x" },
                       juce::StringArray { "--param", "18=2" }, juce::StringArray { "--out", "x.wav" },
                       juce::StringArray { "--cycles", "-1" } })
    {
        auto r = editor (args);
        EXPECT_EQ (r.exitCode, 1) << args.joinIntoString (" ") << "\n" << r.output;
        EXPECT_TRUE (r.output.contains ("error: ")) << r.output;
    }
}
