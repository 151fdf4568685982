#pragma once

#include <string>

/** s written n times in a row (the long and deep documents of the hostile-input tests). */
inline std::string repeated (const std::string& s, int n)
{
    std::string out;
    out.reserve (s.size() * (size_t) n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
