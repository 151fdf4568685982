#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The user-interface language of the process.

    The first processor of a process selects the language (English), records
    it in the settings store (group "info", key "Language") and installs the
    language's translation file as JUCE's current mappings, which then serve
    juce::translate for every instance and page. Later calls change nothing.
    A missing or unreadable translation file installs empty mappings, so every
    translated text shows as its key.

    The class lives below the product layer, so the caller passes in the app
    code and the folder of the translation files.

    Threading: initialiseLanguage may be called from any thread that constructs
    a processor (not the audio thread: it reads and writes files); concurrent
    calls are serialised. langType_ may be read on any thread. */
class QNLocalisedStrings
{
public:
    /** The selected language: -1 until the first set-up, then the index into
        langStrings (0 = English). Painting code picks its fonts from it. */
    static std::atomic<int> langType_;
    /** Names of the languages, by language index: "English", "Chinese". */
    static const juce::String langStrings[2];
    /** Name of the English translation file in the translation folder. */
    static const char* const englishTranslationFileName;

    /** Selects English, writes the setting "Language" for the app code and
        installs localisationPath + "/Translation_EN.txt" as the current
        mappings. Does nothing when the language is already selected.
        Returns true when this call did the set-up. */
    static bool initialiseLanguage (const juce::String& appCode, const juce::String& localisationPath);

    /** Forgets the selected language and removes the installed mappings, so
        that the next initialiseLanguage runs again. For tests. */
    static void resetForTesting();

private:
    QNLocalisedStrings() = delete;
};
