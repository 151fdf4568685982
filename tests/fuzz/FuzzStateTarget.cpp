/*
 * Forwards to the qualified fuzzing::stateDocument; the bare name would recurse.
 */
#include "FuzzStateDocument.h"
#include "FuzzTargets.h"

namespace fuzzing::targets
{
void stateDocument (const uint8_t* data, size_t size) { fuzzing::stateDocument (data, size); }
} // namespace fuzzing::targets
