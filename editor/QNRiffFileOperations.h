#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QNGParameterList;
class QNGRiffCommands;
class QNRiffer;

/** The riff page's File operations on the current riff: new, load, save,
    save as, MIDI import and MIDI export.

    Questions, messages and file choosers go through the prompt (QNPrompt):
    each answer arrives later on the message thread, and none arrives once the
    owner (the page) is gone. Every refusal and failure is told with its
    reason; a refused file changes neither the riff, nor its undo history, nor
    its folder.

    - New and Load ask first when the riff has unsaved changes.
    - Save writes the riff into its folder; a riff without a folder goes to
      Save As instead.
    - Import reads a standard MIDI file into the riff (not while it plays) and
      restarts its undo history.
    - Export writes the riff as a MIDI file and copies it where the user chose:
      beside the target first, then renamed over it, so a failed copy leaves
      the target as it was.

    What the page does around them (a new riff through the grid, the refresh
    after a change, the load and save windows) it gives as the hooks below.

    Threading: message thread. */
class QNRiffFileOperations
{
public:
    /** The operations; the number is the File menu's item id. */
    enum Operation
    {
        newRiff = 1,
        load,
        save,
        saveAs,
        importMidi,
        exportMidi
    };

    /** The page's part in the operations. */
    struct Hooks
    {
        /** Empties the riff to a new one (the grid's New command). */
        std::function<void()> makeNewRiff;
        /** Brings the page in line with the riff after a change. */
        std::function<void()> riffChanged;
        /** Shows the riff browser to pick a riff file. */
        std::function<void()> showLoadWindow;
        /** Shows the save window for the riff. */
        std::function<void()> showSaveWindow;
    };

    /** The operations for a page; owner holds the choosers and guards the answers. */
    QNRiffFileOperations (juce::Component& owner, QNRiffer& riffer, QNGRiffCommands& commands, QNGParameterList& params,
                          Hooks hooks);

    /** The page's part, which the page may change while no operation runs. */
    Hooks& getHooks() noexcept { return hooks; }

    /** Runs one operation (other numbers do nothing). */
    void run (int operation);

    /** The File menu's text of an operation ("New (Ctrl + Shift + N)"); empty for 0. */
    static juce::String menuText (int operation);

    /** The question asked before New and Load drop unsaved changes. */
    static constexpr const char* unsavedQuestion = "You have not saved current riff. Do you want to proceed?";

private:
    void askIfUnsaved (std::function<void()> proceed);
    void saveRiff();
    void importMidiFile();
    void exportMidiFile();
    void exportTo (const juce::File& source, const juce::File& target);
    void tell (const juce::String& title, const juce::String& message);

    juce::Component& owner;
    QNRiffer& riffer;
    QNGRiffCommands& commands;
    QNGParameterList& params;
    Hooks hooks;

    JUCE_DECLARE_NON_COPYABLE (QNRiffFileOperations)
};
