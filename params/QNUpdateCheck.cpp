#include "QNUpdateCheck.h"

#include "QNTimeBase.h"

#include <cstdlib>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace
{
constexpr int waitSliceMs = 20;
constexpr int maxHeaderBytes = 8192;

/** Splits "http://host[:port][/base]"; false for anything else. */
bool parseServer (const juce::String& server, juce::String& host, int& port, juce::String& base)
{
    if (! server.startsWithIgnoreCase ("http://"))
        return false;
    auto rest = server.substring (7);
    const int slash = rest.indexOfChar ('/');
    base = slash >= 0 ? rest.substring (slash).trimCharactersAtEnd ("/") : juce::String();
    auto authority = slash >= 0 ? rest.substring (0, slash) : rest;
    port = 80;
    const int colon = authority.lastIndexOfChar (':');
    if (colon >= 0)
    {
        const auto portText = authority.substring (colon + 1);
        if (portText.isEmpty() || ! portText.containsOnly ("0123456789") || portText.length() > 5)
            return false;
        port = portText.getIntValue();
        authority = authority.substring (0, colon);
    }
    host = authority;
    return host.isNotEmpty() && port > 0 && port < 65536
           && host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
           && ! base.containsAnyOf (" \t\r\n?#");
}

int remainingMs (juce::uint32 deadline)
{
    // The counter wraps every 49.7 days: compare through the difference.
    return juce::jmax (0, QNTimeBase::msUntil (deadline, QNTimeBase::counterMs()));
}

/** Waits for the socket in short slices; 1 ready, 0 deadline or stop, -1 error. */
int waitReady (juce::StreamingSocket& socket, bool forReading, juce::uint32 deadline,
               const std::function<bool()>& shouldStop)
{
    for (;;)
    {
        if (shouldStop != nullptr && shouldStop())
            return 0;
        const int left = remainingMs (deadline);
        if (left <= 0)
            return 0;
        const int ready = socket.waitUntilReady (forReading, juce::jmin (left, waitSliceMs));
        if (ready != 0)
            return ready;
    }
}
} // namespace

QNUpdateCheck::Servers QNUpdateCheck::defaultServers()
{
    if (const char* env = std::getenv ("NORVIK_UPDATE_SERVERS"))
    {
        const auto parts = juce::StringArray::fromTokens (juce::String (env), ",", {});
        if (parts.size() >= 1 && parts[0].trim().isNotEmpty())
            return { parts[0].trim(), parts.size() > 1 ? parts[1].trim() : juce::String() };
    }
    return { "http://update.norvik-instruments.example", "http://update2.norvik-instruments.example" };
}

QNUpdateCheck::QNUpdateCheck (Servers s, juce::String name, juce::String version, std::function<void (bool)> onResult,
                              int deadline)
    : servers (std::move (s)), senderName (std::move (name)), ownVersion (std::move (version)), deadlineMs (deadline)
{
    receiver->onResult = std::move (onResult);
}

QNUpdateCheck::~QNUpdateCheck()
{
    shared->stop = true;
    receiver.reset(); // no result is delivered after this point
}

void QNUpdateCheck::start()
{
    if (std::exchange (started, true))
        return;

    shared->running = true;
    std::weak_ptr<Receiver> weak = receiver;
    std::thread ([state = shared, weak, s = servers, name = senderName, version = ownVersion, deadline = deadlineMs]
                 {
                     const bool newer = runCheck (s, name, version, deadline, [&state] { return state->stop.load(); });
                     if (! state->stop.load())
                         juce::MessageManager::callAsync ([weak, newer]
                                                          {
                                                              if (auto r = weak.lock())
                                                                  if (r->onResult != nullptr)
                                                                      r->onResult (newer);
                                                          });
                     state->running = false;
                 })
        .detach();
}

juce::String QNUpdateCheck::requestTarget (const juce::String& name)
{
    return "/checkversion.php?sheplays=" + juce::URL::addEscapeChars (name, true);
}

bool QNUpdateCheck::isNewerVersion (const juce::String& reply, const juce::String& ownVersion)
{
    auto numbers = [] (const juce::String& text, juce::Array<juce::int64>& out)
    {
        if (text.isEmpty() || text.length() > maxBodyBytes)
            return false;
        const auto parts = juce::StringArray::fromTokens (text, ".", {});
        if (parts.size() < 1 || parts.size() > 4)
            return false;
        for (const auto& p : parts)
        {
            if (p.isEmpty() || p.length() > 9 || ! p.containsOnly ("0123456789"))
                return false;
            out.add (p.getLargeIntValue());
        }
        return true;
    };

    juce::Array<juce::int64> theirs, ours;
    if (! numbers (reply.trim(), theirs) || ! numbers (ownVersion.trim(), ours))
        return false;
    while (theirs.size() < 4)
        theirs.add (0);
    while (ours.size() < 4)
        ours.add (0);
    for (int i = 0; i < 4; ++i)
        if (theirs[i] != ours[i])
            return theirs[i] > ours[i];
    return false;
}

QNUpdateCheck::Reply QNUpdateCheck::fetch (const juce::String& server, const juce::String& target, juce::uint32 deadline,
                                           const std::function<bool()>& shouldStop)
{
    Reply reply;
    juce::String host, base;
    int port = 0;
    if (! parseServer (server, host, port, base))
        return reply;

    juce::StreamingSocket socket;
    const int connectMs = juce::jmin (1000, remainingMs (deadline));
    if (connectMs <= 0 || ! socket.connect (host, port, connectMs))
        return reply;

    const auto request = "GET " + base + target + " HTTP/1.0\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    const auto bytes = request.toStdString();
    size_t sent = 0;
    while (sent < bytes.size())
    {
        if (waitReady (socket, false, deadline, shouldStop) != 1)
            return reply;
        // A server that closed early must not end the program with SIGPIPE.
        const auto n = ::send (socket.getRawSocketHandle(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return reply;
        sent += (size_t) n;
    }

    // Read up to the end of the headers plus one byte more than a body may hold.
    juce::MemoryBlock data;
    int headerEnd = -1;
    char buffer[512];
    for (;;)
    {
        if (headerEnd >= 0 && (int) data.getSize() - headerEnd > maxBodyBytes)
            break;
        if (headerEnd < 0 && (int) data.getSize() > maxHeaderBytes)
            return reply;
        const int ready = waitReady (socket, true, deadline, shouldStop);
        if (ready != 1)
        {
            if (ready == 0)
                return reply; // deadline or stop: an unfinished answer counts as none
            break;
        }
        const int n = socket.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            break; // closed by the server: the answer is complete
        data.append (buffer, (size_t) n);
        if (headerEnd < 0)
        {
            const auto text = juce::String::fromUTF8 ((const char*) data.getData(), (int) data.getSize());
            const int end = text.indexOf ("\r\n\r\n");
            if (end >= 0)
                headerEnd = (int) juce::String (text.substring (0, end + 4)).getNumBytesAsUTF8();
        }
    }

    if (headerEnd < 0)
        return reply;

    const auto head = juce::String::fromUTF8 ((const char*) data.getData(), headerEnd);
    const auto statusLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
    const auto tokens = juce::StringArray::fromTokens (statusLine, " ", {});
    if (tokens.size() < 2 || ! tokens[0].startsWith ("HTTP/1.") || ! tokens[1].containsOnly ("0123456789")
        || tokens[1].length() != 3)
        return reply;

    reply.answered = true;
    reply.status = tokens[1].getIntValue();
    const int bodyBytes = (int) data.getSize() - headerEnd;
    if (reply.status != 200 || bodyBytes > maxBodyBytes || head.containsIgnoreCase ("transfer-encoding"))
        return reply;

    reply.body = juce::String::fromUTF8 ((const char*) data.getData() + headerEnd, bodyBytes);
    return reply;
}

bool QNUpdateCheck::runCheck (const Servers& s, const juce::String& name, const juce::String& version, int deadlineMs,
                              const std::function<bool()>& shouldStop)
{
    const auto deadline = QNTimeBase::counterMs() + (juce::uint32) juce::jmax (0, deadlineMs);
    const auto target = requestTarget (name);

    auto reply = fetch (s.primary, target, deadline, shouldStop);
    if (! reply.answered && s.fallback.isNotEmpty())
        reply = fetch (s.fallback, target, deadline, shouldStop);

    return reply.answered && reply.status == 200 && isNewerVersion (reply.body, version);
}
