#pragma once

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

/** Collects what the process writes to standard error while it lives.

    The capture is taken at the file descriptor: descriptor 2 is pointed at a
    pipe that a thread of the capture reads, and put back afterwards. Worker
    threads (the effects' log writer, the sample streamer) may write to
    std::cerr at any moment; their lines land in the capture too, whole when
    written with one call, because std::cerr writes through the C library's
    locked stderr. Swapping std::cerr's stream buffer for a string stream
    instead lets those threads write into an unsynchronised buffer at the same
    time as the test, which corrupts it or crashes. A pipe also takes the text
    where a file would not (a test's file size limit).

    On release the captured text is written on to the real standard error, so
    the test log still shows it. Message thread of a test only; captures do not
    nest; no child process may be started while one is on. */
class StderrCapture
{
public:
    StderrCapture()
    {
        // A write refused earlier (a file size limit while standard error was
        // a file) leaves std::cerr failed, and it would write nothing more.
        std::cerr.clear();
        flushAll();
        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;
        saved = ::fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved < 0 || ::dup2 (fds[1], STDERR_FILENO) < 0)
        {
            ::close (fds[0]);
            ::close (fds[1]);
            if (saved >= 0)
                ::close (saved);
            saved = -1;
            return;
        }
        ::close (fds[1]);
        readEnd = fds[0];
        reader = std::thread ([this]
                              {
                                  char chunk[4096];
                                  for (;;)
                                  {
                                      const auto n = ::read (readEnd, chunk, sizeof (chunk));
                                      if (n > 0)
                                          text.append (chunk, (size_t) n);
                                      else if (n == 0 || errno != EINTR)
                                          break;
                                  }
                              });
    }

    ~StderrCapture() { release(); }

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

    /** Ends the capture (if it is still on) and returns everything captured. */
    const std::string& release()
    {
        if (saved < 0)
            return text;
        flushAll();
        // Putting the descriptor back closes the pipe's last write end: the reader sees its end.
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        saved = -1;
        reader.join();
        ::close (readEnd);
        readEnd = -1;
        if (! text.empty())
        {
            std::fwrite (text.data(), 1, text.size(), stderr);
            std::fflush (stderr);
        }
        return text;
    }

    /** The text from the first `prefix` to the end of its line (without the
        line end); empty when there is none. A line written with one call is
        never split by another thread's writes, though it may follow the
        unfinished line of another writer. */
    static std::string lineFrom (const std::string& text, const std::string& prefix)
    {
        const auto at = text.find (prefix);
        if (at == std::string::npos)
            return {};
        const auto end = text.find ('\n', at);
        return text.substr (at, end == std::string::npos ? std::string::npos : end - at);
    }

private:
    static void flushAll()
    {
        std::cerr.flush();
        std::fflush (stderr);
    }

    int saved = -1;
    int readEnd = -1;
    std::thread reader;
    std::string text;
};
