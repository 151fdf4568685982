#pragma once

#include "DirectFormBase.h"

/** A two-tap FIR section: y = c0 x + c1 x[n-1]. Audio thread only. */
class DirectFormO1 : public DirectFormBase
{
public:
    DirectFormO1 (float first, float last) : c0 (first), c1 (last) {}
    void process (float x) override
    {
        output = c0 * x + c1 * previous;
        previous = x;
    }
    float getOutput() const override { return output; }

private:
    float c0, c1;
    float previous = 0.0f;
    float output = 0.0f;
};
