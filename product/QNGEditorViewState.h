#pragma once

#include <juce_core/juce_core.h>

/** What the plug-in window shows, kept with the instance so that a window
    opened again (or a state loaded) comes back where the user left it: the
    page, the amplifier page's view and the velocity of notes added on the
    strum pattern grid.

    Threading: message thread only. */
class QNGEditorViewState
{
public:
    QNGEditorViewState() = default;

    /** Editor page to show. */
    juce::String currentPage;
    /** Which of the amplifier page's two views is shown. */
    int ampPageView = 0;
    /** Velocity of a note added on the strum pattern grid. */
    int strumNoteVelocity = 90;

private:
    QNGEditorViewState (const QNGEditorViewState&) = delete;
    QNGEditorViewState& operator= (const QNGEditorViewState&) = delete;
};
