#include "QNSamplePool.h"
#include "QNErrorLine.h"

#include "QNFileExporter.h"

#include "QNConfigurator.h"
#include "QNGroupIds.h"
#include "QNDSHelper.h"
#include "QNInstrument.h"
#include "QNSamplePreloader.h"

#include "params/QNAppInfo.h"
#include "params/QNBase64Block.h"
#include "params/QNLeadingInteger.h"
#include "params/QNGuardedXml.h"
#include "params/QNXmlBytes.h"
#include "params/QNXmlView.h"
#include "params/QNProperty.h"
#include "params/QNResidentBlock.h"
#include "QNUtility.h"

#include <algorithm>
#include <malloc.h>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <iostream>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>

juce::CriticalSection QNSamplePool::getInstanceCS_;
juce::CriticalSection QNSamplePool::loadRemoveSampleCS_;
std::atomic<bool> QNSamplePool::purgeAtStart_ { false };
std::atomic<int64_t> QNSamplePool::memoryBytes_ { 0 };
std::atomic<QNAppInfo*> QNSamplePool::appInfo_ { nullptr };

namespace
{
/** Configuration files are a few megabytes; anything far beyond is not one. */
constexpr int64_t maxConfigFileBytes = 256 * 1024 * 1024;

template <typename Element>
const Element* firstChildIgnoringCase (const Element& parent, const char* tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

/** An attribute's text (empty when absent), as std::string. */
std::string attributeText (const juce::XmlElement& e, const char* name)
{
    return e.getStringAttribute (name).toStdString();
}

std::string attributeText (const QNXmlView::Node& e, const char* name)
{
    return std::string (e.getAttributeText (name));
}

/** An attribute read as String::getLargeIntValue reads it (0 when absent). */
int64_t readInt64 (const juce::XmlElement& e, const char* name)
{
    return e.getStringAttribute (name).getLargeIntValue();
}

/** A value of the view read as String::getLargeIntValue reads it (0 when absent). */
int64_t int64Of (std::string_view text)
{
    if (text.data() == nullptr)
        return 0;
    // Up to eighteen digits, with or without a minus: read here, as atoll (which JUCE calls)
    // reads them. Any other text goes to atoll itself (the view's values end in a NUL).
    if (int64_t n = 0; QNXmlBytes::readPlainDecimal<int64_t, 18> (text.data(), text.data() + text.size(), n))
        return n;
    return juce::CharPointer_UTF8 (text.data()).getIntValue64();
}

/** The attributes of one sample element, read by name in the order the loader asks. */
struct ElementAttributes
{
    const juce::XmlElement& e;
    int getIntAttribute (const char* name) const { return e.getIntAttribute (name); }
    double getDoubleAttribute (const char* name) const { return e.getDoubleAttribute (name); }
    std::string text (const char* name) const { return attributeText (e, name); }
    int64_t int64 (const char* name) const { return readInt64 (e, name); }
};

/** The same for the view, whose reader looks just after the attribute it found last first:
    the loader asks in the order the files list them. */
struct NodeAttributes
{
    QNXmlView::Node::Reader reader;
    int getIntAttribute (const char* name) { return reader.getIntAttribute (name); }
    double getDoubleAttribute (const char* name) { return reader.getDoubleAttribute (name); }
    std::string_view text (const char* name) { return reader.getAttributeText (name); }
    int64_t int64 (const char* name) { return int64Of (reader.getAttributeText (name)); }
};

ElementAttributes attributesOf (const juce::XmlElement& e) { return { e }; }
NodeAttributes attributesOf (const QNXmlView::Node& e) { return { QNXmlView::Node::Reader (e) }; }

/** True when no byte of the text has its top bit set: such a text is valid UTF-8 up to its
    first NUL, and each of its bytes is one character. */
bool isAscii (const char* text, size_t size)
{
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
    {
        uint64_t w[4];
        std::memcpy (w, text + i, sizeof (w));
        any |= w[0] | w[1] | w[2] | w[3];
    }
    for (; i < size; ++i)
        any |= (uint8_t) text[i];
    return (any & 0x8080808080808080ull) == 0;
}

/** A time in seconds from the file, no shorter than minimum and no longer than an hour. */
template <typename Element>
float envelopeTime (const Element& e, const char* name, double minimum)
{
    const double v = e.getDoubleAttribute (name);
    if (! std::isfinite (v))
        return (float) minimum;
    return (float) std::clamp (v, minimum, 3600.0);
}

/** Decodes JUCE's MemoryBlock base-64 form ("<byte count>.<characters>") in place: the bytes
    are written from the start of the text's own block (never ahead of the characters still to
    read), which out then holds, so that a load makes no second block of fresh pages.

    Text without a dot is an empty block (out null, size 0). The byte count must be one the
    characters can hold; a decoder that trusted it would write whatever the count says (or a
    negative count taken as a huge size). */
bool decodeBase64 (std::shared_ptr<QNResidentBlock> block, size_t textBytes, std::shared_ptr<QNResidentBlock>& out,
                   size_t& size)
{
    out.reset();
    size = 0;
    auto* const start = static_cast<char*> (block->getData());
    const char* const text = start;
    // The text ends at its first NUL, as a string of it would.
    textBytes = ::strnlen (text, textBytes);
    const auto* dot = static_cast<const char*> (std::memchr (text, '.', textBytes));
    if (dot == nullptr)
        return true;

    const int64_t count = QNLeadingInteger::parse (juce::String::fromUTF8 (text, (int) (dot - text)),
                                                   maxConfigFileBytes + 1);
    if (count > maxConfigFileBytes || count < 0)
        return false;

    // Characters, not bytes: every byte but the continuation bytes of UTF-8 starts one.
    const auto* chars = dot + 1;
    const auto charBytes = textBytes - (size_t) (chars - text);
    auto characters = (int64_t) charBytes;
    if (! isAscii (chars, charBytes))
    {
        characters = 0;
        for (size_t i = 0; i < charBytes; ++i)
            characters += ((uint8_t) chars[i] & 0xc0) != 0x80;
    }
    if (count * 8 > characters * 6)
        return false;

    // Three bytes for every four characters at most: the count fits before the characters' end.
    QNBase64Block::decode (chars, charBytes, (size_t) count, reinterpret_cast<uint8_t*> (start));
    out = std::move (block);
    size = (size_t) count;
    return true;
}

/** Databases from this size on are loaded with helper threads: they make a fresh arena resident
    and read the samples beside the loading thread. */
constexpr size_t helpersFromBytes = (size_t) 8 << 20;

/** Helper threads of a load: the other cores the process may run on, at most three. */
int loadHelpers()
{
    auto cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (::sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        cores = (unsigned) CPU_COUNT (&allowed);
    return (int) std::clamp<unsigned> (cores, 1u, 4u) - 1;
}

bool tunableByGroup (int groupID, bool tuningEnabled)
{
    using G = QNGroupIds;
    if (G::harmonic.contains (groupID) || G::harmonicAccent.contains (groupID) || G::palmMute.contains (groupID)
        || G::sustainAccent.contains (groupID) || G::slideDown.contains (groupID) || G::slideUp.contains (groupID)
        || G::sustain.contains (groupID))
        return true;
    return tuningEnabled;
}

/** Removes the elements appended after size n (a failed load's partial work). */
template <typename Vector>
void truncateTo (Vector& v, size_t n)
{
    while (v.size() > n)
        v.pop_back();
}
} // namespace

//==============================================================================
std::atomic<unsigned> QNSamplePool::readPhase_ { 0 };
std::atomic<int> QNSamplePool::phaseReaders_[2] {};

QNSamplePool::ScopedRead::ScopedRead() noexcept : phase (readPhase_.load() & 1u)
{
    phaseReaders_[phase].fetch_add (1);
}

QNSamplePool::ScopedRead::~ScopedRead()
{
    phaseReaders_[phase].fetch_sub (1);
}

void QNSamplePool::waitForReaders()
{
    // Two flips of the phase: a reader that took the phase before the first flip
    // counts in either counter, and each counter is waited for only once new
    // readers count in the other one, so the wait ends after the sections that
    // were open (at most a block each), however busy the readers are.
    for (int flip = 0; flip < 2; ++flip)
    {
        const unsigned old = readPhase_.fetch_add (1) & 1u;
        while (phaseReaders_[old].load() > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
}

QNSamplePool* QNSamplePool::getInstance()
{
    const juce::ScopedLock sl (getInstanceCS_);
    static QNSamplePool pool;
    // The disk-streaming thread runs while the pool is in use; the last processor
    // stops and joins it, and a later one starts it again here.
    QNDSHelper::start();
    raiseOpenFileLimit();
    return &pool;
}

QNSamplePool::~QNSamplePool()
{
    // The disk-streaming thread reads the samples: it ends before they go.
    QNDSHelper::stop();
    groupIndex.store (nullptr);
    ownedIndex.reset();
    dbInfos.clear();
    groups.clear();
    files.clear();
    arenas.clear();
    spareArenas.clear();
}

void QNSamplePool::raiseOpenFileLimit()
{
    rlimit limit {};
    if (getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return;

    // Only ever raise the soft limit: a host that allows more keeps it.
    rlim_t wanted = openFileLimit;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        wanted = limit.rlim_max;
    if (limit.rlim_cur >= wanted)
        return;

    limit.rlim_cur = wanted;
    const int code = setrlimit (RLIMIT_NOFILE, &limit);
    if (code != 0)
        std::cout << "setrlimit error " << code << std::endl;
}

void QNSamplePool::setAppInfo (QNAppInfo* info)
{
    appInfo_ = info;
}

//==============================================================================
juce::String QNSamplePool::instrumentFolder (const juce::File& configFile, const LoadContext& context) const
{
    if (context.instDir.isNotEmpty())
        return context.instDir;

    if (auto* info = appInfo_.load())
    {
        const auto value = QNProperty::readKey ("inst", juce::String (info->getAppName()), "InstDir");
        if (! QNProperty::isMarker (value) && value.toString().isNotEmpty())
            return value.toString();
    }
    return configFile.getParentDirectory().getFullPathName();
}

int QNSamplePool::addDB (const juce::String& configPath, const std::string& dbName, int headFrames)
{
    return addDB (configPath, dbName, headFrames, LoadContext());
}

int QNSamplePool::addDB (const juce::String& configPath, const std::string& dbName, int headFrames,
                         QNInstrument& instrument, std::function<bool()> cancelled)
{
    LoadContext context;
    context.cancelled = std::move (cancelled);
    context.streaming = instrument.useDiskStreaming;
    context.instDir = juce::File (configPath).getParentDirectory().getFullPathName();
    if (auto* configurator = instrument.configurator)
        context.samplesLoaded = [configurator] (const std::string& name) { configurator->loadSampleHelper1 (name); };
    return addDB (configPath, dbName, headFrames, context);
}

int QNSamplePool::addDB (const juce::String& configPath, const std::string& dbName, int headFrames,
                         const LoadContext& context)
{
    // Writers one at a time; readers go on meanwhile: the groups built here join
    // the published index only once the database is complete.
    const juce::ScopedLock sl (loadRemoveSampleCS_);

    bool known = false;
    for (auto& info : dbInfos)
        if (info.name == dbName)
        {
            ++info.useCount;
            known = true;
        }
    if (known)
        return loadOK;

    if (configPath.isEmpty() || ! juce::File::isAbsolutePath (configPath))
        return loadNoConfigFile;
    const juce::File configFile (configPath);
    if (! configFile.existsAsFile())
        return loadNoConfigFile;
    juce::String readError;
    size_t rawSize = 0;
    // A regular file within the cap only: a FIFO or device in its place must not block the load.
    auto raw = QNGuardedXml::readFileResident (configFile, QNGuardedXml::Kind::databaseConfig, rawSize, readError);
    const auto* rawText = raw != nullptr ? static_cast<const char*> (raw->getData()) : nullptr;
    if (raw == nullptr
        || ! (isAscii (rawText, rawSize) || juce::CharPointer_UTF8::isValidString (rawText, (int) rawSize)))
    {
        QNErrorLine::write ("sample database not read: ", (readError.isNotEmpty() ? readError : configFile.getFullPathName() + ": not text"));
        return loadUnreadable;
    }

    if (headFrames <= 0)
        headFrames = defaultHeadFrames;

    const auto groupsBefore = groups.size();
    const auto filesBefore = files.size();
    const auto arenasBefore = arenas.size();
    const int result = parseAndLoad (std::move (raw), rawSize, configFile, dbName, headFrames, context);

    if (result != loadOK)
    {
        // A failed load changes nothing: whatever it built goes again (the samples before their arena).
        truncateTo (groups, groupsBefore);
        truncateTo (files, filesBefore);
        truncateTo (arenas, arenasBefore);
        return result;
    }

    dbInfos.push_back ({ dbName, 1 });
    publishGroupIndex();
    return loadOK;
}

int QNSamplePool::parseAndLoad (std::shared_ptr<QNResidentBlock> text, size_t textSize, const juce::File& configFile,
                                const std::string& dbName, int headFrames, const LoadContext& context)
{
    std::shared_ptr<QNResidentBlock> decoded;
    size_t size = 0;
    const bool decodedOk = decodeBase64 (std::move (text), textSize, decoded, size);
    if (! decodedOk)
        return loadUnreadable;

    const auto* bytes = decoded != nullptr ? static_cast<const char*> (decoded->getData()) : "";
    // A plain configuration is read straight from the checked text; any other
    // (or one the guard refuses, which then says why) goes through JUCE's parser.
    if (QNGuardedXml::check (bytes, size, QNGuardedXml::Kind::databaseConfig).isEmpty())
    {
        auto view = std::make_unique<QNXmlView>();
        if (view->parse (bytes, size))
            return loadDocument (*view->getDocumentElement(), configFile, dbName, headFrames, context,
                                 [&]
                                 {
                                     view.reset();
                                     decoded.reset();
                                 });
    }

    auto parsed = QNGuardedXml::parse (bytes, size, QNGuardedXml::Kind::databaseConfig);
    decoded.reset();
    auto root = std::move (parsed.root);
    if (root == nullptr)
    {
        QNErrorLine::write ("sample database ", configFile.getFullPathName(), " not read: ", parsed.error);
        return loadNoDocument;
    }
    return loadDocument (*root, configFile, dbName, headFrames, context, [&] { root.reset(); });
}

template <typename Element>
int QNSamplePool::loadDocument (const Element& root, const juce::File& configFile, const std::string& dbName,
                                int headFrames, const LoadContext& context, const std::function<void()>& releaseDocument)
{
    if (! root.getTagName().equalsIgnoreCase ("DBConfigs"))
        return loadNoDocument;

    const std::string fileDBName = attributeText (root, "DBName");
    if (fileDBName.empty())
        return loadNoDBName;

    const auto* compact = firstChildIgnoringCase (root, "CompactConfigs");
    const auto* groupConfigs = firstChildIgnoringCase (root, "GroupConfigs");
    const auto* cycleConfigs = firstChildIgnoringCase (root, "CycleConfigs");
    const auto* sampleConfigs = firstChildIgnoringCase (root, "SampleConfigs");
    if (compact == nullptr || groupConfigs == nullptr || cycleConfigs == nullptr || sampleConfigs == nullptr)
        return loadSectionMissing;

    const auto folder = instrumentFolder (configFile, context);
    const int numFiles = compact->getNumAttributes();
    const auto firstNewFile = files.size();
    firstOwnFile = firstNewFile;
    for (int k = 1; k <= numFiles; ++k)
    {
        const auto name = compact->getStringAttribute (("CompactFileName" + juce::String (k)).toRawUTF8());
        // Names come from the file: anything but one plain path component opens nothing.
        const bool plain = name.isNotEmpty() && ! name.containsChar ('/') && name != "." && name != "..";
        const auto path = plain ? (folder + "/" + name).toStdString() : std::string();
        files.push_back (std::make_shared<QNDBFile> (fileDBName, name.toStdString(), path));
    }

    // Each packed file of the database stays open while its samples load, instead of opening once per sample.
    struct HeldFiles
    {
        std::vector<std::shared_ptr<QNDBFile>> open;
        ~HeldFiles()
        {
            for (auto& f : open)
                f->closeCounted();
        }
    } held;
    for (size_t k = firstNewFile; k < files.size(); ++k)
        if (files[k]->openCounted())
            held.open.push_back (files[k]);

    bool samplesComplete = true;
    loadWasCancelled = false;
    std::vector<QNSample*> toPreload;
    if (! loadGroupConfig (groupConfigs->getFirstChildElement(), cycleConfigs, fileDBName, sampleConfigs,
                           headFrames, context, samplesComplete, toPreload))
        return loadNoOwnerGroup;
    if (! samplesComplete)
        return loadWasCancelled ? loadCancelled : loadSampleFailed;

    // Everything the frames need is in the samples now: the document's memory goes back before the
    // frames take theirs, so that the two never count together.
    releaseDocument();
    ::malloc_trim (0);

    const int code = preloadAll (toPreload, dbName, headFrames, context);
    if (code != loadOK)
        return code;
    if (context.samplesLoaded)
        context.samplesLoaded (dbName);
    return loadOK;
}

template <typename Element>
bool QNSamplePool::loadGroupConfig (const Element* firstGroup, const Element* cycleConfigs, const std::string& dbName,
                                    const Element* sampleConfigs, int headFrames, const LoadContext& context,
                                    bool& samplesComplete, std::vector<QNSample*>& samples)
{
    for (auto* e = firstGroup; e != nullptr; e = e->getNextElement())
    {
        auto group = std::make_unique<QNGroup>();
        group->groupID = e->getIntAttribute ("GroupID");
        group->name = attributeText (*e, "Name");
        group->dbName = dbName;
        auto& env = group->envelope;
        env.attackTime = envelopeTime (*e, "Attack", 0.001);
        env.decayTime = envelopeTime (*e, "Decay", 0.02);
        const double sustain = e->getDoubleAttribute ("Sustain");
        env.sustainDb = std::isfinite (sustain) ? (float) std::clamp (sustain, -200.0, 24.0) : 0.0f;
        env.releaseTime = envelopeTime (*e, "Release", 0.001);
        env.fastReleaseTime = 0.05f;
        env.curve = 2.0f;
        groups.push_back (std::move (group));
    }

    for (auto* e = cycleConfigs->getFirstChildElement(); e != nullptr; e = e->getNextElement())
    {
        const int ownerID = e->getIntAttribute ("OwnerGroupID");
        QNGroup* owner = nullptr;
        for (auto& g : groups)
            if (g->groupID == ownerID && g->dbName == dbName)
            {
                owner = g.get();
                break;
            }
        if (owner == nullptr)
            return false;

        auto cycle = std::make_unique<QNCycleGroup>();
        cycle->cycleGroupID = e->getIntAttribute ("CycleGroupID");
        cycle->noteRangeL = e->getIntAttribute ("NoteRangeL");
        cycle->noteRangeR = e->getIntAttribute ("NoteRangeR");
        cycle->velBottom = e->getIntAttribute ("VelBottom");
        cycle->velTop = e->getIntAttribute ("VelTop");
        cycle->velLayer = e->getIntAttribute ("VelLayer");
        cycle->owner = owner;
        owner->layerCount[cycle->noteRangeL] += 1;
        owner->cycleGroups.push_back (std::move (cycle));
    }

    // Every sample's fields and header first, then one arena for all their frames, then the frames.
    std::vector<ListedSample> listed;
    auto stop = [&] (bool cancelled)
    {
        samplesComplete = false;
        loadWasCancelled = cancelled;
        return true;
    };
    // Counted first: ten thousand samples grown into the list one at a time would copy it a dozen times.
    size_t count = 0;
    for (auto* e = sampleConfigs->getFirstChildElement(); e != nullptr; e = e->getNextElement())
        ++count;
    listed.reserve (count);
    QNGroup* lastGroup = nullptr;
    for (auto* e = sampleConfigs->getFirstChildElement(); e != nullptr; e = e->getNextElement())
    {
        if (context.cancelled && context.cancelled())
            return stop (true);
        listed.emplace_back();
        if (! listSample (*e, dbName, headFrames, context, listed.back(), lastGroup))
            return stop (false);
    }

    // While the headers are in memory they are read without waiting, and nothing is asked ahead.
    // From the first one that is not, the headers and the heads behind them are asked for all at
    // once, so that a cold disk reads them with a full queue instead of one wait per sample.
    samples.reserve (listed.size());
    bool inMemory = true;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        if (context.cancelled && context.cancelled())
            return stop (true);
        auto& l = listed[i];
        auto check = inMemory ? checkSample (l, dbName, false) : QNPackedWavFile::HeaderCheck::notInMemory;
        if (check == QNPackedWavFile::HeaderCheck::notInMemory)
        {
            if (inMemory)
                for (size_t k = i; k < listed.size(); ++k)
                    prefetchHead (listed[k], headFrames);
            inMemory = false;
            check = checkSample (l, dbName, true);
        }
        if (check != QNPackedWavFile::HeaderCheck::passed)
            return stop (false);
        samples.push_back (l.sample.get());
        l.cycleGroup->samples.push_back (std::move (l.sample));
    }
    listed.clear();
    return true;
}

template <typename Element>
bool QNSamplePool::listSample (const Element& element, const std::string& dbName, int headFrames,
                               const LoadContext& context, ListedSample& out, QNGroup*& lastGroup)
{
    out.sample = std::make_unique<QNSample>();
    auto& sample = *out.sample;
    auto& info = sample.info;
    // In the order the files list them.
    auto e = attributesOf (element);
    info.sampleID = e.getIntAttribute ("SampleID");
    const auto groupName = e.text ("GroupName");
    info.rootNote = e.getIntAttribute ("RootNote");
    info.noteRangeLeft = e.getIntAttribute ("NoteRangeLeft");
    info.noteRangeRight = e.getIntAttribute ("NoteRangeRight");
    info.velBottom = e.getIntAttribute ("VelBottom");
    info.velTop = e.getIntAttribute ("VelTop");
    info.velLayer = e.getIntAttribute ("VelLayer");
    info.startSamplePos = e.int64 ("StartSamplePos");
    info.endSamplePos = e.int64 ("EndSamplePos");
    info.useLoop = e.getIntAttribute ("UseLoop");
    info.loopStartPos = e.int64 ("LoopStartPos");
    info.loopEndPos = e.int64 ("LoopEndPos");
    const double loopDecay = e.getDoubleAttribute ("LoopDecay");
    info.loopDecayDb = std::isfinite (loopDecay) ? (float) std::clamp (loopDecay, 0.0, 1000.0) : 0.0f;
    info.cueStartPos = e.int64 ("CueStartPos");
    info.tune = std::clamp (e.getIntAttribute ("Tune"), -2400, 2400);
    const double gain = e.getDoubleAttribute ("Gain");
    info.gain = std::isfinite (gain) ? (float) std::clamp (gain, 0.0, 100.0) : 0.0f;
    info.useCue = e.getIntAttribute ("UseCue");
    info.cueOffset = e.int64 ("CueOffset");
    info.cueNumFrames = e.int64 ("CueNumFrames");
    const int cycleGroupID = e.getIntAttribute ("CycleGroupID");
    info.cycle = e.getIntAttribute ("Cycle") - 1;
    info.isDoublingEnabled = e.getIntAttribute ("IsDounblingEnabled") != 0;
    const bool tuningEnabled = e.getIntAttribute ("IsTuningEnabled") != 0;
    const auto fileName = e.text ("CompactFileName");
    out.headerOffset = e.int64 ("Offset");

    // The database's own records first: they stay open while it loads. A record of the same name that an
    // earlier database listed is a closed one, which every sample would open and close again.
    for (size_t k = firstOwnFile; k < files.size() && out.record == nullptr; ++k)
        if (files[k]->fileName == fileName)
            out.record = files[k];
    for (size_t k = 0; k < firstOwnFile && k < files.size() && out.record == nullptr; ++k)
        if (files[k]->fileName == fileName)
            out.record = files[k];

    // Neighbouring samples mostly share a group: the last one found is asked first.
    if (lastGroup == nullptr || lastGroup->name != groupName)
        lastGroup = getGroupByName (dbName, std::string (groupName));
    auto* group = lastGroup;
    if (group == nullptr)
        return false;
    // The group holds the names for as long as its samples live.
    info.groupName = QNNameRef (group->name);
    info.dbName = QNNameRef (group->dbName);
    info.groupID = group->groupID;
    info.isTunable = tunableByGroup (group->groupID, tuningEnabled);

    for (auto& c : group->cycleGroups)
        if (c->cycleGroupID == cycleGroupID)
        {
            out.cycleGroup = c.get();
            break;
        }
    if (out.cycleGroup == nullptr || out.record == nullptr)
        return false;

    sample.streaming = context.streaming;
    sample.headFrames = headFrames;
    return true;
}

void QNSamplePool::prefetchHead (const ListedSample& l, int headFrames)
{
    const int fd = l.record->getDescriptor();
    if (fd < 0 || l.headerOffset < 0)
        return;
    // The usual layout (mono 16-bit, heads from frame 0); anything else reads the rest later.
    const auto& info = l.sample->info;
    const int64_t bytes = QNSamplePreloader::headerPrefetchBytes (info.cueStartPos, headFrames);
    ::posix_fadvise (fd, (off_t) l.headerOffset, (off_t) bytes, POSIX_FADV_WILLNEED);
}

QNPackedWavFile::HeaderCheck QNSamplePool::checkSample (ListedSample& l, const std::string& dbName, bool waitForDisk)
{
    auto& sample = *l.sample;
    auto& info = sample.info;
    const auto check = sample.file.checkHeader (l.record, l.headerOffset, info.cueOffset, waitForDisk);
    if (check == QNPackedWavFile::HeaderCheck::notInMemory)
        return check;
    if (check == QNPackedWavFile::HeaderCheck::failed)
    {
        QNErrorLine::write ("sample database ", dbName, ": no sample at offset ", l.headerOffset, " of ", (l.record->path.empty() ? l.record->fileName : l.record->path));
        return check;
    }

    // Positions from the file are pulled inside the sample.
    const auto frames = (int64_t) sample.file.frames;
    const int64_t last = std::max<int64_t> (frames - 1, 0);
    if (info.endSamplePos <= 0 || info.endSamplePos > last)
        info.endSamplePos = last;
    info.startSamplePos = std::clamp<int64_t> (info.startSamplePos, 0, info.endSamplePos);
    if (info.loopEndPos <= 0)
        info.loopEndPos = info.endSamplePos;
    info.loopEndPos = std::clamp<int64_t> (info.loopEndPos, 0, frames);
    info.loopStartPos = std::clamp<int64_t> (info.loopStartPos, 0, info.loopEndPos);
    info.cueStartPos = std::clamp<int64_t> (info.cueStartPos, 0, frames);
    sample.owner = l.cycleGroup;
    return check;
}

int QNSamplePool::preloadAll (const std::vector<QNSample*>& samples, const std::string& dbName, int headFrames,
                              const LoadContext& context)
{
    QNSamplePreloader preloader (samples, headFrames, purgeAtStart_);
    const size_t total = preloader.getArenaBytes();

    // The smallest spare arena that holds the samples, else a new one.
    auto spare = spareArenas.end();
    for (auto a = spareArenas.begin(); a != spareArenas.end(); ++a)
        if ((*a)->getCapacity() >= total && (spare == spareArenas.end() || (*a)->getCapacity() < (*spare)->getCapacity()))
            spare = a;
    const bool fresh = spare == spareArenas.end();
    if (! fresh)
    {
        (*spare)->reuse (dbName, total);
        arenas.push_back (std::move (*spare));
        spareArenas.erase (spare);
    }
    else
        arenas.push_back (std::make_unique<QNSampleArena> (dbName, total));
    auto& arena = *arenas.back();
    if (! arena.valid())
    {
        QNErrorLine::write ("sample database ", dbName, ": no memory for ", total, " bytes of samples");
        return loadSampleFailed;
    }

    // Fresh pages cost the kernel a clearing each; other cores do that ahead of the reads.
    struct Prefault
    {
        QNSampleArena& arena;
        ~Prefault() { arena.stopPrefault(); }
    } prefault { arena };
    const int helpers = total >= helpersFromBytes ? loadHelpers() : 0;
    if (fresh)
        arena.startPrefault (helpers);

    // The packed files' pages are copied on as many threads: a warm cache reads at the speed of memory.
    return preloader.fill (arena, context.cancelled, helpers) ? loadOK : loadCancelled;
}

//==============================================================================
void QNSamplePool::removeDB (const std::string& dbName)
{
    const juce::ScopedLock sl (loadRemoveSampleCS_);

    std::vector<std::string> going;
    for (auto& info : dbInfos)
        if (info.name == dbName && --info.useCount <= 0)
            going.push_back (info.name);
    if (going.empty())
        return;
    ++generation;

    // Readers stop seeing the databases first; they go once no reader can reach them.
    publishGroupIndex (going);

    for (const auto& name : going)
    {
        groups.erase (std::remove_if (groups.begin(), groups.end(), [&] (auto& g) { return g->dbName == name; }),
                      groups.end());
        files.erase (std::remove_if (files.begin(), files.end(), [&] (auto& f) { return f->dbName == name; }),
                     files.end());
        // The samples that pointed into the arena went with their groups: its memory waits for the next load.
        for (auto a = arenas.begin(); a != arenas.end();)
        {
            if ((*a)->dbName == name)
            {
                spareArenas.push_back (std::move (*a));
                a = arenas.erase (a);
            }
            else
                ++a;
        }
        dbInfos.erase (std::remove_if (dbInfos.begin(), dbInfos.end(), [&] (auto& d) { return d.name == name; }),
                       dbInfos.end());
    }
}

void QNSamplePool::releaseSpareMemory()
{
    const juce::ScopedLock sl (loadRemoveSampleCS_);
    spareArenas.clear();
}

QNGroup* QNSamplePool::getGroupByName (const std::string& dbName, const std::string& groupName) const
{
    for (auto& g : groups)
        if (g->dbName == dbName && g->name == groupName)
            return g.get();
    return nullptr;
}

//==============================================================================
void QNSamplePool::publishGroupIndex (const std::vector<std::string>& leaveOut)
{
    auto index = std::make_unique<GroupIndex>();
    for (auto& g : groups)
    {
        if (std::find (leaveOut.begin(), leaveOut.end(), g->dbName) != leaveOut.end())
            continue;
        auto& databases = index->databases;
        auto entry = std::find_if (databases.begin(), databases.end(),
                                   [&g] (const DatabaseGroups& d) { return d.dbName == g->dbName; });
        if (entry == databases.end())
            entry = databases.insert (databases.end(), DatabaseGroups { g->dbName, {} });
        entry->byId.emplace_back (g->groupID, g.get());
    }
    // The first group of an id wins, as the lists are searched in order.
    for (auto& d : index->databases)
        std::stable_sort (d.byId.begin(), d.byId.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });
    index->version = nextIndexVersion++;

    groupIndex.store (index.get());
    auto previous = std::exchange (ownedIndex, std::move (index));
    waitForReaders();
    previous.reset();
}

QNGroup* QNSamplePool::findGroup (DatabaseRef& ref, const std::string& dbName, int groupID) noexcept
{
    const auto* index = groupIndex.load (std::memory_order_acquire);
    if (index == nullptr)
        return nullptr;
    if (ref.version != index->version)
    {
        ref.slot = -1;
        for (size_t i = 0; i < index->databases.size(); ++i)
            if (index->databases[i].dbName == dbName)
                ref.slot = (int) i;
        ref.version = index->version;
    }
    if (ref.slot < 0 || ref.slot >= (int) index->databases.size())
        return nullptr;

    const auto& byId = index->databases[(size_t) ref.slot].byId;
    const auto it = std::lower_bound (byId.begin(), byId.end(), groupID,
                                      [] (const auto& entry, int id) { return entry.first < id; });
    return it != byId.end() && it->first == groupID ? it->second : nullptr;
}

QNSample* QNSamplePool::findSample (const std::string& dbName, int groupID, int note, int velocity,
                                    const std::vector<int>& thresholds, QNGroup*& groupOut, int cycleMode,
                                    int& sharedCounter, bool doubling, const QNSample* mainSample, int layer)
{
    DatabaseRef ref;
    return findSample (ref, dbName, groupID, note, velocity, thresholds, groupOut, cycleMode, sharedCounter,
                       doubling, mainSample, layer);
}

QNSample* QNSamplePool::findSample (DatabaseRef& ref, const std::string& dbName, int groupID, int note,
                                    int velocity, const std::vector<int>& thresholds, QNGroup*& groupOut,
                                    int cycleMode, int& sharedCounter, bool doubling, const QNSample* mainSample,
                                    int layer)
{
    QNGroup* group = findGroup (ref, dbName, groupID);
    if (group == nullptr)
        return nullptr;
    groupOut = group;

    const auto entry = group->layerCount.find (note);
    if (entry == group->layerCount.end())
        return nullptr;
    const int layers = entry->second;

    int chosen = 0;
    const int s = (int) thresholds.size();
    if (layers < 2)
        chosen = 0;
    else if (layers == 2 && s >= 2)
        chosen = velocity <= thresholds[1] ? 1 : 0;
    else
        for (int j = 0;; ++j)
        {
            if (j == s)
            {
                chosen = s;
                break;
            }
            if (velocity > thresholds[(size_t) j])
            {
                chosen = j;
                break;
            }
            if (j + 1 == layers - 1)
            {
                chosen = layers - 1;
                break;
            }
        }
    if (layer >= 0)
        chosen = layer;

    QNCycleGroup* cycle = nullptr;
    for (auto& c : group->cycleGroups)
        if (c->noteRangeL <= note && note <= c->noteRangeR && c->velLayer == chosen)
        {
            cycle = c.get();
            break;
        }
    if (cycle == nullptr)
        return nullptr;

    const int n = (int) cycle->samples.size();
    if (n == 0)
        return nullptr;
    auto& takes = cycle->samples;
    // The round-robin state is shared with the other instances' audio threads:
    // read once, kept in range here, written once.
    constexpr auto relaxed = std::memory_order_relaxed;
    int counter = cycle->counter.load (relaxed);
    if (counter < 0 || counter >= n)
        counter = 0;

    if (cycleMode == 1 && takes.front()->info.isTunable)
    {
        const int index = sharedCounter >= 0 && sharedCounter < n ? sharedCounter : 0;
        sharedCounter = (int) (((int64_t) std::max (sharedCounter, 0) + 1) % n);
        return takes[(size_t) index].get();
    }

    if (cycleMode == 0 && doubling)
    {
        if (mainSample != nullptr && n >= 3)
            return takes[(size_t) ((((int64_t) mainSample->info.cycle + 2) % n + n) % n)].get();
        return takes[(size_t) counter].get();
    }

    if (cycleMode != 0 && cycleMode != 1)
    {
        if (n >= 2)
        {
            int index;
            do
                index = (int) (QNUtility::nextRandom() % (uint64_t) n);
            while (index == counter);
            counter = index;
        }
        else
            counter = 0;
        cycle->counter.store (counter, relaxed);
        return takes[(size_t) counter].get();
    }

    // Default round robin; with three or more takes every pass starts one take later.
    const int i = counter;
    if (n <= 2)
    {
        cycle->counter.store ((i + 1) % n, relaxed);
        return takes[(size_t) i].get();
    }
    int offset = cycle->offset.load (relaxed);
    if (offset < 0 || offset >= n)
        offset = 0;
    auto* take = takes[(size_t) ((i + offset) % n)].get();
    cycle->counter.store ((i + 1) % n, relaxed);
    cycle->offset.store ((i + 1) % n == 0 ? (offset + 1) % n : offset, relaxed);
    return take;
}

QNSample* QNSamplePool::getSample (const std::string& dbName, const std::string& groupName, int& note, int& layer,
                                   int take)
{
    const juce::ScopedLock sl (loadRemoveSampleCS_);
    auto* group = getGroupByName (dbName, groupName);
    return group != nullptr ? getSample (*group, note, layer, take) : nullptr;
}

QNGroup* QNSamplePool::getGroup (const std::string& dbName, const std::string& groupName) const
{
    const juce::ScopedLock sl (loadRemoveSampleCS_);
    return getGroupByName (dbName, groupName);
}

QNSample* QNSamplePool::getSample (const QNGroup& group, int note, int layer, int take)
{
    const juce::ScopedLock sl (loadRemoveSampleCS_);
    for (auto& c : group.cycleGroups)
        if (c->noteRangeL <= note && note <= c->noteRangeR && c->velLayer == layer)
            for (auto& s : c->samples)
                if (s->info.cycle == take)
                    return s.get();
    return nullptr;
}

void QNSamplePool::resetCycle()
{
    const ScopedRead read;
    const auto* index = groupIndex.load (std::memory_order_acquire);
    if (index == nullptr)
        return;
    for (auto& d : index->databases)
        for (auto& [id, g] : d.byId)
            for (auto& c : g->cycleGroups)
            {
                c->counter.store (0);
                c->offset.store (0);
            }
}

//==============================================================================
std::vector<QNSample*> QNSamplePool::getTuneEnabledSamples (const std::vector<std::string>& dbNames) const
{
    std::vector<QNSample*> result;
    const juce::ScopedLock sl (loadRemoveSampleCS_);
    for (auto& g : groups)
    {
        if (std::find (dbNames.begin(), dbNames.end(), g->dbName) == dbNames.end())
            continue;
        for (auto& c : g->cycleGroups)
            for (auto& s : c->samples)
                if (s->info.isTunable)
                    result.push_back (s.get());
    }

    std::stable_sort (result.begin(), result.end(), [] (const QNSample* a, const QNSample* b) {
        const auto& x = a->info;
        const auto& y = b->info;
        if (x.groupID != y.groupID)
            return x.groupID > y.groupID;
        if (x.rootNote != y.rootNote)
            return x.rootNote < y.rootNote;
        if (x.velLayer != y.velLayer)
            return x.velLayer < y.velLayer;
        return x.cycle < y.cycle;
    });
    return result;
}

bool QNSamplePool::saveTuning (const std::vector<QNSample*>& samples, const juce::String& path,
                               const juce::String& author, juce::String* error)
{
    juce::XmlElement root ("Infos");
    root.createNewChildElement ("AuthorInfo")->setAttribute ("Name", author);
    auto* list = root.createNewChildElement ("SampleInfo");
    for (auto* s : samples)
    {
        if (s == nullptr)
            continue;
        const auto& info = s->info;
        auto* e = list->createNewChildElement ("sample");
        e->setAttribute ("ID", info.sampleID);
        e->setAttribute ("DBName", juce::String (info.dbName));
        e->setAttribute ("Articulation", juce::String (info.groupName));
        e->setAttribute ("RootNote", info.rootNote);
        e->setAttribute ("VelLayer", info.velLayer);
        e->setAttribute ("Cycle", info.cycle);
        e->setAttribute ("Tune", info.tune);
        e->setAttribute ("Gain", (double) info.gain);
    }
    juce::String reason = "the path is not absolute";
    if (juce::File::isAbsolutePath (path))
    {
        juce::MemoryOutputStream text;
        root.writeTo (text);
        if (QNFileExporter::writeReplacing (juce::File (path), text.getMemoryBlock(), reason))
            return true;
    }
    if (error != nullptr)
        *error = reason;
    return false;
}

bool QNSamplePool::loadTuning (const juce::String& path, juce::String* reason)
{
    const auto refuse = [reason] (const juce::String& why) {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    if (! juce::File::isAbsolutePath (path))
        return refuse ("the path is not absolute");
    const juce::File file (path);
    if (! file.existsAsFile())
        return refuse ("the file does not exist");

    auto parsed = QNGuardedXml::parseFile (file, QNGuardedXml::Kind::tuning);
    const auto root = std::move (parsed.root);
    if (root == nullptr)
        return refuse (parsed.error);
    if (! root->getTagName().equalsIgnoreCase ("Infos"))
        return refuse ("it is not a sample tuning file");

    const auto* list = firstChildIgnoringCase (*root, "SampleInfo");
    if (list == nullptr)
        return true;

    // Every entry is read and checked first: a file refused halfway would
    // leave some takes retuned and the rest not.
    struct Entry
    {
        std::string dbName, groupName;
        int note = 0, layer = 0, take = 0, tune = 0;
        float gain = 0.0f;
    };
    std::vector<Entry> entries;
    int position = 0;
    for (auto* e = list->getFirstChildElement(); e != nullptr; e = e->getNextElement())
    {
        ++position;
        // An absent value reads as 0, as it always has; a value that is there
        // must be a number.
        const auto tuneText = e->getStringAttribute ("Tune", "0").trim();
        const auto digits = tuneText.startsWithChar ('-') || tuneText.startsWithChar ('+') ? tuneText.substring (1) : tuneText;
        if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
            return refuse ("entry " + juce::String (position) + " has a Tune that is not a whole number");
        const auto gainText = e->getStringAttribute ("Gain", "0").trim();
        const double gainValue = gainText.getDoubleValue();
        if (! gainText.containsAnyOf ("0123456789") || ! gainText.containsOnly ("0123456789.-+eE") || ! std::isfinite (gainValue))
            return refuse ("entry " + juce::String (position) + " has a Gain that is not a finite number");

        Entry entry;
        entry.dbName = e->getStringAttribute ("DBName").toStdString();
        entry.groupName = e->getStringAttribute ("Articulation").toStdString();
        entry.note = e->getIntAttribute ("RootNote");
        entry.layer = e->getIntAttribute ("VelLayer");
        entry.take = e->getIntAttribute ("Cycle");
        entry.tune = std::clamp (tuneText.getIntValue(), -2400, 2400);
        entry.gain = (float) std::clamp (gainValue, 0.0, 100.0);
        entries.push_back (std::move (entry));
    }

    for (const auto& entry : entries)
    {
        int note = entry.note, layer = entry.layer;
        auto apply = [&] (const std::string& name) {
            // Other instances may be playing the take: only a change is written.
            if (auto* s = getSample (name, entry.groupName, note, layer, entry.take))
            {
                if (s->info.tune != entry.tune)
                    s->info.tune = entry.tune;
                if (s->info.gain != entry.gain)
                    s->info.gain = entry.gain;
            }
        };

        apply (entry.dbName);
        if (entry.dbName.empty())
            continue;
        const auto complement = entry.dbName + "Com";
        std::vector<std::string> complements;
        {
            const juce::ScopedLock sl (loadRemoveSampleCS_);
            for (auto& info : dbInfos)
                if (info.name.find (complement) != std::string::npos)
                    complements.push_back (info.name);
        }
        for (auto& name : complements)
            apply (name);
    }
    return true;
}
