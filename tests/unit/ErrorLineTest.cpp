#include <gtest/gtest.h>

#include "QNAttackOffsetFile.h"
#include "QNSamplePool.h"
#include "TempRoot.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Standard error as a packet socket while it lives: each write the process
    makes to it arrives as one packet, so a line written in pieces, which
    another thread's line could split, shows as several. */
class StderrPackets
{
public:
    StderrPackets()
    {
        std::fflush (stderr);
        if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        saved = ::fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        ::dup2 (ends[1], STDERR_FILENO);
    }

    ~StderrPackets()
    {
        take();
        if (saved >= 0)
        {
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
        }
        for (int e : ends)
            if (e >= 0)
                ::close (e);
    }

    /** The packets written so far. */
    std::vector<std::string> take()
    {
        std::vector<std::string> packets;
        char buffer[65536];
        for (;;)
        {
            const auto n = ::recv (ends[0], buffer, sizeof (buffer), MSG_DONTWAIT);
            if (n <= 0)
                break;
            packets.emplace_back (buffer, (size_t) n);
        }
        return packets;
    }

private:
    int ends[2] { -1, -1 };
    int saved = -1;
};
} // namespace

// A diagnostic line built of pieces (a fixed text, the file's path, its
// reason) goes out in one write, line end included.
TEST (ErrorLine, AMessageOfSeveralPartsIsOneWrite)
{
    const auto folder = TempRoot::get().getChildFile ("error-line");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto offsets = QNAttackOffsetFile::getFile (folder.getFullPathName(), "ORVOBg");
    ASSERT_EQ (::mkfifo (offsets.getFullPathName().toRawUTF8(), 0600), 0);

    std::vector<std::string> packets;
    {
        StderrPackets err;
        EXPECT_EQ (QNAttackOffsetFile::apply (*QNSamplePool::getInstance(), "ORVOBg", folder.getFullPathName()), 0);
        packets = err.take();
    }
    ASSERT_EQ (packets.size(), 1u) << (packets.empty() ? std::string() : packets[0]);
    EXPECT_EQ (packets[0].rfind ("attack offsets not read: ", 0), 0u) << packets[0];
    EXPECT_NE (packets[0].find (offsets.getFullPathName().toStdString()), std::string::npos) << packets[0];
    EXPECT_EQ (packets[0].back(), '\n');
    folder.deleteRecursively();
}
