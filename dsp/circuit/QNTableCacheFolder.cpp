/*
 * Builds the folder location afresh from the cache path on every call.
 */
#include "QNTableCacheFolder.h"

#include "QNSystemFolders.h"

juce::File triodeTableCacheFolder()
{
    return juce::File (cacheDirPath());
}
