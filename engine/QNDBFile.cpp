#include "QNDBFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
#ifdef O_NOATIME
constexpr int noAccessTime = O_NOATIME;
#else
constexpr int noAccessTime = 0;
#endif
} // namespace

QNDBFile::QNDBFile (std::string db, std::string name, std::string fullPath)
    : dbName (std::move (db)), fileName (std::move (name)), path (std::move (fullPath))
{
}

QNDBFile::~QNDBFile()
{
    forceClose();
}

bool QNDBFile::openCounted()
{
    std::lock_guard<std::mutex> guard (lock);
    if (useCount > 0 && isOpen)
    {
        ++useCount;
        return true;
    }

    // Opened without blocking and kept only when it is a regular file: a FIFO or
    // device named by a database never stalls a load or the disk thread.
    // Reads leave the access time alone where the system lets us (the file's owner): a load
    // reads thousands of heads, and each read would otherwise check and maybe stamp it.
    int opened;
    for (;;)
    {
        opened = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (accessTimeKept ? 0 : noAccessTime));
        if (opened < 0 && errno == EINTR)
            continue;
        if (opened < 0 && errno == EPERM && ! accessTimeKept && noAccessTime != 0)
        {
            accessTimeKept = true; // not our file: opened as anyone opens it, from now on
            continue;
        }
        break;
    }

    struct stat info {};
    if (opened >= 0 && (::fstat (opened, &info) != 0 || ! S_ISREG (info.st_mode)))
    {
        ::close (opened);
        opened = -1;
    }

    if (opened < 0)
    {
        fd = -1;
        isOpen = 0;
        useCount = 0;
        return false;
    }

    fd = opened;
    openSize = -1;
    isOpen = 1;
    useCount = 1;
    return true;
}

void QNDBFile::closeCounted()
{
    std::lock_guard<std::mutex> guard (lock);
    if (! isOpen)
        return;

    if (useCount > 0)
        --useCount;

    if (useCount == 0)
        closeLocked();
}

void QNDBFile::forceClose()
{
    std::lock_guard<std::mutex> guard (lock);
    closeLocked();
    useCount = 0;
}

void QNDBFile::closeLocked()
{
    if (fd >= 0)
    {
        // No retry on EINTR: Linux releases the descriptor even then, and a
        // retry could close a descriptor another thread has just been given.
        ::close (fd);
    }
    fd = -1;
    isOpen = 0;
    openSize = -1;
}

int QNDBFile::getDescriptor() const
{
    std::lock_guard<std::mutex> guard (lock);
    return fd;
}

int64_t QNDBFile::getSizeWhileOpen()
{
    std::lock_guard<std::mutex> guard (lock);
    if (fd < 0)
        return -1;
    if (openSize < 0)
    {
        struct stat info {};
        if (::fstat (fd, &info) == 0)
            openSize = (int64_t) info.st_size;
    }
    return openSize;
}

int QNDBFile::getUseCount() const
{
    std::lock_guard<std::mutex> guard (lock);
    return useCount;
}

int QNDBFile::getIsOpen() const
{
    std::lock_guard<std::mutex> guard (lock);
    return isOpen;
}
