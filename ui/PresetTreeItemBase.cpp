/*
 * Takes a folder's name from its path: "a/b" gives "b", "a/" an empty name.
 */
#include "PresetTreeItemBase.h"

PresetTreeItemBase::PresetTreeItemBase (const juce::String& path, bool subFolders)
    : folderName (path.containsChar ('/') ? path.fromLastOccurrenceOf ("/", false, false) : path),
      folderPath (path),
      hasSubFolders (subFolders)
{
    setDrawsInLeftMargin (true);
}
