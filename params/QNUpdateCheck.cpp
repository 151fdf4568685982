/*
 * Fetches a version text over HTTP and reports whether it is above ours. start() hands copies of
 * its settings to a detached thread, where runCheck tries the servers through fetch, readReply
 * takes the bytes apart and isNewerVersion compares the numbers. One deadline spans both servers.
 * The worker holds Shared strongly, for the stop and running flags, but Receiver weakly, so that
 * destroying the owner cuts off the delivery.
 */
#include "QNUpdateCheck.h"

#include "QNTimeBase.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace
{
// The longest a socket wait goes without asking shouldStop again.
constexpr int waitSliceMs = 20;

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
        // Five digits at most keep the number well within an int; 99999 still passes here and is
        // refused by the range test below.
        if (portText.isEmpty() || ! portText.containsOnly ("0123456789") || portText.length() > 5)
            return false;
        port = portText.getIntValue();
        authority = authority.substring (0, colon);
    }
    host = authority;
    // Host and base are copied into the request text, so white space or a line break in them would
    // change the request.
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
        // A 0 here only means that this slice ran out, so the loop goes on; 1 and -1 are final.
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
        // An empty primary falls through to the defaults, while a missing second entry leaves the
        // fallback empty, which runCheck skips.
        if (parts.size() >= 1 && parts[0].trim().isNotEmpty())
            return { parts[0].trim(), parts.size() > 1 ? parts[1].trim() : juce::String() };
    }
    return { "http://update.norvik-instruments.example", "http://update2.norvik-instruments.example" };
}

QNUpdateCheck::QNUpdateCheck (Servers s, juce::String name, juce::String version, std::function<void (bool)> onResult,
                              int deadline)
    : servers (std::move (s)), senderName (std::move (name)), ownVersion (std::move (version)), deadlineMs (deadline)
{
    // The callback lives in the Receiver and not in this object, because a message already queued
    // may run after this object has gone.
    receiver->onResult = std::move (onResult);
}

QNUpdateCheck::~QNUpdateCheck()
{
    shared->stop = true;
    receiver.reset(); // no result is delivered after this point
}

void QNUpdateCheck::start()
{
    // started is a plain bool, so calls to start() must not overlap.
    if (std::exchange (started, true))
        return;

    // Set before the thread exists, so that isRunning() cannot read false between start()
    // returning and the worker's first step.
    shared->running = true;
    std::weak_ptr<Receiver> weak = receiver;
    // Everything is captured by value: the detached thread may outlive this object and must not
    // touch its members.
    std::thread ([state = shared, weak, s = servers, name = senderName, version = ownVersion, deadline = deadlineMs]
                 {
                     const bool newer = runCheck (s, name, version, deadline, [&state] { return state->stop.load(); });
                     if (! state->stop.load())
                         juce::MessageManager::callAsync ([weak, newer]
                                                          {
                                                              // The locked pointer keeps the callback alive while
                                                              // it runs, even if it destroys the QNUpdateCheck.
                                                              if (auto r = weak.lock())
                                                                  if (r->onResult != nullptr)
                                                                      r->onResult (newer);
                                                          });
                     // Cleared after the result is queued, so isRunning() can be false before the
                     // callback has run.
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
            // Refuses empty parts, as in "1..2", and signs.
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
    // The first differing number decides: 1.10 is above 1.9 because 10 is above 9.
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
    // connect does not ask shouldStop, and a primary that never accepts should not use up the
    // whole deadline; of 3000 ms, the cap leaves about 2000 for the fallback.
    const int connectMs = juce::jmin (1000, remainingMs (deadline));
    if (connectMs <= 0 || ! socket.connect (host, port, connectMs))
        return reply;

    // HTTP/1.0 and "Connection: close" have the server end its answer by closing, which the read
    // loop takes as the end.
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
        // send may take only part of the bytes; the next round goes on from there.
        sent += (size_t) n;
    }

    // Read up to the end of the head plus one byte more than a body may hold.
    juce::MemoryBlock data;
    int headEnd = -1;
    char buffer[512];
    for (;;)
    {
        // One byte over the limit is enough for readReply to drop the body, yet the server still
        // counts as having answered.
        if (headEnd >= 0 && (int) data.getSize() - headEnd > maxBodyBytes)
            break;
        if (headEnd < 0 && (int) data.getSize() > maxHeadBytes)
            return reply;
        const int ready = waitReady (socket, true, deadline, shouldStop);
        if (ready != 1)
        {
            if (ready == 0)
                return reply; // deadline or stop: an unfinished answer counts as none
            // After a socket error, the bytes that did arrive are still judged by readReply.
            break;
        }
        const int n = socket.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            break; // closed by the server: the answer is complete
        data.append (buffer, (size_t) n);
        // Searches from the start each time, since the blank line may be split between two reads.
        if (headEnd < 0)
            headEnd = findHeadEnd (static_cast<const char*> (data.getData()), data.getSize());
    }

    return readReply (static_cast<const char*> (data.getData()), data.getSize());
}

int QNUpdateCheck::findHeadEnd (const char* data, size_t size) noexcept
{
    static constexpr char blankLine[] = "\r\n\r\n";
    const auto* end = data + size;
    const auto* at = std::search (data, end, blankLine, blankLine + 4);
    // The limit includes the blank line: "HTTP/1.0 200 OK" followed by it ends at 15 + 4 = 19.
    if (at == end || at - data + 4 > maxHeadBytes)
        return -1;
    return (int) (at - data) + 4;
}

QNUpdateCheck::Reply QNUpdateCheck::readReply (const char* data, size_t size)
{
    Reply reply;
    const int headEnd = findHeadEnd (data, size);
    if (headEnd < 0)
        return reply;

    // The status line: "HTTP/1.x", spaces, three digits, then a space or its end.
    const std::string_view head (data, (size_t) headEnd);
    const auto statusLine = head.substr (0, head.find ("\r\n"));
    if (statusLine.substr (0, 7) != "HTTP/1.")
        return reply;
    // find gives npos when there is no space, and substr would throw on that; the min turns it
    // into an empty rest, which fails the digit check.
    auto rest = statusLine.substr (std::min (statusLine.size(), statusLine.find (' ')));
    rest.remove_prefix (std::min (rest.size(), rest.find_first_not_of (' ')));
    const auto code = rest.substr (0, rest.find (' '));
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    if (code.size() != 3 || ! std::all_of (code.begin(), code.end(), isDigit))
        return reply;

    // From here any status counts as an answer, so a 404 from the primary keeps runCheck from
    // asking the fallback.
    reply.answered = true;
    reply.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');

    // A coded body (chunked, say) is not read: its bytes are not the version.
    static constexpr std::string_view coding = "transfer-encoding";
    const auto sameLetter = [] (char fromHead, char lower)
    { return (fromHead >= 'A' && fromHead <= 'Z' ? fromHead - 'A' + 'a' : fromHead) == lower; };
    // The whole head is searched, not just header names, so the words anywhere in it drop the
    // body.
    const bool coded = std::search (head.begin(), head.end(), coding.begin(), coding.end(), sameLetter) != head.end();
    const std::string_view body (data + headEnd, size - (size_t) headEnd);
    const auto isAscii = [] (char c) { return (unsigned char) c != 0 && (unsigned char) c < 0x80; };
    if (reply.status != 200 || coded || body.size() > (size_t) maxBodyBytes || ! std::all_of (body.begin(), body.end(), isAscii))
        return reply;

    // JUCE's copies look at the first byte even of an empty range.
    if (! body.empty())
        reply.body = juce::String::fromUTF8 (body.data(), (int) body.size());
    return reply;
}

bool QNUpdateCheck::runCheck (const Servers& s, const juce::String& name, const juce::String& version, int deadlineMs,
                              const std::function<bool()>& shouldStop)
{
    // The sum may wrap past 2^32, which msUntil allows for; a negative timeout becomes a deadline
    // that is already due.
    const auto deadline = QNTimeBase::counterMs() + (juce::uint32) juce::jmax (0, deadlineMs);
    const auto target = requestTarget (name);

    auto reply = fetch (s.primary, target, deadline, shouldStop);
    // The fallback gets only the time the primary left; with none left, fetch returns before
    // connecting.
    if (! reply.answered && s.fallback.isNotEmpty())
        reply = fetch (s.fallback, target, deadline, shouldStop);

    return reply.answered && reply.status == 200 && isNewerVersion (reply.body, version);
}
