// What a closed window or menu uncovers on the effects page, through the
// real bundle in the command-line host on a display of the test's own: the
// page drawn again there, with OpenGL as in software, as a window opened on
// the page shows it.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "QNProperty.h"
#include "TempRoot.h"

namespace effectspageuncovered
{
using editorsession::Area;

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

const juce::String effectsTab ("261,24"), delayPage ("30,454"), reverbPage ("30,500");
/** The reverb page's preset bar: its Next button. */
const juce::String reverbNext ("206,562");
const Area window { 0, 0, 1250, 580 };

/** Something opened over the page and closed again: the actions after the
    effects page is shown. */
struct Cover
{
    const char* name;
    juce::StringArray actions;
};

using EffectsPageUncoveredHost = editorsession::GuitarWindowTest;

// Each cover closed over its page: what it uncovered shows what a window
// opened afresh on the page as it now is shows there.
TEST_F (EffectsPageUncoveredHost, APageDrawsAgainWhatAClosedWindowOrMenuUncovered)
{
    const Cover covers[] = {
        // The delay's grid menu, a value chosen from it.
        { "grid", { "--click", delayPage, "--pause", "400", "--click", "951,517", "--pause", "400", "--click", "960,560" } },
        // The equaliser's band made a low cut, then a slope chosen from its menu.
        { "slope", { "--click", "30,409", "--pause", "400", "--click", "556,554", "--pause", "400", "--click", "455,521",
                     "--pause", "400", "--click", "678,554", "--pause", "400", "--click", "700,600" } },
        // The warning for a reverb preset whose response cannot be used, closed
        // with its OK button.
        { "warning", { "--click", reverbPage, "--pause", "600", "--click", reverbNext, "--pause", "800", "--click", "860,695" } },
    };
    // A reverb preset that names a text file as its response.
    const auto text = file ("not-a-response.wav");
    ASSERT_TRUE (text.replaceWithText ("not a wave"));
    const auto folder = juce::File (std::getenv ("NORVIK_APPS_DIR")).getChildFile ("Norvik/FX/Reverb");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    juce::XmlElement preset ("Reverb");
    auto* row = preset.createNewChildElement ("Parameter");
    row->setAttribute ("Name", "FX-Reverb-IRType");
    row->setAttribute ("Value", 4);
    preset.createNewChildElement ("third_IR")->setAttribute ("path", text.getFullPathName());
    ASSERT_TRUE (preset.writeTo (folder.getChildFile ("Unusable.fxreverbstate")));

    QNProperty::setKey ("info", "ORVO", "AnimationEnabled", "false");
    for (const bool gl : { true, false })
    {
        QNProperty::setKey ("info", "ORVO", "GLEnabled", gl ? "true" : "false");
        const juce::String mode (gl ? "gl" : "software");
        // Each cover closed (the pointer left where it closed it, outside
        // the window but for the grid's menu), then the page shot, then a
        // window opened on the page shot.
        juce::StringArray actions { "--click", effectsTab, "--pause", "600" };
        std::vector<std::pair<juce::File, juce::File>> shots;
        for (const auto& cover : covers)
        {
            if (gl)
                actions.addArray ({ "--wait-gl", "2" });
            shots.emplace_back (file ("uncovered-" + mode + "-" + cover.name + ".png"),
                                file ("uncovered-" + mode + "-" + cover.name + "-opened.png"));
            actions.addArray (cover.actions);
            actions.addArray ({ "--shot", shots.back().first.getFullPathName(), "--cycles", "1", "--pause", "600" });
            if (gl)
                actions.addArray ({ "--wait-gl", "2" });
            actions.addArray ({ "--shot", shots.back().second.getFullPathName() });
        }
        const auto r = editorsession::editor (actions);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        // Where each cover lay: the windows other than the host's, in order.
        std::vector<Area> covered;
        for (auto& line : juce::StringArray::fromLines (r.output))
            if (auto f = juce::StringArray::fromTokens (line, "\t", ""); f.size() == 6 && f[0] == "window" && f[1] != "orvo-host")
                covered.push_back (Area (f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue(), f[5].getIntValue()).getIntersection (window));
        ASSERT_EQ (covered.size(), shots.size()) << r.output;
        for (size_t i = 0; i < shots.size(); ++i)
        {
            SCOPED_TRACE (mode + " " + covers[i].name);
            EXPECT_FALSE (covered[i].isEmpty()) << "the cover lay outside the window";
            const auto a = editorsession::load (shots[i].first), b = editorsession::load (shots[i].second);
            ASSERT_TRUE (a.isValid() && b.isValid());
            editorsession::Outside o;
            EXPECT_EQ ((o = editorsession::differingBeyond (a, b, covered[i], 4)).pixels, 0)
                << "differing within " << o.box.toString() << " of " << covered[i].toString();
        }
    }
    HostInstall::strumGuitar();
}
} // namespace effectspageuncovered
