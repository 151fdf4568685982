/*
 * Forks and execs a program with its output on a pipe, then works in two stages against one
 * deadline: it reads until the pipe closes, then polls for the exit status. A child not reaped by
 * then is killed with its group and waited for; after a normal end the rest of the group is killed
 * too. The parent must close its own write end before reading, or end of file would never arrive.
 */
#include "ChildRunner.h"

#include "QNTimeBase.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
void killGroupAndReap (pid_t pid, int& status)
{
    ::kill (-pid, SIGKILL);
    ::kill (pid, SIGKILL);
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace

ChildRunner::Result ChildRunner::run (const std::vector<std::string>& args, int timeoutMs, bool mergeStandardError)
{
    Result result;
    if (args.empty())
        return result;

    int pipeFds[2];
    // Close-on-exec keeps these descriptors out of programs that other threads start, which would
    // otherwise hold the pipe open; the copies dup2 makes lack the flag and survive the child's
    // exec.
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
    {
        result.output = "cannot create a pipe";
        return result;
    }

    // Built before the fork, since growing a vector may allocate, which the child must not do
    // before exec.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close (pipeFds[0]);
        ::close (pipeFds[1]);
        result.output = "cannot fork";
        return result;
    }
    if (pid == 0)
    {
        // Child: only async-signal-safe calls until exec.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, but the child's
        // parent id has changed by then.
        if (::getppid() != parent)
            ::_exit (127);
        ::setpgid (0, 0);
        ::dup2 (pipeFds[1], STDOUT_FILENO);
        if (mergeStandardError)
            ::dup2 (pipeFds[1], STDERR_FILENO);
        const int devNull = ::open ("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2 (devNull, STDIN_FILENO);
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }

    ::setpgid (pid, pid); // also from here, so the group exists before any kill
    ::close (pipeFds[1]);
    // The time base the tests' clock reads too (ORVO_TEST_CLOCK_OFFSET_MS moves both).
    const double deadline = QNTimeBase::nowMs() + timeoutMs;
    char chunk[65536];
    bool open = true;
    int status = 0;
    bool reaped = false;

    while (open)
    {
        // Rounded up so that 0.3 ms left waits 1 ms instead of counting as a timeout.
        const auto left = (long long) std::ceil (deadline - QNTimeBase::nowMs());
        if (left <= 0)
        {
            result.timedOut = true;
            break;
        }
        pollfd p { pipeFds[0], POLLIN, 0 };
        const int ready = ::poll (&p, 1, (int) std::min<long long> (left, 1000));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        // End of file needs every copy of the write end closed, so a grandchild that keeps the
        // output open holds this loop until the deadline.
        const auto n = ::read (pipeFds[0], chunk, sizeof (chunk));
        if (n > 0)
            result.output.append (chunk, (size_t) n);
        else if (n == 0 || errno != EINTR)
            open = false;
    }

    // Output closed: the child is ending; give it until the deadline to exit.
    while (! result.timedOut)
    {
        const pid_t r = ::waitpid (pid, &status, WNOHANG);
        if (r == pid)
        {
            reaped = true;
            break;
        }
        if (r < 0 && errno != EINTR)
            break;
        if (QNTimeBase::nowMs() > deadline)
        {
            result.timedOut = true;
            break;
        }
        ::usleep (2000);
    }
    ::close (pipeFds[0]);

    if (! reaped)
    {
        killGroupAndReap (pid, status);
        if (result.timedOut)
            result.output += "\n[killed after " + std::to_string (timeoutMs) + " ms]\n";
        return result;
    }
    // Whatever the child started and left behind in its group ends with it
    // (the group's id is not given to a new process while a member lives).
    ::kill (-pid, SIGKILL);
    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.output += "\n[ended by signal " + std::to_string (WTERMSIG (status)) + " (" + ::strsignal (WTERMSIG (status))
                       + (WCOREDUMP (status) ? ", core dumped" : "") + ")]\n";
    return result;
}
