#pragma once

class OrvoAudioProcessorEditor;
class QGLocalPluginController;

/** What the controller's 100 ms refresh does with the plug-in window, one
    action per update flag: keyboard skin (1), pick strokes (2, 3) and pick
    placement (4), pop-up windows on top (12), tooltips on or off (13), sounding notes and the fretboard
    (14, 16), the key-switch keyboard (15, 18), the string-mode marker (17)
    and a changed database (20). The other flags belong to pages that are not
    part of the window yet.

    The actions are registered when this object is built and all removed when
    it goes, so the window builds it last and deletes it first: no action can
    reach a part of the window that is being destroyed.

    Threading: message thread. */
class QNGEditorFlags
{
public:
    QNGEditorFlags (QGLocalPluginController& controller, OrvoAudioProcessorEditor& editor);
    ~QNGEditorFlags();

    /** The flags that have an action here. */
    static constexpr int handledFlags[] = { 1, 2, 3, 4, 12, 13, 14, 15, 16, 17, 18, 20 };

private:
    QGLocalPluginController& controller;

    QNGEditorFlags (const QNGEditorFlags&) = delete;
    QNGEditorFlags& operator= (const QNGEditorFlags&) = delete;
};
