#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/** What happens to the top-level X windows (children of the root window)
    from its construction on, seen through a display connection of its own:
    the windows created, mapped and destroyed, in the order the X server
    reports them. Every list is empty when there is no display. */
class TopLevelWindowLog
{
public:
    TopLevelWindowLog();
    ~TopLevelWindowLog();

    /** Reads what the server has reported up to now (after a round trip, so
        every request the server handled before this call is in). */
    void update();

    std::vector<std::uint64_t> created, mapped, destroyed;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
