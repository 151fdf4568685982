#include "QNGEditorFlags.h"

#include "PluginEditor.h"
#include "QGLocalPluginController.h"

QNGEditorFlags::QNGEditorFlags (QGLocalPluginController& controllerToUse, OrvoAudioProcessorEditor& editor)
    : controller (controllerToUse)
{
    using Flag = QNPluginController::UpdateFlag;
    auto* e = &editor;
    controller.setUpdateAction (Flag::flagKeyboardSkin, [e] { e->showKeyboardSkin(); });
    controller.setUpdateAction (Flag::flagPickDown, [e] { e->strokePick (true); });
    controller.setUpdateAction (Flag::flagPickUp, [e] { e->strokePick (false); });
    controller.setUpdateAction (Flag::flagPickToLastNote, [e] { e->placePickAtNewestNote(); });
    controller.setUpdateAction (Flag::flagAlwaysOnTop, [e] { e->applyAlwaysOnTop(); });
    controller.setUpdateAction (Flag::flagTooltips, [e] { e->applyTooltipSetting(); });
    controller.setUpdateAction (Flag::flagSoundingNotes, [e] { e->repaintFretboard(); });
    controller.setUpdateAction (Flag::flagKeyboardState, [e] {
        e->checkKeyboardState();
        e->repaintFretboard();
    });
    controller.setUpdateAction (Flag::flagFretboard, [e] { e->repaintFretboard(); });
    controller.setUpdateAction (Flag::flagStringMode, [e] { e->showStringMarker(); });
    controller.setUpdateAction (Flag::flagKeyboardState2, [e] { e->checkKeyboardState(); });
    controller.setUpdateAction (Flag::flagDatabaseChanged, [e] { e->showCurrentDatabase(); });
}

QNGEditorFlags::~QNGEditorFlags()
{
    controller.clearUpdateActions();
}
