#pragma once

#include <array>

/** A one-pole glide toward a goal, one step per frame: each frame covers the same share of the
    distance that is left (x <- x + (goal - x) * coefficient). The values come a cell of cellFrames
    frames at a time: at the start of a cell the distance is taken once, and the cell's values are
    the start plus that distance times the share covered after 1 .. cellFrames steps
    (1 - (1 - coefficient)^k, computed in double precision). So
    - a value does not depend on how the frames are split into calls: one frame at a time and
      whole runs give the same values;
    - a frame costs a multiply and an add that do not wait for the frame before;
    - the glide follows the exponential within float rounding (closer than stepping the float
      value frame by frame, whose rounding adds up over long glides).
    A glide that no longer moves over a whole cell holds its value from then on.
    Threading: plain data of one owner (the audio thread). */
class QNVoiceRamp
{
public:
    /** Frames per cell. */
    static constexpr int cellFrames = 32;

    /** The shares covered after 1 .. cellFrames steps of one coefficient; may be shared by ramps. */
    struct Shares
    {
        /** Computes the shares for the coefficient (nothing when they are already its). */
        void set (float coefficient) noexcept;
        /** The coefficient the shares belong to; negative until set. */
        float coefficient = -1.0f;
        alignas (16) std::array<float, cellFrames> covered {};
    };

    /** Starts at value (the value before the next frame) toward goal, stepping by shares, which must
        stay alive and unchanged while the ramp uses them (set them again only between glides). */
    void start (float value, float goal, const Shares& shares) noexcept;
    /** Writes the values after each of the next n frames' steps and advances by n frames. */
    void next (float* out, int n) noexcept;
    /** The value after the last step. */
    float value() const noexcept { return current; }
    /** The goal. */
    float goal() const noexcept { return target; }
    /** Every further value equals value(). */
    bool holds() const noexcept { return holding; }
    /** The shares the ramp steps by (null before start). */
    const Shares* steps() const noexcept { return shares; }

private:
    /** Starts a cell at the current value. */
    void beginCell() noexcept;

    const Shares* shares = nullptr;
    float current = 0.0f, target = 0.0f;
    bool holding = true;
    /** Frames of the cell already given out. */
    int used = cellFrames;
    alignas (16) std::array<float, cellFrames> cell {};
};
