#pragma once

#include "QNDBWriter.h"
#include "QNSamplePool.h"
#include "TempRoot.h"

#include <functional>
#include <string>
#include <vector>

/** Builds small sample databases for tests in the temporary root. */
namespace sampledb_test
{
/** 16-bit mono PCM whose value at frame i is base + i (wrapping at 16 bits). */
inline std::vector<uint8_t> rampPcm16 (int64_t frames, int base = 0)
{
    std::vector<uint8_t> out ((size_t) frames * 2);
    for (int64_t i = 0; i < frames; ++i)
    {
        const auto v = (uint16_t) (int16_t) (base + i);
        out[(size_t) (2 * i)] = (uint8_t) (v & 0xff);
        out[(size_t) (2 * i + 1)] = (uint8_t) (v >> 8);
    }
    return out;
}

/** The float a ramp value reads back as. */
inline float rampValue (int64_t i, int base = 0)
{
    return (float) (int16_t) (uint16_t) (base + i) * 3.0517578125e-05f;
}

/** A database being written: one packed file named after it, groups, cycle
    groups and samples added by the test, then finish() writes everything. */
struct TestDB
{
    explicit TestDB (const std::string& dbName, const juce::String& subFolder = "db")
        : name (dbName), folder (TempRoot::get().getChildFile (subFolder)), writer (dbName, folder)
    {
        writer.addPackedFile (packName());
    }

    std::string packName() const { return name + ".pack"; }

    void group (int id, const std::string& groupName)
    {
        writer.addGroup ({ id, groupName, 0.001, 0.02, 0.0, 0.5 });
    }

    void cycle (int cycleID, int ownerID, int noteL, int noteR, int layer = 0)
    {
        QNDBWriter::Cycle c;
        c.cycleGroupID = cycleID;
        c.ownerGroupID = ownerID;
        c.noteRangeL = noteL;
        c.noteRangeR = noteR;
        c.velLayer = layer;
        writer.addCycle (c);
    }

    /** Appends a ramp sample of the given length and lists it. */
    QNDBWriter::Sample& sample (const std::string& groupName, int cycleID, int note, int take = 1, int layer = 0,
                                int64_t frames = 2000)
    {
        QNDBWriter::Sample s;
        s.sampleID = (int) samples.size() + 1;
        s.groupName = groupName;
        s.rootNote = s.noteRangeLeft = s.noteRangeRight = note;
        s.velLayer = layer;
        s.cycleGroupID = cycleID;
        s.cycle = take;
        s.compactFileName = packName();
        const auto header = QNDBWriter::makeHeader (1, 2, (uint64_t) frames);
        s.offset = writer.appendRaw (packName(), header.data(), header.size());
        const auto pcm = rampPcm16 (frames, (int) samples.size() * 100);
        writer.appendRaw (packName(), pcm.data(), pcm.size());
        samples.push_back (s);
        return samples.back();
    }

    /** Writes the files; returns the configuration file's path. */
    juce::String finish()
    {
        for (auto& s : samples)
            writer.addSample (s);
        writer.finish();
        return configPath();
    }

    juce::String configPath() const { return QNDBWriter::configFile (folder, name).getFullPathName(); }

    std::string name;
    juce::File folder;
    QNDBWriter writer;
    std::vector<QNDBWriter::Sample> samples;
};

/** Removes every use of a database from the pool. */
inline void unloadAll (const std::string& dbName)
{
    auto* pool = QNSamplePool::getInstance();
    for (int i = 0; i < 100; ++i)
    {
        bool loaded = false;
        for (auto& info : pool->dbInfos)
            loaded = loaded || info.name == dbName;
        if (! loaded)
            return;
        pool->removeDB (dbName);
    }
}
} // namespace sampledb_test
