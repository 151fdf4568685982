#include "QNErrorLine.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include <unistd.h>

void QNErrorLine::writeText (std::string text)
{
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // What the streams still hold goes first, so the lines keep their order.
    std::cerr.flush();
    std::fflush (stderr);
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0)
    {
        const auto n = ::write (STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= (size_t) n;
    }
}
