#pragma once

#include "params/QNReplaceable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
    /** Shows a warning message. */
    virtual void showMessage (const juce::String& title, const juce::String& message) = 0;

    /** JUCE's dialogs: the prompts in use (getCurrent) unless a test
        installed others with setCurrent. */
    static QNHostPrompts& getDefault();
};
} // namespace quadrel
