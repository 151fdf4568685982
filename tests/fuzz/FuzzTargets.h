#pragma once

// The fuzz targets by name, compiled once: each libFuzzer executable is
// FuzzMain.cpp naming one of these (ORVO_FUZZ_TARGET), so the heavy headers
// behind them are not compiled again for every executable.

#include <cstddef>
#include <cstdint>

namespace fuzzing::targets
{
// FuzzTabTargets.cpp: the tab readers, the XML guard, the host state chunk and
// the preset scan's root-tag reader.
void GP3Reader (const uint8_t* data, size_t size);
void GP4Reader (const uint8_t* data, size_t size);
void GP5Reader (const uint8_t* data, size_t size);
void GPXReader (const uint8_t* data, size_t size);
void GPIFScore (const uint8_t* data, size_t size);
void TabLoader (const uint8_t* data, size_t size);
void XmlDocument (const uint8_t* data, size_t size);
void StateChunk (const uint8_t* data, size_t size);
void presetRootTag (const uint8_t* data, size_t size);

// FuzzFileTargets.cpp: the instrument's own files and the update service's answer.
void databaseConfig (const uint8_t* data, size_t size);
void packedSample (const uint8_t* data, size_t size);
void attackOffsets (const uint8_t* data, size_t size);
void tuningFile (const uint8_t* data, size_t size);
void chordBank (const uint8_t* data, size_t size);
void strumPattern (const uint8_t* data, size_t size);
void riffDocument (const uint8_t* data, size_t size);
void midiImport (const uint8_t* data, size_t size);
void tabFile (const uint8_t* data, size_t size);
void settingsFile (const uint8_t* data, size_t size);
void translationFile (const uint8_t* data, size_t size);
void bundleInfo (const uint8_t* data, size_t size);
void updateReply (const uint8_t* data, size_t size);

// FuzzStateTarget.cpp: a whole state document applied to a parameter table.
void stateDocument (const uint8_t* data, size_t size);
} // namespace fuzzing::targets
