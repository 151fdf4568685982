/*
 * Carries out the File menu's commands by joining the riffer, the command object and the prompt.
 * run dispatches by number: New and Load pass through askIfUnsaved, Save can turn into Save As,
 * and the two MIDI operations continue once a file was chosen. Since answers may come after run
 * has returned, the remaining work sits in lambdas that capture this, so the object must live as
 * long as its owner component.
 */
#include "QNRiffFileOperations.h"

#include "EditModifiers.h"
#include "LocalParameters.h"
#include "QNGRiffCommands.h"
#include "QNPrompt.h"
#include "QNRiff.h"
#include "QNRiffer.h"
#include "QNSafeFileWriter.h"

QNRiffFileOperations::QNRiffFileOperations (juce::Component& ownerToUse, QNRiffer& r, QNGRiffCommands& c,
                                            QNGParameterList& p, Hooks h)
    : owner (ownerToUse), riffer (r), commands (c), params (p), hooks (std::move (h))
{
}

// commandHint has to supply the opening bracket along with the modifier key, as the texts here add
// only the closing one.
juce::String QNRiffFileOperations::menuText (int operation)
{
    const auto hint = EditModifiers::commandHint();
    switch (operation)
    {
        case newRiff: return "New " + hint + "Shift + N)";
        case load: return "Load " + hint + "O)";
        case save: return "Save " + hint + "S)";
        case saveAs: return "Save As " + hint + "Shift + S)";
        case importMidi: return "Import MIDI";
        case exportMidi: return "Export MIDI";
        default: return {};
    }
}

void QNRiffFileOperations::run (int operation)
{
    switch (operation)
    {
        case newRiff:
            askIfUnsaved ([this] {
                if (hooks.makeNewRiff)
                    hooks.makeNewRiff();
                // Follows the emptying so that the page refreshes from the new riff and not from
                // the old one.
                if (hooks.riffChanged)
                    hooks.riffChanged();
            });
            break;
        case load:
            askIfUnsaved ([this] {
                if (hooks.showLoadWindow)
                    hooks.showLoadWindow();
            });
            break;
        case save: saveRiff(); break;
        case saveAs:
            if (hooks.showSaveWindow)
                hooks.showSaveWindow();
            break;
        case importMidi: importMidiFile(); break;
        case exportMidi: exportMidiFile(); break;
        default: break;
    }
}

// With no riff, or a saved one, proceed runs before this returns. Otherwise it runs on answer 1
// only; another answer drops it and the riff stays as it is.
void QNRiffFileOperations::askIfUnsaved (std::function<void()> proceed)
{
    if (riffer.riff == nullptr || riffer.riff->saved)
    {
        proceed();
        return;
    }
    // The SafePointer turns null when the owner is deleted, and it is tested before proceed can
    // touch this object.
    juce::Component::SafePointer<juce::Component> guard (&owner);
    QNPrompt::getCurrent().askYesNo ({}, juce::translate (unsavedQuestion), [guard, proceed] (int answer) {
        if (answer == 1 && guard != nullptr)
            proceed();
    });
}

// Translates the title but not the message: callers pass text that is already translated, or the
// reason reported by the failed step.
void QNRiffFileOperations::tell (const juce::String& title, const juce::String& message)
{
    QNPrompt::getCurrent().showMessage (juce::translate (title), message, {});
}

void QNRiffFileOperations::saveRiff()
{
    auto* riff = riffer.riff;
    if (riff == nullptr)
        return;

    // A riff that was never saved has no folder to go to: the user picks one.
    if (riff->path.isEmpty())
    {
        run (saveAs);
        return;
    }

    const auto result = commands.saveRiff();
    if (result.failed())
        tell ("Save", result.getErrorMessage());
    // Runs after a failed save as well, unlike the import, which refreshes only on success.
    if (hooks.riffChanged)
        hooks.riffChanged();
}

void QNRiffFileOperations::importMidiFile()
{
    QNPrompt::FileRequest request;
    request.mode = QNPrompt::FileRequest::Mode::openFile;
    request.title = "Import Midi";
    request.patterns = "*.mid;*.midi";
    QNPrompt::getCurrent().chooseFile (request, owner, [this] (const juce::File& file) {
        if (file == juce::File())
            return;
        // Tested in the answer and not before the chooser opens, because playback can start while
        // the user is still choosing.
        if (riffer.playing.load())
        {
            tell ("MIDI Import", juce::translate ("Stop the riff before importing a MIDI file."));
            return;
        }
        // The position, too, is read when the file has been chosen, not when the menu item was
        // picked.
        const auto result = commands.importMidi (file.getFullPathName(), 0, false, params.live().position.load(), false);
        if (result.failed())
            tell ("MIDI Import", result.getErrorMessage());
        else if (hooks.riffChanged)
            hooks.riffChanged();
    });
}

// The MIDI file is generated before the user picks a place, so a riff that cannot be exported is
// refused without a chooser. An empty path means failure; the riffer's own reason takes precedence
// over the general text about missing notes.
void QNRiffFileOperations::exportMidiFile()
{
    const auto path = riffer.generateFile();
    if (path.isEmpty())
    {
        tell ("Export MIDI", riffer.lastExportError.isNotEmpty() ? riffer.lastExportError
                                                                 : juce::translate ("The riff has no notes to export."));
        return;
    }
    const juce::File source (path);
    QNPrompt::FileRequest request;
    request.mode = QNPrompt::FileRequest::Mode::saveFile;
    request.title = "Export Midi";
    // The chooser starts at the generated file. Accepting that place unchanged makes target equal
    // source, and exportTo then has nothing to copy.
    request.start = source;
    request.patterns = "*.mid;*.midi";
    request.warnAboutOverwriting = true;
    // source is captured by value, since the local variable may be gone when the answer arrives.
    QNPrompt::getCurrent().chooseFile (request, owner, [this, source] (const juce::File& target) {
        if (target != juce::File())
            exportTo (source, target);
    });
}

void QNRiffFileOperations::exportTo (const juce::File& source, const juce::File& target)
{
    // The export itself is the chosen place.
    if (target.getFullPathName().equalsIgnoreCase (source.getFullPathName()))
        return;
    // The generated file can disappear while the chooser is open, so it is looked for again just
    // before the copy.
    if (! source.existsAsFile())
    {
        tell ("Export MIDI", juce::translate ("The exported MIDI file is gone: export again."));
        return;
    }
    // Beside the target first, then renamed over it: a failed copy leaves the target alone.
    juce::String error;
    if (! QNSafeFileWriter::copyReplacing (source, target, error, QNSafeFileWriter::TemporaryName::visible))
        tell ("Export MIDI", juce::translate ("The MIDI file could not be written to") + " " + target.getFullPathName()
                                 + ": " + error);
}
