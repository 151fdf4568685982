#include "QNGEditorFlags.h"

#include "PluginEditor.h"
#include "QGLocalPluginController.h"
#include "QGStrumPanelV2.h"
#include "QNRiffPanelV3.h"
#include "QNTabPanelV1.h"

namespace
{
/** An update action of one page of the editor: step runs only once the page is built. */
template <typename Page>
std::function<void()> onPage (OrvoAudioProcessorEditor* e, const char* name, void (Page::*step)())
{
    return [e, name, step] {
        if (auto* page = dynamic_cast<Page*> (e->getPages().getPage (name)))
            (page->*step)();
    };
}
} // namespace

QNGEditorFlags::QNGEditorFlags (QGLocalPluginController& controllerToUse, OrvoAudioProcessorEditor& editor)
    : controller (controllerToUse)
{
    using Flag = QNPluginController::UpdateFlag;
    auto* e = &editor;
    controller.setUpdateAction (Flag::flagKeyboardSkin, [e] { e->showKeyboardSkin(); });
    controller.setUpdateAction (Flag::flagPickDown, [e] { e->strokePick (true); });
    controller.setUpdateAction (Flag::flagPickUp, [e] { e->strokePick (false); });
    controller.setUpdateAction (Flag::flagPickToLastNote, [e] { e->placePickAtNewestNote(); });
    controller.setUpdateAction (Flag::flagTooltips, [e] { e->applyTooltipSetting(); });
    controller.setUpdateAction (Flag::flagSoundingNotes, [e] { e->repaintFretboard(); });
    controller.setUpdateAction (Flag::flagKeyboardState, [e] {
        e->checkKeyboardState();
        e->repaintFretboard();
    });
    controller.setUpdateAction (Flag::flagFretboard, [e] { e->repaintFretboard(); });
    controller.setUpdateAction (Flag::flagStringMode, [e] { e->showStringMarker(); });
    controller.setUpdateAction (Flag::flagKeyboardState2, [e] { e->checkKeyboardState(); });
    // The host tempo reaches both pages that follow it: the strum page's tempo while it syncs.
    controller.setUpdateAction (Flag::flagTempo, [strum = onPage<QGStrumPanelV2> (e, "strum", &QGStrumPanelV2::seqSyncChanged),
                                                  riff = onPage<QNRiffPanelV3> (e, "riff", &QNRiffPanelV3::showHostTempo)] {
        strum();
        riff();
    });
    controller.setUpdateAction (Flag::flagPatternGrid, onPage<QGStrumPanelV2> (e, "strum", &QGStrumPanelV2::playingStepChanged));
    controller.setUpdateAction (Flag::flagPatternChanged, onPage<QGStrumPanelV2> (e, "strum", &QGStrumPanelV2::patternChanged));
    // The tab page, once built: the player moved (jumps while stopped; a
    // playing tab is followed every display frame) or a song came in from
    // elsewhere.
    controller.setUpdateAction (Flag::flagTabCursor, onPage<QNTabPanelV1> (e, "tab", &QNTabPanelV1::followPlayer));
    controller.setUpdateAction (Flag::flagSongLoaded, onPage<QNTabPanelV1> (e, "tab", &QNTabPanelV1::songLoadedOutside));
    controller.setUpdateAction (Flag::flagDatabaseChanged, [e] { e->showCurrentDatabase(); });
    controller.setUpdateAction (Flag::flagRiffGrid, onPage<QNRiffPanelV3> (e, "riff", &QNRiffPanelV3::followPlayback));
    controller.setUpdateAction (Flag::flagRiffChanged, onPage<QNRiffPanelV3> (e, "riff", &QNRiffPanelV3::riffChanged));
    // The settings window, the sample editor window and the riff page's floating windows.
    controller.setUpdateAction (Flag::flagAlwaysOnTop,
                                [e, riff = onPage<QNRiffPanelV3> (e, "riff", &QNRiffPanelV3::applyWindowsOnTop)] {
                                    e->applyAlwaysOnTop();
                                    riff();
                                });
    controller.setUpdateAction (Flag::flagRiffPage, onPage<QNRiffPanelV3> (e, "riff", &QNRiffPanelV3::repaint));
}

QNGEditorFlags::~QNGEditorFlags()
{
    controller.clearUpdateActions();
}
