#pragma once

// What the fuzz targets of the instrument's own files do with one input: the
// sample database and its packed files, tuning and attack-offset files, chord
// banks, strum patterns, riffs, MIDI import, tab files, settings, the
// translation file, a bundle's Info.plist and what the update service answers.
// The libFuzzer targets and the regression replay
// call these. Readers that take a path get the input as a file in a scratch
// folder of this process, which also stands in for the user's folders.

#include "engine/QNAttackOffsetFile.h"
#include "engine/QNDBFile.h"
#include "engine/QNPackedWavFile.h"
#include "engine/QNRiff.h"
#include "engine/QNRiffEditContext.h"
#include "engine/QNRiffMidiImport.h"
#include "engine/QNSEQPattern.h"
#include "engine/QNSamplePool.h"
#include "host/engine/QNBundleInfo.h"
#include "params/QNGuardedXml.h"
#include "params/QNLocalisedStrings.h"
#include "params/QNProperty.h"
#include "params/QNUpdateCheck.h"
#include "product/QNGStrumFiles.h"
#include "product/QNRiffFile.h"
#include "tab/QNTabLoader.h"
#include "tests/support/RiffImport.h"
#include "tools/lib/ORVODatabaseGenerator.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzing
{
/** The scratch folder; a test that replays inputs sets it first (to a folder
    under its own temporary root) and keeps its environment and output. */
inline juce::File& scratchFolder()
{
    static juce::File folder;
    return folder;
}

/** This process's scratch folder. Unless a test set one, it is created in
    the temporary folder, the user's folders point into it and the readers'
    complaints on standard error are silenced: nearly every input has one. */
inline const juce::File& scratch()
{
    auto& folder = scratchFolder();
    if (folder == juce::File())
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvo-fuzz-" + juce::String ((int) ::getpid()));
        folder.createDirectory();
        for (auto* name : { "NORVIK_APPS_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME" })
            ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
        std::cerr.rdbuf (nullptr);
        std::cout.rdbuf (nullptr);
    }
    return folder;
}

inline juce::File writeScratch (const juce::String& relativePath, const uint8_t* data, size_t size)
{
    auto file = scratch().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    return file;
}

/** The path a reader is given for a file a state or the user names: by kind
    (0 to 3) the input as a regular file, a FIFO, a link to the zero device or
    a folder in its place. A reader must refuse the last three at once. */
inline juce::File scratchPathOfKind (const juce::String& relativePath, int kind, const uint8_t* data, size_t size)
{
    auto file = scratch().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    if (file.isDirectory())
        file.deleteRecursively();
    else
        file.deleteFile();
    switch (kind & 3)
    {
        case 1: ::mkfifo (file.getFullPathName().toRawUTF8(), 0600); break;
        case 2: juce::File ("/dev/zero").createSymbolicLink (file, true); break;
        case 3: file.createDirectory(); break;
        default: file.replaceWithData (data, size); break;
    }
    return file;
}

/** A sample database configuration file. The first byte picks the layer:
    odd, the rest is the decoded document, encoded here as the file holds it;
    even, the rest is the file's text as it is. */
inline void databaseConfig (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    juce::MemoryBlock text;
    if ((data[0] & 1) != 0)
    {
        const auto encoded = juce::Base64::toBase64 (data + 1, size - 1);
        text.append (encoded.toRawUTF8(), encoded.getNumBytesAsUTF8());
    }
    else
    {
        text.append (data + 1, size - 1);
    }
    const auto file = writeScratch ("ORVOFz_DBConfig.cf", static_cast<const uint8_t*> (text.getData()), text.getSize());
    QNSamplePool::LoadContext context;
    context.streaming = (data[0] & 2) != 0;
    context.instDir = scratch().getFullPathName();
    auto* pool = QNSamplePool::getInstance();
    if (pool->addDB (file.getFullPathName(), "ORVOFz", 64, context) == QNSamplePool::loadOK)
        pool->removeDB ("ORVOFz");
}

/** A packed sample file: 8 bytes pick the header's offset (mod the size),
    the cue offset and the loop of the read; the rest is the file. A sample
    whose header passes is read from its start, looping. */
inline void packedSample (const uint8_t* data, size_t size)
{
    if (size < 8)
        return;
    const auto file = writeScratch ("pack.dat", data + 8, size - 8);
    auto record = std::make_shared<QNDBFile> ("ORVOFz", "pack.dat", file.getFullPathName().toStdString());
    const int64_t offset = (int64_t) ((data[0] | (data[1] << 8)) % (size - 7));
    const int64_t cue = data[2];
    QNPackedWavFile reader;
    if (! reader.checkHeader (record, offset, cue))
        return;
    const int loopMode = data[3] % 3;
    const int64_t loopStart = data[4] | (data[5] << 8), loopEnd = data[6] | (data[7] << 8);
    constexpr uint64_t count = 600;
    std::vector<float> out (count * (size_t) std::max (reader.channels, 1));
    if (record->openCounted())
    {
        auto position = reader.readFrames (out.data(), 0, count, loopMode, loopStart, loopEnd, true);
        reader.readFrames (out.data(), position, count, loopMode, loopStart, loopEnd, false);
        record->closeCounted();
    }
}

/** An attack-offset file, read as the loader reads it and applied to a small
    sine database loaded once (groups "Sine" .. "Sine5", root notes 45 and 57). */
inline void attackOffsets (const uint8_t* data, size_t size)
{
    const auto folder = scratch().getChildFile ("attack-db");
    static const bool loaded = [&folder]
    {
        folder.createDirectory();
        ORVODatabaseGenerator::generateSines (folder, "ORVOAt", { 45, 57 }, 0.005);
        QNSamplePool::LoadContext context;
        context.streaming = false;
        context.instDir = folder.getFullPathName();
        return QNSamplePool::getInstance()->addDB (folder.getChildFile ("ORVOAt_DBConfig.cf").getFullPathName(),
                                                   "ORVOAt", 64, context)
               == QNSamplePool::loadOK;
    }();
    (void) loaded;
    QNAttackOffsetFile::getFile (folder.getFullPathName(), "ORVOAt").replaceWithData (data, size);
    QNAttackOffsetFile::apply (*QNSamplePool::getInstance(), "ORVOAt", folder.getFullPathName());
}

/** A sample tuning file. */
inline void tuningFile (const uint8_t* data, size_t size)
{
    const auto file = writeScratch ("Tune/Tune_Fuzz.ORVOFz", data, size);
    QNSamplePool::getInstance()->loadTuning (file.getFullPathName());
}

/** A guarded document of the given kind; an accepted one is read whole into
    a fresh Value by read (root, value). */
template <typename Value, typename Read>
void readAccepted (const uint8_t* data, size_t size, QNGuardedXml::Kind kind, Read read)
{
    auto parsed = QNGuardedXml::parse (data, size, kind);
    if (parsed.root == nullptr)
        return;
    Value value;
    read (*parsed.root, value);
}

/** A chord bank document. */
inline void chordBank (const uint8_t* data, size_t size)
{
    readAccepted<QNGStrumFiles::ChordBank> (data, size, QNGuardedXml::Kind::chordBank,
                                            [] (const auto& root, auto& bank) { QNGStrumFiles::readChords (root, bank); });
}

/** A strum pattern document. */
inline void strumPattern (const uint8_t* data, size_t size)
{
    readAccepted<QNSEQPattern> (data, size, QNGuardedXml::Kind::strumPattern,
                                [] (const auto& root, auto& pattern) { QNGStrumFiles::readPattern (root, pattern); });
}

/** A riff document. */
inline void riffDocument (const uint8_t* data, size_t size)
{
    readAccepted<QNRiff> (data, size, QNGuardedXml::Kind::riff,
                          [] (const auto& root, auto& riff) { QNRiffFile::loadRiffFromXml (root, riff); });
}

/** A standard MIDI file imported into a riff; the first byte picks the
    measure it lands on, the fret limit and what stands at the path (the file,
    a FIFO, the zero device or a folder). */
inline void midiImport (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const auto file = scratchPathOfKind ("import.mid", data[0] >> 2, data + 1, size - 1);
    importIntoOneMeasure (file.getFullPathName(), data[0] & 3, 5 + (data[0] >> 4), "Import");
}

/** A tab file named by a state, loaded from its path; the first byte picks a
    ".gpx" or a ".gp5" name and what stands at the path (as for midiImport). */
inline void tabFile (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const auto file = scratchPathOfKind ((data[0] & 1) != 0 ? "named.gpx" : "named.gp5", data[0] >> 1, data + 1, size - 1);
    const auto result = QNTabLoader::loadFile (file);
    if (result.wasOk() && (result.trackIndex < 0 || ! result.song->tracks[(size_t) result.trackIndex].isPlayable()))
        __builtin_trap();
}

/** A settings file (property list), read as the settings store reads it. */
inline void settingsFile (const uint8_t* data, size_t size)
{
    scratch();
    const auto file = QNProperty::getSettingsFile ("info", "ORVO");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    QNProperty::readKey ("info", "ORVO", "Language");
    QNProperty::readInt ("info", "ORVO", "BufSize", 0);
    QNProperty::setKey ("info", "ORVO", "Language", "English");
}

/** The translation file, loaded as the product loads it at start-up. */
inline void translationFile (const uint8_t* data, size_t size)
{
    const auto file = writeScratch (juce::String ("Localisation/") + QNLocalisedStrings::englishTranslationFileName,
                                    data, size);
    QNLocalisedStrings::resetForTesting();
    QNLocalisedStrings::initialiseLanguage ("ORVO", file.getParentDirectory().getFullPathName());
    QNLocalisedStrings::resetForTesting();
}

/** A plug-in bundle's Contents/Info.plist. */
inline void bundleInfo (const uint8_t* data, size_t size)
{
    const auto file = writeScratch ("Fuzz.vst/Contents/Info.plist", data, size);
    quadrel::QNBundleInfo::read (file.getParentDirectory().getParentDirectory());
}

/** Everything an update server sent, read as the check reads it. A body is
    kept only from an answer with status 200, short and plain; it is then
    compared with a version of ours both ways. */
inline void updateReply (const uint8_t* data, size_t size)
{
    const auto reply = QNUpdateCheck::readReply (reinterpret_cast<const char*> (data), size);
    if ((! reply.answered && reply.status != 0)
        || (reply.body.isNotEmpty() && (reply.status != 200 || reply.body.length() > QNUpdateCheck::maxBodyBytes)))
        __builtin_trap();
    (void) QNUpdateCheck::isNewerVersion (reply.body, "1.0.3");
    (void) QNUpdateCheck::isNewerVersion ("1.0.3", reply.body);
}
} // namespace fuzzing
