#pragma once

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

/** The loading thread of one plug-in instance's convolutions: it builds the
    engines of newly loaded responses and frees the ones the audio thread let
    go, so that the audio thread does neither.

    A client (a convolution) registers for its lifetime; whoever posts work
    for it wakes the thread, which then lets every client serve its requests.

    Threading: add and remove off the audio thread; wake on any thread
    (lock-free); runPending on any thread but a real-time audio thread (it
    builds on the calling thread and waits for the loading thread's work in
    progress). */
class ConvolutionQueue
{
public:
    /** What the queue runs for each registered client. */
    struct Client
    {
        virtual ~Client() = default;
        /** Builds what was asked for and frees what was let go (under the queue's lock). */
        virtual void serveRequests() = 0;
    };

    ConvolutionQueue();
    /** Stops and joins the thread; every client must have gone. */
    ~ConvolutionQueue();

    void add (Client& client);
    /** Returns once the thread no longer serves the client. */
    void remove (Client& client);

    /** Asks the thread to serve its clients. */
    void wake() noexcept;

    /** Serves every client on the calling thread now: everything posted before
        the call is built when this returns. */
    void runPending();

private:
    void serveAll();
    void run();

    std::mutex lock;
    std::vector<Client*> clients;
    std::counting_semaphore<1 << 30> wakeUp { 0 };
    std::atomic<bool> exiting { false };
    std::thread thread;
};
