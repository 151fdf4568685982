#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

class QNParameterList;

/** Preset kinds; the value is stored in files and selects a manager. */
enum PresetType
{
    presetGlobal     = 0,
    presetCompressor = 1,
    presetEcho       = 2,
    presetEQ         = 3,
    presetReverb     = 4,
    presetFXChain    = 5,  // has no manager
    presetTune       = 6,
    presetChordBank  = 7,
    presetPattern    = 8,
    presetRiff       = 9,
    presetAmp        = 10
};

/** The presets of one kind: where they live and which files there are.

    This is the part that the parameter table needs while it is built: the
    manager finds its root folder in settings group "info" under its kind's
    key (falling back to the kind's default folder, which it then stores), and
    lists the preset files below that folder that match its wildcards. Loading,
    saving and the folder tree of the preset browser come with the preset
    pages.

    Threading: built and used on the message thread; the manager has no lock of
    its own. */
class QNPresetManager
{
public:
    /** Creates the manager of a kind and scans its folder at once.
        list: the table it works for (not owned); author: the default author of
        new presets (copied); name: the kind's display name; wildcards: ";"
        separated patterns such as "*.griff" ("*" when empty). kind must have a
        settings key (every kind except presetFXChain). */
    QNPresetManager (QNParameterList* list, const juce::String& author, const juce::String& name,
                     const juce::String& wildcards, PresetType kind);

    /** Releases only the manager's own data. */
    virtual ~QNPresetManager();

    /** The settings key (group "info") of a kind's root folder; empty for a kind without one. */
    static juce::String getPathKey (PresetType kind);

    /** The default root folder of a kind, used when the settings name none. */
    static juce::String getDefaultRootPath (PresetType kind);

    /** Scans the root folder again; a missing folder gives an empty list. */
    void refreshPresetList();

    /** Makes the listed preset at path (compared without case) the current
        one; a path that is not listed changes nothing. notify: the change is
        told through onCurrentPresetChanged. */
    void usePreset (const juce::String& path, bool notify);

    /** Loads a preset of the manager's kind (whole-instrument, effect and
        amplifier presets) and makes it current. A refused file, or a kind
        that cannot be loaded here, changes nothing and gives the reason.
        lastNotice then names what a loaded preset skipped (empty when nothing). */
    juce::Result loadPreset (const juce::String& path);

    /** What the last loadPreset skipped of a preset it loaded, for the pages to show. */
    juce::String lastNotice;

    /** Reads a whole-instrument preset through the guarded reader and applies
        it as a state document; false when the file is missing, not a state
        document or refused. */
    bool loadGlobalPreset (const juce::String& path, juce::String& reason);

    /** Index of the current preset in presetFiles, -1 when none. */
    int currentIndex = -1;

    /** Told when usePreset made a preset current with notify set. Message thread. */
    std::function<void()> onCurrentPresetChanged;

    /** The table; not owned. */
    QNParameterList* list = nullptr;
    /** The kind. */
    PresetType kind = presetGlobal;
    /** Display name of the kind. */
    juce::String name;
    /** The wildcard patterns, ";" separated. */
    juce::String wildcards;
    /** Extension of each pattern (the text after its "."), in pattern order. */
    juce::StringArray extensions;
    /** Root folder of the kind's presets. */
    juce::String rootPath;
    /** Author given to new presets. */
    juce::String defaultAuthor;
    /** The preset files found below rootPath, sorted by path. */
    juce::Array<juce::File> presetFiles;

    /** The current preset: name, path, author, category, type and distortion texts. */
    juce::String currentName, currentPath, currentAuthor, currentCategory, currentType, currentDist;

private:
    JUCE_DECLARE_NON_COPYABLE (QNPresetManager)
};
