/*
 * Keeps a tree of preset folders held by value and finds folders in it by name or relative path.
 * Since children live inside their parent's vector, each copy or move ends in relinkChildren,
 * which points them at the node's new address. Look-ups take one path component at a time through
 * a binary search, so children must be sorted in the order of comparePresetNames, which
 * compDirectories applies.
 */
#include "FileTreeNode.h"

FileTreeNode::FileTreeNode (const FileTreeNode& other)
    : name (other.name), path (other.path), files (other.files), children (other.children), parent (other.parent)
{
    relinkChildren();
}

FileTreeNode& FileTreeNode::operator= (const FileTreeNode& other)
{
    if (this != &other)
    {
        name = other.name;
        path = other.path;
        files = other.files;
        children = other.children;
        parent = other.parent;
        relinkChildren();
    }
    return *this;
}

// Being noexcept lets a growing vector move its nodes rather than copy whole subtrees.
FileTreeNode::FileTreeNode (FileTreeNode&& other) noexcept
    : name (std::move (other.name)), path (std::move (other.path)), files (std::move (other.files)),
      children (std::move (other.children)), parent (other.parent)
{
    relinkChildren();
}

FileTreeNode& FileTreeNode::operator= (FileTreeNode&& other) noexcept
{
    // Without this test, a self-move could empty the strings and vectors it is meant to keep.
    if (this != &other)
    {
        name = std::move (other.name);
        path = std::move (other.path);
        files = std::move (other.files);
        children = std::move (other.children);
        parent = other.parent;
        relinkChildren();
    }
    return *this;
}

FileTreeNode::~FileTreeNode()
{
    clear();
}

void FileTreeNode::clear()
{
    files.clear();
    for (auto& c : children)
        c.clear();
}

void FileTreeNode::relinkChildren()
{
    // The children's own children point at the children's elements, which a
    // move of this node or of its sequence's buffer leaves in place; a copy
    // links them in the children's copy constructors.
    for (auto& c : children)
        c.parent = this;
}

int FileTreeNode::findChild (const juce::String& childName) const
{
    auto it = std::lower_bound (children.begin(), children.end(), childName,
                                [] (const FileTreeNode& n, const juce::String& sought) {
                                    return comparePresetNames (n.name, sought) < 0;
                                });
    // lower_bound gives an insertion point even when the name is absent: among "Bass" and "Lead",
    // "Keys" stops at "Lead", so the name has to be compared again.
    if (it != children.end() && it->name.equalsIgnoreCase (childName))
        return (int) (it - children.begin());
    return -1;
}

// "Bass/Dub" finds "Bass" here and passes "Dub" to that child; the index returned counts within
// the last folder's parent. The pointer refers to a vector element, so it is valid only until that
// vector is changed.
std::pair<int, FileTreeNode*> FileTreeNode::findNode (const juce::String& relativePath)
{
    const int slash = relativePath.indexOfChar ('/');
    // Below 1 means either no "/" (the last component) or a leading one, which is rejected. A
    // trailing "/" arrives here as an empty path after the recursion.
    if (slash < 1)
    {
        if (slash == 0 || relativePath.isEmpty())
            return { -1, nullptr };
        const int i = findChild (relativePath);
        return i < 0 ? std::pair<int, FileTreeNode*> { -1, nullptr } : std::pair<int, FileTreeNode*> { i, &children[(size_t) i] };
    }
    const int i = findChild (relativePath.substring (0, slash));
    if (i < 0)
        return { -1, nullptr };
    return children[(size_t) i].findNode (relativePath.substring (slash + 1));
}

int comparePresetNames (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();
    for (;;)
    {
        const auto x = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto y = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());
        // The terminator reads as 0 and sorts below other characters, so "Bass" comes before "Bass
        // 2"; the loop ends before either pointer reads past it.
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

bool compFiles (const PresetInfo& a, const PresetInfo& b)
{
    return comparePresetNames (a.name, b.name) < 0;
}

bool compDirectories (const FileTreeNode& a, const FileTreeNode& b)
{
    return comparePresetNames (a.name, b.name) < 0;
}

bool isDirectoryInDirectory (const juce::String& path, const juce::String& folder)
{
    const int n = folder.length();
    // Requiring a longer path excludes the folder itself and guarantees that path[n] below is a
    // real character.
    if (n == 0 || path.length() <= n || ! path.substring (0, n).equalsIgnoreCase (folder))
        return false;
    return folder.endsWithChar ('/') || path[n] == '/';
}
