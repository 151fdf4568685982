#include "QNTableCacheFolder.h"

#include "engine/QNSharedTables.h"

juce::File triodeTableCacheFolder()
{
    return juce::File (cacheDirPath());
}
