#pragma once

/** State and coefficient of one first-order all-pass section. Plain data. */
struct AllPassSection
{
    float lastOutput = 0.0f;
    float lastInput = 0.0f;
    float coefficient = 0.0f;

    /** y = (x - y1) * a + x1. */
    float process (float x) noexcept
    {
        const float y = (x - lastOutput) * coefficient + lastInput;
        lastInput = x;
        lastOutput = y;
        return y;
    }
};
