// Page switches through the real bundle, in the command-line host on a
// display of the test's own, with OpenGL and in software: every page shown
// after a switch looks as it does in a window opened on it, whichever page
// came before (the effects pages among themselves, and the editor's pages
// between visits to the effects page).

#include <gtest/gtest.h>

#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "QNProperty.h"
#include "TempRoot.h"

namespace effectspageswitch
{
using editorsession::Area;

juce::File file (const juce::String& name) { return TempRoot::get().getChildFile (name); }

// The effect pages' buttons by page index: compressor, equaliser, delay, reverb.
const juce::String effectButtons[] = { "30,364", "30,409", "30,454", "30,500" };
const char* const effectNames[] = { "compressor", "equaliser", "delay", "reverb" };
constexpr int effectsTab = 5;
// The effect page's area, and the editor page's: the window below its tab
// row (a tab the pointer just left may still be drawn lit).
const Area pageArea { 0, 290, 1250, 290 }, editorPageArea { 0, 48, 1250, 532 };

/** The editor's page tab t (0 to 7) in the header. */
juce::String editorTab (int t) { return juce::String (13 + 47 * t + 13) + ",24"; }

/** The order in which the pages are opened on (the equaliser last), and a
    walk from there that takes every ordered pair of the four pages once,
    each page left for the reverb page coming back from it at once. */
const int openedOrder[] = { 0, 2, 3, 1 };
const int effectWalk[] = { 1, 3, 1, 0, 3, 0, 2, 3, 2, 1, 2, 0, 1 };

/** One session in one mode: the shot of each effect page in a window opened
    on it; with `effectPages`, of each page reached on the walk; with
    `editorPages`, of each other editor page in a window opened on it and
    reached from the effects page, each followed by the effects page again,
    and of the effects page after each window its tabs open was closed. */
struct Session
{
    Session (bool withGL, bool effectPages, bool editorPages)
        : gl (withGL), mode (juce::String (gl ? "gl" : "software") + (editorPages ? "-editor" : ""))
    {
        // With OpenGL, the effects page is shot once its context has drawn.
        const juce::StringArray contextDrawn = gl ? juce::StringArray { "--wait-gl", "2" } : juce::StringArray();
        actions = { "--click", editorTab (effectsTab), "--pause", "400" };
        for (int p : openedOrder)
        {
            actions.addArray ({ "--click", effectButtons[p], "--pause", "200", "--cycles", "1", "--pause", "400" });
            actions.addArray (contextDrawn);
            actions.addArray ({ "--shot", direct (p).getFullPathName() });
        }
        if (effectPages)
            for (size_t i = 1; i < std::size (effectWalk); ++i)
                actions.addArray ({ "--click", effectButtons[effectWalk[i]], "--shot", walked ((int) i).getFullPathName() });
        if (! editorPages)
            return;
        // From the equaliser page (where the walk and the openings end) to each other editor
        // page and back; the settings and sample editor tabs open their
        // windows over the effects page, closed again. Then each page in a
        // window opened on it.
        for (int t : editorPages_)
        {
            actions.addArray ({ "--click", editorTab (t), "--shot", away (t).getFullPathName(), "--click", editorTab (effectsTab) });
            actions.addArray (contextDrawn);
            actions.addArray ({ "--shot", back (t).getFullPathName() });
        }
        for (auto [t, close] : editorWindows_)
            actions.addArray ({ "--click", editorTab (t), "--pause", "400", "--click", close, "--shot", back (t).getFullPathName() });
        for (int t : editorPages_)
            actions.addArray ({ "--click", editorTab (t), "--pause", "200", "--cycles", "1", "--pause", "400", "--shot",
                                editorDirect (t).getFullPathName() });
    }

    juce::File shot (const juce::String& what) const { return file ("switch-" + mode + "-" + what + ".png"); }
    juce::File direct (int page) const { return shot ("direct-" + juce::String (page)); }
    juce::File walked (int step) const { return shot ("walk-" + juce::String (step)); }
    juce::File away (int tab) const { return shot ("away-" + juce::String (tab)); }
    juce::File back (int tab) const { return shot ("back-" + juce::String (tab)); }
    juce::File editorDirect (int tab) const { return shot ("editor-" + juce::String (tab)); }

    /** Expects the shot to show, over the area, the same as the reference
        (to a few levels of rounding). */
    static void expectSame (const juce::File& shot, const juce::File& reference, Area area, const juce::String& what)
    {
        const auto a = editorsession::load (shot), b = editorsession::load (reference);
        ASSERT_TRUE (a.isValid() && b.isValid()) << what;
        editorsession::Outside o;
        EXPECT_EQ ((o = editorsession::differingBeyond (a, b, area, 4)).pixels, 0) << what << ": differing pixels within " << o.box.toString();
    }

    /** The editor's tabs that show a page, and those that open a window
        over the page shown, with the window's close button. */
    static constexpr int editorPages_[] = { 0, 1, 2, 3, 4 };
    static inline const std::pair<int, juce::String> editorWindows_[] = { { 6, "1082,334" }, { 7, "1229,239" } };

    bool gl;
    juce::String mode;
    juce::StringArray actions;
};

using EffectsPageSwitchHost = editorsession::GuitarWindowTest;

// The four effect pages (all four effects off, as a new user meets them):
// each of the twelve switches from one to another shows the page as a
// window opened on it does, with OpenGL and in software.
TEST_F (EffectsPageSwitchHost, EveryEffectPageSwitchShowsThePageAsOpenedOnIt)
{
    QNProperty::setKey ("info", "ORVO", "AnimationEnabled", "false");
    for (const bool gl : { true, false })
    {
        QNProperty::setKey ("info", "ORVO", "GLEnabled", gl ? "true" : "false");
        Session s (gl, true, false);
        const auto r = editorsession::editor (s.actions);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        for (size_t i = 1; i < std::size (effectWalk); ++i)
        {
            const int from = effectWalk[i - 1], to = effectWalk[i];
            Session::expectSame (s.walked ((int) i), s.direct (to), pageArea,
                                 s.mode + ": " + effectNames[from] + " to " + effectNames[to]);
        }
    }
    HostInstall::strumGuitar();
}

// The rest of the walk: from the equaliser page to each other editor page
// and back, and to each window the editor's tabs open and closed again over
// it. Each editor page, and the effects page it returns to, look as in a
// window opened on them.
TEST_F (EffectsPageSwitchHost, EveryEditorPageAndWindowLeavesTheEffectsPageAsOpenedOnIt)
{
    QNProperty::setKey ("info", "ORVO", "AnimationEnabled", "false");
    for (const bool gl : { true, false })
    {
        QNProperty::setKey ("info", "ORVO", "GLEnabled", gl ? "true" : "false");
        Session s (gl, false, true);
        const auto r = editorsession::editor (s.actions);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        const int last = openedOrder[std::size (openedOrder) - 1];
        for (int t : Session::editorPages_)
        {
            Session::expectSame (s.away (t), s.editorDirect (t), editorPageArea, s.mode + ": editor page " + juce::String (t));
            Session::expectSame (s.back (t), s.direct (last), editorPageArea,
                                 s.mode + ": " + effectNames[last] + " after editor page " + juce::String (t));
        }
        for (auto& w : Session::editorWindows_)
            Session::expectSame (s.back (w.first), s.direct (last), editorPageArea,
                                 s.mode + ": " + effectNames[last] + " after the window of tab " + juce::String (w.first));
    }
    HostInstall::strumGuitar();
}
} // namespace effectspageswitch
