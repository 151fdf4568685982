#pragma once

/** The maps of a driven linear network (WDFDrivenMap) of one tree, laid out for
    a wide block loop: one vector per state holding that state's column of every
    map (the next states' rows in lanes 0 .. states - 1, the output's row in lane
    `states`), then the rows' offsets and input weights the same way. A sample
    is then a product per state and the sums of WDFDrivenMap's dot() in its
    pairing, all rows at once, each lane with the arithmetic of its row there,
    so the samples and states are the same bit for bit.

    Threading: the caller's (the block that owns the maps). */
struct WDFAffineBlock
{
    /** Lanes of a vector; a network fits with at most lanes - 1 states. */
    static constexpr int lanes = 8;

    alignas (64) double column[lanes - 1][lanes] {};
    alignas (64) double offset[lanes] {};
    alignas (64) double input[lanes] {};
    int states = 0;

    /** Whether the processor runs the wide loop (AVX-512, or AVX2 in two halves). */
    static bool available() noexcept;

    /** n samples with source voltages u: out[i] the output, x (lanes values,
        the first `states` the states) stepped over all of them; before gets the
        states of the last sample, before its step. The columns must be set and
        n > 0. */
    void run (double* x, double* before, const double* u, float* out, int n) const noexcept;

    /** One network's part in a cascade: its maps, its states in lanes (as run()
        takes them), the states and the source voltage of its last sample, and
        the offset its input loses first (input volts (double) (v - offset)). */
    struct Part
    {
        const WDFAffineBlock* maps = nullptr;
        float offset = 0.0f;
        alignas (64) double x[lanes] {};
        alignas (64) double before[lanes] {};
        double input = 0.0;
    };

    /** n samples in place through two networks in a row, each sample rounded to float
        between them, then a first-order high-pass y = x - x1 + r y1 (in double, its
        output rounded to float): all three a sample at a time in one loop, so that
        their recursions overlap, each with the arithmetic of its own pass. False (and
        nothing done) where the loop has no form for the networks' state counts. */
    static bool runCascade (Part& first, Part& second, double r, double& x1, double& y1, float* io, int n) noexcept;
};
