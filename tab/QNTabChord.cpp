/*
 * Builds a chord with every string at -1; a negative count gives no strings.
 */
#include "QNTabChord.h"

#include <algorithm>

QNTabChord::QNTabChord (int stringCount)
    : frets ((size_t) std::max (0, stringCount), -1)
{
}

bool QNTabChord::hasPlayedString() const noexcept
{
    return std::any_of (frets.begin(), frets.end(), [] (int f) { return f >= 0; });
}
