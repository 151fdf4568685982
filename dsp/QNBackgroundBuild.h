#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

/** A part that is built once, either on the preparing thread or, once asked
    for, on a thread started for it: the hand-over flag, the request and the
    waits of the amplifier models that build their heavy parts late.

    Threading: start(), waitWhileBuilding(), waitForBuild() and stop() on the
    preparing thread (or a tool rendering offline); request() from any thread,
    lock-free (the audio thread asks with it); isBuilt() anywhere. The build
    function runs on the build thread alone, and what it built is visible to a
    thread that has seen isBuilt() return true. */
class QNBackgroundBuild
{
public:
    QNBackgroundBuild() = default;
    QNBackgroundBuild (const QNBackgroundBuild&) = delete;
    QNBackgroundBuild& operator= (const QNBackgroundBuild&) = delete;
    ~QNBackgroundBuild() { stop(); }

    /** True once the part is built (acquire). */
    bool isBuilt() const noexcept { return built.load (std::memory_order_acquire); }
    /** Publishes the part as built (release) and wakes whoever waits for it. */
    void markBuilt() noexcept;
    /** Asks the build thread for the part (once; lock-free). */
    void request() noexcept;
    /** Starts the thread that runs build, then markBuilt(), once the part is
        asked for (only the first call starts one). */
    void start (std::function<void()> build);
    /** Asks for the part and waits at most timeoutMs until it is built; true
        when it is. False at once when no build thread runs. */
    bool waitForBuild (int timeoutMs);
    /** Waits for a build that was asked for and is under way. */
    void waitWhileBuilding();
    /** Ends the build thread without building; the owner calls it before the
        parts the build function touches go. */
    void stop();

private:
    std::atomic<bool> built { false }, requested { false }, stopping { false };
    std::binary_semaphore wanted { 0 };
    juce::WaitableEvent builtEvent { true };
    std::thread thread;
};
