#pragma once

#include "QNRiffAuditionOut.h"
#include "QNRiffGridAudition.h"
#include "QNRiffGridCommands.h"
#include "QNRiffGridGestures.h"
#include "QNRiffGridHost.h"
#include "QNRiffGridModel.h"
#include "QNRiffGridState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The riff note grid: the editing surface of the riff editor page. It shows
    the riffer's riff as lanes (six strings, the FX lane, the chord-strum lane)
    by steps of 34 pixels, and lets the user select, draw, erase, split, glue,
    move, copy, lengthen and re-pitch notes with the mouse, run the edit
    commands from its context menu and keys, drop a MIDI file on it, and hear
    the notes touched.

    The component is thin: it turns JUCE's events into the abstract events of
    its collaborators and acts on what they ask for (repaint, change message,
    cursor, menu, scrolling):
    - QNRiffGridModel: lanes, steps and lookups of the riff;
    - QNRiffGridTools: the tool table, keys and cursors;
    - QNRiffGridGestures: hover, press, drag and release, and the keys;
    - QNRiffGridCommands: commands, clipboard, attributes, MIDI file drop;
    - QNRiffGridPainter: the drawing, through a QNCanvas;
    - QNRiffGridAudition: the notes played while edited.

    It edits the riffer's edited riff (never the copy the audio thread plays);
    every gesture, command or attribute change makes at most one undo step of
    the riffer, which hands the riff to the audio thread. Notes are held by id,
    so undo, redo, drops, dice, loads and new riffs never leave it pointing at
    notes that are gone.

    The page listens to its change messages (selection or tool in force may have
    changed), sets the chosen tool, shows the edit menu and calls the commands
    and the attribute setter.

    Threading: message thread. */
class QNRiffMapV2 : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::ChangeBroadcaster
{
public:
    /** Builds the grid over a riffer.
        @param page      registered as change listener (may be null)
        @param riffer    the riffer whose riff is edited (kept, not owned)
        @param audition  where auditions go (kept, not owned)
        @param host      the page's and plug-in's services (kept, not owned)
        @param viewport  the viewport that shows the grid, scrolled along by drags (may be null) */
    QNRiffMapV2 (juce::ChangeListener* page, QNRiffer& riffer, QNRiffAuditionOut& audition, QNRiffGridHost& host,
                 juce::Viewport* viewport);

    /** Playback starts from step 0 again. */
    ~QNRiffMapV2() override;

    //==============================================================================
    /** The name of a tool as menus and the tool buttons show it. */
    static juce::String editToolItem (int tool);

    /** The tool the user chose; the page sets it, then calls checkEditToolState. */
    int getChosenTool() const noexcept { return state.chosenTool; }
    void setChosenTool (int tool);

    /** Works out the tool in force again (after the chosen tool changed). */
    void checkEditToolState();

    /** The tool in force (which tool button is lit, which cursor shows). */
    int getEffectiveTool() const noexcept { return state.effectiveTool; }

    /** The command part of the context menu, for the page's Edit button (its
        chosen id goes to editOperation). */
    const juce::PopupMenu& getEditMenu() const noexcept { return editMenu; }

    /** Rebuilds the context menu and the edit menu. */
    void updatePopupMenu();

    /** Runs a command (QNRiffGridCommands::EditOperation). */
    void editOperation (int op);

    /** Sets an attribute (QNRiffNote::AttributeEnum) on the selected notes; the
        caller commits the undo step (riffModified). */
    void setAttribute (int attribute, int value, bool force);

    /** Empties the selection; playback starts from step 0. */
    void clearSelection();

    /** The selected notes in selection order (valid until the riff changes). */
    std::vector<QNRiffNote*> getSelectedNotes() const { return commands.selectedNotes(); }

    /** Editing allowed: while off, every mouse, key, command and attribute entry
        does nothing. */
    void setEditingEnabled (bool shouldBeEnabled) noexcept { state.enabled = shouldBeEnabled; }
    bool isEditingEnabled() const noexcept { return state.enabled; }

    /** The riff was replaced from outside (dice, load, tab conversion, resize):
        the selection keeps only notes the riff still holds. */
    void riffReplaced();

    //==============================================================================
    /** @name Collaborators (the page and the tests reach them) */
    ///@{
    QNRiffGridState& getState() noexcept { return state; }
    QNRiffGridGestures& getGestures() noexcept { return gestures; }
    QNRiffGridCommands& getCommands() noexcept { return commands; }
    const QNRiffGridModel& getModel() const noexcept { return model; }
    ///@}

    /** Acts on what the collaborators asked for: repaint, change message, cursor,
        menu, scrolling. The component calls it after each event. */
    void takeRequests();

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void modifierKeysChanged (const juce::ModifierKeys& mods) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void showContextMenu();
    const juce::MouseCursor& cursorFor (int tool);

    QNRiffGridHost& host;
    juce::Viewport* viewport = nullptr;

    QNRiffGridModel model;
    QNRiffGridState state;
    QNRiffGridAudition audition;
    QNRiffGridCommands commands;
    QNRiffGridGestures gestures;

    std::unique_ptr<juce::PopupMenu> popupMenu;
    juce::PopupMenu editMenu;
    std::array<std::unique_ptr<juce::MouseCursor>, 8> toolCursors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRiffMapV2)
};
