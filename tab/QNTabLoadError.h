#pragma once

#include <cstddef>
#include <stdexcept>

/** The failure of a tab reader: what() is "load tab failed", and position
    tells where in the file the reader stood when it gave up.

    Threading: a plain value. */
class QNTabLoadError : public std::runtime_error
{
public:
    /** A failure at byte offset position of the file body. */
    explicit QNTabLoadError (size_t position)
        : std::runtime_error ("load tab failed"), position (position)
    {
    }

    /** Byte offset of the failure in the data the reader was given. */
    const size_t position;
};
