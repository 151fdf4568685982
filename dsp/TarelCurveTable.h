#pragma once

/** The TarelModel curve y = x / (1 + |x|^2.505)^0.40096232 read from a table
    instead of computed through log2 and exp2: cubic pieces in |x|, sixteen
    to the octave from 2^-12 to 2^50, each fitted to the curve in double
    precision at Chebyshev nodes. Below 2^-12 the curve is x itself (within
    -180 dB). NaN reads as 0, the input is held within +-1e15 and the result
    within +-0.9999, as in TarelModel. Within 1e-7 of the exact curve, about
    ten times closer than the log2 and exp2 series.

    One shared table, built at its first use (build time: TarelModel's owner
    asks for it while the model is built), read only afterwards.

    Threading: get() from any thread; apply() and shape() are pure reads. */
class TarelCurveTable
{
public:
    /** The shared table; builds it on the first call. */
    static const TarelCurveTable& get();

    /** x[i] = curve (gain * x[i]) over a block: eight samples a step where AVX2 runs. */
    void apply (float* x, int numSamples, float gain) const noexcept;
    /** The curve at one value (the arithmetic of apply, lane by lane). */
    float shape (float x) const noexcept;

    /** Pieces per octave and the octaves they cover (of |x|). */
    static constexpr int piecesPerOctave = 16, lowestOctave = -12, highestOctave = 50;
    static constexpr int numPieces = (highestOctave - lowestOctave) * piecesPerOctave;

private:
    TarelCurveTable();
    void applyPortable (float* x, int numSamples, float gain) const noexcept;
    int applyAvx2 (float* x, int numSamples, float gain) const noexcept;

    /** Per piece, the cubic's coefficients from the constant term up, in the
        position within the piece (0..1). */
    alignas (64) float pieces[numPieces][4];
};
