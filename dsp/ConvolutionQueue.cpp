/*
 * Runs a background thread that sleeps on a semaphore and, when woken, serves the registered
 * clients under one mutex, which runPending() takes too, so two passes never overlap.
 */
#include "ConvolutionQueue.h"

#include <algorithm>

ConvolutionQueue::ConvolutionQueue() : thread ([this] { run(); }) {}

ConvolutionQueue::~ConvolutionQueue()
{
    // Set before the release, so that the woken thread sees the flag and returns instead of
    // sleeping again, which would leave the join waiting forever.
    exiting = true;
    wakeUp.release();
    thread.join();
}

void ConvolutionQueue::add (Client& client)
{
    const std::lock_guard<std::mutex> g (lock);
    clients.push_back (&client);
}

void ConvolutionQueue::remove (Client& client)
{
    const std::lock_guard<std::mutex> g (lock);
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
}

void ConvolutionQueue::wake() noexcept
{
    wakeUp.release();
}

void ConvolutionQueue::runPending()
{
    serveAll();
}

void ConvolutionQueue::serveAll()
{
    const std::lock_guard<std::mutex> g (lock);
    for (auto* client : clients)
        client->serveRequests();
}

void ConvolutionQueue::run()
{
    for (;;)
    {
        wakeUp.acquire();
        // Many wake-ups are served by one pass.
        while (wakeUp.try_acquire()) {}
        if (exiting)
            return;
        serveAll();
    }
}
