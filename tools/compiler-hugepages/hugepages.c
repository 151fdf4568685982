/* Loaded into the compilers of a build (tools/build.sh, LD_PRELOAD) where the
 * kernel gives transparent huge pages to the memory that asks for them.
 *
 * GCC maps a precompiled header of some 340 MB privately from its file and
 * then writes into most of its pages, and it grows its own heap in blocks of
 * a few megabytes: a batch of ours takes 50,000 to 300,000 page faults, one
 * per 4 KB page. On virtual machines where a fault is expensive (some 15 us,
 * much more under load) that is a fifth of a build's processor time.
 * Here a compiler's private writable mapping of a file of 2 MB or more
 * becomes an anonymous mapping at the address it asked for, filled from the
 * file (the same bytes: a private mapping never writes back), and every
 * anonymous mapping of 2 MB or more is offered huge pages: 2 MB per fault.
 * Other programs, and whatever this cannot do, go straight to the system.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

typedef void* (*MapFunction) (void*, size_t, int, int, int, off_t);

static MapFunction systemMap;
static int inCompiler = -1;

static int isCompiler (void)
{
    if (inCompiler < 0)
    {
        extern char* program_invocation_short_name;
        const char* name = program_invocation_short_name;
        inCompiler = strcmp (name, "cc1plus") == 0 || strcmp (name, "cc1") == 0;
    }
    return inCompiler;
}

static const size_t hugePage = (size_t) 2 << 20;

static void* copyOfFile (void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    const int anonymousFlags = (flags & ~(MAP_DENYWRITE | MAP_EXECUTABLE)) | MAP_ANONYMOUS;
    void* copy = systemMap (address, length, protection, anonymousFlags, -1, 0);
    if (copy == MAP_FAILED)
        return MAP_FAILED;
    madvise (copy, length, MADV_HUGEPAGE);
    size_t done = 0;
    while (done < length)
    {
        const ssize_t got = pread (fd, (char*) copy + done, length - done, offset + (off_t) done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += (size_t) got;
    }
    if (done == length)
        return copy;
    /* A file shorter than the mapping (whose tail would fault): the system's
       own mapping behaves as the caller expects. */
    munmap (copy, length);
    return MAP_FAILED;
}

void* mmap (void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    if (systemMap == NULL)
        systemMap = (MapFunction) dlsym (RTLD_NEXT, "mmap");
    if (! isCompiler() || length < hugePage)
        return systemMap (address, length, protection, flags, fd, offset);

    if (fd >= 0 && (flags & MAP_PRIVATE) && (protection & PROT_WRITE) && ! (flags & MAP_FIXED)
        && ! (flags & MAP_ANONYMOUS))
    {
        const int savedErrno = errno;
        void* copy = copyOfFile (address, length, protection, flags, fd, offset);
        if (copy != MAP_FAILED)
            return copy;
        errno = savedErrno;
        return systemMap (address, length, protection, flags, fd, offset);
    }
    void* mapped = systemMap (address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS))
        madvise (mapped, length, MADV_HUGEPAGE);
    return mapped;
}

void* mmap64 (void* address, size_t length, int protection, int flags, int fd, off_t offset)
    __attribute__ ((alias ("mmap")));
