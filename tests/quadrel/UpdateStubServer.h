#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

#include <sys/socket.h>

namespace quadrel::test
{
/** An HTTP stand-in for the update service on 127.0.0.1: answers each
    connection with fixed bytes, optionally one byte per drip interval, or
    never (a stall). Records the request head it received. */
class UpdateStubServer : private juce::Thread
{
public:
    /** The answer: raw bytes sent after the request head was read. */
    explicit UpdateStubServer (juce::String answerBytes, int dripMs = 0, bool stall = false)
        : juce::Thread ("update stub"), answer (std::move (answerBytes)), drip (dripMs), stalls (stall)
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~UpdateStubServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    /** "http://127.0.0.1:port". */
    juce::String address() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    /** The request head received last (up to its blank line). */
    juce::String requestHead() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return head;
    }

    /** The number of connections accepted. */
    int connections() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return accepted;
    }

    /** An address where nothing listens. */
    static juce::String deadAddress()
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const int port = probe.getBoundPort();
        probe.close();
        return "http://127.0.0.1:" + juce::String (port);
    }

    /** A complete HTTP answer with a status, optional extra header lines and a body. */
    static juce::String response (int status, const juce::String& body, const juce::String& extraHeaders = {})
    {
        return "HTTP/1.1 " + juce::String (status) + " X\r\nContent-Type: text/plain\r\n" + extraHeaders
               + "Content-Length: " + juce::String ((int) body.getNumBytesAsUTF8()) + "\r\n\r\n" + body;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                return;

            juce::MemoryBlock received;
            char buffer[256];
            while (! threadShouldExit() && ! received.toString().contains ("\r\n\r\n"))
            {
                if (client->waitUntilReady (true, 50) != 1)
                    continue;
                const int n = client->read (buffer, (int) sizeof (buffer), false);
                if (n <= 0)
                    break;
                received.append (buffer, (size_t) n);
            }

            {
                std::lock_guard<std::mutex> guard (lock);
                head = received.toString();
                ++accepted;
            }

            if (stalls)
            {
                while (! threadShouldExit())
                    wait (20);
                return;
            }

            const auto bytes = answer.toStdString();
            if (drip <= 0)
            {
                ::send (client->getRawSocketHandle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            }
            else
            {
                for (size_t i = 0; i < bytes.size() && ! threadShouldExit(); ++i)
                {
                    if (::send (client->getRawSocketHandle(), bytes.data() + i, 1, MSG_NOSIGNAL) != 1)
                        break;
                    wait (drip);
                }
            }
            client->close();
        }
    }

    juce::StreamingSocket listener;
    juce::String answer;
    int drip;
    bool stalls;
    mutable std::mutex lock;
    juce::String head;
    int accepted = 0;
};
} // namespace quadrel::test
