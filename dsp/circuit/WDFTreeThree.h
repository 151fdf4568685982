#pragma once

#include "triode_cc.h"

/** A stage tree: a three-port root over a grid, a cathode and a plate subtree.
    The pointers do not own; the stage that builds the tree owns every element.
    Threading: as WDF.h. */
template <typename Root, typename Grid, typename Cathode, typename Plate>
struct WDFTreeThree
{
    juce::String name;
    Root* root = nullptr;
    Grid* grid = nullptr;
    Cathode* cathode = nullptr;
    Plate* plate = nullptr;

    /** One sample: each subtree up (grid, cathode, plate), the root, then each subtree down. */
    void cycle() noexcept
    {
        const double ag = grid->reflected(), ak = cathode->reflected(), ap = plate->reflected();
        root->a[0] = ag;
        root->a[1] = ak;
        root->a[2] = ap;
        root->process_ascending_wave (ag, ak, ap);
        grid->incident (root->b[0]);
        cathode->incident (root->b[1]);
        plate->incident (root->b[2]);
    }
};
