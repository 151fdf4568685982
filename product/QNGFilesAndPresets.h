#pragma once

#include "QNPresetManager.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class QNParameterList;

/** The files an instance works with: the paths of the tab, the sample tuning
    and the last chord bank, strum pattern and riff folders, and the preset
    managers, one per kind of preset (the tuning presets one per sample
    database).

    Threading: message thread only (the preset managers scan and read their
    folders there; the audio thread never sees a path). */
class QNGFilesAndPresets
{
public:
    QNGFilesAndPresets() = default;
    ~QNGFilesAndPresets();

    /** Builds the preset managers of every kind for the table they apply
        presets to, with the author their new presets carry. Once. */
    void createPresetManagers (QNParameterList* owner, const juce::String& author);

    /** The manager of a preset kind, or null (kind 5, kind 6 with no matching
        database name, unknown kinds). dbName picks the tuning manager. */
    QNPresetManager* getPresetManager (int kind, const juce::String& dbName = {}) const;

    /** Full path of the current tab file. */
    juce::String tabFilePath;
    /** Path of the current sample tuning file. */
    juce::String tunePath;
    /** The current sample tuning has no unsaved edits. */
    bool tuneSaved = true;
    /** Folders of the last chord bank, strum pattern and riff files. */
    juce::String chordPath, patternPath, riffPath;

    /** @name Preset managers, one per kind that has presets */
    ///@{
    /** Whole-instrument presets. */
    std::unique_ptr<QNPresetManager> globalPresetManager;
    /** Entry i belongs to the sample database LocalAppInfo::getSupportedDBName (i). */
    std::vector<std::unique_ptr<QNPresetManager>> tunePresetManagers;
    /** Compressor, EQ, echo, reverb, in this order. */
    std::vector<std::unique_ptr<QNPresetManager>> fxPresetManagers;
    /** Riffs. */
    std::unique_ptr<QNPresetManager> riffPresetManager;
    /** Strum patterns. */
    std::unique_ptr<QNPresetManager> patternPresetManager;
    /** Chord banks. */
    std::unique_ptr<QNPresetManager> chordPresetManager;
    /** Amplifier presets. */
    std::unique_ptr<QNPresetManager> ampPresetManager;
    ///@}

private:
    QNGFilesAndPresets (const QNGFilesAndPresets&) = delete;
    QNGFilesAndPresets& operator= (const QNGFilesAndPresets&) = delete;
};
