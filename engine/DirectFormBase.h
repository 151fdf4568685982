#pragma once

/** One FIR phase filter of the polyphase resampler. Audio thread only. */
class DirectFormBase
{
public:
    virtual ~DirectFormBase() = default;
    /** Takes one input sample and computes the output. */
    virtual void process (float x) = 0;
    /** The output computed by the last process. */
    virtual float getOutput() const = 0;
};
