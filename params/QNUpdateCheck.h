#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

/** Asks the maker's update service whether a version newer than ours exists.

    The request is a plain HTTP/1.0 GET of "/checkversion.php" with the query
    key "sheplays" set to the sender's name, sent to the primary server and,
    when that gives no HTTP answer at all, to the fallback server. The reply
    is untrusted: redirects are not followed, only status 200 counts, the
    whole exchange has one deadline, the head is read up to 8 KiB (a longer
    one is no answer) and the body up to 64 bytes (a longer body means no
    update), and the trimmed body counts only as a version of 1 to 4 dotted
    numbers, compared numerically with ours. Everything else (no answer,
    "Error", an error page, a body that is not plain ASCII, an older or equal
    version) means no update.

    Threading: start() runs the check on a worker thread of its own; the
    result reaches the callback on the message thread, and only while this
    object exists. The destructor does not wait for the worker: it tells it to
    stop (it leaves within one short wait slice, or when a name look-up
    returns) and lets it finish on its own, so nothing waits for the network
    when the owner goes. The static helpers may be called on any thread. */
class QNUpdateCheck
{
public:
    /** The two servers, each "http://host[:port][/base]". */
    struct Servers
    {
        juce::String primary, fallback;
    };

    /** The servers from NORVIK_UPDATE_SERVERS ("primary[,fallback]") when
        set, else the maker's default servers. */
    static Servers defaultServers();

    /** The longest body that can hold a version. */
    static constexpr int maxBodyBytes = 64;
    /** The longest head (status line and headers with their blank line) read. */
    static constexpr int maxHeadBytes = 8192;

    /** A check for this sender; onResult gets true when a newer version exists. */
    QNUpdateCheck (Servers servers, juce::String senderName, juce::String ownVersion,
                   std::function<void (bool needUpdate)> onResult, int deadlineMs = 3000);
    /** Stops a running check without waiting for the network. */
    ~QNUpdateCheck();

    /** Starts the check on the worker thread (once). */
    void start();

    /** The request target: "/checkversion.php?sheplays=" and the URL-encoded name. */
    static juce::String requestTarget (const juce::String& senderName);

    /** True when reply, trimmed, is 1 to 4 dotted numbers above ownVersion. */
    static bool isNewerVersion (const juce::String& reply, const juce::String& ownVersion);

    /** One server's answer: whether an HTTP answer came, its status and body
        (empty unless 200, without transfer coding, at most maxBodyBytes long
        and plain ASCII without NUL). */
    struct Reply
    {
        bool answered = false;
        int status = 0;
        juce::String body;
    };

    /** Where the head of the bytes a server sent ends (just past the blank
        line after the headers), or -1 when no blank line came within
        maxHeadBytes. */
    static int findHeadEnd (const char* data, size_t size) noexcept;

    /** Reads everything a server sent (its status line, headers and body) as
        a Reply. An answer is a head of at most maxHeadBytes that opens with
        "HTTP/1." and a three-digit status. The bytes are checked before any
        string is made of them: the server may send anything at all. */
    static Reply readReply (const char* data, size_t size);

    /** Sends the request to one server and reads its answer until the
        deadline (a QNTimeBase::counterMs value); stops early when
        shouldStop returns true. */
    static Reply fetch (const juce::String& server, const juce::String& target, juce::uint32 deadline,
                        const std::function<bool()>& shouldStop);

    /** The whole check, blocking: primary, then fallback, within deadlineMs. */
    static bool runCheck (const Servers& servers, const juce::String& senderName, const juce::String& ownVersion,
                          int deadlineMs, const std::function<bool()>& shouldStop);

    /** True while the worker runs. */
    bool isRunning() const noexcept { return shared != nullptr && shared->running.load(); }

private:
    /** What the worker and the owner share; the worker keeps it alive. */
    struct Shared
    {
        std::atomic<bool> stop { false }, running { false };
    };
    struct Receiver
    {
        std::function<void (bool)> onResult;
    };

    Servers servers;
    juce::String senderName, ownVersion;
    int deadlineMs;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (QNUpdateCheck)
};
