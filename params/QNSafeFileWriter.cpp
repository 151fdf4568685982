#include "QNSafeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** What fills the open temporary file: false with the reason when it cannot. */
using Filler = std::function<bool (int fd, juce::String& why)>;

juce::String describe (int code) { return juce::String (std::strerror (code)); }

/** Writes every byte, going on after a short write: the next write then
    reports why the disk took no more (no space, file too large). */
bool writeAll (int fd, const char* data, size_t size, juce::String& why)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            why = describe (errno);
            return false;
        }
        if (n == 0)
        {
            why = "the disk took no more data";
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

/** Creates file (never an existing one), fills it, syncs it to the disk and
    closes it. Returns 0, or the error number of a failed creation with the
    reason in why; a failed fill, sync or close gives -1. Nothing is left
    behind on failure. */
int createWith (const juce::File& file, const Filler& fill, juce::String& why)
{
    const auto path = file.getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        const int code = errno;
        why = describe (code);
        return code != 0 ? code : -1;
    }
    bool ok = fill (fd, why);
    if (ok && ::fsync (fd) != 0)
    {
        why = describe (errno);
        ok = false;
    }
    if (::close (fd) != 0 && ok)
    {
        why = describe (errno);
        ok = false;
    }
    if (! ok)
        ::unlink (path.toRawUTF8());
    return ok ? 0 : -1;
}

/** Copies the regular file source into fd. */
Filler copyOf (const juce::File& source)
{
    return [source] (int fd, juce::String& why)
    {
        // Opened without waiting, so that a FIFO in its place is refused, not waited on.
        const int in = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (in < 0)
        {
            why = "cannot read " + source.getFullPathName() + ": " + describe (errno);
            return false;
        }
        struct stat info {};
        bool ok = ::fstat (in, &info) == 0 && S_ISREG (info.st_mode);
        if (! ok)
            why = source.getFullPathName() + " is not a regular file";
        char buffer[65536];
        while (ok)
        {
            const auto n = ::read (in, buffer, sizeof (buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                why = "cannot read " + source.getFullPathName() + ": " + describe (errno);
                ok = false;
            }
            else if (n == 0)
                break;
            else
                ok = writeAll (fd, buffer, (size_t) n, why);
        }
        ::close (in);
        return ok;
    };
}

/** The rename is made to last as well: the folder's entry is synced (a
    failure there leaves the new file in place, so it is not reported). */
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

bool replaceWith (const juce::File& target, const Filler& fill, juce::String& error,
                  QNSafeFileWriter::TemporaryName naming)
{
    if (target.isDirectory())
    {
        error = target.getFullPathName() + " is a folder";
        return false;
    }

    // Another writer may take the same free name meanwhile: a few more names.
    juce::File temporary;
    juce::String why;
    int created = EEXIST;
    for (int attempt = 0; attempt < 8 && created == EEXIST; ++attempt)
    {
        temporary = QNSafeFileWriter::temporaryFor (target, naming);
        created = createWith (temporary, fill, why);
    }
    if (created != 0)
    {
        error = "cannot write " + target.getFullPathName() + ": " + why;
        return false;
    }

    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot replace " + target.getFullPathName() + ": " + describe (errno);
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }
    syncFolder (target.getParentDirectory());
    return true;
}
} // namespace

juce::File QNSafeFileWriter::temporaryFor (const juce::File& target, TemporaryName naming)
{
    const juce::TemporaryFile name (target, naming == TemporaryName::hidden ? juce::TemporaryFile::useHiddenFile : 0);
    return name.getFile();
}

bool QNSafeFileWriter::replace (const juce::File& target, const void* data, size_t size, juce::String& error,
                                TemporaryName naming)
{
    const auto* bytes = static_cast<const char*> (data);
    return replaceWith (
        target, [bytes, size] (int fd, juce::String& why) { return writeAll (fd, bytes, size, why); }, error, naming);
}

bool QNSafeFileWriter::copyReplacing (const juce::File& source, const juce::File& target, juce::String& error,
                                      TemporaryName naming)
{
    return replaceWith (target, copyOf (source), error, naming);
}

bool QNSafeFileWriter::copyToNew (const juce::File& source, const juce::File& file, juce::String& error)
{
    juce::String why;
    if (createWith (file, copyOf (source), why) == 0)
        return true;
    error = "cannot write " + file.getFullPathName() + ": " + why;
    return false;
}
