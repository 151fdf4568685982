#pragma once

#include "QNHostPrompts.h"

/** Prompts that answer from a script: the save dialog returns the answers of
    saveAnswers in turn and cancels once they are used up, the folder dialog
    returns folderAnswer (a default File means cancel); messages are
    collected and closed at once. Installs itself for its lifetime. */
struct ScriptedPrompts : quadrel::QNHostPrompts
{
    ScriptedPrompts() { setCurrent (this); }
    ~ScriptedPrompts() override { setCurrent (nullptr); }

    void chooseSaveFile (const juce::String& title, const juce::String&, std::function<void (const juce::File&)> done) override
    {
        asked.add (title);
        done (saveAnswers.isEmpty() ? juce::File() : saveAnswers.removeAndReturn (0));
    }

    void chooseFolder (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> done) override
    {
        asked.add (title);
        folderStart = start;
        done (folderAnswer);
    }

    void showMessage (const juce::String& title, const juce::String& message, std::function<void()> dismissed = {}) override
    {
        messages.add (title + ": " + message);
        if (dismissed)
            dismissed();
    }

    juce::Array<juce::File> saveAnswers;
    juce::File folderAnswer, folderStart;
    juce::StringArray asked, messages;
};
