#pragma once

#include "QNCycleGroup.h"
#include "QNEnvelopeConfig.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/** One articulation of one sample database: its cycle groups, the number of
    velocity layers that start at each note, and the envelope every voice of the
    group starts from.

    Owned by the sample pool; built and destroyed by the sample-loading thread
    while audio processing is suspended, read by the audio thread. */
class QNGroup
{
public:
    /** The product's articulation group id ("GroupID"). */
    int groupID = 0;
    /** Articulation name ("Name"); samples name their group by it. */
    std::string name;
    /** Database name. */
    std::string dbName;
    /** The cycle groups, in file order. */
    std::vector<std::unique_ptr<QNCycleGroup>> cycleGroups;
    /** For each "NoteRangeL" of the cycle groups: how many cycle groups start at that note. */
    std::map<int, int> layerCount;
    /** The envelope copied into every voice that plays a sample of the group. */
    QNEnvelopeConfig envelope;
};
