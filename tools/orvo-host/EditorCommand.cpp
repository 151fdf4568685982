#include "EditorCommand.h"

#include "HeadlessDisplay.h"
#include "HostCommands.h"
#include "XInput.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

namespace juce
{
// JUCE's own dispatch of one message or X event; modal loops are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

const char* const editorUsageText = R"(  editor  --bundle PATH [--audio [--offline] [--midi FILE.mid] [--out OUT.wav]] ACTIONS...
          waits for the plug-in's first database load, opens its window at
          the screen's top-left corner with the message loop running and runs
          the actions in order; window pixels:
          --shot PNG             screenshot of the window once it has settled
                                 (pointer moved away first; nothing changed
                                 over 120 ms, at most 3 s); prints the time
                                 since the last release
          --grab PNG             screenshot of the window at once, without
                                 waiting for it to settle (live displays never do)
          --click X,Y            press and release the left button
          --drag X1,Y1,X2,Y2     press, move in steps, release
          --hold X,Y,MS          press, wait MS, release
          --param INDEX=VALUE    set a host parameter (normalised) with a gesture;
                                 with --audio, those before any other action
                                 are set before the first block
          --pause MS             run the message loop for MS
          --state-out FILE       save the plug-in state
          --cycles N             close and reopen the window N times
          --audio renders timed blocks on an audio thread meanwhile (48 kHz,
          512 frames), playing --midi and writing --out at the end, and prints
          the frames at which each press and release reached the display
          ("at ACTION PRESS RELEASE"); --offline tells the plug-in so, as a
          host's offline render does; observed parameter changes ("param
          INDEX VALUE") and gestures ("gesture begin|end INDEX") are printed
)";

namespace
{
struct EditorFailure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message) { throw EditorFailure { message }; }

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numInstrumentParameters = 468;

/** Runs the message loop for a while. */
void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

juce::Array<int> numbers (const juce::String& text, int count, const juce::String& option)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", "");
    juce::Array<int> values;
    for (auto& p : parts)
    {
        p = p.trim();
        if (p.isEmpty() || ! p.containsOnly ("0123456789-"))
            fail ("--" + option + " needs " + juce::String (count) + " comma-separated integers, got \"" + text + "\"");
        values.add (p.getIntValue());
    }
    if (values.size() != count)
        fail ("--" + option + " needs " + juce::String (count) + " comma-separated integers, got \"" + text + "\"");
    return values;
}

/** What the plug-in reports to its host, printed on the message thread. */
class Observer : public juce::AudioProcessorListener
{
public:
    explicit Observer (juce::AudioPluginInstance& plugin)
    {
        std::map<juce::String, int> indexOfId;
        for (int i = 0; i < numInstrumentParameters; ++i)
            indexOfId[juce::String (vst3ParamIdForJuceId (juce::String (i)))] = i;
        for (auto* p : plugin.getParameters())
        {
            int index = -1;
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            {
                auto it = indexOfId.find (hosted->getParameterID());
                if (it != indexOfId.end())
                    index = it->second;
            }
            instrumentIndex.push_back (index);
        }
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float value) override
    {
        add ("param\t" + juce::String (indexOf (position)) + "\t" + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int position) override
    {
        add ("gesture\tbegin\t" + juce::String (indexOf (position)));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int position) override
    {
        add ("gesture\tend\t" + juce::String (indexOf (position)));
    }

    /** Prints what arrived since the last call. */
    void flush()
    {
        std::vector<juce::String> lines;
        {
            const std::lock_guard<std::mutex> g (lock);
            lines.swap (pending);
        }
        for (auto& line : lines)
            std::cout << line << "\n";
        std::cout.flush();
    }

    /** The hosted parameter of an instrument index, or null. */
    static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& plugin, const Observer& o, int index)
    {
        auto params = plugin.getParameters();
        for (int i = 0; i < params.size() && i < (int) o.instrumentIndex.size(); ++i)
            if (o.instrumentIndex[(size_t) i] == index)
                return params[i];
        return nullptr;
    }

private:
    int indexOf (int position) const
    {
        return position >= 0 && position < (int) instrumentIndex.size() ? instrumentIndex[(size_t) position] : -1;
    }
    void add (const juce::String& line)
    {
        const std::lock_guard<std::mutex> g (lock);
        pending.push_back (line);
    }

    std::vector<int> instrumentIndex;
    std::mutex lock;
    std::vector<juce::String> pending;
};

/** Renders blocks at the pace of real time, as a host's audio thread does. */
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioPluginInstance& p, std::vector<std::pair<juce::int64, juce::MidiMessage>> events)
        : juce::Thread ("orvo-host audio"),
          plugin (p),
          midi (std::move (events))
    {
        const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        buffer.setSize (std::max (1, channels), blockSize);
        for (int c = 0; c < plugin.getTotalNumOutputChannels(); ++c)
            output.emplace_back().reserve ((size_t) sampleRate * 60);
    }

    void run() override
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::MidiBuffer blockEvents;
        while (! threadShouldExit())
        {
            buffer.clear();
            blockEvents.clear();
            for (; next < midi.size() && midi[next].first < frame + blockSize; ++next)
                blockEvents.addEvent (midi[next].second, (int) std::max<juce::int64> (0, midi[next].first - frame));
            plugin.processBlock (buffer, blockEvents);
            for (size_t c = 0; c < output.size(); ++c)
                output[c].insert (output[c].end(), buffer.getReadPointer ((int) c), buffer.getReadPointer ((int) c) + blockSize);
            frame += blockSize;
            framesRendered.store (frame);
            const double due = start + (double) frame / sampleRate * 1000.0;
            const double wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 1.0)
                juce::Thread::sleep ((int) wait);
        }
    }

    std::vector<std::vector<float>> output;
    /** Frames rendered so far: an event that happens now lands in the block
        that starts here. */
    std::atomic<juce::int64> framesRendered { 0 };

private:
    juce::AudioPluginInstance& plugin;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> midi;
    size_t next = 0;
    juce::int64 frame = 0;
    juce::AudioBuffer<float> buffer;
};

/** The host's window: a bare desktop window that holds the plug-in's editor. */
class HostWindow : public juce::Component
{
public:
    void open (juce::AudioPluginInstance& plugin)
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            fail ("the plug-in made no editor");
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        if (! isOnDesktop())
        {
            setOpaque (true);
            addToDesktop (0);
        }
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void close()
    {
        editor.reset();
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (child->getWidth(), child->getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::vector<std::pair<juce::int64, juce::MidiMessage>> readMidiFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midiFile;
    if (! in.openedOk() || ! midiFile.readFrom (in))
        fail ("cannot read the MIDI file " + file.getFullPathName());
    midiFile.convertTimestampTicksToSeconds();
    std::vector<std::pair<juce::int64, juce::MidiMessage>> events;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (auto* e : *midiFile.getTrack (t))
            if (! e->message.isMetaEvent())
                events.emplace_back ((juce::int64) std::llround (e->message.getTimeStamp() * sampleRate), e->message);
    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    return events;
}

void writeWav (const juce::File& target, const std::vector<std::vector<float>>& channels)
{
    const int numFrames = channels.empty() ? 0 : (int) channels[0].size();
    juce::AudioBuffer<float> result ((int) channels.size(), numFrames);
    for (size_t c = 0; c < channels.size(); ++c)
        result.copyFrom ((int) c, 0, channels[c].data(), numFrames);
    juce::TemporaryFile temp (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            fail ("cannot write " + target.getFullPathName());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) channels.size(), 32, {}, 0));
        if (writer == nullptr)
            fail ("cannot create a WAV writer for " + target.getFullPathName());
        stream.release();
        if (! writer->writeFromAudioSampleBuffer (result, 0, numFrames))
            fail ("cannot write " + target.getFullPathName());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        fail ("cannot replace " + target.getFullPathName());
    std::cout << "rendered\t" << numFrames << " frames\t" << target.getFullPathName() << "\n";
}

void writeFile (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithData (data.getData(), data.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        fail ("cannot write " + target.getFullPathName());
}

struct Action
{
    juce::String name, value;
};

bool isCount (const juce::String& v, int max)
{
    return v.trim().isNotEmpty() && v.trim().containsOnly ("0123456789") && v.trim().length() <= 7 && v.getIntValue() <= max;
}

/** Refuses a malformed action before anything is loaded. */
void validate (const Action& a)
{
    const auto& v = a.value;
    if (a.name == "click")
        numbers (v, 2, a.name);
    else if (a.name == "drag")
        numbers (v, 4, a.name);
    else if (a.name == "hold")
    {
        if (numbers (v, 3, a.name)[2] < 0)
            fail ("--hold needs a duration of 0 ms or more");
    }
    else if (a.name == "pause" && ! isCount (v, 600000))
        fail ("--pause needs milliseconds, 0 to 600000");
    else if (a.name == "cycles" && ! isCount (v, 10000))
        fail ("--cycles needs a count, 0 to 10000");
    else if (a.name == "param")
    {
        auto indexText = v.upToFirstOccurrenceOf ("=", false, false).trim();
        auto valueText = v.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! v.contains ("=") || indexText.isEmpty() || ! indexText.containsOnly ("0123456789")
            || valueText.isEmpty() || ! valueText.containsOnly ("0123456789.-+eE"))
            fail ("--param needs INDEX=VALUE, got \"" + v + "\"");
        const float value = valueText.getFloatValue();
        if (value < 0.0f || value > 1.0f)
            fail ("--param values are normalised, 0 to 1: \"" + v + "\"");
    }
    else if ((a.name == "shot" || a.name == "grab" || a.name == "state-out") && v.trim().isEmpty())
        fail ("--" + a.name + " needs a file name");
}

/** Sets a host parameter (INDEX=VALUE, normalised) inside a gesture, as a host does. */
void setHostParameter (juce::AudioPluginInstance& plugin, const Observer& observer, const juce::String& assignment)
{
    auto indexText = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const float value = assignment.fromFirstOccurrenceOf ("=", false, false).trim().getFloatValue();
    auto* target = Observer::find (plugin, observer, indexText.getIntValue());
    if (target == nullptr)
        fail ("the plug-in has no host parameter with index " + indexText);
    target->beginChangeGesture();
    target->setValueNotifyingHost (value);
    target->endChangeGesture();
}

class EditorSession
{
public:
    EditorSession (juce::AudioPluginInstance& p, Observer& o, XInput& x, const AudioThread* a)
        : plugin (p), observer (o), input (x), audio (a)
    {
    }

    void run (const Action& a)
    {
        const auto& v = a.value;
        if (a.name == "shot" || a.name == "grab")
            shot (juce::File::getCurrentWorkingDirectory().getChildFile (v), a.name == "shot");
        else if (a.name == "click")
        {
            auto n = numbers (v, 2, a.name);
            press (n[0], n[1]);
            pump (60);
            release();
            printFrames (a.name);
        }
        else if (a.name == "drag")
        {
            auto n = numbers (v, 4, a.name);
            press (n[0], n[1]);
            pump (60);
            const int steps = 10;
            for (int s = 1; s <= steps; ++s)
            {
                input.moveTo (n[0] + (n[2] - n[0]) * s / steps, n[1] + (n[3] - n[1]) * s / steps);
                pump (20);
            }
            release();
            printFrames (a.name);
        }
        else if (a.name == "hold")
        {
            auto n = numbers (v, 3, a.name);
            press (n[0], n[1]);
            pump (n[2]);
            release();
            printFrames (a.name);
        }
        else if (a.name == "param")
            setParameter (v);
        else if (a.name == "pause")
        {
            pump (v.getIntValue());
        }
        else if (a.name == "state-out")
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);
            writeFile (juce::File::getCurrentWorkingDirectory().getChildFile (v), state);
            std::cout << "state\t" << state.getSize() << " bytes\n";
        }
        else if (a.name == "cycles")
        {
            const int n = v.getIntValue();
            for (int i = 0; i < n; ++i)
            {
                window.close();
                pump (20);
                window.open (plugin);
                pump (40);
            }
            std::cout << "cycled\t" << n << "\n";
        }
        observer.flush();
    }

    void open()
    {
        window.open (plugin);
        // The first paint, and the end of the busy state of the load the
        // command waited for (the window looks again every 100 ms).
        pump (400);
        observer.flush();
    }

    void close()
    {
        window.close();
        window.removeFromDesktop();
        pump (50);
        observer.flush();
    }

private:
    void press (int x, int y)
    {
        input.moveTo (x, y);
        pump (30);
        input.button (true);
        input.sync();
        pressFrame = framesNow();
    }

    void release()
    {
        input.button (false);
        input.sync();
        releaseFrame = framesNow();
        releasedAt = juce::Time::getMillisecondCounterHiRes();
        pump (150); // the release, then one refresh tick of the plug-in
    }

    juce::int64 framesNow() const { return audio != nullptr ? audio->framesRendered.load() : 0; }

    /** With audio: the frames at which the last press and release reached the display. */
    void printFrames (const juce::String& action)
    {
        if (audio != nullptr)
            std::cout << "at\t" << action << "\t" << pressFrame << "\t" << releaseFrame << "\n";
    }

    void shot (const juce::File& target, bool settle)
    {
        // No hover state in the picture.
        input.moveTo (input.screenWidth() - 1, input.screenHeight() - 1);
        pump (100);
        const int w = window.getWidth(), h = window.getHeight();
        auto pixels = input.grab (0, 0, w, h);
        if (pixels.empty())
            fail ("cannot read the screen");
        // The picture once the window has settled (the same in three grabs
        // over a quarter of a second): a refresh that a loaded machine
        // delays lands in this shot, not in the next.
        int unchanged = settle ? 0 : 2;
        for (int waited = 0; waited < 3000 && unchanged < 2; waited += 120)
        {
            pump (120);
            auto again = input.grab (0, 0, w, h);
            if (again == pixels)
                ++unchanged;
            else
                unchanged = 0;
            pixels = std::move (again);
        }
        const double grabbedAt = juce::Time::getMillisecondCounterHiRes();
        juce::Image image (juce::Image::RGB, w, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[(size_t) y * (size_t) w + (size_t) x]));
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;
        if (! format.writeImageToStream (image, png))
            fail ("cannot encode the screenshot");
        target.getParentDirectory().createDirectory();
        writeFile (target, png.getMemoryBlock());
        std::cout << "shot\t" << w << "x" << h << "\t" << target.getFullPathName();
        if (releasedAt > 0.0)
            std::cout << "\t" << juce::roundToInt (grabbedAt - releasedAt) << " ms after the last release";
        std::cout << "\n";
    }

    void setParameter (const juce::String& assignment)
    {
        setHostParameter (plugin, observer, assignment);
        pump (250); // two refresh ticks
    }

    juce::AudioPluginInstance& plugin;
    Observer& observer;
    XInput& input;
    const AudioThread* audio;
    HostWindow window;
    juce::int64 pressFrame = 0, releaseFrame = 0;
    double releasedAt = 0.0;
};

int runEditor (const juce::StringArray& args)
{
    juce::String bundlePath, midiPath, outPath;
    bool audio = false, offline = false;
    std::vector<Action> actions;
    static const juce::StringArray actionNames { "shot", "grab", "click", "drag", "hold", "param", "pause", "state-out", "cycles" };
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        if (! arg.startsWith ("--"))
            fail ("unexpected argument \"" + arg + "\"");
        const auto name = arg.substring (2);
        if (name == "audio" || name == "offline")
        {
            (name == "audio" ? audio : offline) = true;
            continue;
        }
        if (i + 1 >= args.size())
            fail ("option " + arg + " needs a value");
        const auto value = args[++i];
        if (name == "bundle")
            bundlePath = value;
        else if (name == "midi")
            midiPath = value;
        else if (name == "out")
            outPath = value;
        else if (actionNames.contains (name))
            actions.push_back ({ name, value });
        else
            fail ("unknown option " + arg);
    }
    if (bundlePath.isEmpty())
        fail ("--bundle is required");
    for (auto& a : actions)
        validate (a);
    if ((midiPath.isNotEmpty() || outPath.isNotEmpty() || offline) && ! audio)
        fail ("--midi, --out and --offline need --audio");

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
        fail ("no such file: " + bundle.getFullPathName());
    std::vector<std::pair<juce::int64, juce::MidiMessage>> midi;
    if (midiPath.isNotEmpty())
        midi = readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (midiPath));

    XInput input;
    if (! input.isReady())
        fail ("no X display with the XTEST extension (set DISPLAY, e.g. under xvfb-run)");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        fail ("no VST3 plug-in found in " + bundle.getFullPathName());
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
        fail ("cannot create the plug-in: " + (error.isEmpty() ? juce::String ("unknown reason") : error));

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (plugin->getBusCount (true) > 0)
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
    plugin->setBusesLayout (layout);
    plugin->enableAllBuses();
    plugin->setNonRealtime (offline);
    plugin->prepareToPlay (sampleRate, blockSize);
    // Actions on a window that is still busy with the first load would find
    // it disabled, and renders would start before the samples are in.
    if (! waitForPluginLoads (600.0))
        fail ("the plug-in was still loading after 600 s");

    Observer observer (*plugin);
    plugin->addListener (&observer);

    // Parameters given before any other action are set before the first
    // block, as the render command sets its --param values.
    size_t firstAction = 0;
    for (; audio && firstAction < actions.size() && actions[firstAction].name == "param"; ++firstAction)
        setHostParameter (*plugin, observer, actions[firstAction].value);
    observer.flush();

    std::unique_ptr<AudioThread> audioThread;
    if (audio)
    {
        audioThread = std::make_unique<AudioThread> (*plugin, std::move (midi));
        audioThread->startThread (juce::Thread::Priority::highest);
    }

    {
        EditorSession session (*plugin, observer, input, audioThread.get());
        session.open();
        for (size_t i = firstAction; i < actions.size(); ++i)
            session.run (actions[i]);
        session.close();
    }

    if (audioThread != nullptr)
    {
        audioThread->stopThread (5000);
        if (outPath.isNotEmpty())
            writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (outPath), audioThread->output);
    }
    plugin->removeListener (&observer);
    plugin->releaseResources();
    observer.flush();
    return 0;
}
} // namespace

int runEditorCommand (const juce::StringArray& args)
{
    prepareHeadlessDisplay();
    try
    {
        const int result = runEditor (args);
        return result;
    }
    catch (const EditorFailure& f)
    {
        std::cerr << "error: " << f.message << std::endl;
        return 1;
    }
}
