/*
 * The wheel position follows from the hit count, with no separate phase.
 */
#include "QNTabVibratoModule.h"

#include "QNTabPlayer.h"

double QNTabVibratoModule::wheelValue (int k, bool beat) noexcept
{
    const int r = k % 200;
    // Folds the second half down: r = 150 gives 50, so 0.5 or 0.37.
    const int t = r <= 100 ? r : 200 - r;
    return t * (beat ? 0.01 : 0.0074);
}

bool QNTabVibratoModule::onHit()
{
    const int k = hitCount();
    if (k % 8 == 0)
        player->setVibratoWheel (wheelValue (k, beatVibrato));
    hits += 1.0;
    return false;
}
