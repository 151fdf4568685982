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
class QNFxModuleV1;
class QNModControl;
class QNPluginExtAPI;
class QNSample;
class SwitchableAmpProcessor;

/** The sampler engine of one plug-in instance: the MIDI events of the block
    being rendered, the voice allocator with its voices, the active beat clocks,
    the render buffer and the MIDI output. processAudio renders chunk by chunk:
    due events go through the control module, the MIDI output and the voice
    allocator at their frame; clocks tick every frame; between the frames at
    which events or clocks may act (a clock that cannot tell may act in any
    frame), each voice renders the whole run; the product hooks run on each
    chunk.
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
    QNFxModuleV1* fxModule = nullptr;
    SwitchableAmpProcessor* ampModule = nullptr;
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
    /** Renders every active voice over frames [start, start + numFrames) of the chunk into layer 0
        and drops the voices that stopped. */
    void renderVoices (int start, int numFrames);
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

    JUCE_DECLARE_NON_COPYABLE (QNInstrument)
};
