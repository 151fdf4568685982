#pragma once

/** One stage of the output sample-rate conversion: converts one or two
    channels from its input rate to its output rate, keeping its state from call
    to call. Audio thread only; never allocates while converting. */
class SRC
{
public:
    virtual ~SRC() = default;
    /** Converts numIn frames of one channel into numOut frames. */
    virtual void interpolate (const float* in, int numIn, float* out, int numOut) = 0;
    /** Converts numIn frames of two channels into numOut frames. */
    virtual void interpolate (const float** in, int numIn, float** out, int numOut) = 0;
    /** Input frames needed for numOut output frames in the current state. */
    virtual int getExpectedInputNumber (int numOut) const = 0;
};
