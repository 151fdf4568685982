/*
 * Passes each input unchanged to a body declared outside this namespace, so the functions here add
 * a name to link against and no logic.
 */
#include "FuzzEntryPoints.h"
#include "FuzzTargets.h"

namespace fuzzing::targets
{
void GP3Reader (const uint8_t* data, size_t size) { gp3Body (data, size); }
void GP4Reader (const uint8_t* data, size_t size) { gp4Body (data, size); }
void GP5Reader (const uint8_t* data, size_t size) { gp5Body (data, size); }
void GPXReader (const uint8_t* data, size_t size) { gpxContainer (data, size); }
void GPIFScore (const uint8_t* data, size_t size) { gpifScore (data, size); }
void TabLoader (const uint8_t* data, size_t size) { tabLoader (data, size); }
void XmlDocument (const uint8_t* data, size_t size) { xmlDocument (data, size); }
void StateChunk (const uint8_t* data, size_t size) { stateChunk (data, size); }
// Needs the qualifier: the bare name would find this function first and recurse.
void presetRootTag (const uint8_t* data, size_t size) { fuzzing::presetRootTag (data, size); }
} // namespace fuzzing::targets
