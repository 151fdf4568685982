// The update check against stand-in servers on 127.0.0.1: what counts as a
// newer version, which answers are refused, the fallback, the deadline, and
// that quitting during a stalled check does not wait.

#include "QuadrelTestSupport.h"
#include "UpdateStubServer.h"

#include "params/QNUpdateCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace quadrel
{
namespace
{
using test::UpdateStubServer;

TEST (UpdateCheck, OnlyDottedNumbersAboveOursAreNewer)
{
    // A refused reply counts as not newer. 1.0.3.0.1 would be above 1.0.3, yet is refused: four
    // parts are accepted, five are not. 9999999999 is refused too, being more than 32 bits can
    // hold.
    const std::pair<const char*, bool> cases[] = {
        { "1.0.3", false },   { "1.0.3\r\n", false }, { " 1.0.4\n", true }, { "1.0.4", true },    { "0.9", false },
        { "1.1", true },      { "2", true },          { "1.0.3.1", true },  { "1.0.10", true },   { "1.0.2.9", false },
        { "Error", false },   { "", false },          { "1.0.3.0.1", false }, { "1..4", false },  { "1.0.4a", false },
        { "-1.0.4", false },  { "1.0.4 beta", false }, { "9999999999", false }, { "<html>1.0.4</html>", false },
    };
    for (const auto& [reply, newer] : cases)
        EXPECT_EQ (QNUpdateCheck::isNewerVersion (reply, "1.0.3"), newer) << juce::String (reply).quoted();
}

// Left as they are, the space would end the target within the request line and the & would start a
// second parameter.
TEST (UpdateCheck, RequestTargetEncodesTheName)
{
    EXPECT_EQ (QNUpdateCheck::requestTarget ("Quadrel"), "/checkversion.php?sheplays=Quadrel");
    EXPECT_EQ (QNUpdateCheck::requestTarget ("A B&c"), "/checkversion.php?sheplays=A%20B%26c");
}

// What a server sent, read as bytes: the head is checked as bytes before any
// string is made of it, and only a short plain body of a 200 answer is kept.
TEST (UpdateCheck, RepliesAreReadAsBytes)
{
    using namespace std::string_literals;
    // Holds the status line with its own line end only, so a case can add header lines before the
    // blank line that ends the head.
    const auto ok = "HTTP/1.1 200 OK\r\n"s;
    // The filler alone is as long as the limit, so the blank line lies beyond it whatever the
    // limit's value.
    const std::string longHead = ok + "X: " + std::string (QNUpdateCheck::maxHeadBytes, 'a') + "\r\n\r\n1.0.4";
    const std::string longBody = ok + "\r\n" + std::string (QNUpdateCheck::maxBodyBytes + 1, '1');
    struct Case
    {
        const char* name;
        std::string bytes;
        // False means no usable head was found, and status and body then stay 0 and empty. True
        // with an empty body is different: the server did answer, but with nothing to compare.
        bool answered;
        int status;
        // Null stands for a body of maxBodyBytes ones, the longest that is kept.
        const char* body;
    };
    // The s suffix matters for the NUL case: it keeps the zero byte in the string, where a plain
    // literal would end before it and pass as a good version. Odd bytes are tolerated in a header
    // but empty the body.
    const Case cases[] = {
        { "version", ok + "Content-Length: 5\r\n\r\n1.0.4", true, 200, "1.0.4" },
        { "spaces before the status", "HTTP/1.0   200\r\n\r\n1.0.4", true, 200, "1.0.4" },
        { "overlong UTF-8 in a header", ok + "Server: \xf0\x80\x80\xaf\xf0\x80\x80\xaf\r\n\r\n1.0.4", true, 200, "1.0.4" },
        { "bytes that are no UTF-8 in a header", ok + "Server: \xff\xfe\x80\x80\x80\r\n\r\n1.0.4", true, 200, "1.0.4" },
        { "overlong UTF-8 in the body", ok + "\r\n1.0.\xc0\xb4", true, 200, "" },
        { "NUL in the body", ok + "\r\n1.0.4\0"s, true, 200, "" },
        { "empty body", ok + "\r\n", true, 200, "" },
        { "longest body", ok + "\r\n" + std::string (QNUpdateCheck::maxBodyBytes, '1'), true, 200, nullptr },
        { "body one byte too long", longBody, true, 200, "" },
        { "chunked", ok + "transfer-ENCODING: chunked\r\n\r\n5\r\n1.0.4\r\n0\r\n\r\n", true, 200, "" },
        { "server error", "HTTP/1.1 503 Busy\r\n\r\n1.0.4", true, 503, "" },
        { "head too long", longHead, false, 0, "" },
        { "head not ended", ok + "Content-Length: 5\r\n1.0.4", false, 0, "" },
        { "two-digit status", "HTTP/1.1 20 OK\r\n\r\n1.0.4", false, 0, "" },
        { "other protocol", "HTTP/2 200 OK\r\n\r\n1.0.4", false, 0, "" },
        { "status not a number", "HTTP/1.1 2x0 OK\r\n\r\n1.0.4", false, 0, "" },
        { "nothing", "", false, 0, "" },
    };
    for (const auto& c : cases)
    {
        // The length goes along with the pointer, so bytes after a NUL are seen as well.
        const auto reply = QNUpdateCheck::readReply (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (reply.answered, c.answered) << c.name;
        EXPECT_EQ (reply.status, c.status) << c.name;
        const auto body = c.body != nullptr ? juce::String (c.body) : juce::String::repeatedString ("1", QNUpdateCheck::maxBodyBytes);
        EXPECT_EQ (reply.body, body) << c.name;
    }
}

// Returns whether a version above 1.0.3 was found; without a fallback the primary's answer alone
// decides.
bool checkAgainst (const juce::String& primary, const juce::String& fallback = {}, int deadlineMs = 2000)
{
    return QNUpdateCheck::runCheck ({ primary, fallback }, "Quadrel", "1.0.3", deadlineMs, {});
}

TEST (UpdateCheck, AnswersOfTheService)
{
    using S = UpdateStubServer;
    const juce::String big (juce::String::repeatedString ("1", 1 << 20));
    struct Case
    {
        const char* name;
        juce::String answer;
        bool newer;
    };
    // A 302 is not followed and gives no version. The bare 1.0.4 has no status line, so it is no
    // answer at all. In the last case the body has no stated length, and the server closing the
    // connection marks its end.
    const Case cases[] = {
        { "same version", S::response (200, "1.0.3"), false },
        { "same with line end", S::response (200, "1.0.3\r\n"), false },
        { "newer", S::response (200, "1.0.4"), true },
        { "newer with line end", S::response (200, "1.0.4\n"), true },
        { "older", S::response (200, "0.9"), false },
        { "no version", S::response (200, "Error"), false },
        { "empty", S::response (200, ""), false },
        { "error page", S::response (200, "<html><body>Not Found</body></html>"), false },
        { "one megabyte", S::response (200, big), false },
        { "server error with version", S::response (500, "1.0.4"), false },
        { "redirect", S::response (302, "", "Location: http://127.0.0.1:1/\r\n"), false },
        { "no headers", juce::String ("1.0.4"), false },
        { "without length", juce::String ("HTTP/1.0 200 OK\r\n\r\n1.0.4"), true },
    };
    for (const auto& c : cases)
    {
        UpdateStubServer server (c.answer);
        EXPECT_EQ (checkAgainst (server.address()), c.newer) << c.name;
        // The server stores the head before it sends its answer, so the head can be read here as
        // soon as the check has a reply.
        EXPECT_TRUE (server.requestHead().startsWith ("GET /checkversion.php?sheplays=Quadrel HTTP/1.0\r\n"))
            << c.name << ": " << server.requestHead();
    }
}

TEST (UpdateCheck, FallbackOnlyWhenThePrimaryGivesNoAnswer)
{
    UpdateStubServer fallback (UpdateStubServer::response (200, "1.0.4"));
    EXPECT_TRUE (checkAgainst (UpdateStubServer::deadAddress(), fallback.address()));
    EXPECT_EQ (fallback.connections(), 1);

    // A primary that answers, even with an error, is the answer.
    UpdateStubServer failing (UpdateStubServer::response (500, ""));
    // Offers a newer version on purpose: if it were asked by mistake, the result would turn true
    // as well as the count rising.
    UpdateStubServer unused (UpdateStubServer::response (200, "1.0.4"));
    EXPECT_FALSE (checkAgainst (failing.address(), unused.address()));
    EXPECT_EQ (unused.connections(), 0);

    // With no answer from either server, the result is simply "not newer".
    EXPECT_FALSE (checkAgainst (UpdateStubServer::deadAddress(), UpdateStubServer::deadAddress()));
    EXPECT_FALSE (checkAgainst ("ftp://127.0.0.1:21", "not an address"));
}

TEST (UpdateCheck, SlowAndStalledServersEndAtTheDeadline)
{
    // The answer is 68 bytes long, so at 40 ms each it takes about 2.7 s. Some byte always arrives
    // soon, so a time limit on each read would not end this; the deadline has to cover the whole
    // check.
    UpdateStubServer drip (UpdateStubServer::response (200, "1.0.4"), 40);
    UpdateStubServer stall ({}, 0, true);
    for (auto* server : { &drip, &stall })
    {
        const testclock::Stopwatch check;
        EXPECT_FALSE (checkAgainst (server->address(), {}, 300));
        // Leaves a slow machine room above the 300 ms deadline, yet stays well below the 2.7 s of
        // the full drip.
        EXPECT_LT (check.elapsedMs(), 1000.0);
    }
}

TEST (UpdateCheck, ResultArrivesOnTheMessageThreadAndNoneAfterTheOwnerWentAtOnceFromAStall)
{
    UpdateStubServer server (UpdateStubServer::response (200, "1.0.4"));
    // Both halves of the test count here, and the callbacks hold it by reference, so it is
    // declared outside the scopes of both owners.
    int results = 0;
    bool newer = false;
    {
        QNUpdateCheck check ({ server.address(), {} }, "Quadrel", "1.0.3", [&] (bool n)
                             {
                                 EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                                 newer = n;
                                 ++results;
                             });
        check.start();
        ASSERT_TRUE (test::pumpUntil ([&] { return results == 1; }, 5000));
        EXPECT_TRUE (newer);
    }

    // Quitting during a stall: the owner goes at once and no result follows.
    UpdateStubServer stall ({}, 0, true);
    {
        auto check = std::make_unique<QNUpdateCheck> (QNUpdateCheck::Servers { stall.address(), {} }, "Quadrel", "1.0.3",
                                                      [&] (bool) { ++results; }, 3000);
        check->start();
        // The server counts a connection only after reading the request head, so from here the
        // check is waiting for an answer. Destroyed any earlier, it might not have reached the
        // stall.
        ASSERT_TRUE (test::pumpUntil ([&] { return stall.connections() == 1; }, 5000));
        // It waits for no part of the 3 s deadline.
        const testclock::Stopwatch quit;
        check.reset();
        EXPECT_LT (quit.elapsedMs(), 1000.0);
    }
    // Gives a result that was already on its way time to be delivered; it would raise the count
    // from the first half's 1 to 2.
    test::pumpFor (100);
    EXPECT_EQ (results, 1);
}
} // namespace
} // namespace quadrel
