#include <gtest/gtest.h>

#include "fuzz/FuzzEntryPoints.h"
#include "fuzz/FuzzFileReaders.h"
#include "fuzz/FuzzStateDocument.h"
#include "TempRoot.h"

#include <cstdlib>

namespace
{
/** Every input the fuzzers once failed on, kept beside the targets. */
juce::Array<juce::File> regressionInputs()
{
    const char* resources = std::getenv ("ORVO_TEST_RESOURCES");
    const auto folder = juce::File (resources != nullptr ? resources : "").getParentDirectory()
                            .getChildFile ("tests/fuzz/regressions");
    return folder.findChildFiles (juce::File::findFiles, false);
}

// Each input goes through every target, not only the one that found it: the
// readers share code (the guard, the byte reader), and a fault that moves
// stays caught.
TEST (FuzzRegressions, EverySavedInputPassesEveryTarget)
{
    const auto inputs = regressionInputs();
    ASSERT_FALSE (inputs.isEmpty());

    using Target = void (*) (const uint8_t*, size_t);
    const Target targets[] = { fuzzing::gp3Body,        fuzzing::gp4Body,        fuzzing::gp5Body,
                               fuzzing::gpxContainer,   fuzzing::gpifScore,      fuzzing::tabLoader,
                               fuzzing::xmlDocument,    fuzzing::stateChunk,     fuzzing::databaseConfig,
                               fuzzing::packedSample,   fuzzing::attackOffsets,  fuzzing::tuningFile,
                               fuzzing::chordBank,      fuzzing::strumPattern,   fuzzing::riffDocument,
                               fuzzing::midiImport,     fuzzing::tabFile,        fuzzing::settingsFile,   fuzzing::translationFile,
                               fuzzing::bundleInfo,     fuzzing::updateReply,    fuzzing::stateDocument,
                               fuzzing::presetRootTag };
    fuzzing::scratchFolder() = TempRoot::get().getChildFile ("fuzz-replay");
    fuzzing::scratchFolder().createDirectory();

    for (const auto& file : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        SCOPED_TRACE (file.getFileName().toStdString());

        for (auto* target : targets)
            target (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }
}
} // namespace
