#pragma once

class OrvoAudioProcessorEditor;
class QGLocalPluginController;

/** What the controller's 100 ms refresh does with the plug-in window, one
    action per update flag: keyboard skin (1), pick strokes (2, 3) and pick
    placement (4), tooltips on or off (13), sounding notes and the fretboard
    (14, 16), the key-switch keyboard (15, 18), the string-mode marker (17),
    a changed database (20: the sample editor window closes), the strummer page's host tempo (0), sounding
    step (5) and replaced pattern (19), the riff page's host tempo (0),
    playback follow (6), replaced riff (7), floating and pop-up windows on top (12) and
    repaint (24), and the tab page's follow (10) and a song loaded outside
    the page (11), which act only once their page is built. The other flags
    belong to pages that are not part of the window yet.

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
    static constexpr int handledFlags[] = { 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24 };

private:
    QGLocalPluginController& controller;

    QNGEditorFlags (const QNGEditorFlags&) = delete;
    QNGEditorFlags& operator= (const QNGEditorFlags&) = delete;
};
