#include "EditorCommand.h"

#include "GLFrameWatch.h"
#include "HeadlessDisplay.h"
#include "HostCommands.h"
#include "PluginScanCache.h"
#include "XInput.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

#include <sys/resource.h>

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
          --shot-screen PNG      the same of the whole screen (the plug-in's
                                 own windows, browsers and dialogs, included)
          --grab PNG             screenshot of the window at once, without
                                 waiting for it to settle (live displays never do)
          --wait-change X,Y,W,H[,N]
                                 run the message loop until the window's
                                 pixels inside the area have changed N times
                                 (1 by default), each change against the
                                 previous look, at most 60 s; prints "changed
                                 N MS" or, at the bound, "unchanged DONE MS"
                                 (live displays: wait for their frames
                                 instead of pausing)
          --wait-gl N            run the message loop until an OpenGL
                                 context inside the window has shown N frames
                                 since its window appeared, at most 60 s;
                                 prints "gl N MS", "gl-gone 0 MS" when the
                                 context went away without one (the plug-in
                                 stays in software) or, at the bound, "no-gl
                                 FRAMES MS" (a window's pictures in software
                                 and in OpenGL may look nearly alike: pixels
                                 cannot tell when the context took over)
          --click X,Y            press and release the left button
          --double-click X,Y     two clicks of the left button, in double-click time
          --right-click X,Y      press and release the right button
          --drag X1,Y1,X2,Y2     press, move in steps, release
          --hold X,Y,MS          press, wait MS, release
          --drag-hold X1,Y1,X2,Y2
                                 press and move in steps, keeping the button
                                 down: the actions after it run mid-drag
                                 (--cycles closes the window under it; shots
                                 leave the pointer where it is); the button
                                 goes up at --release, the next pointer
                                 action or the end
          --release              let go of the button --drag-hold left down
          --type TEXT            type the text (UTF-8) as key strokes into
                                 whatever has the keyboard focus
          --key NAME             press and release one key, named as X names
                                 it (Return, Escape, Tab, BackSpace, Delete,
                                 Left, F5, a), modifiers in front: ctrl+a,
                                 shift+Tab, alt+F4
          --param INDEX=VALUE    set a host parameter (normalised) with a gesture;
                                 with --audio, those before any other action
                                 are set before the first block
          --pause MS             run the message loop for MS (with --audio,
                                 also until MS of audio has been rendered)
          --state-in FILE        load a plug-in state, as a host restores one;
                                 with --audio, one before any other action is
                                 loaded before the plug-in is prepared, as the
                                 render command loads its --state-in
          --state-out FILE       save the plug-in state
          --cycles N             close and reopen the window N times
          --file-size-limit BYTES
                                 from here on no file of the process may grow
                                 past BYTES (0: no limit again), as on a nearly
                                 full disk: writes stop short, SIGXFSZ ignored
          --tempo BPM            (--audio) the host's tempo from the next block (120)
          --playing 0|1          (--audio) the host's transport state from the
                                 next block (0: stopped); prints "transport
                                 BPM PLAYING FRAME" with the frame at which
                                 the audio thread took it; given before any
                                 other action, both hold from the first block
          --audio renders timed blocks on an audio thread meanwhile (48 kHz,
          512 frames), playing --midi and writing --out at the end, and prints
          the frames at which each press and release reached the display
          ("at ACTION PRESS RELEASE"); --offline tells the plug-in so, as a
          host's offline render does; observed parameter changes ("param
          INDEX VALUE") and gestures ("gesture begin|end INDEX") are printed.
          After each action every top-level window that appeared (or moved,
          or changed its title) is printed as "window TITLE X Y W H" (screen
          pixels; the host's own window is titled "orvo-host"), every one
          that went away as "closed TITLE"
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

/** The OpenGL frames counted while the message loop runs (only for a
    session that waits for them): the watch must look often enough to see
    a context's window before the render thread first draws into it. */
GLFrameWatch* glFrames = nullptr;

void pollGLFrames()
{
    static double lastPoll = 0.0;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (glFrames != nullptr && now - lastPoll >= 4.0)
    {
        lastPoll = now;
        glFrames->poll();
    }
}

/** Runs the message loop for a while, then until nothing is waiting: on a
    loaded machine the process may not run at all during the while, and what
    the input or the last action queued (X events, asynchronous
    notifications) is handled before the next action all the same. */
void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
        pollGLFrames();
    }
    // Bounded: a view that keeps posting (an animation) never lets the queue
    // run empty.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        pollGLFrames();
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

    // Only the instrument's own parameters are told: the ones the VST3
    // wrapper adds for MIDI controllers have no index here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float value) override
    {
        if (const int index = indexOf (position); index >= 0)
            add ("param\t" + juce::String (index) + "\t" + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int position) override
    {
        if (const int index = indexOf (position); index >= 0)
            add ("gesture\tbegin\t" + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int position) override
    {
        if (const int index = indexOf (position); index >= 0)
            add ("gesture\tend\t" + juce::String (index));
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

/** The host's transport: tempo and play state set on the message thread,
    taken by the audio thread at the start of a block. The position advances
    only while the transport plays. */
class EditorPlayHead : public juce::AudioPlayHead
{
public:
    /** Message thread: the transport from the next block on. Returns the
        number of this request. */
    int set (double newBpm, bool newPlaying)
    {
        pendingBpm.store (newBpm);
        pendingPlaying.store (newPlaying);
        return requested.fetch_add (1) + 1;
    }

    /** The number of set() calls the audio thread has taken, and the frame at
        which it took the last. */
    int takenCount() const { return taken.load(); }
    juce::int64 takenAtFrame() const { return takenFrame.load(); }

    /** Audio thread, before each block. */
    void startBlock (juce::int64 frame)
    {
        if (const int r = requested.load(); r != taken.load())
        {
            bpm = pendingBpm.load();
            playing = pendingPlaying.load();
            takenFrame.store (frame);
            taken.store (r);
        }
        blockFrame = frame;
    }

    /** Audio thread, after each block of `frames`. */
    void endBlock (int frames)
    {
        if (playing)
        {
            ppq += frames / sampleRate * bpm / 60.0;
            playedFrames += frames;
        }
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (playedFrames);
        info.setTimeInSeconds ((double) playedFrames / sampleRate);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        info.setIsPlaying (playing);
        info.setIsRecording (false);
        info.setIsLooping (false);
        return info;
    }

private:
    std::atomic<double> pendingBpm { 120.0 };
    std::atomic<bool> pendingPlaying { false };
    std::atomic<int> requested { 0 }, taken { 0 };
    std::atomic<juce::int64> takenFrame { 0 };
    // The audio thread's own.
    double bpm = 120.0, ppq = 0.0;
    bool playing = false;
    juce::int64 playedFrames = 0, blockFrame = 0;
};

/** Renders blocks at the pace of real time, as a host's audio thread does. */
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioPluginInstance& p, EditorPlayHead& head, std::vector<std::pair<juce::int64, juce::MidiMessage>> events)
        : juce::Thread ("orvo-host audio"),
          plugin (p),
          playHead (head),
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
            // JUCE's VST3 hosting drops what a block carries beyond 2,048 events: the rest plays in the next block.
            for (; next < midi.size() && midi[next].first < frame + blockSize && blockEvents.getNumEvents() < 2048; ++next)
                blockEvents.addEvent (midi[next].second, (int) std::max<juce::int64> (0, midi[next].first - frame));
            playHead.startBlock (frame);
            plugin.processBlock (buffer, blockEvents);
            playHead.endBlock (blockSize);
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
    EditorPlayHead& playHead;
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
            setName ("orvo-host");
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

void writeWav (const juce::File& target, std::vector<std::vector<float>>& channels)
{
    const int numFrames = channels.empty() ? 0 : (int) channels[0].size();
    std::vector<float*> data;
    for (auto& c : channels)
        data.push_back (c.data());
    const juce::AudioBuffer<float> result (data.data(), (int) data.size(), numFrames);
    if (const auto written = writeWavAtomically (target, result, sampleRate, 32); written.failed())
        fail (written.getErrorMessage());
    std::cout << "rendered\t" << numFrames << " frames\t" << target.getFullPathName() << "\n";
}

void writeFile (const juce::File& target, const juce::MemoryBlock& data)
{
    if (const auto written = writeFileAtomically (target, data.getData(), data.getSize()); written.failed())
        fail (written.getErrorMessage());
}

struct Action
{
    juce::String name, value;
};

/** Lets no file of the process grow past bytes from now on (0: no limit),
    as a nearly full disk does: a write stops short and the next one fails
    with "File too large" instead of the signal that would end the process. */
void limitFileSize (rlim_t bytes)
{
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes > 0 ? std::min (bytes, limit.rlim_max) : limit.rlim_max;
    if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
        fail ("--file-size-limit: the limit could not be set");
    std::cout << "file-size-limit\t" << (bytes > 0 ? juce::String ((juce::int64) bytes) : juce::String ("none")) << "\n";
}

bool isCount (const juce::String& v, int max)
{
    return v.trim().isNotEmpty() && v.trim().containsOnly ("0123456789") && v.trim().length() <= 7 && v.getIntValue() <= max;
}

/** Refuses a malformed action before anything is loaded. */
void validate (const Action& a)
{
    const auto& v = a.value;
    if (a.name == "click" || a.name == "double-click" || a.name == "right-click")
        numbers (v, 2, a.name);
    else if (a.name == "drag" || a.name == "drag-hold")
        numbers (v, 4, a.name);
    else if (a.name == "wait-change")
    {
        auto n = numbers (v, juce::StringArray::fromTokens (v, ",", "").size() == 5 ? 5 : 4, a.name);
        if (n[2] <= 0 || n[3] <= 0 || (n.size() == 5 && (n[4] < 1 || n[4] > 1000)))
            fail ("--wait-change needs an area of at least one pixel and a count of 1 to 1000");
    }
    else if (a.name == "wait-gl")
    {
        if (! isCount (v, 1000) || v.getIntValue() < 1)
            fail ("--wait-gl needs a count of frames, 1 to 1000");
    }
    else if (a.name == "hold")
    {
        if (numbers (v, 3, a.name)[2] < 0)
            fail ("--hold needs a duration of 0 ms or more");
    }
    else if (a.name == "pause" && ! isCount (v, 600000))
        fail ("--pause needs milliseconds, 0 to 600000");
    else if (a.name == "cycles" && ! isCount (v, 10000))
        fail ("--cycles needs a count, 0 to 10000");
    else if (a.name == "file-size-limit" && ! isCount (v, 1 << 30))
        fail ("--file-size-limit needs bytes, 0 to 1073741824");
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
    else if ((a.name == "shot" || a.name == "shot-screen" || a.name == "grab" || a.name == "state-out" || a.name == "state-in")
             && v.trim().isEmpty())
        fail ("--" + a.name + " needs a file name");
    else if (a.name == "type" && (v.isEmpty() || ! juce::CharPointer_UTF8::isValidString (v.toRawUTF8(), (int) v.getNumBytesAsUTF8())))
        fail ("--type needs a text");
    else if (a.name == "key" && ! XInput::isKeyName (v.toStdString()))
        fail ("--key needs a key name such as Return, Escape, Tab, ctrl+a; got \"" + v + "\"");
    else if (a.name == "tempo")
    {
        const auto t = v.trim();
        if (t.isEmpty() || ! t.containsOnly ("0123456789.") || t.getDoubleValue() <= 0.0 || t.getDoubleValue() > 999.0)
            fail ("--tempo needs beats per minute, above 0 and at most 999");
    }
    else if (a.name == "playing" && v.trim() != "0" && v.trim() != "1")
        fail ("--playing needs 0 or 1");
}

/** The actions that set the host's transport. */
bool isTransport (const Action& a) { return a.name == "tempo" || a.name == "playing"; }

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
    EditorSession (juce::AudioPluginInstance& p, Observer& o, XInput& x, EditorPlayHead& head, const AudioThread* a,
                   double initialBpm, bool initiallyPlaying)
        : plugin (p), observer (o), input (x), playHead (head), audio (a), bpm (initialBpm), playing (initiallyPlaying)
    {
    }

    void run (const Action& a)
    {
        const auto& v = a.value;
        if (a.name == "shot" || a.name == "grab")
            shot (juce::File::getCurrentWorkingDirectory().getChildFile (v), false, a.name == "shot");
        else if (a.name == "shot-screen")
            shot (juce::File::getCurrentWorkingDirectory().getChildFile (v), true);
        else if (a.name == "click" || a.name == "right-click")
        {
            auto n = numbers (v, 2, a.name);
            const int button = a.name == "click" ? 1 : 3;
            press (n[0], n[1], button);
            pump (60);
            release (button);
            printFrames (a.name);
        }
        else if (a.name == "double-click")
        {
            // Both clicks well inside the double-click time.
            auto n = numbers (v, 2, a.name);
            press (n[0], n[1]);
            pump (30);
            input.button (false);
            input.sync();
            pump (40);
            input.button (true);
            input.sync();
            pump (30);
            release();
            printFrames (a.name);
        }
        else if (a.name == "type")
        {
            if (! input.type (v.toStdString()))
                fail ("cannot type \"" + v + "\" on this display");
            pump (150);
        }
        else if (a.name == "key")
        {
            if (! input.key (v.toStdString()))
                fail ("cannot press the key " + v);
            pump (150);
        }
        else if (a.name == "state-in")
        {
            juce::MemoryBlock state;
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (v);
            if (juce::String error; ! readHostStateFile (file, state, error))
                fail ("cannot read " + file.getFullPathName() + ": " + error);
            plugin.setStateInformation (state.getData(), (int) state.getSize());
            std::cout << "state-in\t" << state.getSize() << " bytes\n";
            pump (250); // two refresh ticks
        }
        else if (isTransport (a))
            setTransport (a);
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
        else if (a.name == "wait-change")
            waitForChanges (v);
        else if (a.name == "release")
            releaseHeld();
        else if (a.name == "wait-gl")
            waitForGLFrames (v.getIntValue());
        else if (a.name == "drag-hold")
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
            buttonHeld = true;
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
            // With audio running, a pause also lasts until that much audio has
            // been rendered: an audio thread starved by a busy machine still
            // plays the whole pause after the action before it.
            const auto until = framesNow() + (juce::int64) (v.getIntValue() * sampleRate / 1000.0);
            pump (v.getIntValue());
            while (audio != nullptr && framesNow() < until)
                pump (5);
        }
        else if (a.name == "state-out")
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);
            writeFile (juce::File::getCurrentWorkingDirectory().getChildFile (v), state);
            std::cout << "state\t" << state.getSize() << " bytes\n";
        }
        else if (a.name == "file-size-limit")
            limitFileSize ((rlim_t) v.getLargeIntValue());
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
            // With audio: the frame the last cycle ended at.
            if (audio != nullptr)
                std::cout << "at\tcycles\t" << framesNow() << "\n";
        }
        observer.flush();
        reportWindows();
    }

    void open()
    {
        window.open (plugin);
        // The first paint, and the end of the busy state of the load the
        // command waited for (the window looks again every 100 ms).
        pump (400);
        observer.flush();
        reportWindows();
    }

    void close()
    {
        window.close();
        window.removeFromDesktop();
        pump (50);
        observer.flush();
        reportWindows();
    }

    /** The host's transport as a transport action sets it; before the audio
        thread starts, from its first block. */
    void setTransport (const Action& a)
    {
        if (a.name == "tempo")
            bpm = a.value.trim().getDoubleValue();
        else
            playing = a.value.trim() == "1";
        const int request = playHead.set (bpm, playing);
        if (audio == nullptr)
            return;
        // Until the audio thread has taken it (a block lasts about 11 ms).
        for (int waited = 0; waited < 2000 && playHead.takenCount() < request; waited += 2)
            pump (2);
        std::cout << "transport\t" << juce::String (bpm, bpm == std::floor (bpm) ? 0 : 3) << "\t" << (playing ? 1 : 0) << "\t" << playHead.takenAtFrame()
                  << "\n";
    }

    /** Lets go of a button a --drag-hold left down. */
    void releaseHeld()
    {
        if (! buttonHeld)
            return;
        buttonHeld = false;
        release();
        printFrames ("drag-hold");
    }

private:
    void press (int x, int y, int button = 1)
    {
        releaseHeld();
        input.moveTo (x, y);
        pump (30);
        input.button (true, button);
        input.sync();
        pressFrame = framesNow();
    }

    void release (int button = 1)
    {
        input.button (false, button);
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

    /** Prints the top-level windows that appeared, moved or were renamed
        since the last call, and those that went away. */
    void reportWindows()
    {
        std::map<unsigned long, XInput::Window> now;
        for (auto& w : input.topLevelWindows())
            now[w.id] = w;
        for (auto& [id, w] : shown)
            if (now.count (id) == 0)
                std::cout << "closed\t" << w.title << "\n";
        for (auto& [id, w] : now)
        {
            auto it = shown.find (id);
            if (it == shown.end() || it->second.title != w.title || it->second.x != w.x || it->second.y != w.y
                || it->second.width != w.width || it->second.height != w.height)
                std::cout << "window\t" << w.title << "\t" << w.x << "\t" << w.y << "\t" << w.width << "\t" << w.height
                          << "\n";
        }
        shown = std::move (now);
        std::cout.flush();
    }

    void shot (const juce::File& target, bool wholeScreen, bool settle = true)
    {
        // No hover state in the picture; while a button is held the pointer
        // stays, since moving it would drag.
        if (! buttonHeld)
            input.moveTo (input.screenWidth() - 1, input.screenHeight() - 1);
        pump (100);
        const int w = wholeScreen ? input.screenWidth() : window.getWidth();
        const int h = wholeScreen ? input.screenHeight() : window.getHeight();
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

    /** Runs the message loop until the area has changed the asked number of
        times (each grab against the one before), or 60 s have passed. */
    void waitForChanges (const juce::String& spec)
    {
        const auto parts = juce::StringArray::fromTokens (spec, ",", "");
        const auto n = numbers (spec, parts.size() == 5 ? 5 : 4, "wait-change");
        const int wanted = n.size() == 5 ? n[4] : 1;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto last = input.grab (n[0], n[1], n[2], n[3]);
        if (last.empty())
            fail ("cannot read the screen");
        int changes = 0;
        while (changes < wanted && juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
        {
            pump (15);
            auto now = input.grab (n[0], n[1], n[2], n[3]);
            if (now != last)
            {
                ++changes;
                last = std::move (now);
            }
        }
        const int waited = juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start);
        if (changes < wanted)
            std::cout << "unchanged\t" << changes << "\t" << waited << "\n";
        else
            std::cout << "changed\t" << changes << "\t" << waited << "\n";
    }

    /** Runs the message loop until an OpenGL context has shown the asked
        number of frames, its window went away without them, or 60 s have passed. */
    void waitForGLFrames (int wanted)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool appeared = false;
        const char* outcome = "no-gl";
        while (juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
        {
            glFrames->poll();
            if (glFrames->mostFrames() >= wanted)
            {
                outcome = "gl";
                break;
            }
            appeared = appeared || glFrames->windowCount() > 0;
            if (appeared && glFrames->windowCount() == 0)
            {
                outcome = "gl-gone";
                break;
            }
            pump (5);
        }
        std::cout << outcome << "\t" << glFrames->mostFrames() << "\t"
                  << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << "\n";
    }

    void setParameter (const juce::String& assignment)
    {
        setHostParameter (plugin, observer, assignment);
        pump (250); // two refresh ticks
    }

    juce::AudioPluginInstance& plugin;
    Observer& observer;
    XInput& input;
    EditorPlayHead& playHead;
    const AudioThread* audio;
    HostWindow window;
    std::map<unsigned long, XInput::Window> shown;
    double bpm = 120.0;
    bool playing = false;
    juce::int64 pressFrame = 0, releaseFrame = 0;
    double releasedAt = 0.0;
    bool buttonHeld = false;
};

int runEditor (const juce::StringArray& args)
{
    juce::String bundlePath, midiPath, outPath;
    bool audio = false, offline = false;
    std::vector<Action> actions;
    static const juce::StringArray actionNames { "shot",  "shot-screen", "grab",     "click",        "double-click",
                                                 "right-click", "drag",  "hold",     "type",         "key",
                                                 "param", "pause",       "state-in", "state-out",    "cycles",
                                                 "tempo", "playing",     "drag-hold",    "wait-change",
                                                 "wait-gl",     "release", "file-size-limit" };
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
        if (name == "release")
        {
            actions.push_back ({ name, {} });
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
    for (auto& a : actions)
        if (isTransport (a) && ! audio)
            fail ("--tempo and --playing need --audio");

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
    const auto description = PluginScanCache::describe (format, bundle);
    if (! description.has_value())
        fail ("no VST3 plug-in found in " + bundle.getFullPathName());
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        fail ("cannot create the plug-in: " + (error.isEmpty() ? juce::String ("unknown reason") : error));

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (plugin->getBusCount (true) > 0)
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
    plugin->setBusesLayout (layout);
    plugin->enableAllBuses();
    plugin->setNonRealtime (offline);
    EditorPlayHead playHead;
    plugin->setPlayHead (&playHead);
    // With audio, the actions before any other (parameters, the transport and
    // states) set up what the first block plays. A state among them is loaded
    // before the plug-in is prepared, as the render command loads one, so that
    // a session and a render of the same state play the same blocks.
    size_t firstAction = 0;
    for (; audio && firstAction < actions.size()
           && (actions[firstAction].name == "param" || actions[firstAction].name == "state-in" || isTransport (actions[firstAction]));
         ++firstAction)
        if (actions[firstAction].name == "state-in")
        {
            juce::MemoryBlock state;
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (actions[firstAction].value);
            if (juce::String error; ! readHostStateFile (file, state, error))
                fail ("cannot read " + file.getFullPathName() + ": " + error);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            std::cout << "state-in\t" << state.getSize() << " bytes\n";
        }
    plugin->prepareToPlay (sampleRate, blockSize);
    // Actions on a window that is still busy with the first load would find
    // it disabled, and renders would start before the samples are in.
    if (! waitForPluginLoads (600.0))
        fail ("the plug-in was still loading after 600 s");

    Observer observer (*plugin);
    plugin->addListener (&observer);
    std::unique_ptr<AudioThread> audioThread;
    // A failure on the way (a --param the plug-in has no row for, a file
    // that cannot be read) leaves as the normal end does: the audio thread
    // stopped and the plug-in released before the observer and the transport
    // it points at go.
    struct Unhook
    {
        std::function<void()> run;
        ~Unhook()
        {
            if (run)
                run();
        }
    } unhook { [&]
               {
                   if (audioThread != nullptr)
                       audioThread->stopThread (-1);
                   plugin->removeListener (&observer);
                   plugin->releaseResources();
                   plugin->setPlayHead (nullptr);
               } };

    // Parameters and the transport given before any other action are set
    // before the first block, as the render command sets its --param values.
    double bpm = 120.0;
    bool playing = false;
    for (size_t i = 0; i < firstAction; ++i)
    {
        const auto& a = actions[i];
        if (a.name == "state-in")
            continue;
        if (a.name == "param")
            setHostParameter (*plugin, observer, a.value);
        else if (a.name == "tempo")
            bpm = a.value.trim().getDoubleValue();
        else
            playing = a.value.trim() == "1";
    }
    playHead.set (bpm, playing);
    observer.flush();

    if (audio)
    {
        audioThread = std::make_unique<AudioThread> (*plugin, playHead, std::move (midi));
        audioThread->startThread (juce::Thread::Priority::highest);
    }

    // A session that waits for OpenGL frames watches for them from the start.
    std::unique_ptr<GLFrameWatch> frameWatch;
    if (std::any_of (actions.begin(), actions.end(), [] (const Action& a) { return a.name == "wait-gl"; }))
    {
        frameWatch = std::make_unique<GLFrameWatch>();
        if (! frameWatch->isReady())
            fail ("--wait-gl needs the display's DAMAGE extension");
        glFrames = frameWatch.get();
    }

    {
        EditorSession session (*plugin, observer, input, playHead, audioThread.get(), bpm, playing);
        session.open();
        for (size_t i = firstAction; i < actions.size(); ++i)
            session.run (actions[i]);
        session.releaseHeld();
        session.close();
    }
    glFrames = nullptr;
    frameWatch.reset();

    if (audioThread != nullptr)
    {
        // The thread leaves after the block it is in; it is never ended by force
        // (that aborts the process), so a block that hangs is reported and waited for.
        audioThread->signalThreadShouldExit();
        if (! audioThread->waitForThreadToExit (5000))
            std::cerr << "the audio thread is still in a block after 5 s: waiting for it" << std::endl;
        audioThread->stopThread (-1);
        if (outPath.isNotEmpty())
            writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (outPath), audioThread->output);
    }
    unhook.run = nullptr;
    plugin->removeListener (&observer);
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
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
