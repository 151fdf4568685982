/*
 * Weights the newest input and a ring of past ones by the taps and sums them into one output.
 */
#include "DirectForm.h"

DirectForm::DirectForm (std::vector<float> taps) : coefficients (std::move (taps))
{
    const size_t n = coefficients.empty() ? 0 : coefficients.size() - 1;
    history.assign (n, 0.0f);
    products.assign (n, 0.0f);
}

void DirectForm::process (float x)
{
    if (coefficients.empty())
    {
        output = 0.0f;
        return;
    }
    float sum = coefficients[0] * x;
    const size_t n = history.size();
    // history[(writePos - k) mod n] is the input k steps back (k = 1..n).
    for (size_t k = 1; k <= n; ++k)
        sum += coefficients[k] * history[(writePos + n - k) % n];
    output = sum;
    // The input is stored after the sum, over the oldest one; a single tap has no ring to index.
    if (n > 0)
    {
        history[writePos] = x;
        writePos = (writePos + 1) % n;
    }
}
