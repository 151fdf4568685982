/*
 * Gives the file readers' inline fuzz functions external definitions, so that FuzzMain.cpp can
 * call one by name through FuzzTargets.h without including the readers' headers.
 */
#include "FuzzFileReaders.h"
#include "FuzzTargets.h"

namespace fuzzing::targets
{
// The fuzzing:: qualifier is needed in each forwarder: unqualified, the name would find the
// forwarder itself and recurse without end.
void databaseConfig (const uint8_t* data, size_t size) { fuzzing::databaseConfig (data, size); }
void packedSample (const uint8_t* data, size_t size) { fuzzing::packedSample (data, size); }
void attackOffsets (const uint8_t* data, size_t size) { fuzzing::attackOffsets (data, size); }
void tuningFile (const uint8_t* data, size_t size) { fuzzing::tuningFile (data, size); }
void chordBank (const uint8_t* data, size_t size) { fuzzing::chordBank (data, size); }
void strumPattern (const uint8_t* data, size_t size) { fuzzing::strumPattern (data, size); }
void riffDocument (const uint8_t* data, size_t size) { fuzzing::riffDocument (data, size); }
// A first byte of 0x16 gives measure 2, a FIFO at the path and fret limit 6.
void midiImport (const uint8_t* data, size_t size) { fuzzing::midiImport (data, size); }
void tabFile (const uint8_t* data, size_t size) { fuzzing::tabFile (data, size); }
void settingsFile (const uint8_t* data, size_t size) { fuzzing::settingsFile (data, size); }
void translationFile (const uint8_t* data, size_t size) { fuzzing::translationFile (data, size); }
void bundleInfo (const uint8_t* data, size_t size) { fuzzing::bundleInfo (data, size); }
void updateReply (const uint8_t* data, size_t size) { fuzzing::updateReply (data, size); }
} // namespace fuzzing::targets
