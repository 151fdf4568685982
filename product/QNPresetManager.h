#pragma once

#include "FileTreeNode.h"
#include "PresetInfo.h"
#include "QNGPresetReader.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QNParameterList;
struct stat;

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

/** The presets of one kind: the folder tree below the kind's root folder
    with a record of every preset file, the flat list of them in tree order,
    the current preset, previous and next, the updates after a save or a move,
    loading (for the kinds it can load) and the change messages its views
    follow.

    The root folder comes from settings group "info" under the kind's key
    (presetPathMap_), else the kind's default folder, which is then stored.

    Scanning. Each folder is visited once by its canonical path (a link back
    up the tree, or a second link to a listed folder, is passed over), at
    most maxDepth levels deep and maxEntries entries per scan; what a scan
    passed over is told in scanNotices. Of each file matching the kind's
    wildcard only the root start tag is read, from at most the first 8192
    bytes (QNPresetRootTag). A file whose tag does not read, that is too large
    for its kind, not a regular file, or whose root element is not the kind's
    (compared ignoring case) is listed as damaged (PresetInfo::
    damage) and never loaded; previous and next pass over it.

    Paths. A folder or file belongs to the tree only when it lies inside the
    root folder by whole path components (isDirectoryInDirectory); anything
    else is ignored by the lookups and by fileCreated.

    Change messages (juce::ActionBroadcaster, delivered asynchronously on the
    message thread, in the order sent): "0" the current preset changed;
    "1:" + path a file was added to a known folder; "3:" + path a listed file
    was written again; "4:" + folder the files of a folder changed by a move
    (the target first, then each source folder); "5:" + folder a folder was
    added to the tree; "6:" + warning a preset whose loading ended after
    loadPreset returned was refused (the warning names it and says why).

    Its source is over 1,000 lines: the folder tree, the flat list and the
    current preset are one state that every scan, save, move, file creation
    and load changes together and reports in one order of change messages, so
    the operations that change them stay one class.

    Threading: message thread, except getNameForState, getFolderForState and
    restoreFromState, which any thread may call (a host saves and restores
    its state where it likes); restoreFromState hands the change to the
    message thread. */
class QNPresetManager : public juce::ActionBroadcaster
{
public:
    /** Creates the manager of a kind and scans its folder at once.
        list: the table it works for (not owned); author: the default author of
        new presets (copied); label: the kind's display name; wildcard: ";"
        separated patterns such as "*.griff" ("*" when empty). kind must have a
        settings key (every kind except presetFXChain). */
    QNPresetManager (QNParameterList* list, const juce::String& author, const juce::String& label,
                     const juce::String& wildcard, PresetType kind);

    /** Releases only the manager's own data; messages still on their way are
        dropped. */
    ~QNPresetManager() override;

    /** The settings key (group "info") of each kind's root folder; kind 5 has none. */
    static const std::map<PresetType, juce::String> presetPathMap_;

    /** The settings key of a kind's root folder; empty for a kind without one. */
    static juce::String getPathKey (PresetType kind);

    /** The default root folder of a kind, used when the settings name none. */
    static juce::String getDefaultRootPath (PresetType kind);

    /** The display name of a kind ("Presets", "FX-Comp", ...); empty for kind 5. */
    static juce::String getLabel (PresetType kind);

    /** The root element of a kind's files ("QNE_STATE", "Compressor", ...). */
    static juce::String getRootTag (PresetType kind);

    /** The file pattern of a kind ("*.orvostate", "*.fxcompstate", ...); the
        tuning kind's names the sample database (dbName). */
    static juce::String getWildcard (PresetType kind, const juce::String& dbName = {});

    /** The deepest folder level a scan enters below the folder it starts at. */
    static constexpr int maxDepth = 24;
    /** The most files and folders one scan lists. */
    static constexpr int maxEntries = 20000;
    /** This manager's cap on a scan's entries (maxEntries unless a test lowers it). */
    int entryLimit = maxEntries;

    //==============================================================================
    // Scanning

    /** Scans a folder into node (its files, and unless noRecurse its whole
        subtree, which replaces the node's children); a path that names no
        folder gives an empty node with that path. */
    void fillTreeNode (FileTreeNode& node, const juce::String& folder, bool noRecurse);

    /** Rebuilds presets from root (pre-order: a folder's files, then each
        sub-folder's). */
    void refreshPresetList();
    /** Appends a node's subtree to presets. */
    void fillPresetList (const FileTreeNode& node);

    /** Fills a record (path and name already set) from its file: modification
        time, and the root attributes of the kind; a file that cannot be read
        as a preset of the kind becomes a damaged record. */
    void updatePresetInfo (PresetInfo& info, const juce::File& file) const;

    /** True when the file's extension (ignoring case) is one of the kind's,
        or the kind has none. */
    bool isWantedFile (const juce::File& file) const;

    /** True when path is the root folder or lies inside it (whole components). */
    bool isInRoot (const juce::String& path) const;

    /** What the last full scan passed over (repeated folders, caps reached);
        empty when it listed everything. */
    juce::StringArray scanNotices;

    //==============================================================================
    // The current preset and navigation

    /** Makes entry index current and sends "0"; nothing for a negative index
        or the current one. An index past the list's end is taken without a
        copy or message. */
    void usePreset (int index, bool unused);

    /** Makes the listed file at path (compared ignoring case) current and,
        with notify, sends "0" (also when it already was). A path that is not
        listed changes nothing. */
    void usePreset (const juce::String& path, bool notify);

    /** A copy of the current entry, or an empty record when there is none. */
    PresetInfo getCurrentPresetInfo() const;

    /** Scans the whole tree again and finds the current preset by its path;
        currentIndex becomes -1 when its file is gone. Sends nothing. */
    void refreshContent();

    /** The node of a folder inside the root (its index among its parent's
        children, 0 for the root); -1 and null for any other folder. */
    std::pair<int, FileTreeNode*> findTreeNode (const juce::String& folder);

    /** Takes a file a save just wrote into the tree: re-reads its record
        ("3:"), adds it to its folder ("1:") or adds the first missing folder
        of its path with everything below it ("5:"). Files of another kind, or
        outside the root, are ignored. */
    void fileCreated (const juce::File& file);

    /** A copy of a folder's records; empty for a folder not in the tree. */
    std::vector<PresetInfo> getPresets (const juce::String& folder);

    /** The next (previous) entry after (before) the current one that is not
        damaged, wrapping around; -1 and an empty path when there is none.
        The current preset does not change. */
    std::pair<int, juce::String> getNextPreset() const;
    std::pair<int, juce::String> getPrevPreset() const;

    /** The dropped files of the kind (regular files with one of its
        extensions) that would replace a file of the same name in target. */
    juce::StringArray filesInTheWay (const juce::StringArray& paths, const juce::String& target) const;

    /** Moves the dropped files of the kind into target, a folder of the tree;
        other files are left alone. A file of the same name there is replaced
        only with replaceExisting and only when it is a regular file of the
        kind (a replace is one rename: the old file stays when it fails).
        Rescans target and every source folder of the tree (without their
        sub-folders) and sends "4:" for target, then for each source folder.
        Returns one line per file that was not moved, with the reason. */
    juce::StringArray moveFiles (const juce::StringArray& paths, const juce::String& target, bool replaceExisting);

    /** Loads a preset of the kind (whole-instrument, effect and amplifier
        presets) and makes it current ("0"): at once on the message thread,
        else (the processor's start-up) once the message thread runs it; the
        state names it at once. A whole-instrument preset's stored name and
        folder are not taken. A damaged record is refused with its reason; a
        file its loader refuses changes nothing and is marked damaged with
        the reason, which the result gives. lastNotice then names what a
        loaded preset skipped (empty when nothing). */
    juce::Result loadPreset (const juce::String& path);
    /** True while a reverb preset loadPreset accepted waits for the user
        response file it names, which the effects rack's worker reads (a file
        of up to 64 MB stays off the message thread). The preset is then
        applied and made current ("0"), or, when the file cannot be used and
        the preset plays it, refused: nothing changes, the file is marked
        damaged ("3:" + path) and "6:" carries the warning. A later loadPreset
        drops the one waiting. */
    bool isWaitingForResponse() const noexcept { return waitingLoad != 0; }

    /** What the last loadPreset skipped of a preset it loaded. */
    juce::String lastNotice;

    /** Reads a whole-instrument preset through the guarded reader and applies
        it as a state document; false when the file is missing, not a state
        document or refused. */
    bool loadGlobalPreset (const juce::String& path, juce::String& reason);

    /** Marks the listed record of a file damaged, with the reason. The
        refusal is remembered: later scans list the file damaged again until
        its size or modification time changes. */
    void markDamaged (const juce::String& path, const juce::String& reason);

    /** Checks a file a save dialog is about to write: inside the root by
        whole components (canonical paths), with the kind's extension, and,
        when something is there already, a regular file of the kind whose
        root element reads (so a folder, another kind's file or a damaged one
        is never replaced). The result's message says what is wrong. */
    juce::Result checkSaveTarget (const juce::File& target) const;

    //==============================================================================
    // The plug-in state

    /** The current preset's name and the root folder as the plug-in state
        stores them. Any thread. */
    juce::String getNameForState() const;
    juce::String getFolderForState() const;

    /** A restored state's preset name and (when not empty) preset folder. The
        values answer getNameForState and getFolderForState at once; on the
        message thread the manager then takes them (a new folder is scanned)
        and sends "0". Any thread. */
    void restoreFromState (const juce::String& name, const juce::String& folder);

    /** Runs a change of the manager on the message thread: now when called
        there (or when the process has no message thread), else later, and
        not at all once the manager is gone. Any thread. */
    void onMessageThread (std::function<void (QNPresetManager&)> change);

    //==============================================================================
    /** The table; not owned. */
    QNParameterList* parameterList = nullptr;
    /** Author given to new presets. */
    juce::String defaultAuthor;
    /** Display name of the kind. */
    juce::String label;
    /** Position of the current preset in presets; -1 when none. */
    int currentIndex = -1;
    /** The current preset's name, path, author, category, and for global
        presets dist and type. */
    PresetInfo current;
    /** The kind's root folder. */
    FileTreeNode root;
    /** The kind's file patterns, ";" separated. */
    juce::String wildcard;
    /** Extension of each pattern (the text after its first "."), in pattern order. */
    juce::StringArray extensions;
    /** Every listed preset of the tree, in tree order. */
    std::vector<PresetInfo> presets;
    /** The kind. */
    PresetType presetType = presetGlobal;

private:
    struct Scan;
    void scanFolder (FileTreeNode& node, const juce::String& folder, bool noRecurse, Scan& scan, int depth);
    void copyToCurrent (const PresetInfo& entry);
    /** Makes a file loadPreset loaded the current preset, on the message thread. */
    void makeLoadedCurrent (const juce::String& path);
    void updateStateSnapshot();
    void applyRestoredState (const juce::String& name, const juce::String& folder);
    int findListed (const juce::String& path) const;
    PresetInfo* findRecord (const juce::String& path);
    size_t sizeLimit() const;
    /** Loads a reverb preset; true when the user response file it names went
        to the rack's worker to be read (result is then ok). */
    bool loadReverbPreset (const juce::String& path, juce::Result& result);
    void finishReverbPreset (const juce::String& path, const juce::XmlElement& document, QNGPresetReader::ResponseRead& read,
                             int load);


    struct Alive
    {
        QNPresetManager* manager = nullptr;
    };
    std::shared_ptr<Alive> alive;
    /** loadPreset calls so far, and the one waiting for its response file (0: none). */
    int loads = 0, waitingLoad = 0;

    /** A file the loader refused, as it was then (size and modification time). */
    struct Refusal
    {
        juce::int64 size = -1, seconds = 0, nanoseconds = 0;
        juce::String reason;
        bool matches (const struct stat& status) const noexcept;
    };
    /** Refused files by full path. */
    std::map<juce::String, Refusal> refusals;

    mutable juce::SpinLock stateLock;
    juce::String nameForState, folderForState;

    JUCE_DECLARE_NON_COPYABLE (QNPresetManager)
};
