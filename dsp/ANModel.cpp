#include "ANModel.h"

#include <cmath>

void ANModel::process (int n, float* x)
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] / (1.0f + std::abs (x[i]));
}

void ANModel::process (int n, float* const* channels)
{
    process (n, channels[0]);
    process (n, channels[1]);
}
