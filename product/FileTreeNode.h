#pragma once

#include "PresetInfo.h"

#include <utility>
#include <vector>

/** One folder of a preset tree: its usable (and damaged) preset files, sorted
    by name, and its sub-folders, sorted by name.

    Nodes are held by value in their parent's children. Every change of a
    node's children re-links the parent pointers below it (growing or sorting
    the sequence moves nodes), and a copy links its own subtree to itself, so
    parent is always the node that holds this one, or null for a root or a
    copy's top.

    Threading: plain data; the manager uses it on the message thread. */
struct FileTreeNode
{
    FileTreeNode() = default;
    FileTreeNode (const FileTreeNode&);
    FileTreeNode& operator= (const FileTreeNode&);
    FileTreeNode (FileTreeNode&&) noexcept;
    FileTreeNode& operator= (FileTreeNode&&) noexcept;
    ~FileTreeNode();

    /** The last part of path (the text after its last "/"). */
    juce::String name;
    /** The folder's full path, as given to the scan. */
    juce::String path;
    /** The preset files directly in the folder. */
    std::vector<PresetInfo> files;
    /** One node per sub-folder. */
    std::vector<FileTreeNode> children;
    /** The node that holds this one; null for a root. */
    FileTreeNode* parent = nullptr;

    /** Empties files here and in every descendant; the folders stay. */
    void clear();

    /** The node of a relative folder path (names joined by "/", compared
        ignoring case) below this one, with its index among its parent's
        children; -1 and null when there is none, and for a path with a
        leading or trailing "/". */
    std::pair<int, FileTreeNode*> findNode (const juce::String& relativePath);

    /** The position among children of a name (binary search, ignoring case),
        or -1. */
    int findChild (const juce::String& childName) const;

    /** Points every child's parent at this node (after the children were
        added, removed or sorted, or this node moved). */
    void relinkChildren();
};

/** The preset kinds' name order: character by character, each converted to
    upper case, by code point; a prefix comes first. */
int comparePresetNames (const juce::String& a, const juce::String& b);

/** True when a's name comes before b's. */
bool compFiles (const PresetInfo& a, const PresetInfo& b);
/** True when a's name comes before b's. */
bool compDirectories (const FileTreeNode& a, const FileTreeNode& b);

/** True when path lies inside folder: longer than it, equal to it ignoring
    case up to its length, and followed there by "/" (whole components, so
    "/a/bc" is not inside "/a/b"). A folder that ends in "/" (the file-system
    root) contains every longer path that begins with it. */
bool isDirectoryInDirectory (const juce::String& path, const juce::String& folder);
