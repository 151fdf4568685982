// The plug-in's window on displays that cannot give an OpenGL context: an X
// server without the GLX extension, and one with it whose GL driver cannot
// be loaded. The effects pages open in software, as with OpenGL switched off
// in the settings; the host lives on.

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "QNProperty.h"
#include "TempRoot.h"

#include <cstdlib>
#include <optional>

namespace displaywithoutgl
{
using editorsession::Area;

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

/** An environment variable set for as long as it lives (the host inherits it). */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const juce::String& value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

// The effects tab, then the compressor, equaliser, delay and reverb pages.
const juce::String effectsTab ("261,24");
const juce::String pageButtons[] = { "30,364", "30,409", "30,454", "30,500" };
const Area pageArea { 0, 290, 1250, 290 };

/** Opens the effects page (longer than the wait for a context's first frame)
    and shoots each effect page; `tag` names the shots. Then every other
    editor page, and the effects page once more. */
juce::StringArray visitPages (const juce::String& tag, std::vector<juce::File>& shots)
{
    juce::StringArray actions { "--click", effectsTab, "--pause", "1500" };
    for (int p = 0; p < 4; ++p)
    {
        shots.push_back (file ("no-gl-" + tag + "-" + juce::String (p) + ".png"));
        actions.addArray ({ "--click", pageButtons[p], "--pause", "300", "--shot", shots.back().getFullPathName() });
    }
    for (int t = 0; t < 5; ++t)
        actions.addArray ({ "--click", juce::String (26 + 47 * t) + ",24", "--pause", "300" });
    actions.addArray ({ "--click", effectsTab, "--pause", "1500" });
    return actions;
}

using DisplayWithoutGLHost = editorsession::GuitarWindowTest;

// Without GLX, and with GLX but no loadable driver: every effect page opens
// and looks as it does with OpenGL switched off, every other editor page
// opens, the effects page opens again, the host exits normally and one line
// on standard error says why the pages stay in software.
TEST_F (DisplayWithoutGLHost, EffectsPagesOpenInSoftwareAndTheHostLives)
{
    std::vector<juce::File> softShots;
    {
        QNProperty::setKey ("info", "ORVO", "GLEnabled", "false");
        const auto r = editorsession::editor (visitPages ("settings", softShots));
        HostInstall::strumGuitar();
        ASSERT_EQ (r.exitCode, 0) << r.output;
    }

    const auto emptyDrivers = file ("no-gl-drivers");
    ASSERT_TRUE (emptyDrivers.createDirectory());
    struct Case
    {
        const char* name;
        std::vector<std::string> serverArguments;
        bool withoutDrivers;
    };
    const Case cases[] = { { "no-glx", { "-extension", "GLX" }, false }, { "no-driver", {}, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::optional<ScopedEnvironment> drivers;
        if (c.withoutDrivers)
            drivers.emplace ("LIBGL_DRIVERS_PATH", emptyDrivers.getFullPathName());
        std::vector<juce::File> shots;
        const auto r = editorsession::editor (visitPages (c.name, shots), c.serverArguments);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        if (r.exitCode != 0)
            continue;
        EXPECT_EQ (editorsession::occurrences (r.output, "drawn in software"), 1) << r.output;
        for (size_t p = 0; p < shots.size(); ++p)
        {
            const auto a = editorsession::load (shots[p]), b = editorsession::load (softShots[p]);
            ASSERT_TRUE (a.isValid() && b.isValid()) << p;
            EXPECT_EQ (editorsession::differingPixels (a, b, pageArea), 0) << "page " << p;
        }
    }
}
} // namespace displaywithoutgl
