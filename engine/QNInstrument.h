#pragma once

#include "QNAudioModule.h"
#include "QNCtrlMsg.h"
#include "QNLockFreeQueue.h"
#include "QNMidiEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <list>
#include <memory_resource>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QNClock;
class QNConfigurator;
class QNControlModule;
class QNModControl;
class QNPluginExtAPI;
class QNSample;

/** The sampler engine of one plug-in instance: the MIDI events of the block
    being rendered, the voice allocator with its voices, the active beat clocks,
    the render buffer and the MIDI output. processAudio renders chunk by chunk:
    due events go through the control module, the MIDI output and the voice
    allocator at their frame; clocks tick every frame; the product hooks run on
    each chunk. Voices render in runs: a voice that may end or restart (a
    release, a steal) renders up to every frame at which events or clocks may
    act (a clock that cannot tell may act in any frame), as the allocator's
    choices depend on which voices still sound; every other voice renders
    behind the events and catches up only when something touches it (its
    note-off, a choke or steal, a note reading its level: catchUpVoice) or may
    touch every voice (a parameter change, a clock's action: catchUpAllVoices),
    and at the end of the chunk. Each voice thus renders the frames it would
    render frame by frame; only the order in which the voices add into the
    sums differs (float rounding).
    Threading: processAudio, convertMessageToMidi, reset and setPpqStart run on
    the audio thread, which owns the clock list and never waits for it. The
    thread that processes (or, before the first block, whichever thread sets the
    engine up) edits the list at once; any other thread's addClock, removeClock
    and startClock become requests in a lock-free queue that the audio thread
    carries out, in order, at the start of its next chunk.
    setSamplerate runs while no callback runs. The parameter dispatch writes the
    plain settings (tuningA4, cycleMode, doubling, velocityGain, bendRatio) from
    the message thread; each is one word read once per use. */
class QNInstrument
{
public:
    /** Frames per chunk. */
    static constexpr int chunkFrames = 512;

    /** Builds the instrument with numChannels channels of recorded samples and the
        given stream buffer length; the voices are created at once. */
    QNInstrument (int numChannels, int streamBufferFrames, bool useDiskStreaming = true);
    ~QNInstrument();

    /** Renders numFrames frames into 1 or 2 channels; any other count renders nothing. */
    void processAudio (float** outputs, int numChannels, int numFrames);
    /** Renders one chunk of at most 512 frames (called by processAudio). */
    void processBlock (float** outputs, int numChannels, int numFrames);
    /** Writes a note message to the MIDI output. */
    void convertMessageToMidi (QNCtrlMsg& msg);
    /** Runs a message through the control module (unless processed), the MIDI output and the allocator. */
    void deliver (QNCtrlMsg& msg);
    /** Arms nothing; appends an armed clock to the list (any thread). */
    void addClock (QNClock* clock);
    /** Turns off and unlinks a clock (deleting it when it auto-deletes); any thread. */
    void removeClock (QNClock* clock);

    /** How startClock arms a clock: QNClock::turnOn's arguments. */
    struct ClockStart
    {
        double unit = 1.0, multiplier = 1.0;
        const double* increment = nullptr;
        double start = 0.0;
        bool immediate = true, autoDelete = false, followsHost = true;
        /** Appends the clock only when it is not in the list yet. */
        bool unlessListed = true;
    };
    /** Arms a clock (turnOn) and appends it, on the audio thread; any thread. */
    void startClock (QNClock* clock, const ClockStart& how);
    /** True when the calling thread edits the clock list itself (see Threading). */
    bool ownsClockList() const noexcept;
    /** Removes every clock and releases every voice (host stop). Audio thread. */
    void reset();
    /** Sets the engine rate and the coefficients derived from it. */
    void setSamplerate (float rate);

    /** Renders a voice that lags behind the chunk loop up to the frame being processed, before
        something changes or reads it. Nothing outside the chunk loop or on another thread. */
    void catchUpVoice (QNVoice* voice) noexcept;
    /** catchUpVoice for every voice: a change that may reach every voice (a parameter, a clock's
        action) is about to happen. */
    void catchUpAllVoices() noexcept;
    /** The allocator added a voice to the end of the active list at the frame being processed. */
    void voiceJoined() noexcept;
    /** Whether voices may render behind the events (true); false renders every voice up to each
        frame at which events or clocks may act, the reference for the lagging voices. */
    bool voicesLagBehindEvents = true;
    /** Voice runs rendered since the instrument was built (one per voice and stretch of frames). */
    uint64_t voiceRuns = 0;
    /** Gives every clock that follows the host the host position. */
    void setPpqStart (double hostBeats);

    int numChannels = 1;
    bool useDiskStreaming = true;
    int streamBufferFrames = 16384;
    int polyphony = 64;
    std::string dbName { "unnamed" };
    std::atomic<int> activeVoiceCount { 0 };
    std::atomic<float> streamMemoryMB { 0.0f };
    float sampleRate = 44100.0f;
    std::atomic<QNSample*> lastPlayedSample { nullptr };
    std::atomic<bool> doubling { false };
    std::atomic<float> bendRatio { 1.0f };
    std::atomic<float> modWheelRatio { 1.0f };
    std::atomic<float> octaveRatio { 1.0f };
    std::atomic<int> tuningA4 { 440 };
    int sampleVersion = 0;
    std::array<std::atomic<float>, 128> velocityGain {};
    std::vector<int> velocityThresholds;
    std::vector<QNMidiEvent> events;
    std::atomic<int> cycleMode { 0 };
    QNControlModule* controlModule = nullptr;
    QNPluginExtAPI* pluginApi = nullptr;
    QNModControl* modControl = nullptr;

    /** Sees every message on its way to the voices (tests and diagnostics). */
    struct MessageObserver
    {
        virtual ~MessageObserver() = default;
        /** Called on the audio thread, before the MIDI output and the voice allocator act. */
        virtual void messageReachedEngine (const QNCtrlMsg& msg) = 0;
    };
    /** Observer of the messages, or null. */
    MessageObserver* messageObserver = nullptr;

    /** One output level follower. */
    struct Follower
    {
        float attack = 0.0f, release = 0.0f;
        std::atomic<float> level { 0.0f };
    };
    Follower outputLevel[2];
    int* midiChannelMap = nullptr;
    /** Layer 0: two channels of one chunk. */
    std::vector<std::vector<std::vector<float>>> layerBuffers;
    QNConfigurator* configurator = nullptr;
    /** Memory of the clock list's nodes, reserved with the instrument: clocks armed on the
        audio thread take recycled nodes from the pool and never reach the system allocator
        (only an absurd number of simultaneous clocks would spill over to the heap). */
    alignas (std::max_align_t) std::array<std::byte, 32 * 1024> clockNodeMemory {};
    std::pmr::monotonic_buffer_resource clockNodeArena { clockNodeMemory.data(), clockNodeMemory.size() };
    std::pmr::unsynchronized_pool_resource clockNodePool { &clockNodeArena };
    /** Running clocks, ticked in order every frame; the audio thread's own. */
    std::pmr::list<QNClock*> clockList { &clockNodePool };
    juce::MidiBuffer midiOut;
    int frameInChunk = 0;
    /** Frame of the current chunk inside the block being rendered (MIDI output positions). */
    int chunkStartInBlock = 0;
    int idleFrameCounter = 0;
    float eventOffsetScale = 1.0f;

    /** Set while processAudio runs: streaming voices leave the disk thread's wake-up to the end of the
        block (diskWakePending) instead of signalling it once per request. */
    std::atomic<bool> deferDiskWakes { false };
    /** A streaming voice posted a request during the block. */
    std::atomic<bool> diskWakePending { false };

    /** The voice allocator (declared after the fields it reads when it builds voices). */
    QNAudioModule audioModule;

private:
    /** Starts the chunk's voice loop over n frames: empty sums, every voice at frame 0. */
    void beginVoiceLoop (int n) noexcept;
    /** Renders the voices that may not lag up to frame `to`, drops the voices that stopped and
        decides which voices may lag from there to the end of the chunk. */
    void catchUpVoicesThatMayEnd (int to) noexcept;
    /** Renders every voice to the end of the chunk, drops the voices that stopped and completes the sums. */
    void endVoiceLoop() noexcept;
    /** Renders active voice i from its first frame not rendered yet up to frame `to` into layer 0. */
    void renderVoiceTo (size_t i, int to) noexcept;
    /** Completes the right sum up to frame `to` where the voices sum once; the sum layout is read
        again before the next run (a change may come next). */
    void closeSums (int to) noexcept;
    /** Tracks the voices added to the active list since the last look, from frame lastCatchUp. */
    void trackNewVoices() noexcept;
    /** True inside the chunk loop on the rendering thread, outside a voice's rendering. */
    bool catchesUpHere() const noexcept;
    /** A clock may act in this frame's tick. */
    bool clockMayActNow() const noexcept;
    /** One frame of every clock of the list: finished clocks leave it. */
    void tickClocks();
    /** One frame of idleFrameCounter. */
    void advanceIdleFrameCounter() noexcept;

    /** A clock-list edit asked for by a thread that does not own the list. */
    struct ClockRequest
    {
        enum Kind { add, remove, start } kind = add;
        QNClock* clock = nullptr;
        ClockStart how;
    };
    /** Carries out a request on the owning thread. */
    void apply (const ClockRequest& request);
    /** Applies the request at once or queues it for the audio thread. */
    void editClocks (const ClockRequest& request);
    /** Carries out the queued requests (audio thread, start of a chunk). */
    void drainClockRequests() noexcept;

    /** Requests from other threads; pushes are serialised by clockRequestLock (never taken by the audio thread). */
    QNLockFreeQueue<ClockRequest> clockRequests { 1024 };
    std::recursive_mutex clockRequestLock;
    /** The thread that last processed; none before the first block. */
    std::atomic<std::thread::id> clockOwner {};
    /** Set while a thread edits the list at once before the first block: the audio thread leaves the
        clocks alone meanwhile. */
    std::atomic<bool> earlyClockEdit { false };

    /** One voice's run and the play positions of its frames (render scratch). */
    std::vector<float> voiceLeft, voiceRight;
    std::vector<double> voicePositions;

    /** The chunk loop's voices, parallel to audioModule.activeVoices while the loop runs: the first
        frame of the chunk each has not rendered yet, and whether it may lag to the chunk's end. */
    std::array<int, QNAudioModule::maxVoices> voiceRenderedTo {};
    std::array<bool, QNAudioModule::maxVoices> voiceMayLag {};
    size_t loopVoices = 0;
    bool inVoiceLoop = false, renderingVoice = false, lagging = false;
    /** The frame being processed, the chunk's length and the frame of the last catch-up. */
    int loopFrame = 0, loopFrames = 0, lastCatchUp = 0;
    /** How the voices add into the sums (read at the loop's start and after closeSums). */
    bool sumsDoubled = false, sumsMono = false, sumsOnce = false, sumLayoutStale = true;
    int sumsClosedTo = 0;

    JUCE_DECLARE_NON_COPYABLE (QNInstrument)
};
