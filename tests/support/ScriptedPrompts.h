#pragma once

#include "QNHostPrompts.h"

/** Prompts that answer from a script: the save dialog returns saveAnswer,
    the folder dialog folderAnswer (a default File means cancel), messages
    are collected. Installs itself for its lifetime. */
struct ScriptedPrompts : quadrel::QNHostPrompts
{
    ScriptedPrompts() { setCurrent (this); }
    ~ScriptedPrompts() override { setCurrent (nullptr); }

    void chooseSaveFile (const juce::String& title, const juce::String&, std::function<void (const juce::File&)> done) override
    {
        asked.add (title);
        done (saveAnswer);
    }

    void chooseFolder (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> done) override
    {
        asked.add (title);
        folderStart = start;
        done (folderAnswer);
    }

    void showMessage (const juce::String& title, const juce::String& message) override
    {
        messages.add (title + ": " + message);
    }

    juce::File saveAnswer, folderAnswer, folderStart;
    juce::StringArray asked, messages;
};
