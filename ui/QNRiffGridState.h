#pragma once

#include "EditModifiers.h"
#include "QNRiffGridSelection.h"

#include <array>
#include <vector>

/** What the riff note grid remembers between events: tools, hover, the gesture
    in progress, the selection and the clipboard. Every note is held by id or
    as a copy, never by address, so nothing here dangles when the riff's notes
    are replaced.

    The collaborators (gestures, commands, painter) share one state; the
    component acts on the requests they leave in it (repaint, change
    message, tool change, scroll) after each event.

    Threading: message thread. */
struct QNRiffGridState
{
    /** The tool the user chose and the tool in force (QNRiffGridTools). */
    int chosenTool = 0;
    int effectiveTool = 0;

    /** The cell under the pointer, or -1, -1; during a move the last cell reached. */
    int hoverStep = -1;
    int hoverRow = -1;
    /** The note covering the hover cell (0 none). */
    QNRiffNote::Id hoveredNote = 0;
    /** The pointer is over the middle of the hovered note rather than near its ends. */
    bool hoverInBody = true;

    /** A gesture runs and its press hit or made a note (the pressed note may
        have been removed since: pressedNote then names no note of the riff). */
    bool noteGesture = false;
    QNRiffNote::Id pressedNote = 0;
    /** The pressed note as it was at the press. */
    QNRiffNote pressedNoteCopy;
    /** The tool in force at the press: it rules the whole gesture. */
    int gestureTool = 0;
    /** The press made the pressed note. */
    bool gestureCreatedNote = false;
    /** The press was within the pressed note's first 11 pixels. */
    bool grabbedAtStart = true;
    /** Reference point of value and duration drags. */
    int pressX = -1;
    int pressY = -1;
    /** Where the gesture's button went down. */
    juce::Point<int> downPosition;
    /** Copies of the notes a move carries, taken at its first step. */
    std::vector<QNRiffNote> dragCopies;
    /** The last cell a rubber band reached (step, lane). */
    juce::Point<int> lastBandCell { -1, -1 };
    /** The rubber band, in grid pixels. */
    juce::Rectangle<int> bandRect;
    /** The gesture changed the riff (one undo step at the release). */
    bool modified = false;

    /** The selected notes and the selection a rubber band started from. */
    QNRiffGridSelection selection;
    QNRiffGridSelection selectionSnapshot;

    /** Notes of Cut, Copy and Duplicate, in selection order. */
    std::vector<QNRiffNote> clipboard;

    /** Fret of a new note on each string. */
    std::array<int, 6> lastFret {};

    /** Modifiers as last reported. */
    EditModifiers mods;

    /** Target of a MIDI file drag, or -1, -1. */
    int dropMeasure = -1;
    int dropLane = -1;

    /** Editing is allowed. */
    bool enabled = true;

    /** The grid's size in pixels (the rubber band is clipped to it). */
    int width = 0;
    int height = 0;

    //==============================================================================
    /** Requests for the component, taken after each event. */
    struct Requests
    {
        bool repaint = false;
        /** Change messages to send (the page listens). */
        int changeMessages = 0;
        /** The tool in force changed: cursor and menu. */
        bool toolChanged = false;
        /** The menu texts may have changed. */
        bool menuStale = false;
        /** Scroll the viewport toward scrollX (grid pixels), as a drag near its edge does. */
        bool scroll = false;
        int scrollX = 0;
    };

    Requests requests;

    void repaint() noexcept { requests.repaint = true; }
    void changed() noexcept { ++requests.changeMessages; }
};
