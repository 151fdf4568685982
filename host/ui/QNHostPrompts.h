#pragma once

#include "params/QNReplaceable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace quadrel
{
/** The host's questions to the user, all asynchronous: a file to save to, a
    folder, a message. Tests install a scripted set with setCurrent.
    Threading: message thread; the callbacks come on the message thread. */
class QNHostPrompts : public QNReplaceable<QNHostPrompts>
{
public:
    virtual ~QNHostPrompts() = default;

    /** Asks for a file to save to; done gets the file, or a default File when cancelled. */
    virtual void chooseSaveFile (const juce::String& title, const juce::String& pattern,
                                 std::function<void (const juce::File&)> done) = 0;
    /** Asks for a folder starting at start; done gets it, or a default File when cancelled. */
    virtual void chooseFolder (const juce::String& title, const juce::File& start,
                               std::function<void (const juce::File&)> done) = 0;
    /** Shows a warning message; dismissed, when given, runs once the user
        has closed it. */
    virtual void showMessage (const juce::String& title, const juce::String& message,
                              std::function<void()> dismissed = {}) = 0;
    /** Closes an open file or folder chooser without an answer: its done never
        runs. The main window calls this as it goes, since the answers go to
        its parts (and a chooser window left for the program's exit would be
        deleted after the desktop it is on). */
    virtual void closeChoosers() {}

    /** The real dialogs: the prompts in use (getCurrent) unless a test
        installed others with setCurrent. Files and folders are chosen in the
        desktop's dialog where JUCE has one (zenity or kdialog on Linux), else
        in a chooser window of our own (QNFileChooserWindow): JUCE's own
        chooser window reads folders with a reader that overruns on names
        spelled in overlong UTF-8. */
    static QNHostPrompts& getDefault();

    /** Whether the real dialogs take the desktop's dialog: true or false
        decides, std::nullopt (the start) asks JUCE. Tests set false to see
        our chooser window whatever the machine has installed. */
    static void setPlatformDialogAvailable (std::optional<bool> available);
};
} // namespace quadrel
