#include "QNGEditorFlags.h"

#include "PluginEditor.h"
#include "QGLocalPluginController.h"
#include "QNTabPanelV1.h"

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
    // The host tempo reaches both pages that follow it.
    controller.setUpdateAction (Flag::flagTempo, [e] {
        e->strumTempoChanged();
        e->showRiffHostTempo();
    });
    controller.setUpdateAction (Flag::flagPatternGrid, [e] { e->strumStepChanged(); });
    controller.setUpdateAction (Flag::flagPatternChanged, [e] { e->strumPatternChanged(); });
    // The tab page, once built: the player moved (jumps while stopped; a
    // playing tab is followed every display frame) or a song came in from
    // elsewhere.
    const auto tabPage = [e] { return dynamic_cast<QNTabPanelV1*> (e->getPages().getPage ("tab")); };
    controller.setUpdateAction (Flag::flagTabCursor, [tabPage] {
        if (auto* page = tabPage())
            page->followPlayer();
    });
    controller.setUpdateAction (Flag::flagSongLoaded, [tabPage] {
        if (auto* page = tabPage())
            page->songLoadedOutside();
    });
    controller.setUpdateAction (Flag::flagDatabaseChanged, [e] { e->showCurrentDatabase(); });
    controller.setUpdateAction (Flag::flagRiffGrid, [e] { e->followRiffPlayback(); });
    controller.setUpdateAction (Flag::flagRiffChanged, [e] { e->riffChanged(); });
    // The settings window, the sample editor window and the riff page's floating windows.
    controller.setUpdateAction (Flag::flagAlwaysOnTop, [e] {
        e->applyAlwaysOnTop();
        e->applyWindowsOnTop();
    });
    controller.setUpdateAction (Flag::flagRiffPage, [e] { e->repaintRiffPage(); });
}

QNGEditorFlags::~QNGEditorFlags()
{
    controller.clearUpdateActions();
}
