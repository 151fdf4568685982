#pragma once

#include <cstdlib>
#include <string>

/** Points $DISPLAY at the display CTest gave this process, if it gave one:
    CTEST_RESOURCE_GROUP_<n> names the resource types of group n, and
    CTEST_RESOURCE_GROUP_<n>_DISPLAY reads "id:<display number>,slots:1".
    Call before anything opens the display. */
inline void useTestDisplay()
{
    const char* count = std::getenv ("CTEST_RESOURCE_GROUP_COUNT");
    if (count == nullptr)
        return;
    for (int n = 0; n < std::atoi (count); ++n)
    {
        const char* allocation = std::getenv (("CTEST_RESOURCE_GROUP_" + std::to_string (n) + "_DISPLAY").c_str());
        if (allocation == nullptr)
            continue;
        const std::string text (allocation);
        const auto id = text.find ("id:");
        if (id == std::string::npos)
            continue;
        const auto end = text.find (',', id);
        const std::string number = text.substr (id + 3, end == std::string::npos ? std::string::npos : end - id - 3);
        if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        setenv ("DISPLAY", (":" + number).c_str(), 1);
        return;
    }
}
