#pragma once

#include "QNDBInfo.h"
#include "QNGroup.h"
#include "QNPackedWavFile.h"
#include "QNSampleArena.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QNAppInfo;
class QNDBFile;
class QNInstrument;
class QNResidentBlock;

/** The process-wide store of every loaded sample database.

    A database is described by a configuration file (the database name followed
    by "_DBConfig.cf") naming its packed sample files and listing its groups
    (articulations), cycle groups (note range and velocity layer of a set of
    round-robin takes) and samples. addDB reads it, checks every sample's header
    in its packed file and preloads the sample's first frames (or the whole sample
    when the instrument plays from memory); a database that is already loaded is
    only counted again, and removeDB unloads it when its last user goes.

    Threading:
    - getInstance: any thread (under getInstanceCS_).
    - addDB, removeDB: the sample-loading threads (never inside a read section),
      under loadRemoveSampleCS_. The instance that loads has its own audio parked;
      every other instance keeps playing the databases it holds meanwhile: a new
      database's groups become visible in one step when its load is complete,
      and a database that goes is unpublished first and freed once no reader
      can see it.
    - findSample, findGroup: the audio threads, inside a ScopedRead, without a
      lock and without allocating.
    - getSample, getGroup, getTuneEnabledSamples: any non-audio thread, under loadRemoveSampleCS_.
    - resetCycle: any thread (it reads inside a section of its own).
    - saveTuning, loadTuning: the message thread or a sample-loading thread.
    - memoryUsage_: any thread (atomic).

    Its source is just over 1,100 lines, about 180 of them helpers of the
    configuration reader: reading a database fills the tables the audio threads
    search, under the same lock and publication steps that removeDB and the
    readers use, so the reader and the store stay one class. */
class QNSamplePool
{
public:
    /** addDB result codes; the caller adds the codes of the databases it loads
        and reports a non-zero sum as a failed load. */
    enum LoadResult
    {
        loadOK = 0,
        /** The configuration file cannot be read, is larger than any database
            needs, or its base-64 text announces more bytes than it holds. */
        loadUnreadable = 1,
        /** "DBConfigs" lacks "CompactConfigs", "GroupConfigs", "CycleConfigs" or "SampleConfigs". */
        loadSectionMissing = 2,
        /** A cycle group's "OwnerGroupID" names no group of the database. */
        loadNoOwnerGroup = 3,
        /** The decoded text is empty, is no XML document, or its root is not "DBConfigs". */
        loadNoDocument = 4,
        /** A sample names no group, file or cycle group of the database, or fails its header check. */
        loadSampleFailed = 5,
        /** "DBName" is empty. */
        loadNoDBName = 6,
        /** The configuration file is missing or is a folder. */
        loadNoConfigFile = 7,
        /** The caller asked the load to stop; nothing of it stays. */
        loadCancelled = 8
    };

    /** What the instrument contributes to a load. */
    struct LoadContext
    {
        /** The instrument streams from disk (heads only) rather than holding whole samples. */
        bool streaming = true;
        /** Called with the database name once every sample is in (the product reads
            its attack-offset file there). */
        std::function<void (const std::string&)> samplesLoaded;
        /** Folder of the packed files; empty means the settings value "InstDir" of
            group "inst", or the configuration file's folder when that is not set. */
        juce::String instDir;
        /** Asked before every sample; true stops the load, which then leaves nothing behind. */
        std::function<bool()> cancelled;
    };

    /** Head length used when the caller passes none or a non-positive one. */
    static constexpr int defaultHeadFrames = 16384;
    /** Soft limit of open files that the pool asks for. */
    static constexpr int openFileLimit = 2048;

    /** The pool, built on the first call. Every call raises the process's soft
        open-file limit to 2048 when it is lower (never lowers it). */
    static QNSamplePool* getInstance();

    /** The product's application information; the pool reads the settings value
        "InstDir" under its app code. Call once at start-up. */
    static void setAppInfo (QNAppInfo* info);

    /** Loads the database whose configuration file is at configPath and registers it
        under dbName, or only counts it again when that name is loaded already.
        headFrames is the head length of streamed samples (16384 when not positive).
        Returns a LoadResult code; on any failure the pool is left as it was. */
    int addDB (const juce::String& configPath, const std::string& dbName, int headFrames,
               const LoadContext& context);
    /** addDB for an instrument: streams when the instrument does, reads the packed
        files beside the configuration file and runs the configurator's
        loadSampleHelper1 once the samples are in. */
    int addDB (const juce::String& configPath, const std::string& dbName, int headFrames, QNInstrument& instrument,
               std::function<bool()> cancelled = {});
    /** addDB for a streaming instrument without a load hook. */
    int addDB (const juce::String& configPath, const std::string& dbName, int headFrames);

    /** Drops one use of the database; the last use unloads its groups, samples and
        file records. A name that is not loaded changes nothing. */
    void removeDB (const std::string& dbName);

    /** Gives the memory of unloaded databases back to the system. An unloaded database's
        memory otherwise serves the next load (a database switch then touches no fresh pages).
        Call when the loads of a change are done or the last user of the pool goes. */
    void releaseSpareMemory();

    /** The first group of the database with that name, or null. */
    QNGroup* getGroupByName (const std::string& dbName, const std::string& groupName) const;

    //==============================================================================
    /** The take to play for a note (audio thread; no lock, no allocation).

        Finds the group with groupID in the database, the velocity layer of the note
        (thresholds highest first; layer 0 is the loudest; a layer of 0 or more
        replaces the computed one), the cycle group that covers the note at that
        layer, and a take by cycle mode: 0 separate round robins per cycle group,
        1 one shared counter for tunable takes, 2 random without repeating a take.
        groupOut is set as soon as the group is found. With doubling set the take
        follows mainSample. Returns null when nothing matches. The note must start
        a cycle group of the group. */
    QNSample* findSample (const std::string& dbName, int groupID, int note, int velocity,
                          const std::vector<int>& thresholds, QNGroup*& groupOut, int cycleMode,
                          int& sharedCounter, bool doubling, const QNSample* mainSample, int layer);

    /** Where a caller's database sits in the group index. The audio thread keeps
        one per instrument: it finds the database by name once after each change
        of the pool and then its groups by id alone. */
    struct DatabaseRef
    {
        std::uint64_t version = 0;
        int slot = -1;
    };

    /** findSample for a caller that keeps a DatabaseRef: no name is compared
        while the pool stays as it was. */
    QNSample* findSample (DatabaseRef& ref, const std::string& dbName, int groupID, int note, int velocity,
                          const std::vector<int>& thresholds, QNGroup*& groupOut, int cycleMode,
                          int& sharedCounter, bool doubling, const QNSample* mainSample, int layer);

    /** The group with groupID in the database, or null. Audio thread (as findSample). */
    QNGroup* findGroup (DatabaseRef& ref, const std::string& dbName, int groupID) noexcept;

    /** The take of the named group that covers the note at the layer and has the
        given 0-based take index, or null (under loadRemoveSampleCS_). */
    QNSample* getSample (const std::string& dbName, const std::string& groupName, int& note, int& layer,
                         int take);
    /** The first group of the database with that name, or null, looked up under
        loadRemoveSampleCS_ (another instance's loader may be adding groups meanwhile). */
    QNGroup* getGroup (const std::string& dbName, const std::string& groupName) const;
    /** The same as getSample within a group found by getGroup (under loadRemoveSampleCS_). */
    QNSample* getSample (const QNGroup& group, int note, int layer, int take);

    /** Restarts every round robin of every database. */
    void resetCycle();

    //==============================================================================
    /** Every tunable take of the loaded groups of the named databases, sorted by
        group id (highest first), then root note, layer and take index (rising). */
    std::vector<QNSample*> getTuneEnabledSamples (const std::vector<std::string>& dbNames) const;

    /** Rises each time a database is taken out of the pool: a sample pointer
        taken while it read g stays valid as long as it still reads g. Any thread. */
    std::uint64_t getGeneration() const noexcept { return generation.load(); }

    /** Runs f holding the load lock when no database is being loaded or
        removed and the generation is still g, so that the samples f touches
        cannot go meanwhile. Never waits for a load: returns false without
        running f while one is under way, or when the generation moved on.
        Message thread (any non-audio thread). */
    template <typename F>
    bool whileGeneration (std::uint64_t g, F&& f) const
    {
        const juce::ScopedTryLock sl (loadRemoveSampleCS_);
        if (! sl.isLocked() || generation.load() != g)
            return false;
        f();
        return true;
    }

    /** Writes a tuning file with the tune and gain of the takes. The file is
        written beside the target and renamed over it. Returns false when the
        write failed (the old file is then unchanged), with the reason in error. */
    bool saveTuning (const std::vector<QNSample*>& samples, const juce::String& path, const juce::String& author,
                     juce::String* error = nullptr);

    /** Applies a tuning file to the loaded takes of the databases it names and of
        their complement databases (names containing the database name followed by
        "Com"). The whole file is checked before any take changes: false, with
        nothing applied and the reason in reason (when given), when the file holds
        no "Infos" document or an entry whose Tune is not a whole number or whose
        Gain is not a finite number. */
    bool loadTuning (const juce::String& path, juce::String* reason = nullptr);

    //==============================================================================
    /** Megabytes (2^20 bytes) of preloaded sample data currently held. */
    static float getMemoryUsage() noexcept { return (float) ((double) memoryBytes_.load() / 1048576.0); }
    /** Adds (or with a negative count removes) bytes of preloaded data. */
    static void addMemoryUsage (int64_t bytes) noexcept { memoryBytes_ += bytes; }

    /** A reader of the pool's group index that must not wait (an audio callback,
        the disk thread, a round-robin reset) holds one while it looks groups up
        or plays their samples. Entering and leaving are lock-free and never
        fail: a load or an unload publishes a new index at once and frees what
        the old one reached only after every reader that may have seen it has
        left (waitForReaders), so no instance falls silent while another one
        switches its database. Sections may nest. */
    struct ScopedRead
    {
        ScopedRead() noexcept;
        ~ScopedRead();
        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    private:
        unsigned phase;
    };

    /** When set, streamed samples get no head while the database loads. */
    static std::atomic<bool> purgeAtStart_;

    /** Lock around getInstance. */
    static juce::CriticalSection getInstanceCS_;
    /** Lock around addDB, removeDB and getSample. */
    static juce::CriticalSection loadRemoveSampleCS_;

    /** The groups of every loaded database, in load order. */
    std::vector<std::unique_ptr<QNGroup>> groups;
    /** The packed files of every loaded database, in load order. */
    std::vector<std::shared_ptr<QNDBFile>> files;
    /** The loaded databases. */
    std::vector<QNDBInfo> dbInfos;

    /** Frees the lists; tells the disk-streaming thread to exit. */
    ~QNSamplePool();

private:
    QNSamplePool() = default;

    /** The groups of one database sorted by id. */
    struct DatabaseGroups
    {
        std::string dbName;
        std::vector<std::pair<int, QNGroup*>> byId;
    };
    /** What readers look groups up in: built by a writer, published whole and
        never changed afterwards. */
    struct GroupIndex
    {
        std::vector<DatabaseGroups> databases;
        std::uint64_t version = 0;
    };
    /** Builds an index of groups without the databases named in leaveOut, publishes
        it and frees the previous one once no reader can still see it (under
        loadRemoveSampleCS_). */
    void publishGroupIndex (const std::vector<std::string>& leaveOut = {});
    /** Returns once every read section that began before the call has ended (writers). */
    static void waitForReaders();
    /** The published index (readers load it once per look-up) and its owner. */
    std::atomic<const GroupIndex*> groupIndex { nullptr };
    std::unique_ptr<GroupIndex> ownedIndex;
    std::uint64_t nextIndexVersion = 1;

    /** See getGeneration (raised under loadRemoveSampleCS_ before a database's samples go). */
    std::atomic<std::uint64_t> generation { 1 };

    /** Index in files of the first record of the database being loaded (under loadRemoveSampleCS_). */
    size_t firstOwnFile = 0;
    /** Set by loadGroupConfig when the caller stopped the load (under loadRemoveSampleCS_). */
    bool loadWasCancelled = false;
    /** Builds the groups, cycle groups and samples of the document and checks every sample's header;
        the samples whose frames are still to be read go to toPreload. */
    template <typename Element>
    bool loadGroupConfig (const Element* firstGroup, const Element* cycleConfigs, const std::string& dbName,
                          const Element* sampleConfigs, int headFrames, const LoadContext& context,
                          bool& samplesComplete, std::vector<QNSample*>& toPreload);
    /** A sample read from the configuration whose header is not checked yet. */
    struct ListedSample
    {
        std::unique_ptr<QNSample> sample;
        QNCycleGroup* cycleGroup = nullptr;
        std::shared_ptr<QNDBFile> record;
        int64_t headerOffset = 0;
    };
    /** Reads a sample's fields and finds its group, cycle group and file; false when one is missing.
        lastGroup is the group the previous sample found (null at first), and is set to this one's. */
    template <typename Element>
    bool listSample (const Element& element, const std::string& dbName, int headFrames,
                     const LoadContext& context, ListedSample& out, QNGroup*& lastGroup);
    /** Asks the system to read the sample's header and usual heads ahead. */
    static void prefetchHead (const ListedSample& listed, int headFrames);
    /** Checks the header and pulls the positions inside the sample. Without waitForDisk only a
        header the system holds in memory is read (notInMemory otherwise, nothing done). */
    static QNPackedWavFile::HeaderCheck checkSample (ListedSample& listed, const std::string& dbName, bool waitForDisk);
    /** Sizes the database's arena from its samples and preloads each sample into it, in file order.
        Returns loadOK, loadCancelled or loadSampleFailed (no memory). */
    int preloadAll (const std::vector<QNSample*>& samples, const std::string& dbName, int headFrames,
                    const LoadContext& context);
    /** The preloaded frames of every loaded database, one arena each, named by the groups' database name. */
    std::vector<std::unique_ptr<QNSampleArena>> arenas;
    /** Arenas of unloaded databases, kept for the next loads until releaseSpareMemory. */
    std::vector<std::unique_ptr<QNSampleArena>> spareArenas;
    /** Parses the configuration text (UTF-8, released as soon as it is decoded) and loads its database;
        the document is gone before the samples' frames are read. */
    int parseAndLoad (std::shared_ptr<QNResidentBlock> text, size_t textSize, const juce::File& configFile,
                      const std::string& dbName, int headFrames, const LoadContext& context);
    /** Loads the database of a parsed configuration (a juce::XmlElement or a
        QNXmlView::Node); releaseDocument frees the document before the frames are read. */
    template <typename Element>
    int loadDocument (const Element& root, const juce::File& configFile, const std::string& dbName, int headFrames,
                      const LoadContext& context, const std::function<void()>& releaseDocument);
    juce::String instrumentFolder (const juce::File& configFile, const LoadContext& context) const;

    static void raiseOpenFileLimit();

    static std::atomic<int64_t> memoryBytes_;
    /** Read sections count in one of two counters, chosen by the phase's low bit. */
    static std::atomic<unsigned> readPhase_;
    static std::atomic<int> phaseReaders_[2];
    static std::atomic<QNAppInfo*> appInfo_;

    JUCE_DECLARE_NON_COPYABLE (QNSamplePool)
};
