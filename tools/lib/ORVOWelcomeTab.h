#pragma once

#include <cstdint>
#include <vector>

/** The tab a fresh installation opens: a short exercise of our own in a
    compressed GPX file (one six-string guitar track, eight measures of
    arpeggios over open chords, a let-ring ending).
    Threading: any thread. */
struct ORVOWelcomeTab
{
    /** The file's bytes. */
    static std::vector<uint8_t> makeFile();
    /** Its file name in the tab folder. */
    static constexpr const char* fileName = "Welcome.gpx";
};
