#pragma once

#include "QNRiffGridCommands.h"

/** The riff grid's mouse and keys: hover and the tool in force, what a press,
    a drag and a release do by tool (select, draw, erase, split, glue, value,
    length and duration drags, move and copy-move, the rubber band), the
    context menu's answer and the keyboard shortcuts.

    Positions are grid pixels; modifiers are the abstract EditModifiers, so
    tests drive the grid exactly as the component does. A gesture runs from
    press to release and makes at most one undo step, at its release (an erase
    at its press). While it runs the riffer holds the stops of removed notes:
    the one riff handed over at the end stops what it removed.

    Threading: message thread. */
class QNRiffGridGestures
{
public:
    QNRiffGridGestures (QNRiffGridModel& model, QNRiffGridState& state, QNRiffGridCommands& commands,
                        QNRiffGridAudition& audition, QNRiffGridHost& host) noexcept
        : model (model), state (state), commands (commands), audition (audition), host (host) {}

    /** The pointer moved with no button down. */
    void mouseMove (juce::Point<int> p, const EditModifiers& mods);

    /** The pointer left the grid: ends a gesture as a release does. */
    void mouseExit (juce::Point<int> p, const EditModifiers& mods);

    /** A button went down; clicks is 2 for the second press of a double click. */
    void mouseDown (juce::Point<int> p, const EditModifiers& mods, int clicks, bool rightButton);

    /** The pointer moved with the button down; draggedSincePress as JUCE tells it. */
    void mouseDrag (juce::Point<int> p, const EditModifiers& mods, bool draggedSincePress);

    /** The button went up. */
    void mouseUp (juce::Point<int> p, const EditModifiers& mods);

    /** New modifiers: the tool in force may change. */
    void modifierKeysChanged (const EditModifiers& mods);

    /** Works out the tool in force; a change asks for the cursor and the menu again
        and sends a change message. */
    void checkEditToolState();

    /** The context menu's answer: a command (-99 .. 99; 0 only repaints) or a tool (100 + tool). */
    void menuChosen (int itemId);

    /** The grid's shortcuts. Always false: the key travels on to the page. */
    bool keyPressed (const juce::KeyPress& key, const EditModifiers& mods);

    /** Asks for the context menu at the pointer; the component shows it and hands
        the answer to menuChosen. */
    std::function<void()> showContextMenu;

private:
    void updateHover (juce::Point<int> p);
    void pressDouble (const EditModifiers& mods);
    void pressDraw (juce::Point<int> p, const EditModifiers& mods);
    void pressNote (QNRiffNote& note, juce::Point<int> p, const EditModifiers& mods);
    void pressEmpty (const EditModifiers& mods);
    /** With command the selection becomes the snapshot a rubber band adds to; otherwise it is cleared. */
    void keepOrClearSelection (const EditModifiers& mods);
    QNRiffNote* createNoteAtHover (const EditModifiers& mods);
    void split();
    void glue();

    /** Value drag; true when the drag ends here without scroll or repaint. */
    bool valueDrag (juce::Point<int> p, const EditModifiers& mods);
    void lengthDrag (juce::Point<int> p, const EditModifiers& mods);
    void moveDrag (juce::Point<int> p, bool copy);
    void bandDrag (juce::Point<int> p);

    /** The grid's lane of a note (its list's lane). */
    int laneOf (const QNRiffNote& n) const { return model.laneOf (n); }
    QNRiffNote* pressed() const { return model.find (state.pressedNote); }

    QNRiffGridModel& model;
    QNRiffGridState& state;
    QNRiffGridCommands& commands;
    QNRiffGridAudition& audition;
    QNRiffGridHost& host;
};
