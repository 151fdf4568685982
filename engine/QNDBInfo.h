#pragma once

#include <string>

/** One loaded database of the sample pool and its number of users.
    Plain data, guarded by the pool's load lock. */
struct QNDBInfo
{
    /** The name under which addDB registered the database. */
    std::string name;
    /** addDB calls not yet matched by removeDB. */
    int useCount = 0;
};
