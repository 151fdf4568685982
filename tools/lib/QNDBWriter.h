#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** Writes a sample database in the formats the sample pool reads: packed
    sample files (32-byte header + little-endian PCM per sample) and the
    configuration file (the UTF-8 XML document in JUCE's MemoryBlock base-64
    form), named by the database name followed by "_DBConfig.cf".

    Used by the database generator and by tests that build small or damaged
    databases. Not used by the plug-in. Threading: one writer per thread. */
class QNDBWriter
{
public:
    /** One articulation group. */
    struct Group
    {
        int groupID = 0;
        std::string name;
        double attack = 0.001, decay = 0.02, sustain = 0.0, release = 0.001;
    };

    /** One cycle group: the takes of a note range and velocity layer. */
    struct Cycle
    {
        int cycleGroupID = 0, ownerGroupID = 0;
        int noteRangeL = 0, noteRangeR = 0;
        int velBottom = 0, velTop = 127, velLayer = 0;
    };

    /** One take, with every attribute of a "SampleConfigs" child. */
    struct Sample
    {
        int sampleID = 0;
        std::string groupName;
        int rootNote = 0, noteRangeLeft = 0, noteRangeRight = 0;
        int velBottom = 0, velTop = 127, velLayer = 0;
        int64_t startSamplePos = 0, endSamplePos = 0;
        int useLoop = 0;
        int64_t loopStartPos = 0, loopEndPos = 0, cueStartPos = 0;
        /** dB per second a voice falls once it plays the loop ("LoopDecay", written when above 0). */
        double loopDecay = 0.0;
        int tune = 0;
        double gain = 1.0;
        int useCue = 0;
        int64_t cueOffset = 0, cueNumFrames = 0;
        int cycleGroupID = 0, cycle = 1;
        int isDoublingEnabled = 0, isTuningEnabled = 1;
        std::string compactFileName;
        int64_t offset = 0;
    };

    /** A writer for the database dbName whose files go into folder. */
    QNDBWriter (std::string dbName, juce::File folder);
    ~QNDBWriter();

    /** Lists a packed file in "CompactConfigs" (in call order) and, when create is
        set, starts it empty in the folder. Returns false when it cannot be created. */
    bool addPackedFile (const std::string& fileName, bool create = true);

    /** Appends a sample to a packed file created by addPackedFile: a header and
        frames x channels values of interleaved audio (clipped to -1..1) as 16-bit
        (bytesPerSample 2) or 24-bit (3) PCM. Returns the byte offset of the
        header, or -1 on a write error. */
    int64_t appendAudio (const std::string& fileName, const float* interleaved, int64_t frames, int channels,
                         int bytesPerSample);

    /** Appends raw bytes to a packed file (for damaged test files). Returns their offset. */
    int64_t appendRaw (const std::string& fileName, const void* data, size_t size);

    /** The header bytes of a sample. */
    static std::vector<uint8_t> makeHeader (int channels, int bytesPerSample, uint64_t frameCount);

    void addGroup (const Group& g) { groups.push_back (g); }
    void addCycle (const Cycle& c) { cycles.push_back (c); }
    void addSample (const Sample& s) { samples.push_back (s); }

    /** The configuration document. */
    std::unique_ptr<juce::XmlElement> createConfigXml() const;

    /** Flushes the packed files and writes the configuration file. */
    bool finish();

    /** Writes text as a configuration file: its UTF-8 bytes in base-64 form. */
    static bool writeConfigText (const juce::File& file, const juce::String& xmlText);

    /** The configuration file of a database in a folder. */
    static juce::File configFile (const juce::File& folder, const std::string& dbName);

    const std::string dbName;
    const juce::File folder;

private:
    std::vector<std::string> packedNames;
    std::map<std::string, std::unique_ptr<juce::FileOutputStream>> streams;
    std::vector<Group> groups;
    std::vector<Cycle> cycles;
    std::vector<Sample> samples;
    std::vector<uint8_t> pcm;
};
