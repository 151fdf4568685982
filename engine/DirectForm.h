#pragma once

#include "DirectFormBase.h"

#include <cstddef>
#include <vector>

/** A general FIR section over a circular history. Audio thread only; the
    buffers are allocated by the constructor. */
class DirectForm : public DirectFormBase
{
public:
    explicit DirectForm (std::vector<float> taps);
    void process (float x) override;
    float getOutput() const override { return output; }

private:
    std::vector<float> coefficients;
    std::vector<float> history;
    std::vector<float> products;
    size_t writePos = 0;
    float output = 0.0f;
};
