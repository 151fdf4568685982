#pragma once

#include <array>
#include <cmath>
#include <vector>

/** A hammer-on or a pull-off on the high E string at velocity 100, 120 BPM
    (960 ticks per beat): the open string picked 0.5 s in and key 66 hammered
    on at fret 2, or F# (key 66) picked and pulled off to the open string (key
    64), `spacing` seconds after the pick. The picked key is let go 40 ticks
    after the move, the second key half a second after it. */
struct LegatoMove
{
    bool hammer = true;
    double spacing = 0.1;

    /** The hammer-ons, then the pull-offs, each 0.1, 0.3, 0.5 and 1 s after the pick. */
    static std::vector<LegatoMove> everySpacing()
    {
        std::vector<LegatoMove> moves;
        for (const bool hammer : { true, false })
            for (const double spacing : { 0.1, 0.3, 0.5, 1.0 })
                moves.push_back ({ hammer, spacing });
        return moves;
    }

    /** The picked key and the key moved to. */
    int first() const noexcept { return hammer ? 64 : 66; }
    int second() const noexcept { return hammer ? 66 : 64; }

    /** When the move comes, in seconds from the start of the render. */
    double at() const noexcept { return 0.5 + spacing; }

    /** The notes, for a MIDI file: {tick, status, key, velocity}. */
    std::vector<std::array<int, 4>> events() const
    {
        const int move = 960 + (int) std::lround (spacing * 1920.0);
        return { { 960, 0x90, first(), 100 }, { move, 0x90, second(), 100 }, { move + 40, 0x80, first(), 0 }, { move + 960, 0x80, second(), 0 } };
    }
};
