#include "HostCommands.h"

#include "QNGuardedXml.h"

#include "EditorCommand.h"
#include "HostBlockCut.h"
#include "PluginScanCache.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace juce
{
// JUCE's own dispatch of one message or X event; modal loops are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
const char* const usageText = R"(usage: orvo-host COMMAND [options]

commands (params, render and editor take the plug-in's description from the
scan of an earlier run while no file of the bundle changed: user cache folder,
Norvik/orvo-host/scanned.xml; info always scans):
  info    --bundle PATH
          name, vendor, category, version, buses and programs of the plug-in
  params  --bundle PATH
          every host parameter: position, VST3 id, instrument index, name,
          default (normalised), text at 0 and text at 1 (tab separated)
  render  --bundle PATH --out OUT.wav [options]
          --midi FILE.mid        MIDI to play (ticks are placed at the host tempo)
          --rate HZ              sample rate (48000)
          --block N              block size (512)
          --tempo BPM            host tempo (120)
          --timesig N/D          host time signature (4/4)
          --playing 0|1          host transport state (1)
          --ppq-start BEATS      host position at the first frame (0)
          --seconds S            length of the render (length of the MIDI + 1 s, at least 1 s)
          --state-in FILE        plug-in state to load before rendering
          --state-out FILE       plug-in state to save after rendering
          --param INDEX=VALUE    set the host parameter whose id is INDEX to the
                                 normalised VALUE before rendering (repeatable)
          --param-at S:INDEX=VALUE
                                 the same at S seconds into the render (repeatable)
          --state-at S:FILE      load a plug-in state at S seconds into the render
                                 (repeatable; for rows without host parameter)
          --wait S               at most this many seconds for background loading to end (0);
                                 fails if the plug-in is still loading then
          --realtime             render as a real-time host (default: offline; offline,
                                 the plug-in waits for its streamed samples, and a
                                 render during which some never arrived fails and
                                 writes no file)
          --bits 16|24|32        WAV sample format (32 = float, the default)
          Prints the frames written, then the cost of the blocks alone (start-up,
          loading and the WAV left out): CPU seconds of the whole process and of
          the rendering thread, and wall seconds.
)";

struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message) { throw Failure { message }; }

/** Options as NAME -> list of values, in command-line order. */
struct Options
{
    std::map<juce::String, juce::StringArray> values;

    bool has (const juce::String& name) const { return values.count (name) > 0; }

    juce::String get (const juce::String& name, const juce::String& fallback = {}) const
    {
        auto it = values.find (name);
        return it == values.end() ? fallback : it->second[it->second.size() - 1];
    }

    juce::StringArray all (const juce::String& name) const
    {
        auto it = values.find (name);
        return it == values.end() ? juce::StringArray() : it->second;
    }

    double number (const juce::String& name, double fallback) const
    {
        if (! has (name))
            return fallback;
        auto text = get (name).trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
            fail ("--" + name + " needs a number, got \"" + text + "\"");
        return text.getDoubleValue();
    }
};

Options parseOptions (const juce::StringArray& args, int first)
{
    static const juce::StringArray flags { "realtime" };
    Options options;
    for (int i = first; i < args.size(); ++i)
    {
        auto arg = args[i];
        if (! arg.startsWith ("--"))
            fail ("unexpected argument \"" + arg + "\"");
        auto name = arg.substring (2);
        if (flags.contains (name))
        {
            options.values[name].add ("1");
            continue;
        }
        if (i + 1 >= args.size())
            fail ("option " + arg + " needs a value");
        options.values[name].add (args[++i]);
    }
    return options;
}

juce::File existingFile (const Options& options, const juce::String& name)
{
    auto path = options.get (name);
    if (path.isEmpty())
        fail ("--" + name + " is required");
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.exists())
        fail ("no such file: " + file.getFullPathName());
    return file;
}

struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** The plug-in of the bundle, described by a scan (fresh) or by the scan list
    of earlier runs (a scan creates an instance of its own). */
LoadedPlugin loadPlugin (const Options& options, double rate, int block, bool fresh = false)
{
    auto bundle = existingFile (options, "bundle");
    juce::VST3PluginFormat format;
    const auto description = fresh ? PluginScanCache::scan (format, bundle) : PluginScanCache::describe (format, bundle);
    if (! description.has_value())
        fail ("no VST3 plug-in found in " + bundle.getFullPathName());

    LoadedPlugin loaded;
    loaded.description = *description;
    juce::String error;
    loaded.instance = format.createInstanceFromDescription (loaded.description, rate, block, error);
    if (loaded.instance == nullptr)
        fail ("cannot create the plug-in: " + (error.isEmpty() ? juce::String ("unknown reason") : error));
    return loaded;
}

/** Instrument parameter index (0..467) of a hosted parameter, or -1 when
    its VST3 id is not one the instrument's ids map to. */
int instrumentIndexOf (const juce::AudioProcessorParameter& p)
{
    static const std::map<juce::uint32, int> byId = []
    {
        std::map<juce::uint32, int> m;
        for (int i = 0; i < 468; ++i)
            m[vst3ParamIdForJuceId (juce::String (i))] = i;
        return m;
    }();

    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&p))
    {
        auto it = byId.find ((juce::uint32) hosted->getParameterID().getLargeIntValue());
        if (it != byId.end())
            return it->second;
    }
    return -1;
}

juce::String hostedId (const juce::AudioProcessorParameter& p)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&p))
        return hosted->getParameterID();
    return juce::String (p.getParameterIndex());
}

int commandInfo (const Options& options)
{
    auto loaded = loadPlugin (options, 48000.0, 512, true);
    auto& d = loaded.description;
    auto& p = *loaded.instance;
    std::cout << "name\t" << d.name << "\n"
              << "vendor\t" << d.manufacturerName << "\n"
              << "category\t" << d.category << "\n"
              << "version\t" << d.version << "\n"
              << "format\t" << d.pluginFormatName << "\n"
              << "instrument\t" << (d.isInstrument ? 1 : 0) << "\n"
              << "accepts-midi\t" << (p.acceptsMidi() ? 1 : 0) << "\n"
              << "produces-midi\t" << (p.producesMidi() ? 1 : 0) << "\n"
              << "programs\t" << p.getNumPrograms() << "\n";
    for (int i = 0; i < p.getNumPrograms(); ++i)
        std::cout << "program\t" << i << "\t" << p.getProgramName (i) << "\n";
    for (bool isInput : { true, false })
        for (int b = 0; b < p.getBusCount (isInput); ++b)
            if (auto* bus = p.getBus (isInput, b))
                std::cout << (isInput ? "input-bus\t" : "output-bus\t") << bus->getName()
                          << "\tchannels=" << bus->getDefaultLayout().size()
                          << "\tactive-by-default=" << (bus->isEnabledByDefault() ? 1 : 0)
                          << "\tenabled=" << (bus->isEnabled() ? 1 : 0) << "\n";
    std::cout << "parameters\t" << p.getParameters().size() << "\n";
    return 0;
}

int commandParams (const Options& options)
{
    auto loaded = loadPlugin (options, 48000.0, 512);
    std::cout << "position\tid\tindex\tname\tdefault\ttext0\ttext1\n";
    for (auto* param : loaded.instance->getParameters())
    {
        const int index = instrumentIndexOf (*param);
        std::cout << param->getParameterIndex() << "\t" << hostedId (*param) << "\t"
                  << (index >= 0 ? juce::String (index) : juce::String ("-")) << "\t"
                  << param->getName (256) << "\t" << juce::String (param->getDefaultValue(), 6) << "\t"
                  << param->getText (0.0f, 256) << "\t" << param->getText (1.0f, 256) << "\n";
    }
    return 0;
}

/** The host's transport as the plug-in sees it. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
    bool playing = true;
    double ppqStart = 0.0;
    double sampleRate = 48000.0;
    juce::int64 frame = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, denominator });
        const double ppq = ppqStart + (playing ? (double) frame / sampleRate * bpm / 60.0 : 0.0);
        info.setTimeInSamples (playing ? frame : 0);
        info.setTimeInSeconds (playing ? (double) frame / sampleRate : 0.0);
        info.setPpqPosition (ppq);
        const double beatsPerBar = numerator * 4.0 / denominator;
        info.setPpqPositionOfLastBarStart (std::floor (ppq / beatsPerBar) * beatsPerBar);
        info.setIsPlaying (playing);
        info.setIsRecording (false);
        info.setIsLooping (false);
        return info;
    }
};

/** One MIDI event of a file at its frame. */
struct TimedEvent
{
    juce::int64 frame;
    juce::MidiMessage message;
};

/** MIDI events of a file, positioned in frames at the host tempo, in frame
    order (events at one frame keep the file's order). Kept in a plain list:
    a MidiBuffer searches from its start for every event added, which makes a
    dense file cost time quadratic in its events. */
std::vector<TimedEvent> readMidi (const juce::File& file, double rate, double bpm, juce::int64& lastFrame)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in))
        fail ("cannot read the MIDI file " + file.getFullPathName());
    const int format = midi.getTimeFormat();
    if (format <= 0)
        fail ("SMPTE-timed MIDI files are not supported: " + file.getFullPathName());

    std::vector<TimedEvent> events;
    lastFrame = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (auto* holder : *midi.getTrack (t))
        {
            const auto& m = holder->message;
            if (m.isMetaEvent() || m.isSysEx())
                continue;
            const double beats = m.getTimeStamp() / format;
            const auto frame = (juce::int64) std::llround (beats * 60.0 / bpm * rate);
            if (frame > std::numeric_limits<int>::max())
                fail ("the MIDI file is too long");
            events.push_back ({ frame, m });
            lastFrame = std::max (lastFrame, frame);
        }
    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    return events;
}

void writeFileOrFail (const juce::File& target, const void* data, size_t size)
{
    if (const auto written = writeFileAtomically (target, data, size); written.failed())
        fail (written.getErrorMessage());
}

/** A function that a plug-in bundle loaded into this process exports under this
    name, or null. */
void* bundleSymbol (const char* name)
{
    struct Search
    {
        const char* name;
        void* found;
    } search { name, nullptr };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) -> int
                     {
                         auto& s = *static_cast<Search*> (data);
                         if (info->dlpi_name == nullptr || info->dlpi_name[0] == 0)
                             return 0;
                         if (auto* handle = dlopen (info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD))
                         {
                             auto* symbol = dlsym (handle, s.name);
                             dlclose (handle);
                             if (symbol != nullptr)
                             {
                                 s.found = symbol;
                                 return 1;
                             }
                         }
                         return 0;
                     },
                     &search);
    return search.found;
}

/** Waits at most `seconds` for the plug-in's background loading. A plug-in
    bundle loaded into this process may export NorvikOrvoLoadsRunning(), the
    number of its loads under way; without it the whole time passes. Returns
    false only when the plug-in says it is still loading at the deadline. */
bool waitForBackgroundLoad (double seconds)
{
    using LoadsRunning = int (*)();
    auto loadsRunning = reinterpret_cast<LoadsRunning> (bundleSymbol ("NorvikOrvoLoadsRunning"));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto deadline = start + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (loadsRunning != nullptr && loadsRunning() == 0)
        {
            std::cout << "loaded after\t" << juce::String ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, 3) << " s\n";
            return true;
        }
        // Some loads end on the message thread (a state's user reverb
        // response is installed there): on it, its messages are handled.
        const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && mm->isThisTheMessageThread())
        {
            const auto pauseEnd = juce::Time::getMillisecondCounterHiRes() + (loadsRunning != nullptr ? 1 : 50);
            while (juce::Time::getMillisecondCounterHiRes() < pauseEnd)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
        }
        else
            juce::Thread::sleep (loadsRunning != nullptr ? 1 : 50);
    }
    return loadsRunning == nullptr || loadsRunning() == 0;
}

/** A host parameter's new normalised value. */
struct ParameterChange
{
    juce::AudioProcessorParameter* target = nullptr;
    float value = 0.0f;
};

/** INDEX=VALUE of a parameter option, checked against the plug-in's parameters. */
ParameterChange parseParameter (const juce::String& assignment, const juce::String& option,
                                juce::AudioProcessor* plugin = nullptr);

/** A change the render makes at a frame: a host parameter or a whole state. */
struct TimedChange
{
    juce::int64 frame = 0;
    ParameterChange parameter;
    juce::MemoryBlock state;
    bool isState = false;
};

void applyParameter (juce::AudioProcessor&, const ParameterChange& change)
{
    change.target->beginChangeGesture();
    change.target->setValueNotifyingHost (change.value);
    change.target->endChangeGesture();
}

void applyTimedChange (juce::AudioProcessor& plugin, const TimedChange& change)
{
    if (change.isState)
    {
        if (! change.state.isEmpty())
            plugin.setStateInformation (change.state.getData(), (int) change.state.getSize());
    }
    else
        applyParameter (plugin, change.parameter);
}

ParameterChange parseParameter (const juce::String& assignment, const juce::String& option, juce::AudioProcessor* plugin)
{
    auto indexText = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.contains ("=") || indexText.isEmpty() || ! indexText.containsOnly ("0123456789")
        || valueText.isEmpty() || ! valueText.containsOnly ("0123456789.-+eE"))
        fail (option + " needs INDEX=VALUE, got \"" + assignment + "\"");
    const int index = indexText.getIntValue();
    const float value = valueText.getFloatValue();
    if (value < 0.0f || value > 1.0f)
        fail (option + " values are normalised, 0 to 1: \"" + assignment + "\"");
    ParameterChange change;
    change.value = value;
    if (plugin != nullptr)
        for (auto* p : plugin->getParameters())
            if (instrumentIndexOf (*p) == index)
                change.target = p;
    if (change.target == nullptr)
        fail ("the plug-in has no host parameter with index " + juce::String (index));
    return change;
}

/** The frame of the S: prefix of a timed option, which must lie inside the render. */
juce::int64 frameOfTime (const juce::String& text, const juce::String& option, double rate, juce::int64 totalFrames)
{
    const auto seconds = text.upToFirstOccurrenceOf (":", false, false).trim();
    if (! text.contains (":") || seconds.isEmpty() || ! seconds.containsOnly ("0123456789.eE+"))
        fail (option + " needs S:..., got \"" + text + "\"");
    const auto frame = (juce::int64) std::llround (seconds.getDoubleValue() * rate);
    if (frame < 0 || frame >= totalFrames)
        fail (option + " time lies outside the render: \"" + text + "\"");
    return frame;
}

/** The bytes of a host state file (as --state-out writes it). JUCE's hosting
    passes on only a state it can read and drops anything else without a word:
    such a file is said on standard error and gives an empty block, which is
    not applied (the plug-in keeps what it has). */
juce::MemoryBlock readHostState (const juce::File& file, const juce::String& option)
{
    juce::MemoryBlock state;
    if (juce::String error; ! readHostStateFile (file, state, error))
        fail ("cannot read the state " + file.getFullPathName() + ": " + error);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState") || xml->getChildByName ("IComponent") == nullptr)
    {
        std::cerr << option << ": " << file.getFullPathName()
                  << " holds no plug-in state (as --state-out writes it): not applied" << std::endl;
        return {};
    }
    return state;
}

/** The --param-at and --state-at changes in frame order; at one frame the parameters come first, each kind in command-line order. */
std::vector<TimedChange> timedChanges (const Options& options, double rate, juce::int64 totalFrames,
                                       juce::AudioProcessor& plugin)
{
    std::vector<TimedChange> changes;
    for (auto& text : options.all ("param-at"))
    {
        TimedChange c;
        c.frame = frameOfTime (text, "--param-at", rate, totalFrames);
        c.parameter = parseParameter (text.fromFirstOccurrenceOf (":", false, false), "--param-at", &plugin);
        changes.push_back (std::move (c));
    }
    for (auto& text : options.all ("state-at"))
    {
        TimedChange c;
        c.frame = frameOfTime (text, "--state-at", rate, totalFrames);
        c.isState = true;
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile (text.fromFirstOccurrenceOf (":", false, false));
        c.state = readHostState (file, "--state-at");
        changes.push_back (std::move (c));
    }
    std::stable_sort (changes.begin(), changes.end(),
                      [] (const TimedChange& a, const TimedChange& b) { return a.frame < b.frame; });
    return changes;
}

int commandRender (const Options& options)
{
    const double rate = options.number ("rate", 48000.0);
    const int block = (int) options.number ("block", 512.0);
    if (rate < 8000.0 || rate > 384000.0)
        fail ("--rate must be between 8000 and 384000");
    if (block < 1 || block > 65536)
        fail ("--block must be between 1 and 65536");

    FixedPlayHead playHead;
    playHead.sampleRate = rate;
    playHead.bpm = options.number ("tempo", 120.0);
    if (playHead.bpm <= 0.0 || playHead.bpm > 999.0)
        fail ("--tempo must be above 0 and at most 999");
    playHead.playing = options.number ("playing", 1.0) != 0.0;
    playHead.ppqStart = options.number ("ppq-start", 0.0);
    {
        auto sig = options.get ("timesig", "4/4");
        auto num = sig.upToFirstOccurrenceOf ("/", false, false).getIntValue();
        auto den = sig.fromFirstOccurrenceOf ("/", false, false).getIntValue();
        if (num < 1 || num > 64 || (den != 1 && den != 2 && den != 4 && den != 8 && den != 16 && den != 32))
            fail ("--timesig must look like 3/4 or 6/8");
        playHead.numerator = num;
        playHead.denominator = den;
    }

    auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("out"));
    if (options.get ("out").isEmpty())
        fail ("--out is required");
    const int bits = (int) options.number ("bits", 32.0);
    if (bits != 16 && bits != 24 && bits != 32)
        fail ("--bits must be 16, 24 or 32");

    std::vector<TimedEvent> events;
    juce::int64 lastFrame = 0;
    if (options.has ("midi"))
        events = readMidi (existingFile (options, "midi"), rate, playHead.bpm, lastFrame);

    const double seconds = options.has ("seconds") ? options.number ("seconds", 1.0)
                                                   : std::max (1.0, (double) lastFrame / rate + 1.0);
    if (seconds <= 0.0 || seconds > 3600.0)
        fail ("--seconds must be above 0 and at most 3600");
    const auto totalFrames = (juce::int64) std::llround (seconds * rate);

    auto loaded = loadPlugin (options, rate, block);
    auto& plugin = *loaded.instance;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (plugin.getBusCount (true) == 0)
        layout.inputBuses.clear();
    if (! plugin.setBusesLayout (layout))
        fail ("the plug-in refuses a stereo layout");
    plugin.enableAllBuses();
    plugin.setNonRealtime (! options.has ("realtime"));
    plugin.setPlayHead (&playHead);

    if (options.has ("state-in"))
    {
        if (const auto state = readHostState (existingFile (options, "state-in"), "--state-in"); ! state.isEmpty())
            plugin.setStateInformation (state.getData(), (int) state.getSize());
    }

    plugin.prepareToPlay (rate, block);

    const double wait = options.number ("wait", 0.0);
    if (wait < 0.0 || wait > 600.0)
        fail ("--wait must be between 0 and 600 seconds");
    // Rendering before the samples are in would write silence that looks
    // like a result.
    if (wait > 0.0 && ! waitForBackgroundLoad (wait))
        fail ("the plug-in was still loading after " + juce::String (wait) + " s (--wait)");

    // Parameter values arrive as a host's automation would: once the plug-in
    // is prepared and has loaded, just before the first block.
    for (auto& assignment : options.all ("param"))
        applyParameter (plugin, parseParameter (assignment, "--param", &plugin));

    auto changes = timedChanges (options, rate, totalFrames, plugin);
    size_t nextChange = 0;

    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const int outChannels = plugin.getTotalNumOutputChannels();
    if (outChannels < 1)
        fail ("the plug-in has no output channels");

    juce::AudioBuffer<float> result (outChannels, (int) totalFrames);
    // Written once here, before the timing: the first write to each of its pages faults, a cost of
    // this host's result and not of the plug-in's blocks.
    result.clear();
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer blockEvents;
    size_t nextEvent = 0;
    // JUCE's VST3 hosting passes at most this many events per block and drops the rest unseen.
    constexpr size_t maxBlockEvents = 2048;
    std::vector<int64_t> eventFrames;
    eventFrames.reserve (events.size());
    for (const auto& e : events)
        eventFrames.push_back ((int64_t) e.frame);
    juce::int64 lateEvents = 0, mostLate = 0;

    // The render's own cost, apart from start-up and loading: the CPU time of every thread of the
    // process (the plug-in's disk thread included) and of this one, over the blocks alone.
    const auto processCpu = []
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
             + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
    };
    const auto threadCpu = []
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    };
    // An offline render waits for the plug-in's streamed sample data; a bundle that
    // exports NorvikOrvoOfflineDataTimeouts() counts every wait that ended without it.
    using DataTimeouts = int (*)();
    auto dataTimeouts = reinterpret_cast<DataTimeouts> (bundleSymbol ("NorvikOrvoOfflineDataTimeouts"));
    const int timeoutsBefore = dataTimeouts != nullptr ? dataTimeouts() : 0;
    // A bundle that exports NorvikOrvoDroppedEvents() counts the MIDI events it had to drop.
    using DroppedEvents = long long (*)();
    auto droppedEvents = reinterpret_cast<DroppedEvents> (bundleSymbol ("NorvikOrvoDroppedEvents"));
    const long long droppedBefore = droppedEvents != nullptr ? droppedEvents() : 0;
    // A bundle that exports NorvikOrvoVoiceStats() says how many voices it rendered.
    using VoiceStats = void (*) (long long*);
    auto voiceStats = reinterpret_cast<VoiceStats> (bundleSymbol ("NorvikOrvoVoiceStats"));
    long long voicesBefore[3] = {};
    if (voiceStats != nullptr)
        voiceStats (voicesBefore);

    const double processCpuBefore = processCpu(), threadCpuBefore = threadCpu();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 start = 0, n = 0; start < totalFrames; start += n)
    {
        // A timed change applies between blocks: the block before it ends where it starts.
        for (; nextChange < changes.size() && changes[nextChange].frame <= start; ++nextChange)
        {
            applyTimedChange (plugin, changes[nextChange]);
            // What a state loads in the background is in before the next block.
            if (changes[nextChange].isState && wait > 0.0 && ! waitForBackgroundLoad (wait))
                fail ("the plug-in was still loading after " + juce::String (wait) + " s (--wait)");
        }
        n = std::min<juce::int64> (block, totalFrames - start);
        if (nextChange < changes.size())
            n = std::min (n, changes[nextChange].frame - start);
        // No block carries more events than the plug-in's side takes: the block ends earlier,
        // and only a crowd larger than that at one frame plays partly a frame late.
        const auto cut = HostBlockCut::next (eventFrames, nextEvent, start, n, maxBlockEvents);
        n = cut.frames;
        buffer.setSize (channels, (int) n, false, false, true);
        buffer.clear();
        blockEvents.clear();
        for (; nextEvent < cut.end; ++nextEvent)
        {
            const auto late = start - events[nextEvent].frame;
            if (late > 0)
            {
                ++lateEvents;
                mostLate = std::max (mostLate, late);
            }
            blockEvents.addEvent (events[nextEvent].message, (int) std::max<juce::int64> (0, -late));
        }
        playHead.frame = start;
        plugin.processBlock (buffer, blockEvents);
        for (int c = 0; c < outChannels; ++c)
            result.copyFrom (c, (int) start, buffer, c, 0, (int) n);
    }
    if (lateEvents > 0)
        std::cerr << "note: " << lateEvents << " MIDI event" << (lateEvents == 1 ? "" : "s")
                  << " played late (at most " << mostLate << " frame" << (mostLate == 1 ? "" : "s")
                  << "): more than " << maxBlockEvents << " events at one frame do not fit one block" << std::endl;
    const double renderProcessCpu = processCpu() - processCpuBefore, renderThreadCpu = threadCpu() - threadCpuBefore;
    const double renderWall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    plugin.releaseResources();

    // Audio missing from the result is a failed render, not a quiet one: no file is written.
    if (const int missed = dataTimeouts != nullptr ? dataTimeouts() - timeoutsBefore : 0; missed > 0)
        fail ("the plug-in's sample data did not arrive from disk or its database load in time (" + juce::String (missed)
              + " timed-out wait" + (missed == 1 ? "" : "s") + "): the render would miss audio; "
              + outFile.getFullPathName() + " was not written");
    if (const long long dropped = droppedEvents != nullptr ? droppedEvents() - droppedBefore : 0; dropped > 0)
        fail ("the plug-in dropped " + juce::String (dropped) + " MIDI event" + (dropped == 1 ? "" : "s")
              + " it could not take: the render would miss notes; " + outFile.getFullPathName() + " was not written");

    if (options.has ("state-out"))
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        writeFileOrFail (juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("state-out")),
                             state.getData(), state.getSize());
    }

    // A failed write never leaves a half-written or deleted result behind.
    if (const auto written = writeWavAtomically (outFile, result, rate, bits); written.failed())
        fail (written.getErrorMessage());

    float peak = 0.0f;
    for (int c = 0; c < outChannels; ++c)
        peak = std::max (peak, result.getMagnitude (c, 0, result.getNumSamples()));
    std::cout << "rendered\t" << totalFrames << " frames\t" << outChannels << " channels\tpeak "
              << juce::String (peak, 6) << "\t" << outFile.getFullPathName() << "\n";
    std::cout << "render cost\tprocess cpu " << juce::String (renderProcessCpu, 4) << " s\tthread cpu "
              << juce::String (renderThreadCpu, 4) << " s\twall " << juce::String (renderWall, 4) << " s\n";
    if (voiceStats != nullptr && totalFrames > 0)
    {
        long long voicesAfter[3] = {};
        voiceStats (voicesAfter);
        std::cout << "voices\tmean " << juce::String ((double) (voicesAfter[0] - voicesBefore[0]) / (double) totalFrames, 2)
                  << "\tpeak " << voicesAfter[1] << "\tstolen " << (voicesAfter[2] - voicesBefore[2]) << "\n";
    }
    return 0;
}
} // namespace

bool waitForPluginLoads (double seconds)
{
    return waitForBackgroundLoad (seconds);
}

juce::uint32 vst3ParamIdForJuceId (const juce::String& juceParameterId)
{
    // JUCE's VST3 wrapper hashes the parameter id text and, for hosts that
    // need it, clears the top bit.
    return (juce::uint32) juceParameterId.hashCode() & 0x7fffffffu;
}

juce::Result writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return juce::Result::fail ("cannot write " + target.getFullPathName());
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::TemporaryFile temp (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            return juce::Result::fail ("cannot write " + target.getFullPathName());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("cannot create a WAV writer for " + target.getFullPathName());
        stream.release();
        constexpr int piece = 4096;
        for (int start = 0; start < audio.getNumSamples(); start += piece)
            if (! writer->writeFromAudioSampleBuffer (audio, start, std::min (piece, audio.getNumSamples() - start)))
                return juce::Result::fail ("cannot write " + target.getFullPathName());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + target.getFullPathName());
    return juce::Result::ok();
}

int runHostCommand (const juce::StringArray& args)
{
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::cout << usageText << editorUsageText;
        return args.isEmpty() ? 2 : 0;
    }
    // The editor's actions are ordered: it parses its own arguments.
    if (args[0] == "editor")
        return runEditorCommand (juce::StringArray (args.begin() + 1, args.size() - 1));

    try
    {
        const auto command = args[0];
        const auto options = parseOptions (args, 1);
        if (command == "info")
            return commandInfo (options);
        if (command == "params")
            return commandParams (options);
        if (command == "render")
            return commandRender (options);
        fail ("unknown command \"" + command + "\"\n" + usageText);
    }
    catch (const Failure& f)
    {
        std::cerr << "error: " << f.message << std::endl;
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "error: " << e.what() << std::endl;
        return 1;
    }
    return 1;
}

bool readHostStateFile (const juce::File& file, juce::MemoryBlock& state, juce::String& error)
{
    // The host's document holds the plug-in's state in base 64: a third larger.
    const auto limit = QNGuardedXml::getSizeLimit (QNGuardedXml::Kind::state) / 3 * 4 + 64 * 1024;
    return QNGuardedXml::readRegularFile (file, limit, state, error);
}
